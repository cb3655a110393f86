#pragma once
// Sweeps a band of light across its UI image now and then (the menu's title and main
// buttons): a sweep takes 1 / m_Speed seconds, then the band rests for a random pause drawn
// from m_Range. The image's material carries the sweep's progress as "_TimeController".
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class Shiner : public engine::Component {
public:
    float m_Speed = 1.0f;
    engine::Vector2 m_Range{2.0f, 5.0f};  // x: shortest pause, y: longest, seconds
    engine::Handle<engine::UiImage> m_Image;
    float m_CurrentTime = 0.0f;

    void OnCreate() override;
    void OnStart() override;

    void Shine();

    // The pauses come from a generator of the shiners' own: drawing them from the shared one
    // would make a seeded tournament's levels depend on how many frames the menu ran.
    static void SeedPauses(std::uint32_t seed);

    const engine::OperationTable& Operations() const override;

private:
    void SetProgress(float value);
    float NextPause() const;
};

}  // namespace game
