/*
 * Works out each frame how many times the picture must repeat across its rectangle and, when that
 * number has changed, writes it into the sprite's right uv edge.
 */
#include "game/ui/RepeatAcross.h"

#include <cmath>
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

using namespace engine;

void RepeatAcross::OnLateUpdate() {
    UiImage* image = GetGameObject().GetComponent<UiImage>();
    RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    if (!image || !image->sprite || !image->sprite->image || !rect) return;
    const Rect r = rect->ScreenRect();
    const Image& picture = *image->sprite->image;
    if (r.height <= 0.0f || picture.width <= 0 || picture.height <= 0) return;
    const float tall = image->sprite->uv.w - image->sprite->uv.y;
    // A 1600 by 400 rectangle and a 512 by 256 picture shown at full height give 4 * 1 * 256 / 512
    // = 2 repeats.
    const float across = (r.width / r.height) * tall * static_cast<float>(picture.height) / static_cast<float>(picture.width);
    if (std::fabs(across - across_) < 1e-3f) return;
    across_ = across;
    // A sprite of its own, the first time.
    if (image->sprite.use_count() > 1) image->sprite = std::make_shared<Sprite>(*image->sprite);
    image->sprite->uv.z = image->sprite->uv.x + across;
}

}  // namespace game
