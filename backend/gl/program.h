// program.h — a linked GLSL program and its uniform locations looked up once.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "backend/gl/gl.h"

namespace rd {

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Hands the sources to the driver to compile and link without waiting: a driver that builds
  // in the background (WebGL's GPU process) does it while the caller goes on.
  void start(const std::string& prefix, const char* vertex, const char* fragment);
  // Waits for the started build; false with the driver's log in `error` when it failed (and then on
  // every later call, without a log). True at once once linked.
  bool finish(std::string& error);
  // start() and finish() in one.
  bool build(const std::string& prefix, const char* vertex, const char* fragment, std::string& error);
  bool started() const { return state_ != State::None; }
  // 0 until finish() has succeeded.
  GLuint id() const { return state_ == State::Linked ? id_ : 0; }
  // -1 when the program has no such (active) uniform; GL ignores writes to -1.
  GLint uniform(const char* name);

 private:
  void dropShaders();
  enum class State { None, Started, Linked, Failed } state_ = State::None;
  GLuint id_ = 0, vertex_ = 0, fragment_ = 0;
  std::map<std::string, GLint, std::less<>> uniforms_;  // found by name without building a key
};

}  // namespace rd
