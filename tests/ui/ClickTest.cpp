// Clicks reach the topmost element under the pointer and then its button or toggle.
#include <algorithm>
#include <cctype>

#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

// A click target with no table of operations: wiring to its members needs none. It counts into
// a tally that outlives it.
class Panel : public Component {
public:
    // Has to be set before the first click, since the methods use it unchecked.
    std::vector<std::string>* tally = nullptr;
    void Open() { tally->push_back("Open"); }
    void Go(int scene) { tally->push_back("Go " + std::to_string(scene)); }
    void Wait(float seconds) { tally->push_back("Wait " + std::to_string(seconds)); }
    void Sound(bool on) { tally->push_back(std::string("Sound ") + (on ? "on" : "off")); }
    void Say(const std::string& text) { tally->push_back("Say " + text); }
};
// Adds nothing to Panel. It lets a test wire a derived object to member functions declared in its
// base class.
class ShopPanel : public Panel {};

// Fixture with a canvas, a panel that fills it and one button on that panel. Resume is wired to
// "Hit" from the start, so targets added by a test come after it in the list. Tests read the
// outcome from recorder.calls, where an empty list means that no click got through.
class ClickTest : public UiTest {
protected:
    ClickTest() : canvas(MakeCanvas()), recorder(MakeRecorder()) {
        pause = &Element("Pause", canvas, {0, 0}, {1, 1}, {0, 0});
        resume = &MakeButton("Resume", *pause, {0, 100});
        resume->AddOnClick(recorder, "Hit");
    }
    // In screen coordinates, which is what ClickAt and the scripted input take.
    Vector2 Centre(const Button& b) const { return b.GetComponent<RectTransform>()->ScreenRect().Center(); }

    GameObject& canvas;
    Recorder& recorder;
    GameObject* pause;
    Button* resume;
};

TEST_F(ClickTest, AClickAtTheCentreCallsEveryTargetInOrder) {
    Recorder& other = MakeRecorder();
    resume->AddOnClick(recorder, "Count", 3).AddOnClick(other, "Named", std::string("menu"));
    int callbacks = 0;
    resume->AddOnClick([&] { ++callbacks; });

    // One click runs the whole list: "Hit" from the fixture, "Count 3", then the second recorder's
    // "Named menu" and the callback. Each recorder keeps only its own calls.
    EXPECT_TRUE(ui.ClickAt(Centre(*resume)));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Hit", "Count 3"}));
    EXPECT_EQ(other.calls, (std::vector<std::string>{"Named menu"}));
    EXPECT_EQ(callbacks, 1);

    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume"));
    // The click by path runs the list again and adds another "Hit" and "Count 3", which makes
    // four.
    EXPECT_EQ(recorder.calls.size(), 4u);
    // Outside every button nothing clicks, though the panel behind takes the pointer.
    EXPECT_FALSE(ui.ClickAt({5, 5}));
    EXPECT_EQ(recorder.calls.size(), 4u);
}

TEST_F(ClickTest, AButtonWiredToMembersCallsThemWithTheirArgumentsInOrder) {
    std::vector<std::string> tally;
    ShopPanel& panel = Make("Shop").AddComponent<ShopPanel>();
    panel.tally = &tally;
    // Placed 200 units below Resume so that the two buttons don't cover each other.
    Button& buy = MakeButton("Buy", *pause, {0, -100});
    // Interleaved with wiring by name and a callback: one list, run in the order it was built.
    buy.AddOnClick(panel, &Panel::Open)
        .AddOnClick(recorder, "Count", 2)
        .AddOnClick(panel, &Panel::Go, 3)
        .AddOnClick(panel, &Panel::Wait, 0.5f)
        .AddOnClick([&] { tally.push_back("callback"); })
        .AddOnClick(panel, &Panel::Sound, false)
        .AddOnClick(panel, &Panel::Say, "menu");

    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Buy"));
    // "Count 2" is missing here because it goes to the recorder. std::to_string prints a float
    // with six decimals, so 0.5f reads "0.500000".
    EXPECT_EQ(tally, (std::vector<std::string>{"Open", "Go 3", "Wait 0.500000", "callback", "Sound off", "Say menu"}));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Count 2"}));
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Buy"));
    // Six entries for each of the two clicks.
    EXPECT_EQ(tally.size(), 12u);
}

TEST_F(ClickTest, AMemberOfAGoneTargetIsSkippedWithAWarning) {
    std::vector<std::string> tally;
    Panel& doomed = Make("Doomed").AddComponent<Panel>();
    doomed.tally = &tally;
    resume->AddOnClick(doomed, &Panel::Go, 1);
    // Destruction is put off to the end of the frame, so the next click still finds a live
    // component.
    GameObject::Destroy(&doomed.GetGameObject());
    // Until the end of its frame the target still answers.
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume"));
    EXPECT_EQ(tally, (std::vector<std::string>{"Go 1"}));
    Frames(1);
    // Then the click goes on to the rest of the list, without it.
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume"));
    // Still the single "Go 1" from the first click; the second added nothing.
    EXPECT_EQ(tally.size(), 1u);
    // "Hit" ran on both clicks, so a missing target does not stop the others.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Hit", "Hit"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Canvas/Pause/Resume': the component it calls is gone"));
    // A missing target must stay a warning; anything at error level or above fails the test.
    EXPECT_TRUE(std::none_of(log.Lines().begin(), log.Lines().end(),
                             [](const LogCapture::Line& l) { return l.level >= LogLevel::Error; }));
}

TEST_F(ClickTest, ALabelOnTheButtonPassesTheClickToIt) {
    GameObject& label = Make("Label", &resume->GetTransform());
    // Stretched over the whole button, the label becomes the topmost element at the point clicked.
    // It has no button of its own, so the click has to climb to its parent.
    RectTransform::Of(label).Stretch();
    label.AddComponent<Text>().text = "RESUME";
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume/Label"));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Hit"}));
}

// One way of keeping Resume from being clicked, together with the reason ClickPath must log.
struct BlockCase {
    const char* name;
    // A plain function pointer, which only lambdas without captures convert to. That is why the
    // button, panel and canvas are passed in as arguments.
    void (*setUp)(Button& button, GameObject& panel, GameObject& canvas);
    const char* logged;  // what ClickPath says
};

const BlockCase kBlocked[] = {
    {"button not interactable", [](Button& b, GameObject&, GameObject&) { b.interactable = false; },
     "not interactable"},
    {"under a non-interactable group",
     [](Button&, GameObject& p, GameObject&) { p.AddComponent<CanvasGroup>().interactable = false; },
     "not interactable"},
    {"button component disabled", [](Button& b, GameObject&, GameObject&) { b.SetEnabled(false); }, "no active button"},
    {"panel hidden", [](Button&, GameObject& p, GameObject&) { p.SetActive(false); }, "no active object"},
    {"off the screen",
     [](Button& b, GameObject&, GameObject&) {
         RectTransform::Of(b.GetGameObject()).SetPosition({0, 900});
     },
     "off the screen"},
    {"covered by a later sibling",
     [](Button&, GameObject&, GameObject& canvas) {
         // Created after the pause panel under the same canvas, so it lies in front of the panel
         // and of the button on it.
         GameObject& popup = GameObject::Create("Popup", &canvas.GetTransform());
         RectTransform::Of(popup).Stretch();
         popup.AddComponent<UiImage>().color = Color(0, 0, 0, 0);  // invisible, still in the way
     },
     "covered by 'Canvas/Popup'"},
};

// Runs the one test body below once for each entry of kBlocked, each time with a fresh fixture.
class BlockedClickTest : public ClickTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockedClickTest, DoesNotClick) {
    // Taken before the case is set up, since one of the cases moves the button away. The clicks by
    // position then aim at where it used to be.
    const Vector2 centre = Centre(*resume);
    GetParam().setUp(*resume, *pause, canvas);
    EXPECT_FALSE(ui.ClickAt(centre));
    EXPECT_FALSE(ui.ClickPath("Canvas/Pause/Resume"));
    EXPECT_TRUE(log.Contains(GetParam().logged)) << "log lacks: " << GetParam().logged;
    // Through the frame's input too.
    auto script = std::make_shared<ScriptedInput>();
    // The tap goes in through the engine's input, so the per-frame route must refuse it just as
    // the direct calls do. Two frames leave room for both the press and the release.
    script->TapAt(0, centre);
    input.AddSource(script);
    Frames(2);
    EXPECT_TRUE(recorder.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedClickTest, ::testing::ValuesIn(kBlocked), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(ClickTest, AGroupThatDoesNotBlockLetsThePointerThroughToWhatIsBehind) {
    // A transparent overlay over the button, in a group that lets the pointer pass.
    GameObject& overlay = Element("Overlay", canvas, {0, 0}, {1, 1}, {0, 0});
    overlay.AddComponent<CanvasGroup>().blocksRaycasts = false;
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume"));
    overlay.GetComponent<CanvasGroup>()->blocksRaycasts = true;
    EXPECT_FALSE(ui.ClickPath("Canvas/Pause/Resume"));
    // A group further up does not loosen a non-interactable one below it.
    pause->AddComponent<CanvasGroup>().interactable = false;
    // With the overlay gone, the groups above the button alone decide the next two clicks.
    overlay.SetActive(false);
    canvas.AddComponent<CanvasGroup>().interactable = true;
    EXPECT_FALSE(ui.ClickPath("Canvas/Pause/Resume"));
    // One that ignores its parents is on its own.
    resume->GetGameObject().AddComponent<CanvasGroup>().ignoreParentGroups = true;
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume"));
    // One click through the open overlay and one with ignoreParentGroups; the two refused clicks
    // left nothing.
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(ClickTest, APressOnlyClicksWhenReleasedOverTheSameButton) {
    Button& quit = MakeButton("Quit", *pause, {0, -100});
    quit.AddOnClick(recorder, "Count", 9);
    auto script = std::make_shared<ScriptedInput>();
    // Pressed on Resume, released on Quit: neither clicks.
    script->PressOnFrame(0, Centre(*resume)).ReleaseOnFrame(1, Centre(quit));
    // Pressed and held on Quit over two frames: pressed look while held, then a click.
    script->PressOnFrame(3, Centre(quit)).ReleaseOnFrame(5, Centre(quit));
    input.AddSource(script);
    // Runs frames 0 to 3 and so stops just after Quit was pressed. The empty list shows that the
    // mismatched pair clicked neither button and that a press alone does not click.
    Frames(4);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(quit.IsPressed());
    EXPECT_TRUE(ui.IsPointerOverUi());
    EXPECT_NE(quit.CurrentTint(), quit.normalColor);
    // Frames 4 and 5: held for one more, then released over the same button.
    Frames(2);
    EXPECT_FALSE(quit.IsPressed());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Count 9"}));
}

TEST_F(ClickTest, ATapBetweenTwoFramesClicksOnce) {
    auto script = std::make_shared<ScriptedInput>();
    // The time is in seconds. Press and release fall between two frames, so the tap must neither
    // be lost nor be seen twice in the six frames, which have to run past 0.05 s.
    script->TapAt(0.05, Centre(*resume));
    input.AddSource(script);
    Frames(6);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Hit"}));
}

TEST_F(ClickTest, ATogglePassesItsNewValue) {
    GameObject& o = Element("Sound", *pause, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80}, {0, -250});
    Toggle& toggle = o.AddComponent<Toggle>();
    GameObject& mark = Element("Check", o, {0, 0}, {1, 1}, {0, 0});
    toggle.graphic = mark.GetComponent<UiImage>();
    // On before a listener is wired, so the first click turns it off and must report false.
    toggle.SetIsOn(true, false);
    toggle.AddOnValueChanged(recorder, "Flag");
    // Starts as true so that the false below can come only from the callback.
    bool seen = true;
    toggle.AddOnValueChanged([&](bool on) { seen = on; });

    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Sound"));
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(seen);
    // The check mark's image is disabled along with the value, because it was set as the toggle's
    // graphic.
    EXPECT_FALSE(mark.GetComponent<UiImage>()->IsEnabled());
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Sound"));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Flag false", "Flag true"}));
    // Setting the value it already has tells nobody.
    toggle.SetIsOn(true);
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(ClickTest, AClickOnAGoneTargetIsALogLineNotACrash) {
    // The counterpart for wiring by name of the member-function test above: the gone recorder is
    // skipped, and the fixture's own "Hit" still arrives.
    Recorder& doomed = MakeRecorder();
    resume->AddOnClick(doomed, "Hit");
    GameObject::Destroy(&doomed.GetGameObject());
    Frames(1);
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume"));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Hit"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is gone"));
}

TEST_F(ClickTest, TheTopCanvasByOrderTakesThePointer) {
    GameObject& top = MakeCanvas("Overlay");
    top.GetComponent<Canvas>()->sortingOrder = 5;
    // Fills the upper canvas, so it lies over Resume for as long as that canvas sorts in front.
    Element("Shade", top, {0, 0}, {1, 1}, {0, 0});
    EXPECT_FALSE(ui.ClickPath("Canvas/Pause/Resume"));
    EXPECT_TRUE(log.Contains("covered by 'Overlay/Shade'"));
    // Only the order changes. The shade is still there and was still made later, so sortingOrder
    // decides between canvases, not the order of creation.
    top.GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_TRUE(ui.ClickPath("Canvas/Pause/Resume"));
}

}  // namespace
}  // namespace uitest
