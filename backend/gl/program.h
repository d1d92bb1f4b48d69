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

  // Compiles and links; on failure returns false with the driver's log in `error`.
  bool build(const std::string& prefix, const char* vertex, const char* fragment, std::string& error);
  GLuint id() const { return id_; }
  // -1 when the program has no such (active) uniform; GL ignores writes to -1.
  GLint uniform(const char* name);

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint, std::less<>> uniforms_;  // found by name without building a key
};

}  // namespace rd
