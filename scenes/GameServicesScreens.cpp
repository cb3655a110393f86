/*
 * Draws the achievements and leaderboards screens as overlay layers for the local game services.
 * InstallGameServicesScreens registers the presenter that picks a screen. Each screen opens its
 * layer, adds the box and the close button, and then checks the sign-in: without one it shows a
 * notice and returns early, otherwise it reads the platform's records and lays out rows. The
 * contents are a snapshot taken while building, so fresh data needs the screen opened again.
 * Button callbacks hold handles rather than references, since a layer may be gone by the time one
 * runs.
 */
#include "scenes/GameServicesScreens.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/services/GameServices.h"
#include "engine/ui/Overlay.h"
#include "game/rewards/GameServicesController.h"
#include "game/util/GameServicesIds.h"
#include "game/util/Global.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/PauseMenuController.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;
using game::AchievementType;
using game::GameServicesController;
namespace ids = game::GameServicesIds;

namespace {

// What the player reads about each achievement of the table: the keys of its texts.
struct AchievementText {
    const char* id;
    const char* title;
    const char* description;
};
// Rows are matched to this table by id, so an achievement added to the game's own list needs an
// entry here to get a readable title.
const std::array<AchievementText, 7> kAchievementTexts = {{
    {ids::achievement_first_goal, "ach.firstGoal.title", "ach.firstGoal.text"},
    {ids::achievement_beginner, "ach.beginner.title", "ach.beginner.text"},
    {ids::achievement_bullseye, "ach.bullseye.title", "ach.bullseye.text"},
    {ids::achievement_golden_feet, "ach.goldenFeet.title", "ach.goldenFeet.text"},
    {ids::achievement_professional, "ach.professional.title", "ach.professional.text"},
    {ids::achievement_legend, "ach.legend.title", "ach.legend.text"},
    {ids::achievement_so_close, "ach.soClose.title", "ach.soClose.text"},
}};

// The id is compared by content, as one side is a std::string. An unknown id gives null, and the
// row then shows the raw id with an empty description.
const AchievementText* TextOf(const std::string& id) {
    for (const AchievementText& t : kAchievementTexts)
        if (id == t.id) return &t;
    return nullptr;
}

// "2026-12-24 02:40:00" shown to the minute.
std::string ShortDate(const std::string& stamp) {
    // The first 16 characters reach to the minutes, giving "2026-12-24 02:40". A shorter stamp, an
    // empty one included, is returned unchanged.
    return stamp.size() >= 16 ? stamp.substr(0, 16) : stamp;
}

// No controller counts as not signed in, so the screens show the notice instead of failing.
bool SignedIn() {
    GameServicesController* gs = GameServicesController::instance.Get();
    return gs && gs->IsSignedIn();
}

void Click() {
    game::PlayButtonClick();
}

// Closes the screen's layer (found by its handle: a second press in the same frame is harmless).
std::function<void()> Closer(GameObject& layer) {
    // The callback outlives this function and may outlive the layer. The handle then yields null,
    // and the pending check covers a layer that is already marked for destruction but still
    // reachable.
    Handle<GameObject> handle(&layer);
    return [handle] {
        Click();
        if (GameObject* l = handle.Get(); l && !l->IsDestroyPending()) Overlay::CloseLayer(*l);
    };
}

void CloseButton(GameObject& box, GameObject& layer) {
    kit::Button("Btn_Close", box, {0.5f, 0}, {240, 80}, {0, 65}, kit::kCloseColor, game::T("common.close"), 30, Closer(layer));
}

// Shown in place of the lists while no one is signed in; its button tries again.
void NotSignedIn(GameObject& box, GameObject& layer) {
    GameObject& view = kit::Fill("NotSignedIn", box);
    kit::Paint(kit::Element("Icon", view, {0.5f, 0.5f}, {120, 120}, {0, 150}), art::TrophyIcon(128),
               Color(1, 1, 1, 0.35f));
    kit::Label(kit::Element("Caption", view, {0.5f, 0.5f}, {500, 60}, {0, 40}), game::T("gs.notSignedIn"), 36, Color::White());
    kit::Label(kit::Element("Hint", view, {0.5f, 0.5f}, {480, 90}, {0, -40}),
               game::T("gs.signInHint"), 24, Color(0.8f, 0.85f, 0.9f, 1), TextAnchor::MiddleCenter,
               false);
    Handle<GameObject> handle(&layer);
    // The screen closes whatever the attempt brings. The sign-in state is read only while a screen
    // is being built, so the player opens it again to see the lists.
    kit::Button("Btn_SignIn", view, {0.5f, 0.5f}, {260, 80}, {0, -150}, 0x2E8B57, game::T("gs.signIn"), 30, [handle] {
        Click();
        if (GameServicesController* gs = GameServicesController::instance.Get()) gs->CheckInitialization();
        if (GameObject* l = handle.Get(); l && !l->IsDestroyPending()) Overlay::CloseLayer(*l);
    });
}

// Joins two sources: the unlocked state and its date come from the platform's records in `known`,
// the progress count from the game's own counter. An achievement with no record counts as locked.
void AchievementRow(GameObject& list, int index, const game::CustomAchievement& row,
                    const std::vector<AchievementProgress>& known) {
    const AchievementText* text = TextOf(row.m_ID);
    auto found = std::find_if(known.begin(), known.end(), [&](const AchievementProgress& p) { return p.id == row.m_ID; });
    const bool unlocked = found != known.end() && found->Unlocked();
    // Capped at the goal, so a counter of 25 against a goal of 10 reads "10 / 10" and the bar
    // cannot grow past its track.
    const std::int32_t count = std::min(GameServicesController::Counter(row.m_Type), row.m_CompletionValue);

    // Rows are 84 high and 92 apart, which leaves a gap of 8. Row 0 sits at -45 and row 2 at -229.
    GameObject& r = kit::Element("Row" + std::to_string(index), list, {0.5f, 1}, {540, 84},
                                 {0, -45.0f - 92.0f * static_cast<float>(index)});
    kit::Paint(r, kit::Panel(), Color::Hex(unlocked ? 0x22466E : kit::kRowColor));
    kit::Paint(kit::Element("Icon", r, {0, 0.5f}, {60, 60}, {45, 0}), art::TrophyIcon(96),
               unlocked ? Color::Hex(kit::kGold) : Color(1, 1, 1, 0.25f));
    kit::Label(kit::Element("Title", r, {0, 0.5f}, {300, 36}, {240, 16}), text ? game::T(text->title) : row.m_ID, 26,
               unlocked ? Color::White() : Color(0.75f, 0.78f, 0.82f, 1), TextAnchor::MiddleLeft);
    kit::Label(kit::Element("Description", r, {0, 0.5f}, {300, 30}, {240, -18}), text ? game::T(text->description) : "", 17,
               Color(0.7f, 0.74f, 0.8f, 1), TextAnchor::MiddleLeft, false);
    GameObject& state = kit::Element("State", r, {1, 0.5f}, {130, 70}, {-80, 0});
    // `found` may be read in this branch because `unlocked` is true only when a record was found.
    // The return leaves out the count and the bar.
    if (unlocked) {
        kit::Label(kit::Element("Unlocked", state, {0.5f, 0.5f}, {130, 30}, {0, 12}), game::T("gs.unlocked"), 20,
                   Color::Hex(kit::kGold));
        kit::Label(kit::Element("Date", state, {0.5f, 0.5f}, {130, 24}, {0, -14}), ShortDate(found->unlockedAt).substr(0, 10),
                   16, Color(0.8f, 0.85f, 0.9f, 1), TextAnchor::MiddleCenter, false);
        return;
    }
    kit::Label(kit::Element("Count", state, {0.5f, 0.5f}, {130, 30}, {0, 12}),
               std::to_string(count) + " / " + std::to_string(row.m_CompletionValue), 20, Color::White());
    GameObject& bar = kit::Element("Bar", state, {0.5f, 0.5f}, {110, 12}, {0, -16});
    kit::Paint(bar, nullptr, Color(1, 1, 1, 0.15f));
    // A goal of zero would divide by zero, so it counts as no progress.
    const float share = row.m_CompletionValue > 0 ? static_cast<float>(count) / static_cast<float>(row.m_CompletionValue) : 0;
    if (share > 0) {
        GameObject& fill = GameObject::Create("Fill", &bar.GetTransform());
        // The width comes from the right anchor alone: 3 of 10 puts it at 0.3 of the track, with
        // no size of its own to add.
        RectTransform::Of(fill).SetAnchors({0, 0}, {share, 1}).SetSize({0, 0}).SetPosition({0, 0});
        kit::Paint(fill, nullptr, Color::Hex(0x2ECC71));
    }
}

// The rank is the place in the list the platform returns. Nothing is sorted here, so the scores
// must arrive best first for "#1" and the gold colour to be right.
void BoardList(GameObject& panel, const std::string& board, const char* emptyHint) {
    const std::vector<LeaderboardScore> scores = GameServicesPlatform::Current().Scores(board);
    if (scores.empty()) {
        kit::Label(kit::Element("Empty", panel, {0.5f, 1}, {480, 90}, {0, -160}), game::T(emptyHint), 24,
                   Color(0.8f, 0.85f, 0.9f, 1), TextAnchor::MiddleCenter, false);
        return;
    }
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // Rows are 52 high and 54 apart: the first lies at -40, the third at -148.
        const float y = -40.0f - 54.0f * static_cast<float>(i);
        GameObject& r = kit::Element("Row" + std::to_string(i), panel, {0.5f, 1}, {520, 52}, {0, y});
        kit::Paint(r, kit::Panel(), Color::Hex(i == 0 ? 0x22466E : kit::kRowColor));
        const Color rankColor = i == 0 ? Color::Hex(kit::kGold) : Color::White();
        kit::Label(kit::Element("Rank", r, {0, 0.5f}, {60, 40}, {45, 0}), "#" + std::to_string(i + 1), 24, rankColor);
        kit::Label(kit::Element("Score", r, {0, 0.5f}, {150, 40}, {170, 0}), std::to_string(scores[i].score), 28, rankColor,
                   TextAnchor::MiddleLeft);
        kit::Label(kit::Element("Date", r, {1, 0.5f}, {230, 40}, {-130, 0}), ShortDate(scores[i].date), 20,
                   Color(0.8f, 0.85f, 0.9f, 1), TextAnchor::MiddleRight, false);
    }
}

}  // namespace

const TemplateRef& GameServicesTemplate() {
    static const TemplateRef recipe = MakeTemplate("GameServicesController", [](GameObject& root) {
        root.AddComponent<GameServicesController>();
    });
    return recipe;
}

void InstallGameServicesScreens() {
    // Every screen value other than Achievements opens the leaderboards, so a new kind of screen
    // needs its own branch here.
    LocalGameServices::SetPresenter([](GameServicesScreen screen) {
        if (screen == GameServicesScreen::Achievements)
            ShowAchievementsScreen();
        else
            ShowLeaderboardsScreen();
    });
}

// Returns the layer in both cases, signed in or not. The reference is good only while the layer is
// open.
GameObject& ShowAchievementsScreen() {
    GameObject& layer = Overlay::OpenLayer(kAchievementsLayer, true);
    layer.AddComponent<game::CloseOnBack>();
    GameObject& box = kit::Box(layer, {600, 880}, game::T("gs.achievements"));
    CloseButton(box, layer);
    // Runs before m_CustomAchievement is dereferenced below; keep this order.
    game::Global::SetAchievements();
    if (!SignedIn()) {
        NotSignedIn(box, layer);
        return layer;
    }
    const std::vector<AchievementProgress> known = GameServicesPlatform::Current().Achievements();
    const auto& rows = *game::Global::m_CustomAchievement;
    // Counts over the game's own table, not over the platform's records, so a record whose id is
    // not in the table cannot push the number past the total.
    int unlocked = 0;
    for (const game::CustomAchievement& row : rows)
        unlocked += std::any_of(known.begin(), known.end(),
                                [&](const AchievementProgress& p) { return p.id == row.m_ID && p.Unlocked(); });
    kit::Label(kit::Element("Summary", box, {0.5f, 1}, {540, 34}, {0, -100}),
               game::Strings::Count("gs.unlockedCount", unlocked, {std::to_string(rows.size())}), 22,
               Color(0.8f, 0.85f, 0.9f, 1), TextAnchor::MiddleCenter, false);
    GameObject& list = kit::Element("List", box, {0.5f, 1}, {560, 660}, {0, -455});
    for (std::size_t i = 0; i < rows.size(); ++i) AchievementRow(list, static_cast<int>(i), rows[i], known);
    return layer;
}

GameObject& ShowLeaderboardsScreen() {
    GameObject& layer = Overlay::OpenLayer(kLeaderboardsLayer, true);
    layer.AddComponent<game::CloseOnBack>();
    GameObject& box = kit::Box(layer, {600, 880}, game::T("gs.leaderboards"));
    CloseButton(box, layer);
    if (!SignedIn()) {
        NotSignedIn(box, layer);
        return layer;
    }
    struct Board {
        const char* name;
        const char* tab;
        const char* board;
        const char* caption;
        const char* empty;
    };
    // The order matters: index 1 is the board selected at the end for TimeAttack, and any other
    // game type opens index 0.
    const Board boards[2] = {
        {"Arcade", "gs.arcade", ids::leaderboard_arcade_highscore, "gs.arcadeCaption", "gs.arcadeEmpty"},
        {"Rush", "gs.rush", ids::leaderboard_rush_highscore, "gs.rushCaption", "gs.rushEmpty"},
    };
    // One board at a time; the tabs swap them.
    auto panels = std::make_shared<std::array<Handle<GameObject>, 2>>();
    // Shared rather than copied: `select` is made while both arrays are still empty and is then
    // copied into each tab's callback. Through the shared pointers every copy sees the handles
    // filled in by the loop, and the arrays live on after this function returns.
    auto tabs = std::make_shared<std::array<Handle<UiImage>, 2>>();
    // Shows one panel, hides the other and recolours the tabs to match. A handle whose object is
    // gone is skipped.
    auto select = [panels, tabs](int which) {
        for (int i = 0; i < 2; ++i) {
            if (GameObject* p = (*panels)[i].Get()) p->SetActive(i == which);
            if (UiImage* t = (*tabs)[i].Get()) t->color = Color::Hex(i == which ? 0x2980B9 : 0x34495E);
        }
    };
    for (int i = 0; i < 2; ++i) {
        GameObject& tab = kit::Button(std::string("Tab_") + boards[i].name, box, {0.5f, 1}, {250, 70},
                                      {i == 0 ? -130.0f : 130.0f, -125}, 0x34495E, game::T(boards[i].tab), 28, [select, i] {
                                          Click();
                                          select(i);
                                      });
        (*tabs)[i] = tab.GetComponent<UiImage>();
        // Both panels are built in the same place, and both are filled now. They overlap until the
        // call to `select` after the loop hides one, so that call cannot be left out.
        GameObject& panel = kit::Element(std::string("Board_") + boards[i].name, box, {0.5f, 1}, {560, 640}, {0, -515});
        kit::Label(kit::Element("Caption", panel, {0.5f, 1}, {520, 30}, {0, 0}), game::T(boards[i].caption), 22,
                   Color(0.8f, 0.85f, 0.9f, 1), TextAnchor::MiddleCenter, false);
        GameObject& list = kit::Element("List", panel, {0.5f, 1}, {560, 600}, {0, -320});
        BoardList(list, boards[i].board, boards[i].empty);
        (*panels)[i] = panel;
    }
    // The board of the game type the player last chose.
    select(game::Global::m_GameType == game::GameType::TimeAttack ? 1 : 0);
    return layer;
}

}  // namespace scenes
