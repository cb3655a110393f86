/*
 * Prepares a share in two steps. A public call fills in the subject and message and starts
 * IE_ShareGame, which waits for the end of the frame, adds a screenshot if asked, and opens the
 * share sheet. The texts stay in members until then, so the routine sends what they hold at that
 * moment. When a picture cannot be made, the share goes out as text alone.
 */
#include "game/ui/NativeScreenshotSharing.h"

#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

#include "engine/render/ScreenCapture.h"
#include "engine/services/ShareSheet.h"
#include "game/util/Global.h"
#include "game/util/Names.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;
namespace fs = std::filesystem;

namespace {

// File names come from a generator of their own: the shared one seeds a platform tournament's
// levels, and a share must not change which levels come next.
std::mt19937& Names() {
    // Seeded once, at the first call, and kept for the rest of the run.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

bool IsScreenshotName(const std::string& name) {
    // The prefix has 7 characters and the ending 4, so more than 11 means at least one character
    // between them: "screen_.png" fails and "screen_5.png" passes.
    return name.size() > 11 && name.rfind("screen_", 0) == 0 && name.ends_with(".png");
}

}  // namespace

std::string NativeScreenshotSharing::ScreenshotMessage(const std::string& storeLink, const std::string& line) {
    return Strings::Format("share.resultText", {line, storeLink});
}

std::string NativeScreenshotSharing::ResultLine(std::int32_t score) {
    if (score <= 0) return T("share.result.none");
    return Strings::Count("share.result.points", score);
}

std::string NativeScreenshotSharing::GameMessage(const std::string& emojiInfo, const std::string& storeLink) {
    return Strings::Format("share.gameText", {emojiInfo, storeLink});
}

// Runs ShareScreenshot by name, which is why that private method is registered in Operations.
void NativeScreenshotSharing::OnShareButtonClick(float _Time) {
    Invoke(ops::ShareScreenshot, _Time);
}

void NativeScreenshotSharing::ShareScreenshot() {
    // std::to_string writes six decimals, so a draw of 57.25 gives "screen_57.250000.png", which
    // IsScreenshotName accepts.
    screenshotName = "screen_" + std::to_string(std::uniform_real_distribution<double>(1.0, 100.0)(Names())) + ".png";
    shareSubject = "Curlshot";
    shareMessage = ScreenshotMessage(Global::m_StoreLink, screenshotLine);
    if (!isProcessing) StartRoutine(IE_ShareGame(true));
}

void NativeScreenshotSharing::ShareGame(const std::string& emojiInfo) {
    shareSubject = "Curlshot";
    shareMessage = GameMessage(emojiInfo, Global::m_StoreLink);
    if (!isProcessing) StartRoutine(IE_ShareGame(false));
}

Routine NativeScreenshotSharing::IE_ShareGame(bool withScreen) {
    isProcessing = true;
    co_await WaitForEndOfFrame{};
    ShareRequest request;
    // A text share leaves filePath empty, and so does a screenshot that failed.
    if (withScreen) request.filePath = WriteScreenshot();
    request.subject = shareSubject;
    request.text = shareMessage;
    // Cleared before the sheet opens: a sheet that shares again from its own buttons starts a
    // new share rather than being refused.
    isProcessing = false;
    ShareSheet::Current().Show(request);
}

std::string NativeScreenshotSharing::WriteScreenshot() {
    std::optional<RgbImage> image = ScreenCapture::ReadScreen();
    if (!image) {
        Log::Warning("Share: no picture of the screen to share; sharing the text alone");
        return {};
    }
    // screenshotName is a public member, so it is checked again before it becomes a file name. The
    // slash needs its own test: "screen_a/b.png" has the right start and end but names a file in
    // another folder.
    if (!IsScreenshotName(screenshotName) || screenshotName.find('/') != std::string::npos) {
        Log::Warning("Share: " + Log::Quote(screenshotName) + " is no name for a screenshot; sharing the text alone");
        return {};
    }
    const std::vector<std::uint8_t> png = ScreenCapture::EncodePng(*image);
    // The pictures of earlier shares go: the sheet has long handed them on.
    const fs::path path =
        png.empty() ? fs::path()
                    : CacheFolder::WriteFile(screenshotName,
                                             std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                             IsScreenshotName);
    // Covers both failures, a picture that could not be encoded and a file that could not be
    // written.
    if (path.empty()) {
        Log::Warning("Share: the screenshot could not be written; sharing the text alone");
        return {};
    }
    return path.string();
}

const OperationTable& NativeScreenshotSharing::Operations() const {
    static const OperationTable table =
        OperationTable::For<NativeScreenshotSharing>().Add(ops::ShareScreenshot, &NativeScreenshotSharing::ShareScreenshot);
    return table;
}

}  // namespace game
