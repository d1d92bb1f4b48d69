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

EM_JS(void, rd_page_fatal, (const char* text, int size), {
  var message = UTF8ToString(text, size);
  console.error(message);
  if (Module['onFatal']) Module['onFatal'](message);
});

EM_JS(int, rd_page_vibrate, (int ms), {
  // Browsers ignore (and warn about) vibration before the user's first touch; skip it quietly.
  var activation = navigator['userActivation'];
  if (!navigator['vibrate'] || (activation && !activation['hasBeenActive'])) return 0;
  try { return navigator['vibrate'](ms) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, rd_page_show_keyboard, (const char* text, int size), {
  if (Module['showKeyboard']) Module['showKeyboard'](UTF8ToString(text, size));
});

EM_JS(void, rd_page_hide_keyboard, (), {
  if (Module['hideKeyboard']) Module['hideKeyboard']();
});

EM_JS(int, rd_page_keyboard_shown, (), {
  return Module['keyboardShown'] && Module['keyboardShown']() ? 1 : 0;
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
void showFatal(std::string_view message) { rd_page_fatal(message.data(), int(message.size())); }
bool vibrate(int ms) { return rd_page_vibrate(ms) != 0; }
void showKeyboard(std::string_view text) { rd_page_show_keyboard(text.data(), int(text.size())); }
void hideKeyboard() { rd_page_hide_keyboard(); }
bool keyboardShown() { return rd_page_keyboard_shown() != 0; }

std::optional<std::string> storageGet(std::string_view key) {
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
