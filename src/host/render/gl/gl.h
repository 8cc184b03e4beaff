#pragma once

// OpenGL 3.3 core entry points, linked directly: Mesa and the desktop drivers export them, so no loader.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
