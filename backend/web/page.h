// page.h — the web host's calls into its HTML page (web/index.html) and the browser.
//
// This is the only place with JavaScript in it; the rest of backend/web is plain C++ over these
// calls. Strings are UTF-8 and copied before a call returns. Nothing here throws: a browser feature
// that is missing or refuses (no vibration motor, storage disabled or full) shows as a false result.
//
//   rd::web::keepLogLine("Shoot");                    // window.ringduel.log() gets it
//   if (auto v = rd::web::storageGet("ringduel.Level")) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rd::web {

// A log line as the game wrote it, for the page's list (window.ringduel.log()). The console itself
// gets the log through stdout.
void keepLogLine(std::string_view text);
// An analytics event as a JSON object, for the page's list (window.ringduel.events()).
void keepEvent(std::string_view json);
// A host warning (damaged preferences, a refused write): console.warn, not part of the game's log.
void consoleWarning(std::string_view text);
// The first frame is on screen: the page hides its loading indicator and notes the time, and
// fetches the code that frame did not run (the build splits the wasm in two).
void firstFrameShown();
// That code is in (always true on a page that does not split it).
bool codeLoaded();
// The game cannot run: the page shows the message in place of the game.
void showFatal(std::string_view message);

// Vibrates for ms milliseconds. False where the browser has no vibration or the user has not yet
// touched the page (browsers refuse vibration before that).
bool vibrate(int ms);

// The phone's own keyboard for a text field: shows it (a hidden input of the page, holding `text`,
// takes the focus) or hides it. Every edit made there reaches the game through rd_web_type
// (app/web.cpp) as typed text. Showing works best inside a tap's own event handler: some browsers
// raise no keyboard for a focus outside one.
// maxLength (characters, 0 for none) is the field's: the input then holds exactly what the field
// shows, so that an erase in one is an erase in the other.
void showKeyboard(std::string_view text, int maxLength);
void hideKeyboard();
// The hidden input has the focus: keys belong to it, not to the game.
bool keyboardShown();

// Touches on the element (a CSS selector) no longer scroll, zoom or send imitation mouse events;
// only events the browser lets us cancel are cancelled (the others would warn in the console).
void holdTouches(const char* selector, bool on);

// The page's "Tap to resume" card (Module.onResumeCard) shown or hidden; a tap on it comes back
// through the page's hook rd_web_resume.
void showResumeCard(bool shown);
// True while the page asks to turn a phone upright (its #turn prompt is shown: a phone held
// sideways; tablets and desktops keep the portrait column).
bool turnPromptShown();
// How far the screen's unsafe edges (notches, rounded corners, the home indicator) reach into the
// element, in CSS pixels: top, right, bottom, left. All 0 where the browser reports none.
struct Insets {
  double top = 0, right = 0, bottom = 0, left = 0;
};
Insets safeInsets(const char* selector);
// Asks the browser to keep the screen on (Screen Wake Lock), or lets it sleep again. Where the
// browser has no wake lock or refuses it (not a secure page, power saving) the screen sleeps as
// usual, without a word.
void keepScreenOn(bool on);

// localStorage. Empty when the key is absent or storage is unavailable.
std::optional<std::string> storageGet(std::string_view key);
// False when storage is unavailable, refused or full.
bool storageSet(std::string_view key, std::string_view value);

}  // namespace rd::web
