#pragma once
// A picture that tiles sideways keeps its own proportions in a rectangle of any shape: the
// image's sprite is repeated across the rectangle's width as often as its height allows,
// rather than stretched (a wide window's backdrop of fans stays a crowd of people). The
// image's picture must repeat; the component draws on a sprite of its own, so others sharing
// the picture are left as they are.
#include "engine/core/Core.h"

namespace game {

class RepeatAcross : public engine::Component {
public:
    void OnLateUpdate() override;

private:
    float across_ = -1.0f;  // the repeats last set
};

}  // namespace game
