// The desktop's house ads, drawn on the overlay: the rewarded video's card (a ball curling into
// a goal, a countdown and a close button), the interstitial and app-open cards, and the banner
// strip along the bottom of the screen.
#include <cmath>
#include <memory>
#include <string>

#include "engine/services/DesktopAds.h"
#include "engine/ui/Overlay.h"
#include "game/ui/CloseOnBack.h"
#include "scenes/AdsSetup.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/ui/LocalizedText.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;

namespace {

using kit::Caption;
using kit::Paint;
using kit::Span;

// The banner's height in canvas units: the menu's bottom row of buttons begins above it.
constexpr float kBannerHeight = 40.0f;
// One curl of the ball into the goal, in seconds.
constexpr float kShotLoop = 1.6f;

// One card on the overlay: it runs its animation and countdown on real time (the match may be
// slowed or stopped beneath it) and closes once, by its button or at the end of the countdown.
class AdCard : public Component {
public:
    float seconds = 0.0f;  // 0: no countdown
    std::function<void(bool)> closed;
    Handle<Text> countdown;
    Handle<GameObject> progress;
    Handle<GameObject> ball;
    Vector2 shotFrom{-150, -110};
    Vector2 shotTo{60, 70};

    void OnUpdate() override {
        if (done_) return;
        elapsed_ += Time::UnscaledDeltaTime();
        Animate();
        if (seconds <= 0.0f) return;
        const float left = std::max(0.0f, seconds - elapsed_);
        if (Text* t = countdown.Get())
            t->text = left > 0.0f ? game::Strings::Count("ad.rewardIn", static_cast<int>(std::ceil(left)))
                                  : game::T("ad.rewardEarned");
        if (GameObject* bar = progress.Get()) RectTransform::Of(*bar).anchorMax.x = std::min(1.0f, elapsed_ / seconds);
        if (elapsed_ >= seconds) Finish(true);
    }

    void Close() { Finish(false); }

private:
    // The ball curls from the spot into the goal, turning as it goes, and starts again.
    void Animate() {
        GameObject* b = ball.Get();
        if (!b) return;
        const float t = std::fmod(elapsed_, kShotLoop) / kShotLoop;
        const float x = shotFrom.x + (shotTo.x - shotFrom.x) * t + 90.0f * std::sin(t * Mathf::PI);
        const float y = shotFrom.y + (shotTo.y - shotFrom.y) * t;
        RectTransform& r = RectTransform::Of(*b);
        r.SetAnchoredPosition({x, y});
        const float scale = 1.0f - 0.45f * t;  // it flies away from the viewer
        b->GetTransform().SetLocalScale({scale, scale, 1});
        b->GetTransform().SetLocalRotation(Quaternion::Euler(0, 0, -540.0f * t));
    }

    void Finish(bool watchedToEnd) {
        if (done_) return;
        done_ = true;
        Overlay::CloseLayer(GetGameObject());
        if (auto c = std::exchange(closed, nullptr)) c(watchedToEnd);
    }

    float elapsed_ = 0.0f;
    bool done_ = false;
};

std::string Title(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded:
        case AdFormat::RewardedInterstitial: return game::T("ad.watchToEarn");
        case AdFormat::AppOpen: return game::T("ad.welcomeBack");
        default: return "CURLSHOT";
    }
}

std::string LayerName(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return "AdVideo";
        case AdFormat::RewardedInterstitial: return "AdRewardedInterstitial";
        case AdFormat::AppOpen: return "AdAppOpen";
        default: return "AdInterstitial";
    }
}

// A small pitch with a goal and a ball that curls into it.
void BuildShot(GameObject& card, AdCard& view) {
    GameObject& pitch = Span("Pitch", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {440, 300}, {0, 40});
    Paint(pitch, kit::Panel(), Color::Hex(0x2E8B57));
    GameObject& goal = Span("Goal", pitch, {0.5f, 1}, {0.5f, 1}, {200, 80}, {60, -60});
    Paint(goal, nullptr, Color(1, 1, 1, 0.25f));
    Paint(Span("Bar", goal, {0, 1}, {1, 1}, {0, 8}, {0, 0}), nullptr, Color::White());
    Paint(Span("PostLeft", goal, {0, 0}, {0, 1}, {8, 0}, {0, 0}), nullptr, Color::White());
    Paint(Span("PostRight", goal, {1, 0}, {1, 1}, {8, 0}, {0, 0}), nullptr, Color::White());
    GameObject& ball = Span("Ball", pitch, {0.5f, 0.5f}, {0.5f, 0.5f}, {56, 56}, view.shotFrom);
    Paint(ball, art::BallIcon(96), Color::White());
    view.ball = &ball;
}

class OverlayPresenter : public AdPresenter {
public:
    bool ShowCard(const AdCardRequest& request, std::function<void(bool)> closed) override {
        if (!Engine::CurrentOrNull()) return false;
        GameObject& layer = Overlay::OpenLayer(LayerName(request.format), true);
        AdCard& view = layer.AddComponent<AdCard>();
        view.seconds = request.seconds;
        view.closed = std::move(closed);

        GameObject& card = Span("Card", layer, {0.5f, 0.5f}, {0.5f, 0.5f}, {520, 720}, {0, 20});
        Paint(card, kit::Panel(), Color::Hex(0x14233C), true);
        // Wide enough for the word in every language ("ANÚNCIO").
        GameObject& tag = Span("Tag", card, {0, 1}, {0, 1}, {136, 36}, {92, -40});
        Paint(tag, kit::Panel(12), Color::Hex(0xFFD23F));
        Caption(tag, game::T("ad.tag"), 22, Color::Hex(0x14233C));
        Caption(Span("Title", card, {0, 1}, {1, 1}, {-150, 60}, {0, -95}), Title(request.format), 34,
                Color::Hex(0xFFD23F));
        BuildShot(card, view);
        Caption(Span("Message", card, {0, 0.5f}, {1, 0.5f}, {-40, 80}, {0, -175}),
                game::T("ad.cardText"), 28);

        if (request.seconds > 0.0f) {
            GameObject& track = Span("Progress", card, {0.5f, 0}, {0.5f, 0}, {420, 18}, {0, 95});
            Paint(track, kit::Panel(9), Color(1, 1, 1, 0.2f));
            GameObject& fill = Span("Fill", track, {0, 0}, {0, 1}, {0, 0}, {0, 0});
            RectTransform::Of(fill).SetPivot({0, 0.5f});
            Paint(fill, kit::Panel(9), Color::Hex(0xFFD23F));
            view.progress = &fill;
            GameObject& count = Span("Countdown", card, {0.5f, 0}, {0.5f, 0}, {480, 50}, {0, 50});
            view.countdown =
                &Caption(count, game::Strings::Count("ad.rewardIn", static_cast<int>(std::ceil(request.seconds))), 30);
        }

        GameObject& close = Span("Btn_Close", card, {1, 1}, {1, 1}, {72, 72}, {-50, -50});
        Paint(close, kit::ButtonFace(24), Color::Hex(0x7F8C8D), true);
        Handle<AdCard> handle(&view);
        const auto closeEarly = [handle] {
            if (AdCard* v = handle.Get()) v->Close();
        };
        close.AddComponent<Button>().AddOnClick(closeEarly);
        Caption(close, "X", 34);
        // The back key closes the card as its X does, and goes no further: the match or the
        // menu beneath never sees it.
        layer.AddComponent<game::CloseOnBack>().onBack = closeEarly;
        return true;
    }

    void SetBanner(bool visible) override {
        if (!Engine::CurrentOrNull()) return;
        GameObject& root = Overlay::Root();
        GameObject* banner = root.FindChild("AdBanner");
        if (!banner && !visible) return;
        if (!banner) banner = &BuildBanner();
        banner->SetActive(visible);
    }

private:
    static GameObject& BuildBanner() {
        GameObject& layer = Overlay::OpenLayer("AdBanner", false);
        GameObject& strip = Span("Strip", layer, {0, 0}, {1, 0}, {0, kBannerHeight}, {0, 0});
        RectTransform::Of(strip).SetPivot({0.5f, 0});
        Paint(strip, nullptr, Color::Hex(0xF4F1E8), true);
        Paint(Span("Accent", strip, {0, 0}, {0, 1}, {10, 0}, {5, 0}), nullptr, Color::Hex(0xE67E22));
        GameObject& icon = Span("Ball", strip, {0, 0.5f}, {0, 0.5f}, {30, 30}, {36, 0});
        Paint(icon, art::BallIcon(64), Color::White());
        // Between the ball and the tag.
        GameObject& text = Span("Message", strip, {0, 0}, {1, 1}, {-180, 0}, {-30, 0});
        game::LocalizedText::Keep(Caption(text, "", 20, Color::Hex(0x14233C)), "ad.banner");
        GameObject& tag = Span("Tag", strip, {1, 0.5f}, {1, 0.5f}, {100, 26}, {-60, 0});
        Paint(tag, kit::Panel(8), Color::Hex(0xFFD23F));
        game::LocalizedText::Keep(Caption(tag, "", 16, Color::Hex(0x14233C)), "ad.tag");
        return layer;
    }
};

}  // namespace

void InstallAdPresenter() {
    if (!DesktopAdService::Presenter()) DesktopAdService::SetPresenter(std::make_shared<OverlayPresenter>());
}

}  // namespace scenes
