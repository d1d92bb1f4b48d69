// resume_card.h — the window's "Tap to resume" card, drawn over the still picture of a paused level.
//
// The same card the browser page shows (web/index.html): a dark veil over the whole screen, "Paused"
// and, below it, "Tap to resume", sized for the screen like the page's text on a phone.
//
//   if (pause.waitsForTap()) drawResumeCard(frame.screen, screenSize);
#pragma once

#include <vector>

#include "platform/render/render_frame.h"

namespace rd::app {

void drawResumeCard(std::vector<ScreenQuad>& out, Vec2 screen);

}  // namespace rd::app
