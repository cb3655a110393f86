/*
 * Samples time-ordered keys into poses for a tree of objects and fires events as playback passes
 * them. The clip side is built by chained key methods that insert in time order, which the segment
 * search relies on. The player side keeps an unwrapped playing time: Advance adds the step,
 * WrapTime turns the sum into clip time, Apply sets the pose, and the events passed since the
 * previous time fire last. Advance does nothing until Play has chosen a clip.
 */
#include "engine/render/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// The segment of `keys` around t and the blend within it.
template <class Key>
bool Segment(const std::vector<Key>& keys, float t, KeyInterpolation mode, std::size_t& a, std::size_t& b, float& u) {
    if (keys.empty()) return false;
    // Outside the keyed range the nearest end key holds, with a and b equal. This exit and the
    // next leave t strictly between the first and last key for the search below.
    if (keys.size() == 1 || t <= keys.front().time) {
        a = b = 0;
        u = 0;
        return true;
    }
    if (t >= keys.back().time) {
        a = b = keys.size() - 1;
        u = 0;
        return true;
    }
    // Finds the first key later than t, so b is at least 1 and a is the last key at or before t.
    // With keys at 0, 1 and 3 and t = 1.5 this gives a = 1, b = 2 and u = 0.25, which Smooth turns
    // into 0.15625.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    b = static_cast<std::size_t>(it - keys.begin());
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    u = span > 0 ? (t - keys[a].time) / span : 1.0f;
    if (mode == KeyInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
    return true;
}

// A key whose time is already present goes after the earlier ones, so two keys at one time make a
// jump: sampling runs up to the first and continues from the second.
template <class Key>
void InsertSorted(std::vector<Key>& keys, Key k) {
    auto it = std::upper_bound(keys.begin(), keys.end(), k.time, [](float v, const Key& key) { return v < key.time; });
    keys.insert(it, k);
}

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float u) { return a + (b - a) * u; }

}  // namespace

// Reads just the last key of each list, which is right while the lists stay in time order. A clip
// without keys or events has length 0.
float AnimationClip::Length() const {
    float len = 0;
    for (const TransformTrack& tr : tracks) {
        if (!tr.position.empty()) len = std::max(len, tr.position.back().time);
        if (!tr.rotation.empty()) len = std::max(len, tr.rotation.back().time);
        if (!tr.scale.empty()) len = std::max(len, tr.scale.back().time);
    }
    for (const AnimationEvent& e : events) len = std::max(len, e.time);
    return len;
}

float AnimationClip::WrapTime(float t) const {
    const float len = Length();
    if (len <= 0.0f) return 0.0f;
    switch (wrapMode) {
        case WrapMode::Once:
            return Mathf::Clamp(t, 0.0f, len);
        case WrapMode::Loop: {
            // fmod keeps the sign of t, so a negative time is shifted up: with length 2, -0.5
            // becomes 1.5. A time of exactly 2 gives 0, the next round's start.
            const float w = std::fmod(t, len);
            return w < 0 ? w + len : w;
        }
        case WrapMode::PingPong: {
            // One round is there and back: with length 2, a time of 3 folds to 4 - 3 = 1 on the
            // way back.
            float w = std::fmod(t, 2.0f * len);
            if (w < 0) w += 2.0f * len;
            return w <= len ? w : 2.0f * len - w;
        }
    }
    return t;
}

TransformTrack& AnimationClip::Track(const std::string& path) {
    for (TransformTrack& t : tracks)
        if (t.path == path) return t;
    tracks.push_back(TransformTrack{path, {}, {}, {}});
    return tracks.back();
}

AnimationClip& AnimationClip::PositionKey(float t, const Vector3& v, const std::string& path) {
    InsertSorted(Track(path).position, VectorKey{t, v});
    return *this;
}
AnimationClip& AnimationClip::RotationKey(float t, const Quaternion& q, const std::string& path) {
    // The struct needs its namespace because the method of the same name hides it. Values are
    // stored at unit length, ready for Slerp.
    InsertSorted(Track(path).rotation, engine::RotationKey{t, q.Normalized()});
    return *this;
}
AnimationClip& AnimationClip::ScaleKey(float t, const Vector3& v, const std::string& path) {
    InsertSorted(Track(path).scale, VectorKey{t, v});
    return *this;
}
AnimationClip& AnimationClip::Event(float t, std::string function) {
    events.push_back({t, std::move(function)});
    // A stable sort keeps events of equal time in the order they were added, which is also their
    // firing order.
    std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return *this;
}

bool AnimationClip::SamplePosition(const TransformTrack& track, float t, Vector3& out) const {
    std::size_t a, b;
    float u;
    if (!Segment(track.position, t, interpolation, a, b, u)) return false;
    out = LerpUnclamped(track.position[a].value, track.position[b].value, u);
    return true;
}

bool AnimationClip::SampleRotation(const TransformTrack& track, float t, Quaternion& out) const {
    std::size_t a, b;
    float u;
    if (!Segment(track.rotation, t, interpolation, a, b, u)) return false;
    out = Quaternion::Slerp(track.rotation[a].value, track.rotation[b].value, u);
    return true;
}

bool AnimationClip::SampleScale(const TransformTrack& track, float t, Vector3& out) const {
    std::size_t a, b;
    float u;
    if (!Segment(track.scale, t, interpolation, a, b, u)) return false;
    out = LerpUnclamped(track.scale[a].value, track.scale[b].value, u);
    return true;
}

void AnimationClip::Apply(GameObject& root, float t) const {
    for (const TransformTrack& track : tracks) {
        Transform* target = &root.GetTransform();
        if (!track.path.empty()) {
            target = root.GetTransform().Find(track.path);
            if (!target) {
                if (!warnedPath_) Log::Warning("Animation '" + name + "': '" + root.name + "' has no child '" + track.path + "'");
                warnedPath_ = true;
                continue;
            }
        }
        // v serves both position and scale; each is set after a successful sample, so a channel
        // without keys leaves the transform's value alone.
        Vector3 v;
        Quaternion q;
        if (SamplePosition(track, t, v)) target->SetLocalPosition(v);
        if (SampleRotation(track, t, q)) target->SetLocalRotation(q);
        if (SampleScale(track, t, v)) target->SetLocalScale(v);
    }
}

std::shared_ptr<AnimationClip> AnimationClip::Pulse(std::string name, float period, float amount) {
    auto clip = std::make_shared<AnimationClip>(std::move(name), WrapMode::Loop);
    clip->interpolation = KeyInterpolation::Smooth;
    const float up = 1.0f + amount;
    clip->ScaleKey(0, Vector3::One()).ScaleKey(period * 0.5f, {up, up, up}).ScaleKey(period, Vector3::One());
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::TipOver(std::string name, const Vector3& endEuler, float duration,
                                                      float overshootDeg) {
    auto clip = std::make_shared<AnimationClip>(std::move(name), WrapMode::Once);
    const Quaternion upright = Quaternion::Identity();
    const Quaternion down = Quaternion::Euler(endEuler).Normalized();
    // The fall gathers speed like a toppling body (the angle grows with the square of the
    // time), carries a few degrees past lying flat as it lands, and settles back.
    const float settle = std::min(0.15f, duration * 0.3f);
    const float fall = duration - settle;
    // f is the share of the fall's time and f * f the share of its angle. With the defaults the
    // fall lasts 0.45 s, so f = 0.3 puts a key at 0.135 s with 9% of the turn.
    for (float f : {0.0f, 0.3f, 0.55f, 0.75f, 0.9f, 1.0f}) clip->RotationKey(fall * f, Quaternion::Slerp(upright, down, f * f));
    // Recovers angle and axis from the quaternion, whose w is the cosine of half the angle; the
    // clamp keeps rounding from pushing acos out of its domain.
    const float w = std::clamp(down.w, -1.0f, 1.0f);
    const float half = std::acos(w);
    const float s = std::sin(half);
    // With almost no turn s is near 0 and gives no axis to divide out, so the overshoot is
    // skipped.
    if (s > 1e-4f && std::isfinite(overshootDeg) && overshootDeg > 0.0f) {
        const Vector3 axis{down.x / s, down.y / s, down.z / s};
        const float angle = 2.0f * half * Mathf::Rad2Deg;
        // With the defaults this swings to 96 degrees at 0.495 s and back to 88.5 at 0.5475 s,
        // before the last key rests at 90.
        clip->RotationKey(fall + settle * 0.3f, Quaternion::AngleAxis(angle + overshootDeg, axis))
            .RotationKey(fall + settle * 0.65f, Quaternion::AngleAxis(angle - overshootDeg * 0.25f, axis));
    }
    clip->RotationKey(duration, down);
    return clip;
}

// --- the player -----------------------------------------------------------------------------

// Like particles, the default clip waits for the first frame so the builder can add clips
// after the component; every later switch-on plays it from the start.
void Animation::OnEnable() {
    if (HasStarted() && playAutomatically) Play();
}

void Animation::OnStart() {
    if (playAutomatically && !IsPlaying()) Play();
}

void Animation::OnDisable() { playing_ = false; }

void Animation::OnUpdate() { Advance((useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()) * speed); }

void Animation::AddClip(AnimationClipRef clip) {
    if (!clip) return;
    for (auto& c : clips)
        if (c->name == clip->name) {
            c = std::move(clip);
            return;
        }
    clips.push_back(std::move(clip));
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

bool Animation::Play(std::string_view name) {
    const AnimationClip* clip = GetClip(name);
    // An unknown name returns before any state changes, so a clip already playing goes on.
    FAIL_IF_V(!clip, false, Warning, "Animation on '" + Name() + "' has no clip '" + std::string(name) + "'");
    current_ = clip;
    playing_ = true;
    time_ = 0;
    current_->Apply(GetGameObject(), 0.0f);
    FireEvents(-1.0f, 0.0f);
    return true;
}

bool Animation::Play() {
    if (!defaultClip.empty()) return Play(defaultClip);
    if (clips.empty() || !clips.front()) return false;
    return Play(clips.front()->name);
}

void Animation::Stop() { playing_ = false; }

void Animation::Advance(float dt) {
    // The negated comparison refuses a NaN step along with a negative one, such as a negative
    // speed gives.
    if (!IsPlaying() || !(dt >= 0.0f)) return;
    const float from = time_;
    time_ += dt;
    const float len = current_->Length();
    if (current_->wrapMode == WrapMode::Once && time_ >= len) {
        // Clamped so that a long step still lands on the last pose and an event at exactly the end
        // falls within the range.
        time_ = len;
        current_->Apply(GetGameObject(), len);
        FireEvents(from, len);
        playing_ = false;
        return;
    }
    current_->Apply(GetGameObject(), current_->WrapTime(time_));
    FireEvents(from, time_);
}

void Animation::FireEvents(float from, float to) {
    // Events in (from, to] of the playing time, with loops unrolled; an event at 0 fires with
    // Play (from = -1).
    const AnimationClip* clip = current_;
    if (!clip || clip->events.empty()) return;
    const float len = clip->Length();
    std::vector<const AnimationEvent*> due;
    if (clip->wrapMode == WrapMode::Loop && len > 0) {
        // Starts at the round holding from and tests events at their unrolled times: with length 2
        // and an event at 0.5, a step from 1.8 to 2.6 finds it at 2.5 in round 1.
        const float start = std::floor(std::max(from, 0.0f) / len);
        for (float cycle = start; cycle * len <= to; cycle += 1.0f)
            for (const AnimationEvent& e : clip->events) {
                const float at = cycle * len + e.time;
                if (at > from && at <= to) due.push_back(&e);
            }
    } else {
        // The -1 from Play stays unwrapped; with length 2 it would fold to 1 and an event at 0
        // would be missed.
        const bool pingPong = clip->wrapMode == WrapMode::PingPong && from >= 0;
        const float a = pingPong ? clip->WrapTime(from) : from;
        const float b = pingPong ? clip->WrapTime(to) : to;
        for (const AnimationEvent& e : clip->events)
            if (e.time > std::min(a, b) && e.time <= std::max(a, b)) due.push_back(&e);
    }
    for (const AnimationEvent* e : due) {
        bool handled = false;
        for (const auto& c : GetGameObject().Components())
            if (c->Operations().Find(e->function)) {
                c->Call(e->function);
                handled = true;
            }
        if (!handled) Log::Warning("Animation event '" + e->function + "' of clip '" + clip->name + "': no component of '" + GetGameObject().name + "' has it");
        if (current_ != clip) break;  // an event played another clip
    }
}

}  // namespace engine
