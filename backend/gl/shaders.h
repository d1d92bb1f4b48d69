// shaders.h — GLSL sources of the renderer, written once for GLSL ES 3.00 and GLSL 3.30 core.
// prefix() gives the version line (and default precisions on GLES / WebGL2) to put in front, plus
// the caller's #defines (SKINNED, MAX_BONES).
#pragma once

#include <string>

namespace rd::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

std::string prefix(bool gles, const std::string& defines);

}  // namespace rd::shaders
