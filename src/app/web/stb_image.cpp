// The picture reader behind the widgets' sprites. The desktop links Debian's stb library; the web build
// compiles the same header once, for PNG only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
