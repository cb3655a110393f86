#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "al.h"
#include "alc.h"
#include "alext.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The sound device is the process's: one audio system holds it at a time.
AudioSystem* g_deviceOwner = nullptr;
// Counts up with each opened device, so the first session is 1 and 0 stays free to mean no
// session.
std::uint64_t g_lastSession = 0;

ALCdevice* Dev(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Ctx(void* p) {
    return static_cast<ALCcontext*>(p);
}

// The engine's axes are left-handed (z forward), OpenAL's right-handed (-z forward).
void ToAl(const Vector3& v, ALfloat* out) {
    // Flipping one axis changes handedness: (1, 2, 3) becomes (1, 2, -3). Positions and directions
    // must both pass through here, or sounds would come from the wrong side.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

constexpr int kMaxErrorLines = 8;

}  // namespace

AudioSystem::AudioSystem(AudioSettings settings) : settings_(std::move(settings)) {
    // A refused system returns before joining the engine, so it never replaces the one already
    // provided there and has no device to close.
    if (g_deviceOwner) {
        Log::Error("A second audio system was made while one runs; it stays silent");
        return;
    }
    g_deviceOwner = this;
    Open();
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->AddSystem(this);
        engine->Provide<AudioSystem>(this);
        engine_ = engine;
    }
}

AudioSystem::~AudioSystem() {
    if (Engine::IsAlive(engine_)) {
        engine_->RemoveSystem(this);
        // The engine may name another system by now, so its entry is cleared only if it still
        // points here.
        if (engine_->Get<AudioSystem>() == this) engine_->Provide<AudioSystem>(nullptr);
    }
    if (g_deviceOwner != this) return;
    Close();
    g_deviceOwner = nullptr;
}

AudioSystem* AudioSystem::Current() {
    // The current engine's; made without an engine (a tool, a test of sound alone), the
    // one that holds the device.
    if (Engine* engine = Engine::CurrentOrNull())
        if (AudioSystem* own = engine->Get<AudioSystem>()) return own;
    // A device owner that joined an engine is not handed out here, as it belongs to that engine.
    return g_deviceOwner && !g_deviceOwner->engine_ ? g_deviceOwner : nullptr;
}

// Runs on the worker: the library probes its back ends and reads its configuration here, which
// takes a while. Only the device's own calls; the context is made current on the main thread.
AudioSystem::Opened AudioSystem::OpenDevice(const std::string& deviceName) {
    Opened out;
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) return out;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        out.refusedContext = true;
        return out;
    }
    out.device = device;
    out.context = context;
    // The plain specifier of a default-opened device is only the library's name; the
    // enumerate-all extension names the actual output.
    const bool full = alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    if (const ALCchar* name = alcGetString(device, full ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER))
        out.outputName = name;
    return out;
}

void AudioSystem::Open() {
    if (settings_.headless) {
        Log::Info("Audio: headless run, no sound device; sounds keep time silently");
        return;
    }
#if defined(__EMSCRIPTEN__)
    // A page has no worker threads: the device opens on its first use, on the page's thread.
    opening_ = std::async(std::launch::deferred, &AudioSystem::OpenDevice, settings_.deviceName);
#else
    opening_ = std::async(std::launch::async, &AudioSystem::OpenDevice, settings_.deviceName);
#endif
}

void* AudioSystem::Device() {
    if (!opening_.valid()) return device_;
    Opened opened = opening_.get();
    if (!opened.device) {
        if (opened.refusedContext)
            Log::Warning("Audio: the sound device opened but refused a mixing context; the game runs on without sound");
        else
            Log::Warning("Audio: no sound device could be opened" +
                         (settings_.deviceName.empty() ? std::string() : " ('" + settings_.deviceName + "')") +
                         "; the game runs on without sound");
        return nullptr;
    }
    if (alcMakeContextCurrent(Ctx(opened.context)) != ALC_TRUE) {
        Log::Warning("Audio: the sound device opened but refused a mixing context; the game runs on without sound");
        alcDestroyContext(Ctx(opened.context));
        alcCloseDevice(Dev(opened.device));
        return nullptr;
    }
    device_ = opened.device;
    context_ = opened.context;
    outputName_ = std::move(opened.outputName);
    session_ = ++g_lastSession;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();  // start from a clean error state
    Log::Info("Audio: playing through '" + outputName_ + "'");
    // What was set before the device came: the output's mute.
    ApplyMute();
    return device_;
}

void AudioSystem::Close() {
    if (!Device()) return;
    // Sources first: a buffer still attached to a source cannot be deleted.
    for (AudioSource* s : sources_) {
        ALuint id = s->source_;
        alSourceStop(id);
        alDeleteSources(1, &id);
        s->DropDeviceSource();
    }
    sources_.clear();
    for (auto& [id, clip] : buffers_) {
        ALuint b = id;
        alDeleteBuffers(1, &b);
        clip->buffer_ = 0;
        clip->bufferSession_ = 0;
    }
    buffers_.clear();
    CheckError("closing the sound device");
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
    device_ = nullptr;
    context_ = nullptr;
    outputName_.clear();
    session_ = 0;
}

unsigned AudioSystem::BufferFor(const AudioClip& clip) {
    if (!Device() || clip.SampleCount() == 0) return 0;
    if (clip.buffer_ != 0 && clip.bufferSession_ == session_) return clip.buffer_;
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (!CheckError("making a sound buffer") || id == 0) return 0;
    const std::vector<std::int16_t>& samples = clip.Samples();  // made now, on first play
    alBufferData(id, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                 clip.sampleRate_);
    if (!CheckError("filling a sound buffer")) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    clip.buffer_ = id;
    clip.bufferSession_ = session_;
    buffers_[id] = &clip;
    return id;
}

void AudioSystem::ReleaseBuffer(const AudioClip& clip) {
    if (!Device() || clip.buffer_ == 0 || clip.bufferSession_ != session_) return;
    ALuint id = clip.buffer_;
    alDeleteBuffers(1, &id);
    CheckError("releasing a sound buffer");
    buffers_.erase(id);
    clip.buffer_ = 0;
    clip.bufferSession_ = 0;
}

unsigned AudioSystem::CreateSource(AudioSource& owner) {
    if (!Device()) return 0;
    ALuint id = 0;
    alGenSources(1, &id);
    if (!CheckError("making a sound source") || id == 0) return 0;
    sources_.push_back(&owner);
    return id;
}

void AudioSystem::DestroySource(AudioSource& owner) {
    auto it = std::find(sources_.begin(), sources_.end(), &owner);
    // An owner that is not listed holds no device source, so a repeated call does nothing.
    if (it == sources_.end()) return;
    sources_.erase(it);
    ALuint id = owner.source_;
    alSourceStop(id);
    alDeleteSources(1, &id);
    CheckError("releasing a sound source");
    owner.DropDeviceSource();
}

bool AudioSystem::CheckError(const char* what) {
    if (!Device()) return false;
    const ALenum err = alGetError();
    if (err == AL_NO_ERROR) return true;
    // A broken device can fail every call of every frame; a few lines tell the story.
    if (errorsLogged_ < kMaxErrorLines) {
        ++errorsLogged_;
        const ALchar* text = alGetString(err);
        Log::Warning(std::string("Audio: the device failed ") + what + ": " + (text ? text : "unknown error") +
                     (errorsLogged_ == kMaxErrorLines ? " (further audio errors are not logged)" : ""));
    }
    return false;
}

void AudioSystem::ApplicationPaused(bool paused) {
    paused_ = paused;
    ApplyMute();
}

void AudioSystem::ApplicationFocused(bool focused) {
    focused_ = focused;
    ApplyMute();
}

// The listener's gain silences everything at once; the sources keep playing and keep time, so
// the sound comes back where it would be.
void AudioSystem::ApplyMute() {
    if (!Device()) return;
    alListenerf(AL_GAIN, Muted() ? 0.0f : 1.0f);
    CheckError("muting the output");
}

void AudioSystem::EndFrame() {
    if (!Device()) return;
    PlaceListener();
    for (AudioSource* s : sources_)
        if (s->spatial_) PlaceSource(*s);
}

void AudioSystem::PlaceSource(AudioSource& source) {
    if (!Device() || source.source_ == 0) return;
    ALfloat p[3] = {0.0f, 0.0f, 0.0f};
    if (source.spatial_) ToAl(source.GetTransform().Position(), p);
    alSourcei(source.source_, AL_SOURCE_RELATIVE, source.spatial_ ? AL_FALSE : AL_TRUE);
    alSourcefv(source.source_, AL_POSITION, p);
}

void AudioSystem::PlaceListener() {
    GameObject* camera = camera_.Get();
    if (!camera || !camera->ActiveInHierarchy() || camera->tag != MainCameraTag) {
        camera = GameObject::FindWithTag(MainCameraTag);
        camera_ = camera;
        if (!camera) return;
    }
    const Transform& t = camera->GetTransform();
    ALfloat position[3];
    ToAl(t.Position(), position);
    ALfloat orientation[6];
    ToAl(t.Forward(), orientation);
    ToAl(t.Up(), orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioSystem::PushVolumes() {
    for (AudioSource* s : sources_) s->PushVolume();
    CheckError("setting volumes");
}

}  // namespace engine
