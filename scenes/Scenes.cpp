#include "scenes/Scenes.h"

#include "engine/core/Camera.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/util/Global.h"
#include "scenes/AdsSetup.h"
#include "scenes/GameServicesScreens.h"
#include "scenes/MainMenu.h"
#include "scenes/MatchTuning.h"
#include "scenes/ShareSheetScreen.h"
#include "scenes/Stadium.h"
#include "scenes/StadiumDressing.h"

namespace scenes {

using namespace engine;

void RegisterAll(Engine& engine) {
    InstallAdPresenter();
    // The desktop's stand-ins for the phone's service screens, drawn on the overlay.
    InstallGameServicesScreens();
    InstallShareSheet();
    engine.RegisterScene("mainMenu", BuildMainMenu);
    // Stadium i is scene i + 1; the first is the one "main" names.
    for (int stadium = 0; stadium < kStadiumCount; ++stadium) {
        const std::string name = stadium == 0 ? "main" : "stadium_" + std::to_string(stadium);
        engine.RegisterScene(name, [stadium](Scene& scene) {
            BuildStadium(scene, stadium, MatchTuning::Load(MatchTuning::DefaultFile()));
        });
    }
}

}  // namespace scenes
