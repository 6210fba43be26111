// A real OpenGL context without a window: Mesa's EGL on its surfaceless
// platform, with a pbuffer (colour and depth) to draw into. The context is
// made current through GLVND, so every gl* call of the process, the loaded
// plug-in's included, lands on it.
#pragma once

#if !defined(_WIN32)
#include <EGL/egl.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

class OffscreenGl {
public:
    OffscreenGl(int width, int height);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    // Empty when the context is current; otherwise why it is not.
    const std::string& Error() const { return error; }
    // The colour buffer after all drawing has finished, rows from the bottom.
    std::vector<Rgb> ReadPixels() const;

    const int width, height;

private:
    std::string error;
#if defined(_WIN32)
    // On Windows: a hidden window of that size, its device context and a WGL
    // context drawing into its back buffer.
    void* window = nullptr;
    void* deviceContext = nullptr;
    void* context = nullptr;
#else
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
#endif
};
