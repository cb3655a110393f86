/*
 * Makes pictures whose pixels are painted late from a stored recipe, either at the moment they are
 * needed or ahead of time on one worker thread. A deferred image carries its size and recipe;
 * PaintAhead queues a copy of that recipe, and Realize later moves the worker's result into the
 * image, or runs the recipe itself when there is none. The job map belongs to the main thread,
 * while the queue, the pending count and the stop flag are shared under a mutex. Each new set of
 * pixels raises the image's version, which is how the cached opacity and the mipmaps are known to
 * be current.
 */
#include "engine/core/Image.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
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

namespace {

// One image painted ahead: a copy of its recipe, run on the worker, and what it painted.
struct AheadJob {
    // Weak, so a waiting job does not keep its image alive, and an expired target shows that the
    // map's address key may now belong to another image.
    std::weak_ptr<Image> target;
    std::function<ImageRef()> recipe;
    std::promise<ImageRef> painted;
    // Must stay declared after the promise, since members are initialised in order of declaration.
    std::shared_future<ImageRef> result = painted.get_future().share();
};

// The worker and its queue. The jobs by image are the main thread's alone; the worker sees
// only the queue (under the lock) and the job it runs.
class Painter {
public:
    static Painter& Get() {
        static Painter painter;
        return painter;
    }
    // The flag is set under the lock so the worker cannot miss it between testing its condition
    // and going to sleep. A job being painted is finished before the join returns; those still
    // queued are dropped.
    ~Painter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Queue(const ImageRef& image) {
        if (!image || !image->recipe) return;
        // Drops entries of images that are gone, so their finished pictures do not pile up in the
        // map.
        std::erase_if(jobs_, [](const auto& entry) { return entry.second->target.expired(); });
        auto [it, fresh] = jobs_.try_emplace(image.get());
        // A fresh entry still holds a null job, so that test has to come first.
        if (!fresh && it->second->target.lock() == image) return;  // already asked
        auto job = std::make_shared<AheadJob>();
        job->target = image;
        // A copy, because Realize empties the image's own recipe on the main thread while the
        // worker may be running this one.
        job->recipe = image->recipe;
        it->second = job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(job);
            // Counts jobs queued and the one being painted, so WaitIdle also waits for work
            // already taken off the queue.
            ++pending_;
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    // The worker's picture of `image`, waited for if it is being painted; none if it was
    // not asked for.
    std::optional<ImageRef> Take(const Image& image) {
        auto it = jobs_.find(&image);
        if (it == jobs_.end()) return std::nullopt;
        const std::shared_ptr<AheadJob> job = it->second;
        jobs_.erase(it);
        if (job->target.lock().get() != &image) return std::nullopt;  // another image at that address
        // Blocks until the worker has reached and finished this job. A null picture here means the
        // recipe failed, unlike nullopt, which means there was no job.
        return job->result.get();
    }

    bool Ready(const Image& image) const {
        auto it = jobs_.find(&image);
        if (it == jobs_.end() || it->second->target.lock().get() != &image) return false;
        return it->second->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    void WaitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    void Run() {
#if defined(__linux__)
        // Behind the main thread and the rasteriser's: painting ahead has time to spare.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
        for (;;) {
            std::shared_ptr<AheadJob> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            ImageRef made;
            try {
                made = job->recipe();
                // Done here so that Realize can take the finished levels over instead of the main
                // thread averaging them.
                if (made && made->smooth) made->MakeMipmaps();
            } catch (...) {
                made = nullptr;  // Realize says so on the main thread
            }
            job->recipe = nullptr;
            job->painted.set_value(std::move(made));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Lowered only after the result is set, so once WaitIdle returns every queued
                // result is ready.
                --pending_;
            }
            idle_.notify_all();
        }
    }

    std::unordered_map<const Image*, std::shared_ptr<AheadJob>> jobs_;  // main thread only
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<AheadJob>> queue_;
    int pending_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

void Image::PaintAhead(const std::vector<ImageRef>& images) {
#if defined(__EMSCRIPTEN__)
    (void)images;  // no worker threads in a browser build without them: painted on first draw
#else
    for (const ImageRef& image : images) Painter::Get().Queue(image);
#endif
}

void Image::WaitForPaintAhead() { Painter::Get().WaitIdle(); }

bool Image::Opaque() const {
    if (!Realized() || pixels.empty() || pixels.size() != static_cast<std::size_t>(width) * height * 4) return false;
    // The scan is repeated only when the pixel buffer or the version has changed since the last
    // answer.
    if (opaqueFor_ != pixels.data() || opaqueVersion_ != version) {
        opaque_ = true;
        for (std::size_t i = 3; i < pixels.size() && opaque_; i += 4) opaque_ = pixels[i] == 255;
        opaqueFor_ = pixels.data();
        opaqueVersion_ = version;
    }
    return opaque_;
}

// False also for a recipe that was never queued: Realize would then paint on the calling thread.
bool Image::ReadyToRealize() const { return !recipe || Painter::Get().Ready(*this); }

void Image::Realize() {
    if (!recipe) return;
    // Taken out first: the recipe may read this image's size, and must never run twice.
    const std::function<ImageRef()> paint = std::exchange(recipe, nullptr);
    std::optional<ImageRef> ahead = Painter::Get().Take(*this);
    // Without a job, or when the worker's attempt gave nothing, the recipe runs here.
    ImageRef made = ahead && *ahead ? std::move(*ahead) : paint();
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
    pixels = std::move(made->pixels);
    ++version;
    // Levels are taken only if they match the painted pixels, then restamped with this image's own
    // version, which counts separately.
    if (!made->mipmaps.empty() && made->mipmapsVersion == made->version) {
        mipmaps = std::move(made->mipmaps);
        mipmapsVersion = version;
    }
}

// Each level halves the one before, rounding down but not below 1, until 1x1: a 5x3 image gives
// 2x1, then 1x1. The full-size picture is not among the levels.
void Image::MakeMipmaps() {
    mipmaps.clear();
    int w = width, h = height;
    const std::uint8_t* src = pixels.data();
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<std::size_t>(w) * h * 4) return;
    while (w > 1 || h > 1) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<std::uint8_t> level(static_cast<std::size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once a side is down to 1: with h = 1 both rows are row 0, which is
            // averaged with itself.
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const std::uint8_t* a = src + (static_cast<std::size_t>(y0) * w + x0) * 4;
                const std::uint8_t* b = src + (static_cast<std::size_t>(y0) * w + x1) * 4;
                const std::uint8_t* c = src + (static_cast<std::size_t>(y1) * w + x0) * 4;
                const std::uint8_t* d = src + (static_cast<std::size_t>(y1) * w + x1) * 4;
                std::uint8_t* out = &level[(static_cast<std::size_t>(y) * nw + x) * 4];
                // Adding 2 rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45 / 4 gives 11
                // where 43 / 4 would give 10.
                for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        mipmaps.push_back(std::move(level));
        src = mipmaps.back().data();
        w = nw;
        h = nh;
    }
    mipmapsVersion = version;
}

}  // namespace engine
