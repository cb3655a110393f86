// Sharing: the texts, one share at a time, the screenshot in the cache folder, the clipboard
// and what the image viewer may be handed.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/RenderSystem.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Ui.h"
#include "game/ui/NativeScreenshotSharing.h"
#include "game/util/Global.h"
#include "scenes/ShareSheetScreen.h"
#include "tests/harness/Harness.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

using namespace engine;
using game::Global;
using game::NativeScreenshotSharing;
namespace fs = std::filesystem;

// LeakSanitizer looks this function up by its exact name, so it needs C linkage and must stay
// outside the unnamed namespace. The text is one pattern per line; a leak whose stack passes
// through a matching library is not reported. The window tests below load such display and driver
// libraries into the process, and their leaks would otherwise fail the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:*_dri.so\nleak:libGLX_mesa.so\n"; }

namespace {

// A cache folder of the test's own, through the environment as the game reads it.
class CacheHome {
public:
    // mkdtemp replaces the six X in place, which is why the pattern is a writable string. The old
    // variable is copied before setenv, because the pointer from getenv may not survive the
    // change.
    CacheHome() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-cache-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
        setenv("XDG_CACHE_HOME", root_.c_str(), 1);
    }
    // Puts the environment back for the tests that follow. A variable that was unset is unset
    // again, not set to empty, which is why the saved value is optional.
    ~CacheHome() {
        if (saved_)
            setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        std::error_code ec;
        // The error_code form reports a failed removal instead of throwing, which would end the
        // program from a destructor.
        fs::remove_all(root_, ec);
    }
    // Names the folder without creating it; CacheFolder::Path() is what creates it. The link test
    // depends on this, as it puts a link where the folder would be.
    fs::path Folder() const { return root_ / "curlshot"; }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
    std::optional<std::string> saved_;
};

class Sharing : public harness::EngineTest {
protected:
    // The sheet is provided before the component exists, and the store link is fixed so that the
    // shared texts can be compared whole.
    Sharing() {
        sheet = std::make_shared<RecordingShareSheet>();
        engine.Provide<ShareSheet>(sheet);
        Global::m_StoreLink = "https://example.org/curlshot";
        sharing = &Make("Sharing").AddComponent<NativeScreenshotSharing>();
    }
    // As a member it is built before the constructor body runs, so the environment already points
    // at the temporary folder when the sharing component is made.
    CacheHome cache;
    std::shared_ptr<RecordingShareSheet> sheet;
    // Not owned here: the component belongs to the game object made in the constructor.
    NativeScreenshotSharing* sharing;
};

TEST_F(Sharing, ATextShareKeepsItsLinesWithAnEmptyInfo) {
    // An empty info still takes up its line, which is the blank line between the two parts of the
    // expected text.
    sharing->ShareGame("");
    EXPECT_TRUE(sharing->isProcessing);
    EXPECT_TRUE(sheet->shown.empty()) << "sent at the end of the frame";
    Frames(1);
    ASSERT_EQ(sheet->shown.size(), 1u);
    EXPECT_EQ(sheet->shown[0].subject, "Curlshot");
    EXPECT_EQ(sheet->shown[0].text,
              "CURLSHOT | Free-Kick Game! - Swipe up/Curl it in\n\nFree Download Now!\nhttps://example.org/curlshot");
    EXPECT_TRUE(sheet->shown[0].filePath.empty());
    EXPECT_FALSE(sharing->isProcessing);
}

// While a share is pending, a further request only replaces its text. isProcessing is cleared once
// the sheet has been shown, so the third request, made a frame later, opens a sheet of its own.
TEST_F(Sharing, TwoRequestsInOneFrameOpenOneSheetWithTheSecondText) {
    sharing->ShareGame("first");
    sharing->ShareGame("second");
    Frames(1);
    ASSERT_EQ(sheet->shown.size(), 1u);
    // The line breaks on both sides check that the info stands on a line of its own.
    EXPECT_NE(sheet->shown[0].text.find("\nsecond\n"), std::string::npos);
    sharing->ShareGame("third");  // a later frame shares again
    Frames(1);
    EXPECT_EQ(sheet->shown.size(), 2u);
}

TEST_F(Sharing, WithoutAPictureTheScreenshotShareSendsItsTextAloneAndEndsItsTurn) {
    // A known seed and a copy of the generator's state, compared after the share: nothing on the
    // way, the naming of the screenshot included, may draw from the generator the game uses.
    Random::InitState(5);
    const Random::State before = Random::GetState();
    // This fixture has no render system, so no picture can be taken. The share must still go out
    // and clear isProcessing, or later shares would stay blocked.
    sharing->OnShareButtonClick(0.0f);
    Frames(1);
    ASSERT_EQ(sheet->shown.size(), 1u);
    EXPECT_TRUE(sheet->shown[0].filePath.empty());
    EXPECT_EQ(sheet->shown[0].text, "Curled one past the wall!\nFree Download Now!\nhttps://example.org/curlshot");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "sharing the text alone"));
    EXPECT_FALSE(sharing->isProcessing);
    EXPECT_EQ(sharing->screenshotName.rfind("screen_", 0), 0u);
    const Random::State after = Random::GetState();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after.s[i], before.s[i]) << "the shared generator is left alone";
    sharing->OnShareButtonClick(0.5f);
    // The two checks bracket the half-second delay: nothing after 20 frames, the sheet by 40. At
    // 60 frames a second that would be 0.33 s and 0.67 s; steps between 0.0125 s and 0.025 s fit.
    Frames(20);
    EXPECT_EQ(sheet->shown.size(), 1u) << "after the delay only";
    Frames(20);
    EXPECT_EQ(sheet->shown.size(), 2u);
}

TEST_F(Sharing, TheImageViewerIsHandedOnlyOurOwnPictures) {
    const fs::path folder = CacheFolder::Path();
    ASSERT_EQ(folder, cache.Folder());
    // The mask leaves just the nine permission bits; the folder must be open to its owner and
    // nobody else.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ofstream(folder / "screen_12.5.png") << "png";
    std::ofstream(folder / "notes.txt") << "text";
    std::ofstream(cache.Root() / "outside.png") << "png";
    // Lies inside the folder under a picture's name but leads out of it, so comparing the parent
    // folder alone would let it through.
    fs::create_symlink(cache.Root() / "outside.png", folder / "link.png");
    RecordingPictureOpener opener;
    struct Case {
        fs::path path;
        bool opens;
    };
    // One path passes. The others each break one condition: not a PNG, outside the folder, out of
    // it by way of .., a link, no such file, the folder itself, and an empty path.
    const Case cases[] = {
        {folder / "screen_12.5.png", true},
        {folder / "notes.txt", false},
        {cache.Root() / "outside.png", false},
        {folder / ".." / "outside.png", false},
        {folder / "link.png", false},
        {folder / "missing.png", false},
        {folder, false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(opener.Open(c.path), c.opens) << c.path;
    ASSERT_EQ(opener.opened.size(), 1u);
    // Eight cases less the one that opens: each refusal logs its own warning.
    EXPECT_EQ(log.Count("is not a picture of ours"), 7);
}

TEST_F(Sharing, TheViewerGetsThePathAsOneArgumentThatNoShellReads) {
    // A stand-in xdg-open first on PATH that writes down the arguments it was given.
    const fs::path bin = cache.Root() / "bin";
    fs::create_directories(bin);
    const fs::path args = cache.Root() / "args.txt";
    {
        // The inner block closes the stream before the script is run, so that it is complete on
        // disk.
        std::ofstream script(bin / "xdg-open");
        // Writes one argument per line to a .part file and then renames it, so args.txt appears
        // only when finished and the wait below cannot read half of it.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$CURLSHOT_TEST_ARGS.part\"\n"
                  "mv \"$CURLSHOT_TEST_ARGS.part\" \"$CURLSHOT_TEST_ARGS\"\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The script's folder goes in front and the old path stays behind it, because the script
    // itself needs mv from there.
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    setenv("CURLSHOT_TEST_ARGS", args.c_str(), 1);
    // A shell reading this name would run the touch, split at the space and end the command at the
    // semicolon. Passed as a plain argument it is just a file name.
    const fs::path picture = CacheFolder::Path() / "screen_$(touch pwned) x;y.png";
    std::ofstream(picture) << "png";
    DesktopPictureOpener opener;
    const bool opened = opener.Open(picture);
    // Restored before the assertion, which returns from the test on failure and would leave the
    // changed PATH to later tests.
    setenv("PATH", path.c_str(), 1);
    unsetenv("CURLSHOT_TEST_ARGS");
    ASSERT_TRUE(opened);
    // Open does not wait for the viewer, so this polls for its output: 200 times 10 ms, about two
    // seconds at most.
    for (int i = 0; i < 200 && !fs::exists(args); ++i) usleep(10000);
    std::ifstream in(args);
    std::string first, rest;
    std::getline(in, first);
    // Reads on to a zero byte, which in effect means to the end of the file. A name split into two
    // arguments would leave its second part here.
    std::getline(in, rest, '\0');
    EXPECT_EQ(first, fs::canonical(picture).string());
    EXPECT_EQ(rest, "") << "one argument";
    // Looks in both the picture's folder and the working directory, where a touch run by a shell
    // could have left its file.
    EXPECT_FALSE(fs::exists(CacheFolder::Path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

// Each share deletes the pictures of earlier ones and writes its own: only ever inside a real
// folder of this user, and never through a link.
TEST(CacheFolderTest, AFolderThatIsALinkIsNotUsedAndNothingWhereItPointsIsTouched) {
    CacheHome cache;
    const fs::path elsewhere = cache.Root() / "elsewhere";
    fs::create_directories(elsewhere);
    // Carries the name of an earlier screenshot, so a clean-up that followed the link would delete
    // it.
    std::ofstream(elsewhere / "screen_1.5.png") << "someone else's";
    fs::create_directory_symlink(elsewhere, cache.Folder());
    LogCapture log;
    const auto isScreenshot = [](const std::string& name) { return name.rfind("screen_", 0) == 0; };
    // An empty path is how WriteFile reports failure. The predicate tells it which files count as
    // earlier pictures to remove.
    EXPECT_TRUE(CacheFolder::WriteFile("screen_2.5.png", "png", isScreenshot).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is a link or not a folder; nothing is written there"));
    // Reading is refused as well as writing, though the file can be reached through the link.
    EXPECT_FALSE(CacheFolder::Holds(cache.Folder() / "screen_1.5.png"));
    std::string bytes;
    EXPECT_FALSE(CacheFolder::ReadFile(cache.Folder() / "screen_1.5.png", bytes, 1024));
    EXPECT_TRUE(fs::exists(elsewhere / "screen_1.5.png"));
    EXPECT_FALSE(fs::exists(elsewhere / "screen_2.5.png"));
}

TEST(CacheFolderTest, LinksInsideTheFolderAreNeitherFollowedNorDeletedThrough) {
    CacheHome cache;
    const fs::path folder = CacheFolder::Path();
    const fs::path outside = cache.Root() / "outside.png";
    std::ofstream(outside) << "not ours";
    fs::create_symlink(outside, folder / "screen_7.png");  // an earlier share's name, a link
    fs::create_symlink(outside, folder / "screen_8.png");  // the new share's name, a link
    std::ofstream(folder / "screen_3.png") << "an earlier share";
    const auto isScreenshot = [](const std::string& name) { return name.rfind("screen_", 0) == 0; };
    // Does both jobs at once: clears away what the predicate picks and writes the new file, with
    // one link in the way of each.
    const fs::path written = CacheFolder::WriteFile("screen_8.png", "new picture", isScreenshot);
    EXPECT_EQ(written, folder / "screen_8.png");
    EXPECT_FALSE(fs::exists(folder / "screen_3.png")) << "an earlier picture goes";
    // is_symlink looks at the link itself, whereas exists would follow it to the outside file.
    EXPECT_TRUE(fs::is_symlink(folder / "screen_7.png")) << "a link is not an earlier picture";
    EXPECT_FALSE(fs::is_symlink(written)) << "the link in the way is replaced, not written through";
    std::ifstream in(outside);
    // The outside file keeps its old text, so neither the clean-up nor the write went through a
    // link.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not ours");
    std::string bytes;
    EXPECT_TRUE(CacheFolder::ReadFile(written, bytes, 1024));
    EXPECT_EQ(bytes, "new picture");
    EXPECT_FALSE(CacheFolder::ReadFile(folder / "screen_7.png", bytes, 1024));
    // Owner read and write only, so other users cannot open the screenshot.
    EXPECT_EQ(fs::status(written).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(CacheFolderTest, AFolderOfAnotherUserIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    CacheHome cache;
    // Path() first creates the folder as root; then it is given away. Root may write there
    // regardless, so a refusal can come only from the ownership check and not from the file
    // system.
    const fs::path folder = CacheFolder::Path();
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    LogCapture log;
    EXPECT_TRUE(CacheFolder::WriteFile("screen_1.png", "png", {}).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "belongs to another user"));
    EXPECT_FALSE(fs::exists(folder / "screen_1.png"));
}

TEST(CacheFolderTest, FollowsXdgCacheHomeAndIgnoresARelativeOne) {
    CacheHome cache;
    EXPECT_EQ(CacheFolder::Path(), cache.Folder());
    // Overwrites what CacheHome set; its destructor still restores the value from before the test.
    // The XDG rules call a relative path invalid, so the default under HOME applies.
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const fs::path expected = fs::path(home) / ".cache" / "curlshot";
    EXPECT_EQ(CacheFolder::Path(), expected);
}

// --- in a window (under xvfb-run) ----------------------------------------------------------------

Window* SharedWindow() {
    // Opened on first use and kept for the whole run: release gives up ownership, so it is not
    // closed between tests. A failed attempt is kept too, as null, and the tests then skip without
    // trying again.
    static Window* window = [] {
        WindowSettings ws;
        ws.width = 540;
        ws.height = 960;
        return Window::Open(ws).release();
    }();
    return window;
}

// A screen with something on it: a red top half over a blue bottom.
class Backdrop : public Component {
public:
    // The rectangles count y from the bottom: the one starting at 480 is the upper half of the 960
    // high window and is red.
    void OnGUI() override {
        UiPainter& p = RenderSystem::Current()->Painter();
        p.DrawImage({0, 480, 540, 480}, Color::Red(), nullptr);
        p.DrawImage({0, 0, 540, 480}, Color::Blue(), nullptr);
    }
};

class WindowedSharing : public Sharing {
protected:
    // A skip returns at once and leaves renderer null, which TearDown has to allow for. The window
    // is shared between tests, so its size is set again each time.
    void SetUp() override {
        if (!Window::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
        window = SharedWindow();
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window";
        window->SetSize(540, 960);
        renderer = std::make_unique<RenderSystem>(*window);
        engine.AddSystem(renderer.get());
        ui = &engine.Make<UiSystem>(engine);
        Canvas::SetPainter(&renderer->Painter());
        Make("Backdrop").AddComponent<Backdrop>();
    }
    // The canvas lets go of the painter first because it belongs to the renderer; then the engine
    // drops its plain pointer, and only after that is the renderer destroyed.
    void TearDown() override {
        Canvas::SetPainter(nullptr);
        if (renderer) engine.RemoveSystem(renderer.get());
        renderer.reset();
    }
    // A capture is requested, made by the next frame and then fetched, in that order. If none
    // arrives the test is marked as failed and gets an empty image rather than a dereferenced
    // empty optional.
    RgbImage Capture() {
        renderer->RequestCapture();
        Frames(1);
        auto img = renderer->TakeCapture();
        EXPECT_TRUE(img.has_value());
        return img ? *img : RgbImage{};
    }
    Window* window = nullptr;
    std::unique_ptr<RenderSystem> renderer;
    UiSystem* ui = nullptr;
};

TEST_F(WindowedSharing, TheScreenshotHasTheWindowsSizeAndIsWrittenBeforeTheSheetOpens) {
    // One old file matches the names of screenshots and one does not, to show that the clean-up
    // goes by name and leaves the rest.
    std::ofstream(CacheFolder::Path() / "screen_3.25.png") << "an earlier share";
    std::ofstream(CacheFolder::Path() / "keep.txt") << "not ours to remove";
    int width = 0, height = 0;
    Color top, bottom;
    // The picture is decoded inside the callback, while the sheet is being opened; a file written
    // any later would fail to load here.
    sheet->onShow = [&](const ShareRequest& request) {
        int n = 0;
        unsigned char* data = stbi_load(request.filePath.c_str(), &width, &height, &n, 3);
        ASSERT_NE(data, nullptr) << request.filePath;
        top = Color(data[0] / 255.0f, data[1] / 255.0f, data[2] / 255.0f, 1);
        // First pixel of the last row. For 540 by 960 at three bytes a pixel that is byte 959 *
        // 540 * 3 = 1553580.
        const unsigned char* last = data + (static_cast<std::size_t>(height) - 1) * width * 3;
        bottom = Color(last[0] / 255.0f, last[1] / 255.0f, last[2] / 255.0f, 1);
        stbi_image_free(data);
    };
    sharing->OnShareButtonClick(0.0f);
    Frames(1);
    ASSERT_EQ(sheet->shown.size(), 1u);
    const fs::path picture = sheet->shown[0].filePath;
    EXPECT_EQ(picture.parent_path(), CacheFolder::Path());
    EXPECT_EQ(picture.filename().string(), sharing->screenshotName);
    EXPECT_EQ(width, window->Width());
    EXPECT_EQ(height, window->Height());
    EXPECT_GT(top.r, 0.9f) << "the file's first row is the top of the screen";
    EXPECT_GT(bottom.b, 0.9f);
    EXPECT_FALSE(fs::exists(CacheFolder::Path() / "screen_3.25.png")) << "earlier screenshots go";
    EXPECT_TRUE(fs::exists(CacheFolder::Path() / "keep.txt"));
    EXPECT_FALSE(sharing->isProcessing);
}

TEST_F(WindowedSharing, TheDesktopSheetPreviewsThePictureAndCopiesTheTextToTheClipboard) {
    // Takes out the recording sheet that the fixture provided, so that the one drawn by the game
    // is the one that gets installed.
    engine.Provide<ShareSheet>(nullptr);  // the desktop's, drawn by the game
    scenes::InstallShareSheet();
    auto opener = std::make_shared<RecordingPictureOpener>();
    engine.Provide<PictureOpener>(opener);
    // A known other text, so the later comparison can only pass if the button really changed the
    // clipboard.
    SetClipboardText("before");
    sharing->OnShareButtonClick(0.0f);
    Frames(2);
    Transform* layer = Overlay::Root().GetTransform().Find(scenes::kShareSheetLayer);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(Overlay::ModalOpen());
    EXPECT_TRUE(layer->Find("Box/Preview/Picture")) << "the screenshot is shown";
    const RgbImage img = Capture();
    // Saved for looking at by eye; no check reads it back.
    ScreenCapture::WritePng(img, (fs::temp_directory_path() / "curlshot_share_sheet.png").string());
    EXPECT_GT(img.Pixel(270, 700).r, 0.3f) << "the preview's red top";

    ASSERT_TRUE(ui->ClickPath("Overlay/ShareSheet/Box/Btn_CopyText"));
    EXPECT_EQ(GetClipboardText(), NativeScreenshotSharing::ScreenshotMessage(Global::m_StoreLink));
    EXPECT_EQ(layer->Find("Box/Status")->GetGameObject().GetComponent<Text>()->text, "The text is on the clipboard");
    ASSERT_TRUE(ui->ClickPath("Overlay/ShareSheet/Box/Btn_OpenPicture"));
    ASSERT_EQ(opener->opened.size(), 1u);
    // An empty name is mapped to an empty path; joined to the folder it would give the folder
    // itself with a trailing separator.
    EXPECT_EQ(opener->opened[0], sharing->screenshotName.empty() ? fs::path() : CacheFolder::Path() / sharing->screenshotName);
    ASSERT_TRUE(ui->ClickPath("Overlay/ShareSheet/Box/Btn_Close"));
    Frames(1);
    EXPECT_FALSE(Overlay::ModalOpen());
}

}  // namespace
