/*
 * Builds the settings panel, its credits page and its reset questions as overlay layers, and the
 * gear button that opens the panel. Rows hold no values of their own: each reads the settings in
 * use when drawn, and a press writes a new value back and then reads it again for its caption. The
 * fullscreen row works on the window instead. Layers are found again by name or through handles,
 * since a page may be gone by the time a button or Escape acts on it. The layer constants must
 * therefore match between opening and closing.
 */
#include "scenes/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Version.h"
#include "engine/render/ImagePaint.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WindowPlace.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Ui.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/GameSettings.h"
#include "game/ui/PauseMenuController.h"
#include "game/util/Strings.h"
#include "scenes/UiKit.h"

namespace scenes {

using namespace engine;
using game::GameSettings;
using game::Strings;
using game::T;

namespace {

constexpr unsigned kControlColor = 0x2C4A73;
constexpr unsigned kOnColor = 0x2E8B57;
constexpr unsigned kResetColor = 0xC0392B;
const Color kHintColor(0.75f, 0.8f, 0.88f, 1.0f);

// A gear: a ring with eight square teeth around a hole, white on clear, smoothed over a pixel.
SpriteRef GearIcon(int size) {
    // Lengths below are fractions of the size, so the shape scales with it. At 96 the centre is
    // 48, the teeth reach a radius of about 44.2, the ring between them 34.6, and the hole 13.4.
    auto img = std::make_shared<Image>("Gear", size, size);
    const float s = static_cast<float>(size), c = s * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel measures from the pixel's centre, which keeps the gear symmetric: at
            // size 96, columns 47 and 48 give -0.5 and 0.5.
            const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            const float r = std::hypot(dx, dy);
            // Teeth: within a sector of each of the eight directions the outline reaches further out.
            const float a = std::atan2(dy, dx);
            // The remainder folds the angle to the nearest multiple of 45 degrees, between -22.5
            // and 22.5. Multiplying by r turns it into a length, so the teeth keep one width
            // instead of widening outwards. At size 96 and r = 40, 10 degrees off is about 7.0
            // pixels, under the limit of 7.2 and so a tooth; 11 degrees is about 7.7 and falls
            // between teeth.
            const float sector = std::fabs(std::remainder(a, 2.0f * 3.14159265f / 8.0f)) * r;  // arc distance
            const float outer = sector < s * 0.075f ? s * 0.46f : s * 0.36f;
            const float hole = s * 0.14f;
            // Distance to the nearer edge, outer or hole: positive in the metal, negative outside
            // it. A pixel centred right on an edge gets 0, and so an alpha of one half.
            const float inside = std::min(outer - r, r - hole);
            const float alpha = std::clamp(inside + 0.5f, 0.0f, 1.0f);
            if (alpha > 0) img->Set(x, y, Color(1, 1, 1, alpha));
        }
    return ImagePaint::MakeSprite(img);
}

// Painted on the first call and kept for the rest of the run, so building another button does not
// paint the icon again.
const SpriteRef& Gear() {
    static const SpriteRef gear = GearIcon(96);
    return gear;
}

void Click() {
    game::PlayButtonClick();
}

// Changes one value of the settings in use: saved and applied at once.
void Change(const std::function<void(GameSettings&)>& edit) {
    // The edit works on a copy, and the settings in use change only when the whole copy is handed
    // to Set. Read Current() again afterwards rather than keeping an older value.
    GameSettings s = GameSettings::Current();
    edit(s);
    GameSettings::Set(s);
}

// Rounds to the nearest whole percent, where a plain cast would cut down: 0.666 shows as 67%, not
// 66%.
std::string Percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%";
}

// The two special caps are tested first, as they would otherwise be printed as if they were frame
// rates.
std::string FrameCapText(std::int32_t cap) {
    if (cap == GameSettings::kVsync) return T("settings.vsync");
    if (cap == GameSettings::kUncapped) return T("settings.noCap");
    return Strings::Format("settings.fps", {std::to_string(cap)});
}

std::string MultisamplingText(std::int32_t samples) {
    return samples == 0 ? T("settings.off") : std::to_string(samples) + "x";
}

std::string OnOff(bool on) {
    return on ? T("settings.on") : T("settings.off");
}

// The choice after the present one, wrapping round: of 0, 2 and 4, 2 gives 4 and 4 gives 0. A
// value not in the list, such as 3, also gives the first. The list must not be empty, since
// front() needs an element.
template <class V>
V Next(const std::vector<V>& choices, const V& now) {
    auto it = std::find(choices.begin(), choices.end(), now);
    // The second test moves the iterator on, and runs only if the value was found, so the end is
    // never stepped past.
    if (it == choices.end() || ++it == choices.end()) return choices.front();
    return *it;
}

// One row: its name on the left, its control on the right.
GameObject& Row(GameObject& box, const std::string& name, const std::string& label, float y) {
    GameObject& row = kit::Element(name, box, {0.5f, 1}, {540, 62}, {0, y});
    kit::Label(kit::Element("Label", row, {0, 0.5f}, {262, 56}, {131, 0}), label, 24, Color::White(),
               TextAnchor::MiddleLeft);
    return row;
}

// A value shown on a button that steps to the next choice when pressed.
void ChoiceRow(GameObject& box, const std::string& name, const std::string& label, float y,
               std::function<std::string()> text, std::function<void()> next) {
    GameObject& row = Row(box, name, label, y);
    // The press handler needs the button's text, which exists only once the button is built. Both
    // share this handle, which is filled in after the call.
    auto caption = std::make_shared<Handle<Text>>();
    GameObject& button = kit::Button("Btn_Value", row, {1, 0.5f}, {270, 56}, {-135, 0}, kControlColor, text(), 26,
                                     [caption, text, next] {
                                         Click();
                                         next();
                                         // Runs after next(), so text() reads the new value. The
                                         // language row's next() may have closed this panel, hence
                                         // the check on the handle.
                                         if (Text* t = caption->Get()) t->text = text();
                                     });
    *caption = button.GetComponentInChildren<Text>();
}

// A volume from 0 to 100% in tenths: a bar of ten steps, each a button setting the volume to
// it (so a click on the bar sets it where it lands), with a step down and up on either side
// for the keyboard and the pad.
void VolumeRow(GameObject& box, const std::string& name, const std::string& label, float y, float GameSettings::*field) {
    // The member pointer says which volume this row reads and writes, so music and effects share
    // the code.
    GameObject& row = Row(box, name, label, y);
    GameObject& bar = kit::Element("Bar", row, {1, 0.5f}, {150, 40}, {-135, 0});
    // Shared because refresh is made, and copied into the handlers, before the steps exist. A
    // vector captured by value would stay empty in those copies and no step would ever be
    // coloured.
    auto steps = std::make_shared<std::vector<Handle<UiImage>>>();
    GameObject& number = kit::Element("Value", bar, {0.5f, 0.5f}, {150, 40}, {0, 0});
    Handle<Text> value = &kit::Label(number, "", 20, Color::White());
    auto refresh = [steps, value, field] {
        const float v = GameSettings::Current().*field;
        // Rounded, as tenths are not exact in floating point. A volume of 0.7 lights steps 0 to 6
        // and leaves the last three faint.
        const int filled = static_cast<int>(std::lround(v * 10.0f));
        for (int i = 0; i < static_cast<int>(steps->size()); ++i)
            if (UiImage* step = (*steps)[static_cast<std::size_t>(i)].Get())
                step->color = i < filled ? Color::Hex(kOnColor) : Color(1, 1, 1, 0.15f);
        if (Text* t = value.Get()) t->text = Percent(v);
    };
    auto set = [field, refresh](float v) {
        // Snapping to tenths keeps repeated presses from gathering rounding error and brings odd
        // values into line: 0.73 plus 0.1 becomes 0.8. The clamp lets the buttons pass 0 - 0.1 or
        // 1 + 0.1 without checking.
        Change([&](GameSettings& s) { s.*field = std::clamp(std::round(v * 10.0f) / 10.0f, 0.0f, 1.0f); });
        refresh();
    };
    // Steps are 14 wide and 15 apart, with centres from 7.5 to 142.5, which fills the bar's 150.
    // The first one sets 10%, so silence is reached only with the "-" button.
    for (int i = 0; i < 10; ++i) {
        GameObject& step = kit::Element("Step_" + std::to_string(i + 1), bar, {0, 0.5f}, {14, 40},
                                        {7.5f + 15.0f * static_cast<float>(i), 0});
        UiImage& image = kit::Paint(step, nullptr, Color::White(), true);
        steps->push_back(&image);
        step.AddComponent<engine::Button>().AddOnClick([set, i] {
            Click();
            set(static_cast<float>(i + 1) / 10.0f);
        });
    }
    // The number sits over the steps: it must not take their clicks.
    number.GetTransform().SetAsLastSibling();
    kit::Button("Btn_Down", row, {1, 0.5f}, {56, 56}, {-245, 0}, kControlColor, "-", 34, [set, field] {
        Click();
        set(GameSettings::Current().*field - 0.1f);
    });
    kit::Button("Btn_Up", row, {1, 0.5f}, {56, 56}, {-25, 0}, kControlColor, "+", 34, [set, field] {
        Click();
        set(GameSettings::Current().*field + 0.1f);
    });
    // The number was created with an empty text and the steps plain white; this first call gives
    // them the stored volume.
    refresh();
}

// The language: the texts change at once, the panel and the menu behind it are built again in
// it; in a match, what is on screen keeps its texts until the next screen is built.
void LanguageRow(GameObject& box, SettingsFrom from) {
    ChoiceRow(
        box, "Language", T("settings.language"), -630, [] { return Strings::NameOf(GameSettings::Current().language); },
        [from] {
            // Next compares plain values, so the tags are gathered in the order of the language
            // list, which is also the order the button steps through.
            std::vector<std::string> tags;
            for (const Strings::Language& l : Strings::Languages()) tags.emplace_back(l.tag);
            Change([&](GameSettings& s) { s.language = Next(tags, s.language); });
            // Must come before anything is rebuilt below, because the rows look up their texts
            // while they are being built.
            Strings::Use(GameSettings::Current().language);
            if (from != SettingsFrom::Menu) return;
            // The old panel goes before the new one opens under the same layer name.
            if (GameObject* open = Overlay::Root().FindChild(kSettingsLayer)) Overlay::CloseLayer(*open);
            ShowSettingsPanel(from);
            SceneManager::LoadScene(0);
        });
    if (from == SettingsFrom::Match)
        kit::Label(kit::Element("LanguageHint", box, {0.5f, 1}, {540, 24}, {0, -675}), T("settings.languageHint"), 17,
                   kHintColor, TextAnchor::MiddleCenter, false);
}

// Does nothing if the layer is gone or already on its way out, so a second press on a closing page
// has no effect.
void CloseLayerOf(const Handle<GameObject>& handle) {
    if (GameObject* l = handle.Get(); l && !l->IsDestroyPending()) Overlay::CloseLayer(*l);
}

GameObject& BuildCredits() {
    GameObject& layer = Overlay::OpenLayer(kCreditsLayer, true);
    GameObject& box = kit::Box(layer, {600, 900}, T("credits.title"));
    kit::Label(kit::Element("Version", box, {0.5f, 1}, {540, 34}, {0, -100}),
               Strings::Format("credits.version", {AppVersion()}), 24, kHintColor, TextAnchor::MiddleCenter, false);
    const auto& lines = Credits();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Rows are 42 apart and 38 high. Fifteen of them end 753 below the top, and the close
        // button begins at 795, so a sixteenth still fits but a seventeenth would run under the
        // button.
        const float y = -146.0f - 42.0f * static_cast<float>(i);
        GameObject& r = kit::Element("Row" + std::to_string(i), box, {0.5f, 1}, {540, 38}, {0, y});
        kit::Paint(r, kit::Panel(), Color::Hex(kit::kRowColor));
        // The name is shown as it stands, while the use and the licence are string keys and go
        // through T.
        kit::Label(kit::Element("Name", r, {0, 0.5f}, {190, 40}, {105, 0}), lines[i].name, 20, Color::White(),
                   TextAnchor::MiddleLeft);
        kit::Label(kit::Element("Use", r, {0, 0.5f}, {180, 40}, {295, 0}), T(lines[i].use), 16, kHintColor,
                   TextAnchor::MiddleLeft, false);
        kit::Label(kit::Element("Licence", r, {1, 0.5f}, {150, 40}, {-85, 0}), T(lines[i].licence), 16,
                   Color::Hex(kit::kGold), TextAnchor::MiddleRight, false);
    }
    Handle<GameObject> handle(&layer);
    kit::Button("Btn_Close", box, {0.5f, 0}, {240, 80}, {0, 65}, kit::kCloseColor, T("common.close"), 30, [handle] {
        Click();
        CloseLayerOf(handle);
    });
    return layer;
}

// A question with two answers over the settings.
GameObject& Confirm(const std::string& title, const std::string& message, const std::string& yes,
                    std::function<void()> onYes) {
    GameObject& layer = Overlay::OpenLayer(kResetLayer, true);
    GameObject& box = kit::Box(layer, {520, 360}, title);
    kit::Label(kit::Element("Message", box, {0.5f, 1}, {460, 120}, {0, -150}), message, 24, kHintColor,
               TextAnchor::MiddleCenter, false);
    Handle<GameObject> handle(&layer);
    kit::Button("Btn_Yes", box, {0.5f, 0}, {230, 80}, {-120, 65}, kResetColor, yes, 24, [handle, onYes] {
        Click();
        // Closed before onYes runs, because onYes may open the next question under the same layer
        // name.
        CloseLayerOf(handle);
        onYes();
    });
    kit::Button("Btn_Cancel", box, {0.5f, 0}, {230, 80}, {120, 65}, kit::kCloseColor, T("common.cancel"), 24, [handle] {
        Click();
        CloseLayerOf(handle);
    });
    return layer;
}

void CloseSettings() {
    if (GameObject* open = Overlay::Root().FindChild(kSettingsLayer); open && !open->IsDestroyPending())
        Overlay::CloseLayer(*open);
}

}  // namespace

// The list is built once and lives until the program ends, so the reference stays valid. A new
// entry needs its use and licence keys in the string tables.
const std::vector<CreditLine>& Credits() {
    static const std::vector<CreditLine> lines = {
        {"SDL2", "credits.use.window", "credits.licence.zlib"},
        {"libepoxy", "credits.use.opengl", "credits.licence.mit"},
        {"Bullet", "credits.use.physics", "credits.licence.zlib"},
        {"OpenAL Soft", "credits.use.sound", "credits.licence.lgpl"},
        {"SQLite", "credits.use.saves", "credits.licence.publicDomain"},
        {"libsodium", "credits.use.sealedSaves", "credits.licence.isc"},
        {"ICU", "credits.use.cultures", "credits.licence.unicode"},
        {"libcurl", "credits.use.https", "credits.licence.curl"},
        {"D-Bus", "credits.use.notifications", "credits.licence.dbus"},
        {"nlohmann-json", "credits.use.json", "credits.licence.mit"},
        {"CLI11", "credits.use.commandLine", "credits.licence.bsd3"},
        {"stb", "credits.use.fontsPng", "credits.licence.mitOrPublicDomain"},
        {"Lato", "credits.use.font", "credits.licence.ofl"},
        {"League Spartan", "credits.use.titles", "credits.licence.ofl"},
        {"DejaVu Sans", "credits.use.fallbackFont", "credits.licence.bitstreamVera"},
    };
    return lines;
}

GameObject& ShowCreditsPage() {
    return BuildCredits();
}

// Two questions in a row: Yes on the first calls this again with sure set, and only Yes on the
// second wipes the progress. Calling it with true skips the first question.
GameObject& AskResetProgress(bool sure) {
    if (!sure)
        return Confirm(T("settings.reset.title"), T("settings.reset.question"), T("settings.reset.yes"),
                       [] { AskResetProgress(true); });
    return Confirm(T("settings.reset.sureTitle"), T("settings.reset.sureMessage"), T("settings.reset.sureYes"), [] {
        game::ResetProgress();
        CloseSettings();
        // The menu is built again on the fresh profile.
        SceneManager::LoadScene(0);
    });
}

GameObject& ShowSettingsPanel(SettingsFrom from) {
    GameObject& layer = Overlay::OpenLayer(kSettingsLayer, true);
    // Escape closes the topmost page first: a question, the credits, then the panel.
    Handle<GameObject> handle(&layer);
    // One press closes one page. The question is looked for before the credits, and the panel
    // itself closes only when neither is open. A page already closing is passed over, so a quick
    // second press reaches the one beneath.
    layer.AddComponent<game::CloseOnBack>().onBack = [handle] {
        GameObject* l = handle.Get();
        if (!l) return;
        // The pages are layers of their own, opened over the panel.
        for (const char* page : {kResetLayer, kCreditsLayer})
            if (GameObject* open = Overlay::Root().FindChild(page); open && !open->IsDestroyPending()) {
                Overlay::CloseLayer(*open);
                return;
            }
        Overlay::CloseLayer(*l);
    };
    GameObject& box = kit::Box(layer, {600, 900}, T("settings.title"));

    VolumeRow(box, "Music", T("settings.music"), -120, &GameSettings::musicVolume);
    VolumeRow(box, "Effects", T("settings.effects"), -190, &GameSettings::effectsVolume);
    // The window's own switch (F11 does the same); the window keeps it with its place.
    ChoiceRow(
        box, "Fullscreen", T("settings.fullscreen"), -260,
        [] {
            // Without a renderer there is no window to ask, and the row reads as off.
            RenderSystem* renderer = RenderSystem::Current();
            return OnOff(renderer && renderer->GetWindow().Fullscreen());
        },
        [] {
            RenderSystem* renderer = RenderSystem::Current();
            if (!renderer) return;
            Window& window = renderer->GetWindow();
            // Toggled first, so the place saved next already describes the new mode. This value
            // bypasses Change because it is not part of GameSettings.
            window.ToggleFullscreen();
            window_place::Save(window.Place());
            PlayerPrefs::Save();
        });
    ChoiceRow(
        box, "Shadows", T("settings.shadows"), -330, [] { return OnOff(GameSettings::Current().shadows); },
        [] { Change([](GameSettings& s) { s.shadows = !s.shadows; }); });
    ChoiceRow(
        box, "Multisampling", T("settings.smoothEdges"), -400,
        [] { return MultisamplingText(GameSettings::Current().multisampling); },
        [] {
            Change([](GameSettings& s) { s.multisampling = Next(GameSettings::MultisamplingChoices(), s.multisampling); });
        });
    // The hint takes room under its row, so the next row sits 90 lower instead of the usual 70.
    kit::Label(kit::Element("MultisamplingHint", box, {0.5f, 1}, {540, 24}, {0, -445}), T("settings.smoothEdgesHint"),
               17, kHintColor, TextAnchor::MiddleCenter, false);
    ChoiceRow(
        box, "RenderScale", T("settings.resolution"), -490, [] { return Percent(GameSettings::Current().renderScale); },
        [] { Change([](GameSettings& s) { s.renderScale = Next(GameSettings::RenderScaleChoices(), s.renderScale); }); });
    ChoiceRow(
        box, "FrameRate", T("settings.frameRate"), -560, [] { return FrameCapText(GameSettings::Current().frameCap); },
        [] { Change([](GameSettings& s) { s.frameCap = Next(GameSettings::FrameCapChoices(), s.frameCap); }); });
    LanguageRow(box, from);

    Handle<GameObject> settings(&layer);
    kit::Button("Btn_Credits", box, {0.5f, 1}, {250, 70}, {-135, -725}, kControlColor, T("settings.credits"), 26, [settings] {
        Click();
        if (settings.Get()) ShowCreditsPage();
    });
    // Resetting ends by loading scene 0, which would throw away a match in progress. During a
    // match a note takes the button's place.
    if (from == SettingsFrom::Menu) {
        kit::Button("Btn_Reset", box, {0.5f, 1}, {250, 70}, {135, -725}, kResetColor, T("settings.resetProgress"), 24, [settings] {
            Click();
            if (settings.Get()) AskResetProgress(false);
        });
    } else {
        kit::Label(kit::Element("ResetHint", box, {0.5f, 1}, {250, 70}, {135, -725}),
                   T("settings.resetFromMenu"), 18, kHintColor, TextAnchor::MiddleCenter, false);
    }
    kit::Button("Btn_Close", box, {0.5f, 0}, {240, 80}, {0, 65}, kit::kCloseColor, T("common.close"), 30, [settings] {
        Click();
        CloseLayerOf(settings);
    });
    return layer;
}

// The click is played here and not in ShowSettingsPanel, which the language row also calls after
// its own button has already clicked.
void OpenSettingsPanel(SettingsFrom from) {
    Click();
    ShowSettingsPanel(from);
}

GameObject& SettingsButton(GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size, SettingsFrom from) {
    GameObject& b = kit::Element("Btn_Settings", parent, anchor, size, position);
    kit::Paint(b, kit::ButtonFace(), Color(0, 0, 0, 0.55f), true);
    b.AddComponent<engine::Button>().AddOnClick([from] { OpenSettingsPanel(from); });
    kit::Paint(kit::Element("Icon", b, {0.5f, 0.5f}, {size.x * 0.66f, size.y * 0.66f}, {0, 0}), Gear(), Color::White(),
               false);
    return b;
}

}  // namespace scenes
