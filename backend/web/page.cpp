/*
 * Bridges the C++ host to the browser page. The EM_JS bodies are JavaScript that C++ can call; the
 * rd::web functions wrap them, passing a string view as pointer and length and a bool as 0 or 1.
 * Page hooks are looked up on Module at the moment of the call. What has to outlast a call, the
 * touch handler and the wake lock record, is kept on Module too.
 */
#include "backend/web/page.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// JavaScript bodies: clang-format would read them as C++.
// clang-format off
// Module.onLogLine and friends are defined by web/index.html; a page without them (another shell)
// still runs the game.
EM_JS(void, rd_page_log_line, (const char* text, int size), {
  if (Module['onLogLine']) Module['onLogLine'](UTF8ToString(text, size));
});

EM_JS(void, rd_page_console_warning, (const char* text, int size), {
  console.warn(UTF8ToString(text, size));
});

EM_JS(void, rd_page_event, (const char* json, int size), {
  if (Module['onGameEvent']) Module['onGameEvent'](UTF8ToString(json, size));
});

EM_JS(void, rd_page_first_frame, (), {
  if (Module['onFirstFrame']) Module['onFirstFrame']();
});

// A page without the hook counts as loaded, since its absence makes the first test true; a hook
// that returns false gives 0.
EM_JS(int, rd_page_code_loaded, (), {
  return !Module['codeLoaded'] || Module['codeLoaded']() ? 1 : 0;
});

EM_JS(void, rd_page_fatal, (const char* text, int size), {
  var message = UTF8ToString(text, size);
  console.error(message);
  if (Module['onFatal']) Module['onFatal'](message);
});

// A browser without userActivation is not held back: it gets the request, and a refusal or an
// exception becomes 0.
EM_JS(int, rd_page_vibrate, (int ms), {
  // Browsers ignore (and warn about) vibration before the user's first touch; skip it quietly.
  var activation = navigator['userActivation'];
  if (!navigator['vibrate'] || (activation && !activation['hasBeenActive'])) return 0;
  try { return navigator['vibrate'](ms) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, rd_page_show_keyboard, (const char* text, int size, int maxLength), {
  if (Module['showKeyboard']) Module['showKeyboard'](UTF8ToString(text, size), maxLength);
});

EM_JS(void, rd_page_hide_keyboard, (), {
  if (Module['hideKeyboard']) Module['hideKeyboard']();
});

EM_JS(int, rd_page_keyboard_shown, (), {
  return Module['keyboardShown'] && Module['keyboardShown']() ? 1 : 0;
});

// The handler is made once and kept, because removeEventListener takes off only the very function
// that was added. Turning it on twice adds nothing, since the browser ignores a listener it
// already has.
EM_JS(void, rd_page_hold_touches, (const char* selector, int on), {
  var element = document.querySelector(UTF8ToString(selector));
  if (!element) return;
  var hold = Module['rdHoldTouch'] || (Module['rdHoldTouch'] = function (e) { if (e.cancelable) e.preventDefault(); });
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    // A passive listener cannot cancel its event, so preventDefault needs passive set to false.
    if (on) element.addEventListener(type, hold, {passive: false});
    else element.removeEventListener(type, hold, {passive: false});
  });
});

EM_JS(void, rd_page_resume_card, (int shown), {
  if (Module['onResumeCard']) Module['onResumeCard'](!!shown);
});

EM_JS(int, rd_page_turn_prompt, (), {
  var turn = document.getElementById('turn');
  return turn && getComputedStyle(turn).display !== 'none' ? 1 : 0;
});

// The page's #safe-area element spans the viewport inside env(safe-area-inset-*); what of the
// element lies outside it is unsafe.
EM_JS(void, rd_page_safe_insets, (const char* selector, double* out), {
  var element = document.querySelector(UTF8ToString(selector));
  var safe = document.getElementById('safe-area');
  var e = element && element.getBoundingClientRect(), s = safe && safe.getBoundingClientRect();
  var insets = e && s ? [s.top - e.top, e.right - s.right, e.bottom - s.bottom, s.left - e.left] : [0, 0, 0, 0];
  for (var i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = Math.max(0, insets[i]);
});

// The browser answers a request later, so the record tells apart what the game wants, the lock it
// holds and a request still under way. A call during that wait starts no second request; it only
// changes wanted, which the answer then obeys.
EM_JS(void, rd_page_keep_screen_on, (int on), {
  var lock = Module['rdWakeLock'] || (Module['rdWakeLock'] = {wanted: false, held: null, asking: false});
  lock.wanted = !!on;
  if (!on) {
    if (lock.held) lock.held.release().catch(function () {});
    // Cleared at once, so that a following call with on set asks for a new lock without waiting
    // for the release.
    lock.held = null;
    return;
  }
  if (lock.held || lock.asking || !navigator['wakeLock']) return;
  lock.asking = true;
  navigator['wakeLock'].request('screen').then(function (held) {
    lock.asking = false;
    // Turned off while the browser was deciding: the lock is given back and held stays null.
    if (!lock.wanted) return held.release().catch(function () {});
    lock.held = held;
    // The browser lets go by itself when the page is hidden; the host asks again on its return.
    held.addEventListener('release', function () { if (lock.held === held) lock.held = null; });
  }, function () { lock.asking = false; });
});

// Returns a malloc'd UTF-8 copy of the value, or 0.
EM_JS(char*, rd_page_storage_get, (const char* key, int size), {
  var value = null;
  try { value = window.localStorage.getItem(UTF8ToString(key, size)); } catch (e) {}
  if (value === null) return 0;
  var bytes = lengthBytesUTF8(value) + 1;
  var copy = _malloc(bytes);
  stringToUTF8(value, copy, bytes);
  return copy;
});

EM_JS(int, rd_page_storage_set, (const char* key, int keySize, const char* value, int valueSize), {
  try {
    window.localStorage.setItem(UTF8ToString(key, keySize), UTF8ToString(value, valueSize));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

}  // namespace

namespace rd::web {

void keepLogLine(std::string_view text) { rd_page_log_line(text.data(), int(text.size())); }
void consoleWarning(std::string_view text) { rd_page_console_warning(text.data(), int(text.size())); }
void keepEvent(std::string_view json) { rd_page_event(json.data(), int(json.size())); }
void firstFrameShown() { rd_page_first_frame(); }

bool codeLoaded() { return rd_page_code_loaded() != 0; }
void showFatal(std::string_view message) { rd_page_fatal(message.data(), int(message.size())); }
bool vibrate(int ms) { return rd_page_vibrate(ms) != 0; }
void showKeyboard(std::string_view text, int maxLength) {
  rd_page_show_keyboard(text.data(), int(text.size()), maxLength);
}
void hideKeyboard() { rd_page_hide_keyboard(); }
bool keyboardShown() { return rd_page_keyboard_shown() != 0; }

void holdTouches(const char* selector, bool on) { rd_page_hold_touches(selector, on ? 1 : 0); }
void showResumeCard(bool shown) { rd_page_resume_card(shown ? 1 : 0); }
bool turnPromptShown() { return rd_page_turn_prompt() != 0; }
void keepScreenOn(bool on) { rd_page_keep_screen_on(on ? 1 : 0); }

Insets safeInsets(const char* selector) {
  // The script fills these in the order top, right, bottom, left, which must stay the field order
  // of Insets. An element starting at 0 with the safe area starting at 47 gives top 47; a negative
  // distance becomes 0.
  double v[4] = {};
  rd_page_safe_insets(selector, v);
  return {v[0], v[1], v[2], v[3]};
}

std::optional<std::string> storageGet(std::string_view key) {
  // The script allocated this copy, so it is freed here once the string has its own. A stored
  // empty text is still a one-byte copy and comes back as an empty string, not as nullopt.
  char* copy = rd_page_storage_get(key.data(), int(key.size()));
  if (!copy) return std::nullopt;
  std::string value(copy);
  std::free(copy);
  return value;
}

bool storageSet(std::string_view key, std::string_view value) {
  return rd_page_storage_set(key.data(), int(key.size()), value.data(), int(value.size())) != 0;
}

}  // namespace rd::web
