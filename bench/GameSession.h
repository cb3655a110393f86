#pragma once
// The game in a window as the windowed benchmarks run it: an engine with the window (vsync
// off: the work, not the display's rate), its renderer, input, UI and every scene; with
// `drawUi`, the canvases paint through the renderer as in the game. Close() takes it all down
// and forgets the profile, so the next Open() starts as a fresh process would.
#include <memory>

#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Analytics.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"

namespace bench {

struct Session {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> renderer;
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::UiSystem> ui;
    bool drewUi = false;

    // False without an OpenGL 3.3 window.
    bool Open(bool drawUi = false) {
        engine = std::make_unique<engine::Engine>();
        engine::WindowSettings ws;
        ws.vsync = false;
        window = engine::Window::Open(ws);
        if (!window) return false;
        if (drawUi) engine::Screen::SetSize(window->Width(), window->Height());
        renderer = std::make_unique<engine::RenderSystem>(*window);
        engine->AddSystem(renderer.get());
        input = std::make_unique<engine::InputSystem>(*engine);
        ui = std::make_unique<engine::UiSystem>(*engine);
        if (drawUi) engine::Canvas::SetPainter(&renderer->Painter());
        drewUi = drawUi;
        scenes::RegisterAll(*engine);
        return true;
    }
    void Close() {
        engine::Analytics::WaitForPendingChecks();
        if (drewUi) engine::Canvas::SetPainter(nullptr);
        if (renderer) engine->RemoveSystem(renderer.get());
        ui.reset();
        input.reset();
        renderer.reset();
        window.reset();
        engine.reset();
        engine::Storage::CloseAll(false);
        game::InventoryController::m_PlayerData.reset();
        game::InventoryController::m_IsInventoryLoaded = false;
        game::Global::m_IsNewStartup = true;
    }
};

}  // namespace bench
