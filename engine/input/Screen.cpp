#include "engine/input/Screen.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
int screenWidth = 540;
int screenHeight = 960;
}  // namespace

int Screen::Width() {
    return screenWidth;
}
int Screen::Height() {
    return screenHeight;
}

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning("Screen size " + std::to_string(width) + "x" + std::to_string(height) + " ignored; keeping " +
                     std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
        return;
    }
    screenWidth = width;
    screenHeight = height;
}

}  // namespace engine
