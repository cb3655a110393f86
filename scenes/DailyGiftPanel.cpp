/*
 * Loads the daily-gift amounts from JSON and builds the gifts panel and the claim panel around one
 * DailyQuests component. BuildDailyGiftPanel copies the tuning into that component first, then
 * creates the panels and hands it pointers to the tiles, the texts and the gift button. Both
 * panels start hidden and the gift button starts disabled, while the root that carries the
 * component stays active. Opening and closing the gifts panel belongs to the MenuController, but
 * taking a gift goes to DailyQuests.
 */
#include "scenes/DailyGiftPanel.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Core.h"
#include "engine/core/GameData.h"
#include "engine/ui/Ui.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/DailyQuests.h"
#include "game/rewards/LocalNotificationController.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/MenuController.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;
using game::DailyQuests;
using nlohmann::json;

// --- tuning ----------------------------------------------------------------------------------

namespace {

using kit::Element;
using kit::Fill;
using kit::Label;
using kit::Paint;

constexpr std::int32_t kMaxReward = 100000;
constexpr std::size_t kMaxRewards = 64;

}  // namespace

// The three weeks add up to 1000, 1400 and 2475 coins. The set-back limit is not touched here and
// keeps the value of its member initialiser, 24 hours.
DailyTuning DailyTuning::Defaults() {
    DailyTuning t;
    // A week that builds to a big seventh day, three times over, the last week richest.
    t.rewards = {50,  75,  100, 125, 150, 200, 300, 100, 125, 150, 175,
                 200, 250, 400, 150, 175, 200, 250, 300, 400, 1000};
    return t;
}

std::filesystem::path DailyTuning::DefaultFile() {
    return GameData::File("daily.json");
}

// Each key is judged by itself, so a bad reward list does not discard a good hour limit. A key
// that is absent keeps its default without a log line; a file that cannot be read or is not an
// object keeps them all.
DailyTuning DailyTuning::Load(const std::filesystem::path& file) {
    DailyTuning t = Defaults();
    std::ifstream in(file);
    if (!in) {
        Log::Warning("Daily gifts: cannot read " + Log::Quote(file.string()) + "; using the built-in amounts");
        return t;
    }
    // The last argument turns parse exceptions off: malformed text comes back as a discarded
    // value, which the next check catches.
    const json root = json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Warning("Daily gifts: " + Log::Quote(file.string()) + " is not a JSON object; using the built-in values");
        return t;
    }
    if (auto it = root.find("rewards"); it != root.end()) {
        std::vector<std::int32_t> read;
        // The list is taken whole or not at all. Entries gather in `read`, and the first bad one
        // ends the loop: with 21 entries and a 0 in fifth place, four are gathered, then dropped,
        // and the built-in amounts stay.
        bool good = it->is_array() && it->size() >= static_cast<std::size_t>(DailyQuests::kLadderSteps) &&
                    it->size() <= kMaxRewards;
        for (std::size_t i = 0; good && i < it->size(); ++i) {
            const json& v = (*it)[i];
            // The range is checked on the 64-bit value, before the narrowing below. Narrowed
            // first, 4294967396 would turn into 100 and pass. A number written as 50.0 is refused
            // too, as JSON reads it as a float.
            good = v.is_number_integer() && v.get<std::int64_t>() >= 1 && v.get<std::int64_t>() <= kMaxReward;
            if (good) read.push_back(static_cast<std::int32_t>(v.get<std::int64_t>()));
        }
        if (good)
            t.rewards = std::move(read);
        else
            Log::Warning("Daily gifts: 'rewards' is not a list of " + std::to_string(DailyQuests::kLadderSteps) +
                         " to " + std::to_string(kMaxRewards) + " whole numbers from 1 to " +
                         std::to_string(kMaxReward) + "; keeping the built-in amounts");
    }
    if (auto it = root.find("setBackLimitHours"); it != root.end()) {
        // The type test must come first, because get<double>() throws on a string or a list. Both
        // ends of the range are allowed and fractions are kept: 36.5 passes, 0.5 does not.
        if (it->is_number() && !it->is_boolean() && std::isfinite(it->get<double>()) && it->get<double>() >= 1.0 &&
            it->get<double>() <= 720.0)
            t.setBackLimitHours = it->get<double>();
        else
            Log::Warning("Daily gifts: 'setBackLimitHours' is not a number from 1 to 720; keeping " +
                         std::to_string(static_cast<int>(t.setBackLimitHours)));
    }
    return t;
}

// --- the panels ------------------------------------------------------------------------------

namespace {

const Color kGold = Color::Hex(0xFFD23F);

// One day: 0 the day's name, 1 a shine (hidden on a reset), 2 the amount (text first), 3 the
// claimed mark, 4 the ring of the day last claimed, 5 the gift of a day still to come.
void Tile(GameObject& tiles, int day, Vector2 position) {
    // The order in which the children are created gives them the indices listed above. A new
    // element belongs after ToCome, or the ones behind it shift.
    GameObject& tile = Element("Day" + std::to_string(day + 1), tiles, {0.5f, 0.5f}, {78, 112}, position);
    // The last day of each week stands out: day indices 6, 13 and 20, shown as days 7, 14 and 21,
    // get the purple face.
    Paint(tile, kit::Panel(14), day % 7 == 6 ? Color::Hex(0x6C3483) : Color::Hex(0x1F4E79));
    Label(Element("Name", tile, {0.5f, 1}, {78, 24}, {0, -15}), game::Strings::Format("daily.day", {std::to_string(day + 1)}), 15,
          Color(1, 1, 1, 0.85f));
    GameObject& shine = Element("Shine", tile, {0.5f, 0.5f}, {78, 112}, {0, 0});
    Paint(shine, kit::Panel(14), Color(1, 1, 1, 0.12f));
    shine.SetActive(false);
    GameObject& amount = Element("Amount", tile, {0.5f, 0}, {78, 26}, {6, 16});
    Label(Element("Text", amount, {0.5f, 0.5f}, {56, 26}, {6, 0}), "0", 17, kGold);
    Paint(Element("Coin", amount, {0, 0.5f}, {18, 18}, {8, 0}), kit::Coin(48), Color::White());
    GameObject& claimed = Element("Claimed", tile, {0.5f, 0.5f}, {78, 112}, {0, 0});
    Paint(claimed, kit::Panel(14), Color(0.05f, 0.25f, 0.1f, 0.72f));
    Label(Element("Check", claimed, {0.5f, 0.5f}, {60, 60}, {0, 6}), "\u2714", 42, Color::Hex(0x58D68D));
    claimed.SetActive(false);
    // A gold frame around the tile, open in the middle so the check shows through.
    GameObject& last = Element("LastClaimed", tile, {0.5f, 0.5f}, {86, 120}, {0, 0});
    // The frame is 86 by 120, four units wider than the tile on each side. Each bar is anchored to
    // one edge and moved inwards by half its thickness of 5, so it ends flush with the frame.
    const struct {
        Vector2 anchor, size, position;
    } bars[] = {{{0.5f, 1}, {86, 5}, {0, -2.5f}},
                {{0.5f, 0}, {86, 5}, {0, 2.5f}},
                {{0, 0.5f}, {5, 120}, {2.5f, 0}},
                {{1, 0.5f}, {5, 120}, {-2.5f, 0}}};
    for (const auto& bar : bars) Paint(Element("Edge", last, bar.anchor, bar.size, bar.position), nullptr, kGold);
    last.SetActive(false);
    GameObject& toCome = Element("ToCome", tile, {0.5f, 0.5f}, {44, 44}, {0, 8});
    Paint(toCome, art::GiftIcon(96), Color::White());
}

void TextButton(GameObject& b, const std::string& caption, float size) {
    Label(Fill("Text", b), caption, size);
}

}  // namespace

// The callbacks made here keep pointers to `menu`, so the menu has to live as long as these
// panels.
void BuildDailyGiftPanel(GameObject& canvas, game::MenuController& menu, GameObject& giftButton) {
    const DailyTuning tuning = DailyTuning::Load(DailyTuning::DefaultFile());
    GameObject& root = Fill("DailyQuests", canvas);
    DailyQuests& quests = root.AddComponent<DailyQuests>();
    // The whole list is handed over, even when the file gives more amounts than there are tiles;
    // the loop below draws kLadderSteps of them.
    quests.m_DailyRewards = tuning.rewards;
    quests.m_SetBackLimitHours = tuning.setBackLimitHours;

    // Child 0: the gifts panel the gift button opens.
    GameObject& panel = Fill("PanelDailyGifts", root);
    Paint(panel, nullptr, Color(0, 0, 0, 0.65f), true);
    game::MenuController* menuPtr = &menu;
    panel.AddComponent<game::CloseOnBack>().onBack = [menuPtr] { menuPtr->CloseDailyGifts(); };
    GameObject& box = Element("Box", panel, {0.5f, 0.5f}, {610, 640}, {0, 20});
    Paint(box, kit::Panel(), Color::Hex(0x14233C));
    Paint(Element("Gift", box, {0.5f, 1}, {96, 96}, {0, -20}), art::GiftIcon(128), Color::White());
    Label(Element("Title", box, {0.5f, 1}, {560, 60}, {0, -105}), game::T("daily.title"), 46, kGold);
    Label(Element("Subtitle", box, {0.5f, 1}, {560, 36}, {0, -148}), game::T("daily.hint"), 22,
          Color(1, 1, 1, 0.8f));
    GameObject& tiles = Element("Tiles", box, {0.5f, 0.5f}, {590, 390}, {0, -35});
    quests.m_GiftsPanel = &tiles;
    for (int day = 0; day < DailyQuests::kLadderSteps; ++day) {
        // Seven days to a row, centred on column 3 and row 1. Day index 0 lands at (-246, 126),
        // index 10 at (0, 0) and index 20 at (246, -126).
        const int column = day % 7, row = day / 7;
        Tile(tiles, day, {(column - 3) * 82.0f, (1 - row) * 126.0f});
    }
    quests.m_TimeLeftText = &Label(Element("TimeLeft", box, {0.5f, 0}, {560, 40}, {0, 50}), "", 26);
    GameObject& close = Element("Btn_Close", panel, {0.5f, 0.5f}, {260, 86}, {0, -375});
    Paint(close, kit::ButtonFace(), Color::Hex(0xC0392B), true);
    close.AddComponent<Button>().AddOnClick(menu, &game::MenuController::CloseDailyGifts);
    TextButton(close, game::T("common.close"), 34);
    panel.SetActive(false);

    // The claim panel: over the menu when a gift is due.
    GameObject& claim = Fill("ClaimMenu", root);
    Paint(claim, nullptr, Color(0, 0, 0, 0.7f), true);
    GameObject& body = Element("Body", claim, {0.5f, 0.5f}, {500, 600}, {0, 10});
    Paint(body, kit::Panel(), Color::Hex(0x14233C));
    Label(Element("Title", body, {0.5f, 1}, {460, 64}, {0, -52}), game::Strings::Format("daily.dayReward", {"1"}), 44, kGold);
    Label(Element("Amount", body, {0.5f, 0.5f}, {220, 80}, {30, 40}), "0", 64, kGold);
    GameObject& art = Element("Art", body, {0.5f, 0.5f}, {220, 220}, {0, 130});
    Paint(Element("Rays", art, {0.5f, 0.5f}, {240, 240}, {0, 0}), art::Rays(256), Color(1, 0.85f, 0.3f, 0.35f));
    Paint(Element("Gift", art, {0.5f, 0.5f}, {130, 130}, {0, 0}), art::GiftIcon(128), Color::White());
    Paint(Element("Coin", art, {0.5f, 0.5f}, {64, 64}, {-85, -90}), kit::Coin(96), Color::White());
    GameObject& claimButton = Element("Btn_Claim", body, {0.5f, 0}, {380, 90}, {0, 210});
    Paint(claimButton, kit::ButtonFace(), Color::Hex(0x2E8B57), true);
    // This button takes the plain gift through ClaimReward; the orange one below goes to
    // DoubleRewardClicked instead.
    claimButton.AddComponent<Button>().AddOnClick(quests, &DailyQuests::ClaimReward);
    TextButton(claimButton, game::T("daily.claim"), 38);
    GameObject& doubled = Element("Btn_Triple", body, {0.5f, 0}, {380, 100}, {0, 90});
    Paint(doubled, kit::ButtonFace(), Color::Hex(0xE67E22), true);
    doubled.AddComponent<Button>().AddOnClick(quests, &DailyQuests::DoubleRewardClicked);
    doubled.AddComponent<game::AttentionPulse>();
    Label(Element("Amount", doubled, {0.5f, 0.5f}, {200, 50}, {40, 14}), "0", 36, kGold);
    Paint(Element("Coin", doubled, {0.5f, 0.5f}, {40, 40}, {-90, 14}), kit::Coin(64), Color::White());
    Label(Element("Caption", doubled, {0.5f, 0.5f}, {360, 30}, {0, -26}), game::T("daily.watchTriple"), 22);
    quests.m_ClaimMenu = &claim;
    // Back takes the gift as it stands, as CLAIM does: closing it must not lose the day's gift.
    DailyQuests* questsPtr = &quests;
    claim.AddComponent<game::CloseOnBack>().onBack = [questsPtr] { questsPtr->ClaimReward(); };
    claim.SetActive(false);

    // The gift button: its caption while a gift waits, the countdown otherwise; clickable once
    // the progress has been read.
    quests.m_GiftButton = giftButton.GetComponent<Button>();
    // The component is looked up on an object the caller supplies, so a button object without a
    // Button is tolerated here.
    if (quests.m_GiftButton.Get()) quests.m_GiftButton->interactable = false;
    // Only children named "Label" are wired. The countdown text is added under that child, not
    // under the button, so the child count does not change during the loop.
    for (int i = 0; i < giftButton.GetTransform().ChildCount(); ++i) {
        GameObject& child = giftButton.GetTransform().GetChild(i)->GetGameObject();
        if (child.name != "Label") continue;
        // The caption has to be found before TimeText is created beneath the same child, so that
        // the search cannot return the countdown's own Text.
        if (Text* caption = child.GetComponentInChildren<Text>()) quests.m_ButtonText = caption;
        GameObject& time = Fill("TimeText", child);
        quests.m_ButtonTimeText = &Label(time, "", 18, kGold);
        time.SetActive(false);
    }
}

const TemplateRef& LocalNotificationsTemplate() {
    // One template for the process, made on the first call; the component is added each time the
    // recipe runs on a root.
    static const TemplateRef recipe = MakeTemplate("LocalNotificationController", [](GameObject& root) {
        root.AddComponent<game::LocalNotificationController>();
    });
    return recipe;
}

}  // namespace scenes
