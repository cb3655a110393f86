/*
 * Draws a share request as a modal overlay layer with a preview, the text, a status line and three
 * buttons. InstallShareSheet registers a presenter that passes each request to ShowShareSheet.
 * That closes the sheet still open, records the new layer in one static handle, and asks
 * LoadPicture for the preview, falling back to a label when it gets null. The button callbacks run
 * after ShowShareSheet has returned, so they hold copies of the strings and handles to the
 * objects, not references.
 */
#include "scenes/ShareSheetScreen.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/ui/Overlay.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/PauseMenuController.h"
#include "scenes/UiKit.h"
#include "game/util/Strings.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
// Private to this file (static), so it meets no other copy of the decoder in a program.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_UTF8
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace scenes {

using namespace engine;

namespace {

// The shared picture as an image (bottom row first), or null when it cannot be read. Only our
// own pictures are read: the sheet is handed a path, and a path is outside input.
ImageRef LoadPicture(const std::string& path) {
    // Read through the folder, so a name swapped for a link is not followed.
    constexpr std::size_t kMaxPictureBytes = 64 * 1024 * 1024;
    std::string bytes;
    // An empty path or a failed read gives null with no warning here; the warning below is for
    // bytes that do not decode.
    if (path.empty() || !CacheFolder::ReadFile(path, bytes, kMaxPictureBytes)) return nullptr;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, so a row is w * 4 bytes and n goes
    // unused. A file within kMaxPictureBytes (67,108,864) fits the cast to int.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        Log::Warning("Share: the picture " + Log::Quote(path) + " cannot be read for its preview");
        return nullptr;
    }
    auto image = std::make_shared<Image>("SharedPicture", w, h);
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // The decoder puts the top row first, so rows are copied in reverse: with h = 3, row 0 of the
    // image comes from decoded row 2. The image's pixels must hold w * h * 4 bytes.
    for (int y = 0; y < h; ++y)
        std::copy_n(data + static_cast<std::size_t>(h - 1 - y) * row, row, image->pixels.data() + static_cast<std::size_t>(y) * row);
    stbi_image_free(data);
    return image;
}

// Where the sheet is open, if it is.
Handle<GameObject>& OpenSheet() {
    static Handle<GameObject> sheet;
    return sheet;
}

}  // namespace

void InstallShareSheet() {
    DesktopShareSheet::SetPresenter([](const ShareRequest& request) { ShowShareSheet(request); });
}

GameObject& ShowShareSheet(const ShareRequest& request) {
    // A layer already waiting to be destroyed is left alone, so it is not closed twice.
    if (GameObject* open = OpenSheet().Get(); open && !open->IsDestroyPending()) Overlay::CloseLayer(*open);
    GameObject& layer = Overlay::OpenLayer(kShareSheetLayer, true);
    layer.AddComponent<game::CloseOnBack>();
    OpenSheet() = &layer;
    GameObject& box = kit::Box(layer, {600, 900}, game::T("share.title"));
    kit::Label(kit::Element("Subject", box, {0.5f, 1}, {540, 34}, {0, -95}), request.subject, 24,
               Color(0.8f, 0.85f, 0.9f, 1), TextAnchor::MiddleCenter, false);

    // The picture, its shape kept, in a frame of 300 x 440 (portrait screenshots fill its height).
    const Vector2 frame{300, 440};
    GameObject& preview = kit::Element("Preview", box, {0.5f, 1}, frame, {0, -340});
    kit::Paint(preview, nullptr, Color(0, 0, 0, 0.35f));
    if (ImageRef picture = LoadPicture(request.filePath)) {
        // The smaller ratio keeps the whole picture inside the frame. For 1080 x 1920 the ratios
        // are 0.278 and 0.229, so it is drawn at 247.5 x 440. A picture smaller than the frame is
        // enlarged.
        const float k = std::min(frame.x / static_cast<float>(picture->width), frame.y / static_cast<float>(picture->height));
        auto sprite = std::make_shared<Sprite>();
        sprite->image = picture;
        kit::Paint(kit::Element("Picture", preview, {0.5f, 0.5f},
                                {static_cast<float>(picture->width) * k, static_cast<float>(picture->height) * k}, {0, 0}),
                   sprite, Color::White());
    } else {
        kit::Label(kit::Fill("NoPicture", preview), game::T("share.noPicture"), 26, Color(1, 1, 1, 0.5f));
    }
    kit::Label(kit::Element("Message", box, {0.5f, 1}, {540, 120}, {0, -630}), request.text, 20, Color::White(),
               TextAnchor::MiddleCenter, false);
    Text& status = kit::Label(kit::Element("Status", box, {0.5f, 0}, {540, 30}, {0, 230}), "", 20, Color::Hex(kit::kGold),
                              TextAnchor::MiddleCenter, false);
    // A callback may outlive the label, so say looks it up through the handle and does nothing
    // once it is gone.
    Handle<Text> statusHandle(&status);
    auto say = [statusHandle](const std::string& text) {
        if (Text* t = statusHandle.Get()) t->text = text;
    };

    const std::string text = request.text;
    kit::Button("Btn_CopyText", box, {0.5f, 0}, {255, 80}, {-135, 165}, 0x2980B9, game::T("share.copyText"), 28, [text, say] {
        game::PlayButtonClick();
        say(SetClipboardText(text) ? game::T("share.copied") : game::T("share.notCopied"));
    });
    const std::string picture = request.filePath;
    GameObject& open = kit::Button("Btn_OpenPicture", box, {0.5f, 0}, {255, 80}, {135, 165}, 0x2E8B57, game::T("share.openPicture"), 26,
                                   [picture, say] {
                                       game::PlayButtonClick();
                                       // Only a failure is reported; after a success the status
                                       // line keeps its last text.
                                       if (!PictureOpener::Current().Open(picture)) say(game::T("share.notOpened"));
                                   });
    // Without a path the button stays visible but disabled. A path whose preview failed leaves it
    // enabled, since the viewer may still read the file.
    if (picture.empty()) open.GetComponent<engine::Button>()->interactable = false;
    Handle<GameObject> handle(&layer);
    kit::Button("Btn_Close", box, {0.5f, 0}, {240, 80}, {0, 65}, kit::kCloseColor, game::T("common.close"), 30, [handle] {
        game::PlayButtonClick();
        if (GameObject* l = handle.Get(); l && !l->IsDestroyPending()) Overlay::CloseLayer(*l);
    });
    return layer;
}

}  // namespace scenes
