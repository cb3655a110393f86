#pragma once
// Reading the rendered frame back and saving it as PNG (screenshots, sharing).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// 8-bit RGB, no alpha; rows top first, as PNG files store them.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3
    // The pixel at screen coordinates (x right, y up from the bottom-left); black outside.
    Color Pixel(int x, int y) const;
};

namespace ScreenCapture {
// The frame drawn so far, at the window's size: call it after rendering and before the frame
// is shown, that is from an end-of-frame routine (once shown, the buffer is gone). Headless
// runs have no frame: nullopt and a log line.
std::optional<RgbImage> ReadScreen();
// PNG bytes of the image; empty if it is malformed.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);
// Writes (replacing) a PNG file; false, with a log line, when it cannot.
bool WritePng(const RgbImage& image, const std::string& path);
// ReadScreen, then WritePng.
bool CaptureScreenshot(const std::string& path);
}  // namespace ScreenCapture

}  // namespace engine
