#pragma once
// Sharing: a screenshot of the screen with a line about the game, or a text alone, handed to
// the share sheet at the end of the frame (after everything has been drawn). Both messages end
// with the game's store page. One share is prepared at a time; a second request in the same
// frame only changes the texts the pending one sends.
#include <cstdint>
#include <string>

#include "engine/core/Core.h"

namespace game {

class NativeScreenshotSharing : public engine::Component {
public:
    static inline engine::Handle<NativeScreenshotSharing> m_Instance;

    std::string shareSubject;
    std::string shareMessage;
    std::string screenshotName;
    // The screenshot's line: what the picture shows (the match-end panel sets it from the
    // result before it shares).
    std::string screenshotLine = ResultLine(1);
    bool isProcessing = false;

    void OnCreate() override { m_Instance = this; }

    // A screenshot share after `_Time` seconds (0: later in this frame, before it is drawn).
    void OnShareButtonClick(float _Time);
    void ShareGame(const std::string& emojiInfo);
    engine::Routine IE_ShareGame(bool withScreen);

    // The texts, so the share and its tests agree.
    static std::string ScreenshotMessage(const std::string& storeLink,
                                         const std::string& line = ResultLine(1));
    // The line for a match that ended with `score`: a boast after a goal, a dare without one.
    static std::string ResultLine(std::int32_t score);
    static std::string GameMessage(const std::string& emojiInfo, const std::string& storeLink);

    const engine::OperationTable& Operations() const override;

private:
    void ShareScreenshot();
    // The picture written to the cache folder (earlier ones removed first), or empty when there
    // is none to share.
    std::string WriteScreenshot();
};

}  // namespace game
