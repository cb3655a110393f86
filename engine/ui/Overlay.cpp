#include "engine/ui/Overlay.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The engine's handle on its overlay. An engine-owned slot rather than a static, so two engines
// never share (or dangle into) each other's root.
struct OverlaySlot : EngineSystem {
    Handle<GameObject> root;
};

OverlaySlot& SlotOf(Engine& engine) {
    if (auto* slot = engine.Get<OverlaySlot>()) return *slot;
    auto& slot = engine.Make<OverlaySlot>();
    engine.Provide<OverlaySlot>(&slot);
    return slot;
}

bool IsOpenModal(const GameObject& layer) {
    if (!layer.ActiveSelf() || layer.IsDestroyPending()) return false;
    const auto* mark = layer.GetComponent<OverlayLayer>();
    return mark && mark->modal;
}

}  // namespace

GameObject& Overlay::Root() {
    OverlaySlot& slot = SlotOf(Engine::Current());
    if (GameObject* root = slot.root.Get(); root && !root->IsDestroyPending()) return *root;
    GameObject& root = GameObject::Create("Overlay");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = kSortingOrder;
    GameObject::DontDestroyOnLoad(root);
    slot.root = root;
    return root;
}

GameObject& Overlay::OpenLayer(std::string_view name, bool modal) {
    GameObject& root = Root();
    GameObject& layer = GameObject::Create(std::string(name), &root.GetTransform());
    RectTransform::Of(layer).Stretch();
    layer.AddComponent<OverlayLayer>().modal = modal;
    if (modal) {
        // The dimming is the layer's own image, hit everywhere on the screen, so no press
        // reaches a scene canvas underneath.
        UiImage& dim = layer.AddComponent<UiImage>();
        dim.color = Color{0.0f, 0.0f, 0.0f, kDimAlpha};
        dim.raycastTarget = true;
    }
    return layer;
}

void Overlay::CloseLayer(GameObject& layer) {
    if (!layer.GetComponent<OverlayLayer>()) {
        Log::Warning("Overlay: '" + layer.name + "' is not an overlay layer; left as it is");
        return;
    }
    // Inactive now: a closed layer neither draws nor takes a press later in this frame.
    layer.SetActive(false);
    GameObject::Destroy(&layer);
}

bool Overlay::ModalOpen() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return false;
    const auto* slot = engine->Get<OverlaySlot>();
    const GameObject* root = slot ? slot->root.Get() : nullptr;
    if (!root || !root->ActiveInHierarchy() || root->IsDestroyPending()) return false;
    for (int i = 0; i < root->ChildCount(); ++i)
        if (IsOpenModal(*root->GetChild(i))) return true;
    return false;
}

}  // namespace engine
