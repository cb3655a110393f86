/*
 * Makes images whose pixels are painted late. Deferred() stores the size and a recipe, and
 * Realize() runs the recipe and moves its result into the same object, so every ImageRef already
 * handed out sees the picture.
 */
#include "engine/core/Image.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

ImageRef Image::Deferred(std::string name, int w, int h, std::function<ImageRef()> paint) {
    auto img = std::make_shared<Image>();
    img->name = std::move(name);
    img->width = w;
    img->height = h;
    img->recipe = std::move(paint);
    return img;
}

void Image::Realize() {
    if (!recipe) return;
    // Taken out first: the recipe may read this image's size, and must never run twice.
    const std::function<ImageRef()> paint = std::exchange(recipe, nullptr);
    ImageRef made = paint();
    // Four bytes a pixel, so 3 x 2 needs 24; a negative side counts as 0 rather than wrapping to a
    // huge size.
    const std::size_t bytes = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4;
    if (!made) {
        Log::Error("Image '" + name + "': its recipe made no picture; drawn clear");
        pixels.assign(bytes, 0);
        ++version;
        return;
    }
    if (made->width != width || made->height != height)
        Log::Error("Image '" + name + "': its recipe painted " + std::to_string(made->width) + "x" +
                   std::to_string(made->height) + " pixels, not the " + std::to_string(width) + "x" +
                   std::to_string(height) + " it was made with; the painted size is kept");
    width = made->width;
    height = made->height;
    repeat = made->repeat;
    smooth = made->smooth;
    // Moved, not copied: an image the recipe also keeps elsewhere loses its pixels here.
    pixels = std::move(made->pixels);
    ++version;
}

}  // namespace engine
