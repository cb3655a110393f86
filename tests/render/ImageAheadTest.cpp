// Pictures painted ahead on the worker, and the mipmap levels made on the CPU.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Image.h"
#include "scenes/StadiumDressing.h"

using namespace engine;

namespace {

// A w x h picture of one colour, counting the times its recipe ran and on which thread.
struct Counted {
    std::atomic<int> runs{0};
    std::atomic<bool> offMain{false};
    ImageRef Make(int w, int h, Color c) {
        const std::thread::id main = std::this_thread::get_id();
        return Image::Deferred("Counted", w, h, [this, w, h, c, main] {
            ++runs;
            if (std::this_thread::get_id() != main) offMain = true;
            auto img = std::make_shared<Image>("Counted", w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) img->Set(x, y, c);
            img->repeat = true;
            return img;
        });
    }
};

TEST(PaintAhead, TheWorkerPaintsOnceAndTheFirstRealizeTakesItsPicture) {
    Counted counted;
    ImageRef image = counted.Make(8, 4, Color::Red());
    Image::PaintAhead({image, image, nullptr});  // twice and a null: painted once, no fault
    Image::WaitForPaintAhead();
    EXPECT_TRUE(image->ReadyToRealize());
    EXPECT_FALSE(image->Realized()) << "the main thread's image is untouched until it is drawn";
    EXPECT_TRUE(image->pixels.empty());
    image->Realize();
    EXPECT_EQ(counted.runs, 1);
    EXPECT_TRUE(counted.offMain);
    ASSERT_EQ(image->pixels.size(), 8u * 4u * 4u);
    EXPECT_EQ(image->Get(7, 3).r, 1.0f);
    EXPECT_TRUE(image->repeat) << "the recipe's flags come with its pixels";
    // Its mipmaps came along, made on the worker: 4 x 2, 2 x 1, 1 x 1.
    ASSERT_EQ(image->mipmaps.size(), 3u);
    EXPECT_EQ(image->mipmapsVersion, image->version);
    image->Realize();
    EXPECT_EQ(counted.runs, 1);
}

TEST(PaintAhead, ARealizeBeforeTheWorkerIsDoneWaitsForItsPictureAndAPictureGoneIsForgotten) {
    Counted counted;
    std::vector<ImageRef> images;
    for (int i = 0; i < 6; ++i) images.push_back(counted.Make(64, 64, Color::Blue()));
    Image::PaintAhead(images);
    images.front()->Realize();  // may wait for the worker; never paints a second time
    EXPECT_EQ(images.front()->Get(0, 0).b, 1.0f);
    images.erase(images.begin() + 1, images.begin() + 4);  // three gone before they are drawn
    Image::WaitForPaintAhead();
    for (const ImageRef& image : images) image->Realize();
    EXPECT_EQ(counted.runs, 6);
    // A new image at the address of one that went is painted by its own recipe.
    ImageRef fresh = counted.Make(2, 2, Color::Green());
    fresh->Realize();
    EXPECT_EQ(fresh->Get(1, 1).g, 1.0f);
    EXPECT_EQ(counted.runs, 7);
}

TEST(Mipmaps, EachLevelHalvesTheOneAboveAndAveragesItsFourPixels) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {4, 4, {{2, 2}, {1, 1}}},
        {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},  // odd sides round down, as GL's levels do
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Image img("Checks", c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) img.Set(x, y, (x + y) % 2 ? Color::White() : Color::Black());
        img.MakeMipmaps();
        ASSERT_EQ(img.mipmaps.size(), c.sizes.size());
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(img.mipmaps[i].size(), static_cast<std::size_t>(c.sizes[i].first) * c.sizes[i].second * 4);
        if (c.w >= 2 && c.h >= 2) {
            EXPECT_EQ(img.mipmaps[0][0], 128) << "black and white checks average to grey";
        }
    }
}

TEST(PaintAhead, EveryStadiumNamesItsPicturesHeaviestFirst) {
    for (int stadium = 0; stadium < scenes::kStadiumCount; ++stadium) {
        const std::vector<ImageRef> pictures = scenes::PicturesToPaintAhead(stadium);
        ASSERT_GE(pictures.size(), 4u);
        for (const ImageRef& p : pictures) ASSERT_TRUE(p);
        for (std::size_t i = 1; i < pictures.size(); ++i)
            EXPECT_LE(pictures[i]->width * pictures[i]->height, pictures[0]->width * pictures[0]->height);
    }
}

}  // namespace
