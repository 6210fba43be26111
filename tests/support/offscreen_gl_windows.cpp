#include "tests/support/offscreen_gl.h"

#include <windows.h>

namespace {
const wchar_t kWindowClass[] = L"KorvexOffscreenGl";

void RegisterWindowClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}
}  // namespace

// The window is never shown: drawing goes to its back buffer, which is read
// back before any swap.
OffscreenGl::OffscreenGl(int w, int h) : width(w), height(h)
{
    RegisterWindowClass();
    // A pop-up window has no frame: its client area is the whole size.
    HWND hwnd = CreateWindowW(kWindowClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    window = hwnd;
    if (!hwnd) {
        error = "no window";
        return;
    }
    HDC dc = GetDC(hwnd);
    deviceContext = dc;
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 16;
    const int chosen = ChoosePixelFormat(dc, &format);
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) {
        error = "no OpenGL pixel format";
        return;
    }
    HGLRC glContext = wglCreateContext(dc);
    context = glContext;
    if (!glContext || !wglMakeCurrent(dc, glContext))
        error = "context not made current";
}

OffscreenGl::~OffscreenGl()
{
    wglMakeCurrent(nullptr, nullptr);
    if (context)
        wglDeleteContext(static_cast<HGLRC>(context));
    if (deviceContext)
        ReleaseDC(static_cast<HWND>(window), static_cast<HDC>(deviceContext));
    if (window)
        DestroyWindow(static_cast<HWND>(window));
}
