// page_pause.h — when the game in a browser page stands still, and whether it waits for a tap.
//
// The game stops while the page is hidden (another tab, the phone's home screen), while the window
// has lost focus (a desktop player clicked elsewhere) and while a phone is held sideways (the page
// asks to turn it upright). When a level was running as it stopped, the game goes on only after a
// tap on the page's "Tap to resume" card, so that the player is back before the opponent throws
// again; otherwise (the title, a finish panel) it goes on by itself once the page is back.
//
//   PagePause pause;
//   pause.setHidden(true, levelRunning);      // from the page's events
//   if (!pause.paused()) runtime.frame(dt);
//   showCard(pause.waitsForTap());
//
// Pure state, no browser calls: the web host feeds it from the page's events, the window host from
// the window's focus (setBlurred only), tests drive it.
#pragma once

namespace rd::app {

class PagePause {
 public:
  void setHidden(bool hidden, bool levelRunning) { set(hidden_, hidden, levelRunning); }
  void setBlurred(bool blurred, bool levelRunning) { set(blurred_, blurred, levelRunning); }
  void setSideways(bool sideways, bool levelRunning) { set(sideways_, sideways, levelRunning); }
  // The player tapped the resume card. A tap also tells that the window has the player's focus; one
  // that reaches the page while it is hidden or sideways (the card then cannot be seen) counts not.
  void tapped() {
    if (hidden_ || sideways_) return;
    waitForTap_ = false;
    blurred_ = false;
  }

  bool paused() const { return hidden_ || blurred_ || sideways_ || waitForTap_; }
  bool waitsForTap() const { return waitForTap_; }

 private:
  void set(bool& flag, bool on, bool levelRunning) {
    if (on && !flag && levelRunning) waitForTap_ = true;
    flag = on;
  }

  bool hidden_ = false, blurred_ = false, sideways_ = false, waitForTap_ = false;
};

}  // namespace rd::app
