// Every screen of the game at every window shape a desktop or a phone gives it: each visible
// text and button lies inside the screen, and no two buttons the player can reach overlap.
// The table of screens is meant to grow: a new panel adds a row, and other checks (a language's
// longer words, the keyboard's focus order) can walk the same rows.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/services/DesktopAds.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/CanvasGroup.h"
#include "game/rewards/DailyQuests.h"
#include "game/rewards/GameOverController.h"
#include "game/services/CoinsMenuController.h"
#include "game/rewards/GameOverControllerDUV.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/ConfirmCard.h"
#include "game/ui/MenuController.h"
#include "game/ui/ShotResultBanner.h"
#include "scenes/AdsSetup.h"
#include "scenes/GameServicesScreens.h"
#include "game/util/Strings.h"
#include "scenes/SettingsPanel.h"
#include "scenes/ShareSheetScreen.h"
#include "tests/match/MatchFixture.h"
#include "tests/match/TextFit.h"

namespace matchtest {

// The window shapes: phones from 9:16 to 9:21, a 4:3 and the desktop's landscape ones to 21:9.
struct ScreenSize {
    int w, h;
};
inline constexpr ScreenSize kScreenSizes[] = {{540, 960},   {1080, 1920}, {1080, 2520}, {1366, 768},
                                              {1920, 1080}, {2560, 1080}, {800, 600}};

// A screen of the game and how to bring it up from a fresh launch.
struct GameScreen {
    const char* name;
    std::function<void(MatchTest&)> open;
};

// What a player sees of the UI: the texts and buttons shown, with where they are.
struct ShownElement {
    std::string path;
    Rect rect;
    bool button = false;
    bool reachable = false;  // the pointer at its middle reaches it (nothing covers it)
    std::string coveredBy;   // the other button the pointer reaches there instead
};

class ScreenLayoutTest : public MatchTest {
protected:
    game::MenuController& OpenMenu() {
        EXPECT_TRUE(engine.LoadSceneNow(0));
        Frames(40);
        return *game::MenuController::instance;
    }
    // The bare menu: the first launch's Day 1 gift taken.
    game::MenuController& BareMenu() {
        game::MenuController& menu = OpenMenu();
        RunUntil([] { return game::DailyQuests::m_Instance.Get() && Shown(game::DailyQuests::m_Instance->m_ClaimMenu); }, 120);
        if (auto* quests = game::DailyQuests::m_Instance.Get(); quests && Shown(quests->m_ClaimMenu)) {
            quests->ClaimReward();
            quests->m_ClaimMenu->SetActive(false);
            Frames(30);
        }
        return menu;
    }
    static bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }
    // The overlay outlives the scenes: what a screen opened on it goes before the next one.
    void CloseOverlayLayers() {
        GameObject& root = Overlay::Root();
        const auto& children = root.GetTransform().Children();
        for (Transform* t : std::vector<Transform*>(children.begin(), children.end()))
            if (t->GetGameObject().GetComponent<OverlayLayer>() && t->GetGameObject().name != "AdBanner")
                Overlay::CloseLayer(t->GetGameObject());
        Frames(1);
    }

    std::vector<ShownElement> Collect() {
        std::vector<ShownElement> out;
        for (Canvas* canvas : Canvas::RootCanvases()) Walk(canvas->GetGameObject(), "", std::nullopt, out);
        return out;
    }

    static bool Overlap(const Rect& a, const Rect& b, float slack = 1.0f) {
        return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
               b.y + slack < a.y + a.height;
    }

    void CheckLayout(const std::string& screen, ScreenSize size) {
        SCOPED_TRACE(screen + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
        const std::vector<ShownElement> shown = Collect();
        const Rect bounds{-1.0f, -1.0f, static_cast<float>(size.w) + 2.0f, static_cast<float>(size.h) + 2.0f};
        std::vector<const ShownElement*> reachable;
        for (const ShownElement& e : shown) {
            const bool inside = e.rect.x >= bounds.x && e.rect.y >= bounds.y &&
                                e.rect.x + e.rect.width <= bounds.x + bounds.width &&
                                e.rect.y + e.rect.height <= bounds.y + bounds.height;
            EXPECT_TRUE(inside) << e.path << " at (" << e.rect.x << ", " << e.rect.y << ") " << e.rect.width << "x"
                                << e.rect.height << " leaves the screen";
            if (e.button && e.reachable) reachable.push_back(&e);
            EXPECT_EQ(e.coveredBy, "") << e.path << " lies under " << e.coveredBy << " of its own panel";
        }
        for (std::size_t i = 0; i < reachable.size(); ++i)
            for (std::size_t j = i + 1; j < reachable.size(); ++j)
                EXPECT_FALSE(Overlap(reachable[i]->rect, reachable[j]->rect))
                    << reachable[i]->path << " and " << reachable[j]->path << " overlap";
    }

    // The word of a shot lies clear of every part of the HUD and of the goal mouth.
    void CheckResultWord(const std::string& screen, ScreenSize size) {
        SCOPED_TRACE(screen + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
        const auto* banner = GameObject::FindObjectOfType<game::ShotResultBanner>(true);
        ASSERT_NE(banner, nullptr);
        ASSERT_TRUE(banner->m_Banner->ActiveInHierarchy());
        std::vector<std::pair<std::string, Rect>> parts;
        for (const GameObject* part : {&banner->m_Word->GetGameObject(), banner->m_Detail.Get()})
            if (part && part->ActiveInHierarchy()) parts.emplace_back(part->name, TurnedRect(*part));
        ASSERT_FALSE(parts.empty());
        EXPECT_GT(parts.front().second.height, 0.0f);

        const Rect mouth = GoalMouth();
        EXPECT_GT(mouth.width, 0.0f);
        EXPECT_GT(mouth.height, 0.0f);
        // Everything the HUD draws, the tutorial's pill of steps included.
        std::vector<std::pair<std::string, Rect>> hud;
        for (const char* layer : {"GameplayMenu", "TutorialSteps"}) {
            const GameObject* root = GameObject::Find(layer);
            if (!root) continue;
            for (const Graphic* g : root->GetComponentsInChildren<Graphic>())
                if (g->IsEnabled() && g->color.a > 0.0f)
                    hud.emplace_back(g->GetGameObject().name, PlacementOf(g->GetGameObject()).ScreenRect());
        }
        EXPECT_FALSE(hud.empty());
        for (const auto& [name, rect] : parts) {
            EXPECT_FALSE(Overlap(rect, mouth, 0.0f))
                << name << " at (" << rect.x << ", " << rect.y << ") " << rect.width << "x" << rect.height
                << " covers the goal mouth at (" << mouth.x << ", " << mouth.y << ") " << mouth.width << "x"
                << mouth.height;
            for (const auto& [element, r] : hud)
                EXPECT_FALSE(Overlap(rect, r, 0.0f)) << name << " covers the HUD's " << element << " at (" << r.x
                                                     << ", " << r.y << ") " << r.width << "x" << r.height;
        }
    }

private:
    // An element's screen rectangle turned as it is drawn, and the upright box around it.
    static Rect TurnedRect(const GameObject& o) {
        const UiPlacement placed = PlacementOf(o);
        const Rect r = placed.ScreenRect();
        const float a = std::fabs(placed.rotation * Mathf::Deg2Rad);
        const float w = r.width * std::cos(a) + r.height * std::sin(a);
        const float h = r.width * std::sin(a) + r.height * std::cos(a);
        const Vector2 c = r.Center();
        return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    }
    // The goal as the camera sees it: around the corners of its posts, bar and net.
    static Rect GoalMouth() {
        const GameObject* gate = GameLogic::instance->gate.Get();
        const Camera* camera = Camera::Main();
        if (!gate || !camera) return {};
        Vector2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
        for (const BoxCollider* box : gate->GetComponentsInChildren<BoxCollider>()) {
            if (box->isTrigger) continue;
            const Transform& t = box->GetTransform();
            for (int i = 0; i < 8; ++i) {
                const Vector3 corner{box->size.x * (i & 1 ? 0.5f : -0.5f), box->size.y * (i & 2 ? 0.5f : -0.5f),
                                     box->size.z * (i & 4 ? 0.5f : -0.5f)};
                const Vector3 p = camera->WorldToScreenPoint(t.TransformPoint(box->center + corner));
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
        }
        return high.x > low.x ? Rect{low.x, low.y, high.x - low.x, high.y - low.y} : Rect{};
    }

    // The panel an element belongs to: the child of its root canvas that holds it.
    static const GameObject* Layer(const GameObject& o) {
        const GameObject* layer = &o;
        while (layer->Parent() && layer->Parent()->Parent()) layer = layer->Parent();
        return layer;
    }

    void Walk(GameObject& o, const std::string& parentPath, std::optional<Rect> clip, std::vector<ShownElement>& out) {
        if (!o.ActiveSelf()) return;
        if (const CanvasGroup* group = o.GetComponent<CanvasGroup>(); group && group->alpha <= 0.0f) return;
        const std::string path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
        const RectTransform* layout = o.GetComponent<RectTransform>();
        const Rect rect = layout ? layout->ScreenRect() : Rect{};
        // What a scroll view holds beyond its window is scrolled away, not off the screen.
        if (clip && layout && !Overlap(rect, *clip, 0.0f)) return;
        const Text* text = o.GetComponent<Text>();
        const Selectable* selectable = o.GetComponent<Selectable>();
        const bool showsText = text && text->IsEnabled() && !text->text.empty() && text->color.a > 0.0f;
        if (layout && (showsText || selectable)) {
            ShownElement e{path, rect, selectable != nullptr, false, ""};
            if (clip) e.rect = IntersectRects(rect, *clip);
            // A button under another panel over it is out of reach, as meant; one under
            // something else of its own panel is a fault.
            if (selectable) {
                const auto hit = ui.Raycast(e.rect.Center());
                for (const Transform* t = hit ? &hit->Object().GetTransform() : nullptr; t && !e.reachable; t = t->Parent())
                    if (&t->GetGameObject() == &o) e.reachable = true;
                if (hit && !e.reachable && Layer(hit->Object()) == Layer(o)) e.coveredBy = hit->Object().name;
            }
            out.push_back(e);
        }
        std::optional<Rect> inner = clip;
        if (o.GetComponent<RectMask>() && layout) inner = clip ? IntersectRects(*clip, rect) : rect;
        for (int i = 0; i < o.ChildCount(); ++i) Walk(*o.GetChild(i), path, inner, out);
    }
};

namespace {

void ShowAdCard(AdFormat format, float seconds) {
    scenes::InstallAdPresenter();
    DesktopAdService::Presenter()->ShowCard({format, "unit", seconds}, [](bool) {});
}

GameScreen MenuScreen(const char* name, std::function<void(game::MenuController&)> open) {
    return {name, [open](MatchTest& t) {
                auto& test = static_cast<ScreenLayoutTest&>(t);
                (void)test;
                open(*game::MenuController::instance);
            }};
}

}  // namespace

// The rows: how each screen is reached once its scene is in (the menu's with the first
// launch's gift taken, the stadium's at its first level).
const std::vector<GameScreen>& MenuScreens() {
    static const std::vector<GameScreen> screens = {
        MenuScreen("menu", [](game::MenuController&) {}),
        MenuScreen("shop", [](game::MenuController& m) { m.OpenShop_Invoke(); }),
        MenuScreen("coins panel", [](game::MenuController& m) { m.OpenCoinsShop_Invoke(); }),
        MenuScreen("daily gifts", [](game::MenuController& m) { m.OpenDailyGifts_Invoke(); }),
        MenuScreen("daily claim",
                   [](game::MenuController&) { game::DailyQuests::m_Instance->m_ClaimMenu->SetActive(true); }),
        MenuScreen("video failed", [](game::MenuController& m) { m.m_PanelVideoFailed->SetActive(true); }),
        MenuScreen("force update", [](game::MenuController& m) { m.m_ForceUpdate->SetActive(true); }),
        MenuScreen("review dialog", [](game::MenuController& m) { m.ShowInAppReview(); }),
        MenuScreen("quit card", [](game::MenuController& m) { m.AskToQuit(); }),
        MenuScreen("achievements", [](game::MenuController&) { scenes::ShowAchievementsScreen(); }),
        MenuScreen("leaderboards", [](game::MenuController&) { scenes::ShowLeaderboardsScreen(); }),
        MenuScreen("share sheet",
                   [](game::MenuController&) { scenes::ShowShareSheet({"", "Curlshot", "I scored 12!"}); }),
        MenuScreen("interstitial ad", [](game::MenuController&) { ShowAdCard(AdFormat::Interstitial, 0); }),
        MenuScreen("rewarded ad", [](game::MenuController&) { ShowAdCard(AdFormat::Rewarded, 5); }),
        MenuScreen("settings", [](game::MenuController&) { scenes::ShowSettingsPanel(scenes::SettingsFrom::Menu); }),
        MenuScreen("credits",
                   [](game::MenuController&) {
                       scenes::ShowSettingsPanel(scenes::SettingsFrom::Menu);
                       scenes::ShowCreditsPage();
                   }),
        MenuScreen("reset question",
                   [](game::MenuController&) {
                       scenes::ShowSettingsPanel(scenes::SettingsFrom::Menu);
                       scenes::AskResetProgress(false);
                   }),
        MenuScreen("reset, the second question",
                   [](game::MenuController&) {
                       scenes::ShowSettingsPanel(scenes::SettingsFrom::Menu);
                       scenes::AskResetProgress(true);
                   }),
    };
    return screens;
}

struct StadiumScreen {
    const char* name;
    GameType type;
    std::function<void()> open;
};

const std::vector<StadiumScreen>& StadiumScreens() {
    static const std::vector<StadiumScreen> screens = {
        {"Tutorial HUD", GameType::Tutorial, [] {}},
        {"Practice HUD", GameType::Practice, [] {}},
        {"Tournament HUD", GameType::Tournament, [] {}},
        {"TimeAttack HUD", GameType::TimeAttack, [] {}},
        {"pause", GameType::Tournament, [] { game::PauseMenuController::instance->ShowPause_Invoke(); }},
        {"leave card", GameType::Tutorial,
         [] { game::ConfirmCard::Open(game::PauseMenuController::instance->m_LeaveCard); }},
        {"settings in a match", GameType::Tournament,
         [] {
             game::PauseMenuController::instance->ShowPause_Invoke();
             scenes::ShowSettingsPanel(scenes::SettingsFrom::Match);
         }},
        {"match end", GameType::Tournament,
         [] {
             GameLogic::instance->Score = 12;
             game::GameOverController::instance->ShowMenu();
         }},
        {"platform match end", GameType::TimeAttack,
         [] {
             GameLogic::instance->Score = 12;
             game::GameOverControllerDUV::instance->ShowMenu();
         }},
    };
    return screens;
}

TEST_F(ScreenLayoutTest, EveryMenuScreenFitsEveryWindowShape) {
    for (const GameScreen& screen : MenuScreens()) {
        Screen::SetSize(540, 960);
        Camera::SetScreenSize(540, 960);
        BareMenu();
        screen.open(*this);
        Frames(30);
        // Resized while open: the layout follows within a frame.
        for (const ScreenSize& size : kScreenSizes) {
            Screen::SetSize(size.w, size.h);
            Camera::SetScreenSize(size.w, size.h);
            Frames(1);
            CheckLayout(screen.name, size);
        }
    }
}

TEST_F(ScreenLayoutTest, EveryMatchScreenFitsEveryWindowShape) {
    for (const StadiumScreen& screen : StadiumScreens()) {
        Screen::SetSize(540, 960);
        Camera::SetScreenSize(540, 960);
        StartMatch(screen.type);
        WaitForPlay();
        screen.open();
        Frames(60);
        for (const ScreenSize& size : kScreenSizes) {
            Screen::SetSize(size.w, size.h);
            Camera::SetScreenSize(size.w, size.h);
            Frames(1);
            CheckLayout(screen.name, size);
        }
        Global::m_GameOver = false;
        Global::m_IsPaused = false;
    }
}

// The same screens in every language: every text fits its box and a button's caption its one
// line (German has the longest words), no key shows for want of a text, and the layout holds, at
// a portrait and a landscape shape.
TEST_F(ScreenLayoutTest, EveryScreenFitsEveryLanguage) {
    if (!Font::Default(true)) GTEST_SKIP() << "the font is not installed (package fonts-dejavu-core)";
    const ScreenSize sizes[] = {{540, 960}, {1366, 768}};
    auto check = [&](const std::string& screen) {
        for (const ScreenSize& size : sizes) {
            Screen::SetSize(size.w, size.h);
            Camera::SetScreenSize(size.w, size.h);
            Frames(1);
            SCOPED_TRACE(screen + " in " + game::Strings::InUse());
            CheckLayout(screen, size);
            for (const TextOverflow& o : TextsThatOverflow())
                ADD_FAILURE() << o.path << " '" << o.text << "': " << o.why << " at " << size.w << "x" << size.h;
        }
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "Texts: no table has the key")) << "a text shows its key";
        Screen::SetSize(540, 960);
        Camera::SetScreenSize(540, 960);
    };
    for (const game::Strings::Language& language : game::Strings::Languages()) {
        game::Strings::Use(language.tag);
        for (const GameScreen& screen : MenuScreens()) {
            BareMenu();
            screen.open(*this);
            Frames(30);
            check(screen.name);
            CloseOverlayLayers();
        }
        for (const StadiumScreen& screen : StadiumScreens()) {
            StartMatch(screen.type);
            WaitForPlay();
            screen.open();
            Frames(60);
            check(screen.name);
            CloseOverlayLayers();
            Global::m_GameOver = false;
            Global::m_IsPaused = false;
        }
    }
}

// The word of a shot at every window shape, goals with and without their points line and the
// smaller words: it stays clear of the HUD and of the goal mouth, placed again as the window
// changes.
TEST_F(ScreenLayoutTest, TheShotsWordClearsTheHudAndTheGoalMouthAtEveryWindowShape) {
    using Result = game::ShotResultBanner::Result;
    struct Case {
        const char* name;
        GameType type;
        Result shown;
        bool scored;  // a real goal: the ball swiped into the net, the camera following it
    };
    const Case cases[] = {{"goal", GameType::Tournament, Result::Goal, true},
                          {"goal without points", GameType::Practice, Result::Goal, true},
                          {"goal in the tutorial", GameType::Tutorial, Result::Goal, true},
                          {"goal with points, at the spot", GameType::TimeAttack, Result::Goal, false},
                          {"miss", GameType::TimeAttack, Result::Miss, false},
                          {"saved", GameType::Tournament, Result::Saved, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::SetSize(540, 960);
        Camera::SetScreenSize(540, 960);
        StartMatch(c.type);
        WaitForPlay();
        auto* banner = GameObject::FindObjectOfType<game::ShotResultBanner>(true);
        ASSERT_NE(banner, nullptr);
        // Held up for the whole walk through the window shapes.
        banner->m_Duration = 1e6f;
        if (c.scored) {
            BallController* ball = Ball();
            Swipe(360.0f, 0.0f, 9);
            ASSERT_TRUE(RunUntil([&] { return ball->bGoal || ball->bMissed; }, 240));
            ASSERT_TRUE(ball->bGoal);
        } else {
            banner->Show(c.shown, 3, 3);
        }
        // The word has popped and settled.
        Frames(20);
        ASSERT_EQ(banner->Shown(), c.shown);
        for (const ScreenSize& size : kScreenSizes) {
            Screen::SetSize(size.w, size.h);
            Camera::SetScreenSize(size.w, size.h);
            Frames(1);
            CheckLayout(c.name, size);
            CheckResultWord(c.name, size);
        }
    }
}

}  // namespace matchtest
