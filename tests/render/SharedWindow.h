#pragma once
// One window for the whole test program, kept open to the end: closing it unloads the GL
// driver, whose own allocations the leak checker would then blame on an unknown module. SDL
// opens one window per process here, so every test of the program shares it.
#include "engine/render/Window.h"

namespace rendertest {

inline engine::Window* SharedWindow() {
    static engine::Window* window = [] {
        engine::WindowSettings ws;
        ws.width = 540;
        ws.height = 960;
        return engine::Window::Open(ws).release();
    }();
    return window;
}

}  // namespace rendertest
