// Shader programs are handed to the driver first and asked about later: a program that does not
// build must still say why, from the compile step or the link, and stay failed. Skipped when this
// machine has no EGL device.
#include "backend/gl/program.h"

#include <gtest/gtest.h>

#include <string>

#include "backend/desktop/offscreen.h"
#include "backend/gl/shaders.h"

namespace rd {
namespace {

TEST(Program, ABuildThatFailsSaysWhereAndStaysFailed) {
  std::string error;
  auto target = OffscreenTarget::create({.width = 4, .height = 4, .samples = 0}, error);
  if (!target) GTEST_SKIP() << "no offscreen GL: " << error;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const std::string prefix = shaders::prefix(std::string(version).find("OpenGL ES") != std::string::npos, "");
  const char* vertex = shaders::kQuadVertex;
  const char* fragment = shaders::kQuadFragment;
  const char* broken = "void main() { this is not GLSL }\n";
  // The fragment reads a value no vertex shader writes: each compiles, the link fails.
  const char* unmatched = "in float vNowhere; out vec4 colour; void main() { colour = vec4(vNowhere); }\n";
  struct Case {
    const char *name, *vertex, *fragment, *says;
  } cases[] = {
      {"good", vertex, fragment, ""},
      {"broken vertex", broken, fragment, "vertex shader: "},
      {"broken fragment", vertex, broken, "fragment shader: "},
      {"unmatched varying", vertex, unmatched, "link: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    EXPECT_FALSE(p.started());
    p.start(prefix, c.vertex, c.fragment);
    EXPECT_TRUE(p.started());
    EXPECT_EQ(p.id(), 0u) << "usable only once finished";
    error.clear();
    bool built = p.finish(error);
    EXPECT_EQ(built, *c.says == '\0') << error;
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_EQ(p.id() != 0, built);
    // Asked again: the same answer, and a failure is not reported twice.
    error.clear();
    EXPECT_EQ(p.finish(error), built);
    EXPECT_EQ(error, "");
  }
}

}  // namespace
}  // namespace rd
