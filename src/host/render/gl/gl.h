#pragma once

// The GL entry points, linked directly (no loader): OpenGL 3.3 core on the desktop, where Mesa and the
// desktop drivers export them, and OpenGL ES 3.0 (WebGL 2) in the browser.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define SANDBOX_GL_ES 1
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

namespace host {

/// What every shader source starts with: the GLSL version of the context, and under OpenGL ES the default
/// precisions (high, as the desktop's). The shaders themselves are written once for both.
#if defined(SANDBOX_GL_ES)
inline constexpr const char* kGlslPreamble = "#version 300 es\n"
                                             "precision highp float;\n"
                                             "precision highp int;\n"
                                             "precision highp sampler2DShadow;\n";
#else
inline constexpr const char* kGlslPreamble = "#version 330 core\n";
#endif

} // namespace host
