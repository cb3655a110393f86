#pragma once
// A tournament platform test world: the real scenes (MatchTest), a scripted attribution service
// that delivers the links, a recorder in place of the platform's app, the platform's keys and
// addresses in the build settings, and the real HTTPS client trusting the local platform's CA.
#include <memory>
#include <string>

#include "engine/services/AppLinkOpener.h"
#include "engine/services/Attribution.h"
#include "engine/services/Https.h"
#include "game/services/DUV_DeepLinkManager.h"
#include "game/rewards/GameOverControllerDUV.h"
#include "game/ui/MenuController.h"
#include "game/util/BuildSettings.h"
#include "tests/duv/LocalPlatform.h"
#include "tests/match/MatchFixture.h"

namespace duvtest {

using namespace matchtest;
using game::BuildSettings;
using game::MenuController;
using game::DUV::DUV_DeepLinkManager;

inline const std::string kCompanyKey = "00000000-0000-4000-8000-00000000b002";
inline const std::string kGameKey = "00000000-0000-4000-8000-00000000a001";
inline const std::string kValidationKey = "00000000-0000-4000-8000-00000000c003";

class DuvTest : protected WithLocalPlatform, public MatchTest {
protected:
    DuvTest() {
        attribution = std::make_shared<ScriptedAttributionService>();
        engine.ProvideFactory<AttributionService>([this] { return attribution; });
        opener = std::make_shared<RecordingAppLinkOpener>();
        engine.Provide<AppLinkOpener>(opener);
        BuildSettings settings;
        settings.appVersion = "1.4";
        settings.duvServerUrl = Platform().server->Address("/api/v1/Participations/");
        settings.duvCompanyKey = game::SecretText(kCompanyKey);
        settings.duvGameKey = game::SecretText(kGameKey);
        settings.duvValidationKey = game::SecretText(kValidationKey);
        settings.versionLink = Platform().server->Address("/version.txt");
        settings.storeLink = "https://store.example.invalid/curlshot";
        BuildSettings::SetCurrent(settings);
        Global::ApplySettings(settings);
        engine.Make<CurlHttpClient>(engine).trustedCaFile = Platform().certs.caFile;
    }

    // Scene 0 through its start routine.
    MenuController& OpenMenu() {
        EXPECT_TRUE(engine.LoadSceneNow(0));
        Frames(40);
        MenuController* menu = MenuController::instance.Get();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    static DUV_DeepLinkManager& Manager() { return *DUV_DeepLinkManager::Instance(); }
    static bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }
    bool Until(const std::function<bool()>& condition, double seconds = 5.0) {
        return RunUntilReal(engine, condition, seconds);
    }
    // The platform's match has begun: its stadium is loaded with the tournament flag set.
    static bool InPlatformMatch() {
        return engine::SceneManager::ActiveSceneIndex() == 1 && Logic() && Logic()->HasStarted() && Global::m_IsDUVTournament;
    }

    std::shared_ptr<ScriptedAttributionService> attribution;
    std::shared_ptr<RecordingAppLinkOpener> opener;
};

}  // namespace duvtest
