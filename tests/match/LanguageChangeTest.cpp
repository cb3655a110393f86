// A change of language reaches what is built afterwards and what outlives a scene. (Every screen
// in every language is in the layout test.)
#include "game/rewards/DailyQuests.h"
#include "game/ui/MenuController.h"
#include "game/util/Strings.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

using game::Strings;

class LanguageChangeTest : public MatchTest {
protected:
    LanguageChangeTest() { scenes::SetOpenPitch(false); }

    // The menu with the first launch's gift taken.
    game::MenuController& BareMenu() {
        EXPECT_TRUE(engine.LoadSceneNow(0));
        Frames(40);
        RunUntil([] { return game::DailyQuests::m_Instance.Get() && Shown(game::DailyQuests::m_Instance->m_ClaimMenu); }, 120);
        if (auto* quests = game::DailyQuests::m_Instance.Get(); quests && Shown(quests->m_ClaimMenu)) {
            quests->ClaimReward();
            quests->m_ClaimMenu->SetActive(false);
            Frames(30);
        }
        return *game::MenuController::instance;
    }
    static bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }
};

// The overlay outlives the scenes: its banner is not built again with the menu, so it follows
// the language itself; the menu is built again in it.
TEST_F(LanguageChangeTest, AChangeOfLanguageReachesTheMenuAndTheBannerThatOutlivesIt) {
    BareMenu();
    Frames(120);  // the banner loads
    GameObject* banner = Overlay::Root().FindChild("AdBanner/Strip/Message/Text");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetComponent<Text>()->text, "CURLSHOT  -  new stadiums in the shop");
    Strings::Use("pt-BR");
    BareMenu();
    EXPECT_EQ(banner->GetComponent<Text>()->text, "CURLSHOT  -  estádios novos na loja");
    GameObject* tournament = GameObject::Find("Canvas/Menu/Btn_Tournament/Text");
    ASSERT_NE(tournament, nullptr);
    EXPECT_EQ(tournament->GetComponent<Text>()->text, "TORNEIO");
}

}  // namespace
}  // namespace matchtest
