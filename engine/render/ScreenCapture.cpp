/*
 * Takes the current renderer's frame as an RGB image, encodes it as PNG in memory and writes it to
 * disk. CaptureScreenshot chains ReadScreen and WritePng, and WritePng treats an empty result from
 * EncodePng as a malformed image.
 */
#include "engine/render/ScreenCapture.h"

#include <cstdio>
#include <filesystem>

#include <stb/stb_image_write.h>

#include "engine/core/FileWriter.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Color RgbImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Black();
    // Rows are stored top first while y counts up from the bottom: in an image 4 pixels high, y =
    // 0 reads row 3.
    const std::size_t row = static_cast<std::size_t>(height - 1 - y);
    const std::uint8_t* p = &pixels[(row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
}

namespace ScreenCapture {

std::optional<RgbImage> ReadScreen() {
    RenderSystem* rs = RenderSystem::Current();
    FAIL_IF_V(!rs, std::nullopt, Warning, "ScreenCapture: no window, so no frame to read (headless run)");
    return rs->ReadFrame();
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    std::vector<std::uint8_t> out;
    // The encoder gets a bare pointer and reads width * height * 3 bytes from it, so a vector of
    // another size has to be stopped here.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        return out;
    // The encoder hands its bytes to the callback, which appends them to out through ctx. The last
    // argument is the distance between rows: width * 3 bytes, with no padding.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            const auto* b = static_cast<const std::uint8_t*>(data);
            v->insert(v->end(), b, b + size);
        },
        &out, image.width, image.height, 3, image.pixels.data(), image.width * 3);
    return out;
}

bool WritePng(const RgbImage& image, const std::string& path) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    FAIL_IF_V(png.empty(), false, Error, "ScreenCapture: nothing to write to '" + path + "' (empty image)");
    // Beside the target, then renamed: a reader never sees half a file, a full disk never
    // leaves one.
    std::string error;
    if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error)) {
        Log::Error("ScreenCapture: " + error);
        return false;
    }
    return true;
}

bool CaptureScreenshot(const std::string& path) {
    auto image = ReadScreen();
    return image && WritePng(*image, path);
}

}  // namespace ScreenCapture
}  // namespace engine
