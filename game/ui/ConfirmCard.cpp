#include "game/ui/ConfirmCard.h"

#include "engine/input/Input.h"
#include "engine/ui/FocusSystem.h"

namespace game {

using namespace engine;

void ConfirmCard::OnEnable() {
    ++s_Open;
    openedOnFrame_ = Time::FrameCount();
    Focus(0);
}

// With the game's focus system the card's keys are that system's (arrows, Tab, Return and a
// pad's A move and press its focus, as on every screen); the card hands it its first button
// when it opens and shows its frame where that focus is.
bool ConfirmCard::FollowFocusSystem() {
    FocusSystem* focus = FocusSystem::CurrentOrNull();
    if (!focus) return false;
    const int n = static_cast<int>(m_Buttons.size());
    if (Time::FrameCount() == openedOnFrame_ || !given_) {
        if (n > 0)
            if (Button* first = m_Buttons[0].Get()) given_ = focus->SetFocus(first->GetGameObject());
    }
    const GameObject* focused = focus->Focused();
    for (int i = 0; i < n; ++i)
        if (Button* b = m_Buttons[static_cast<std::size_t>(i)].Get(); b && &b->GetGameObject() == focused && i != focused_)
            Focus(i);
    return true;
}

void ConfirmCard::Focus(int index) {
    const int n = static_cast<int>(m_Buttons.size());
    focused_ = n > 0 ? ((index % n) + n) % n : 0;
    for (int i = 0; i < static_cast<int>(m_FocusFrames.size()); ++i)
        if (GameObject* frame = m_FocusFrames[i].Get()) frame->SetActive(i == focused_);
}

void ConfirmCard::OnUpdate() {
    if (FollowFocusSystem()) return;
    // The key that opened the card does not also press its button.
    if (Time::FrameCount() == openedOnFrame_) return;
    if (Input::GetKeyDown(Key::Tab)) Focus(focused_ + 1);
    if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space))
        if (focused_ < static_cast<int>(m_Buttons.size()))
            if (Button* b = m_Buttons[focused_].Get()) b->Press();
}

void ConfirmCard::Open(const Handle<GameObject>& card) {
    if (GameObject* c = card.Get()) {
        c->GetTransform().SetAsLastSibling();
        c->SetActive(true);
    }
}

void ConfirmCard::Close(const Handle<GameObject>& card) {
    if (GameObject* c = card.Get()) c->SetActive(false);
}

}  // namespace game
