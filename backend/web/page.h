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
// The first frame is on screen: the page hides its loading indicator and notes the time.
void firstFrameShown();
// The game cannot run: the page shows the message in place of the game.
void showFatal(std::string_view message);

// Vibrates for ms milliseconds. False where the browser has no vibration or the user has not yet
// touched the page (browsers refuse vibration before that).
bool vibrate(int ms);

// The phone's own keyboard for a text field: shows it (a hidden input of the page, holding `text`,
// takes the focus) or hides it. Every edit made there reaches the game through rd_web_type
// (app/web.cpp) as typed text. Showing works best inside a tap's own event handler: some browsers
// raise no keyboard for a focus outside one.
void showKeyboard(std::string_view text);
void hideKeyboard();
// The hidden input has the focus: keys belong to it, not to the game.
bool keyboardShown();

// localStorage. Empty when the key is absent or storage is unavailable.
std::optional<std::string> storageGet(std::string_view key);
// False when storage is unavailable, refused or full.
bool storageSet(std::string_view key, std::string_view value);

}  // namespace rd::web
