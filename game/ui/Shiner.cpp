/*
 * Runs an endless cycle of invoked Shine calls: a random pause, a sweep from 0 to 1 that schedules
 * its own next step, a reset to 0 and another pause. Each step writes the progress into the
 * image's material.
 */
#include "game/ui/Shiner.h"
#include "game/util/Names.h"

#include <random>

namespace game {

using namespace engine;

namespace {
std::mt19937& Pauses() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
}  // namespace

void Shiner::SeedPauses(std::uint32_t seed) {
    Pauses().seed(seed);
}

void Shiner::OnCreate() {
    m_Image = GetGameObject().GetComponent<UiImage>();
}

void Shiner::OnStart() {
    UiImage* image = m_Image.Get();
    FAIL_IF(!image, Warning, "Shiner on '" + Name() + "': no image on the object; nothing shines");
    if (!image->material) image->material = std::make_shared<UiMaterial>("Shine", UiEffect::Shine);
    SetProgress(0.0f);
    Invoke(ops::Shine, NextPause());
}

void Shiner::Shine() {
    // At m_Speed 0.5 and frames of 0.02 seconds each step adds 0.01, so a sweep takes about 100
    // steps.
    m_CurrentTime += m_Speed * Time::DeltaTime();
    if (m_CurrentTime >= 1.0f) {
        m_CurrentTime = 0.0f;
        Invoke(ops::Shine, NextPause());
        SetProgress(0.0f);
    } else {
        SetProgress(m_CurrentTime);
        Invoke(ops::Shine, Time::DeltaTime());
    }
}

void Shiner::SetProgress(float value) {
    if (UiImage* image = m_Image.Get())
        if (image->material) image->material->SetFloat(UiMaterial::TimeController, value);
}

float Shiner::NextPause() const {
    const float low = std::min(m_Range.x, m_Range.y), high = std::max(m_Range.x, m_Range.y);
    // The distribution leaves out its upper bound; the next float above lets `high` itself be
    // drawn and keeps the range from being empty when both ends are equal.
    return std::uniform_real_distribution<float>(low, std::nextafter(high, high + 1.0f))(Pauses());
}

const OperationTable& Shiner::Operations() const {
    static const OperationTable table = OperationTable::For<Shiner>().Add(ops::Shine, &Shiner::Shine);
    return table;
}

}  // namespace game
