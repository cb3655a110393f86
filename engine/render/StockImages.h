#pragma once
// Ready-made images for the engine's effects: particle sprites and the cross-section of a
// trail's ribbon. All white on clear, so a material's colour tints them; each call paints a
// fresh image (bottom row first) and needs no window.
#include "engine/core/Image.h"

namespace engine::StockImages {

// A soft round glow: full in the middle, fading smoothly to clear at the rim. The renderer
// draws particles without a texture of their own with it.
ImageRef SoftCircle(int size = 64);
// Blob shadows' patches side by side, each `size` square: on the left a disc full over its
// inner half and fading smoothly to clear at its rim (so a blob reads as cast, not as a glow's
// dark twin), on the right a square full to near its edges (a wall's shadow). Both are clear
// along the seam, so neither bleeds into the other.
ImageRef ShadowPatch(int size = 64);
// A hard-edged spark: a small bright core with a thin cross of rays.
ImageRef Spark(int size = 64);
// A soft cloudy puff for smoke and dust.
ImageRef SmokePuff(int size = 64);
// The cross-section of a glowing ribbon for trails: v across the ribbon (the image's height),
// full in the middle and clear at both edges; the same along u.
ImageRef Ribbon(int size = 32);

}  // namespace engine::StockImages
