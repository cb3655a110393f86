#pragma once
// The overlay: one canvas above every scene, for what the platform's services draw over the
// game (house ads, service prompts). It lives in the persistent scene, so a scene load never
// takes down a card the player is looking at, and each engine has its own (a test may run two).
//
// What is shown on it goes in layers, full-screen children of the root that draw in the order
// they were opened (the newest on top). A modal layer dims the screen and stops every pointer
// press: its dimming image takes the UI's hit test everywhere, and game code that reads the
// pointer itself (the ball's swipe) asks ModalOpen() before taking a press.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// Marks a layer of the overlay and whether it is modal.
class OverlayLayer : public Component {
public:
    bool modal = false;
};

class Overlay {
public:
    // Above every sorting order a scene canvas uses.
    static constexpr int kSortingOrder = 30000;
    // The dimming of a modal layer.
    static constexpr float kDimAlpha = 0.6f;

    // The overlay's root canvas object "Overlay", kept across scene loads and drawn above every
    // scene canvas; made on first use for the current engine (one per engine).
    static GameObject& Root();
    // A new full-screen layer under the root. A modal layer dims what lies beneath and takes
    // every pointer press: the scene's UI and the game's own pointer reading (the ball) see none
    // while it is open.
    static GameObject& OpenLayer(std::string_view name, bool modal);
    // Destroys the layer. It stops drawing and taking the pointer at once, though the object
    // itself goes at the end of the frame like any other.
    static void CloseLayer(GameObject& layer);
    // A modal layer is open on the current engine.
    static bool ModalOpen();
};

}  // namespace engine
