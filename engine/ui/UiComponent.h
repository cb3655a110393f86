#pragma once
// The base of the UI's components. Walking a canvas asks each component of each object what
// it is; one cast to this base and a kind read answer that, where a cast per UI type would
// cost several type checks per component every frame.
#include "engine/core/Component.h"

namespace engine {

enum class UiKind { Canvas, Layout, Group, Mask, Graphic, Selectable, Scroll };

class UiComponent : public Component {
public:
    virtual UiKind Kind() const = 0;
};

}  // namespace engine
