/*
 * Builds a program in two steps: start() issues the compile and link calls without asking for
 * results, and finish() asks for the link status and settles the state as Linked or Failed. The
 * shader objects live only between the two, since they are needed afterwards just for their error
 * logs. uniform() then serves locations from a map filled on demand.
 */
#include "backend/gl/program.h"

#include <vector>

namespace rd {

namespace {

// The compile status is not read here, because asking would make the caller wait for the driver.
GLuint compile(GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The driver's log of a shader that did not compile; empty when it did.
std::string compileError(GLuint shader, const char* kind) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return {};
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  // The extra zero byte keeps the text terminated even when the driver reports a length of 0.
  std::vector<char> log(size_t(len) + 1, 0);
  glGetShaderInfoLog(shader, len, nullptr, log.data());
  return std::string(kind) + " shader: " + log.data();
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
  dropShaders();
}

// Shaders still attached are only marked for deletion and go with the program; zeroing the names
// lets the destructor call this again without harm.
void Program::dropShaders() {
  if (vertex_) glDeleteShader(vertex_);
  if (fragment_) glDeleteShader(fragment_);
  vertex_ = fragment_ = 0;
}

void Program::start(const std::string& prefix, const char* vertex, const char* fragment) {
  vertex_ = compile(GL_VERTEX_SHADER, prefix + vertex);
  fragment_ = compile(GL_FRAGMENT_SHADER, prefix + fragment);
  id_ = glCreateProgram();
  glAttachShader(id_, vertex_);
  glAttachShader(id_, fragment_);
  glLinkProgram(id_);
  state_ = State::Started;
}

bool Program::finish(std::string& error) {
  if (state_ != State::Started) return state_ == State::Linked;
  // The only question asked of the driver: it waits for the link, and a failed compile fails it.
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok) {
    state_ = State::Linked;
    dropShaders();
    return true;
  }
  // The logs must be read before dropShaders(). The link log is used only when both shaders
  // compiled.
  error = compileError(vertex_, "vertex");
  if (error.empty()) error = compileError(fragment_, "fragment");
  if (error.empty()) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(len) + 1, 0);
    glGetProgramInfoLog(id_, len, nullptr, log.data());
    error = std::string("link: ") + log.data();
  }
  state_ = State::Failed;
  dropShaders();
  glDeleteProgram(id_);
  // Keeps the destructor from deleting the program a second time.
  id_ = 0;
  return false;
}

bool Program::build(const std::string& prefix, const char* vertex, const char* fragment, std::string& error) {
  start(prefix, vertex, fragment);
  return finish(error);
}

// Call it after finish() has succeeded. A missing name's -1 is cached too, so the driver is asked
// once per name.
GLint Program::uniform(const char* name) {
  auto it = uniforms_.find(std::string_view(name));
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace rd
