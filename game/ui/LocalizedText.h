#pragma once
// A text that outlives the scene it was built with (the overlay's banner, the save notice):
// it reads its key again when the language changes, as a scene's texts are when it is built.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/util/Strings.h"

namespace game {

class LocalizedText : public engine::Component {
public:
    std::string key;

    void OnUpdate() override {
        if (shown_ == Strings::Generation()) return;
        shown_ = Strings::Generation();
        if (engine::Text* text = GetGameObject().GetComponent<engine::Text>()) text->text = T(key);
    }

    // Puts the key's text on `text` now and keeps it in the language in use.
    static void Keep(engine::Text& text, std::string key) {
        LocalizedText& l = text.GetGameObject().AddComponent<LocalizedText>();
        l.key = std::move(key);
        l.shown_ = Strings::Generation();
        text.text = T(l.key);
    }

private:
    int shown_ = -1;
};

}  // namespace game
