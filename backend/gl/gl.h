// gl.h — the one place that includes OpenGL: GLES 3 / WebGL2 headers on the web, desktop GL 3.3
// core prototypes elsewhere. The renderer uses only the subset common to GL 3.3 core and GLES 3.0.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/glcorearb.h>
#endif
