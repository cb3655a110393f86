#include "game/ui/ConfirmCard.h"

#include "engine/input/Input.h"

namespace game {

using namespace engine;

void ConfirmCard::OnEnable() {
    ++s_Open;
    openedOnFrame_ = Time::FrameCount();
    Focus(0);
}

void ConfirmCard::Focus(int index) {
    const int n = static_cast<int>(m_Buttons.size());
    focused_ = n > 0 ? ((index % n) + n) % n : 0;
    for (int i = 0; i < static_cast<int>(m_FocusFrames.size()); ++i)
        if (GameObject* frame = m_FocusFrames[i].Get()) frame->SetActive(i == focused_);
}

void ConfirmCard::OnUpdate() {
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
