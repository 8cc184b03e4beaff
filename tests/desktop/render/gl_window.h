#pragma once

// A hidden window with an OpenGL 3.3 core context on the virtual X display (with_xvfb.sh), for tests that
// run the renderer in their own process.

#include <SDL.h>

#include <dlfcn.h>
#include <string>

namespace test_support {

class GlWindow {
  public:
    /// Opens the window and makes its context current; on failure, the reason.
    std::string open(const char* title, int width, int height) {
#ifdef SANDBOX_MESA_DRIVER
        // Never unloaded: the leak check runs after SDL has let the driver go, and needs its name.
        static void* const driver = dlopen(SANDBOX_MESA_DRIVER, RTLD_NOW | RTLD_NODELETE);
        (void)driver;
#endif
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_GetError();
        initialised_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return SDL_GetError();
        return {};
    }
    /// Deletes the context and the window; whatever uses the context must be gone first.
    void close() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (initialised_) SDL_Quit();
        context_ = nullptr, window_ = nullptr, initialised_ = false;
    }
    ~GlWindow() {
        close();
    }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool initialised_ = false;
};

} // namespace test_support
