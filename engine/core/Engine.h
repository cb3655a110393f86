#pragma once
// The engine: loaded scenes, the component registry, scheduled calls, routines, clocks, the
// main-loop queue and the frame loop. A frame runs the phases of kFramePhases in order (see
// there); the systems take part in them by their SystemOrder, never by when they were added.
// One loop (Engine::Run) drives the frames for a window, headless runs, scenarios and replays
// alike; what differs is where each frame's duration comes from (a FramePacer).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

namespace detail {
// Counts the moments a component may have come alive (started, enabled, its object activated)
// or a step list changed; a pass that sees it unchanged may skip what was not live before.
std::uint64_t LiveEpoch();
void MayHaveComeAlive();
}  // namespace detail


// The phases of one frame, in the order they run.
enum class FramePhase : std::uint8_t {
    Input,       // the systems' input stage: the window's events, then the input state
    Posted,      // the main-loop queue: what services posted since the last pass
    FixedSteps,  // zero or more physics steps: per-step hooks, simulation, then contact reports
    Starts,      // components built since the last frame start
    Update,      // per-frame hooks
    Calls,       // due scheduled calls
    Routines,    // routines whose wait is over
    LateUpdate,  // after every update
    Render,      // the systems' render passes with the GUI hooks between
    EndOfFrame,  // routines waiting for the end of the frame, then the systems' end of frame
    Destruction, // objects and components destroyed during the frame go
    SceneChange, // a requested scene load
};
inline constexpr FramePhase kFramePhases[] = {
    FramePhase::Input,      FramePhase::Posted,     FramePhase::FixedSteps, FramePhase::Starts,
    FramePhase::Update,     FramePhase::Calls,      FramePhase::Routines,   FramePhase::LateUpdate,
    FramePhase::Render,     FramePhase::EndOfFrame, FramePhase::Destruction, FramePhase::SceneChange,
};
const char* FramePhaseName(FramePhase phase);

// Where a system stands among the others in every phase it takes part in. The window comes
// first (its events feed the input stage; its render pass opens first and closes last), then
// input, physics, sound and the UI (which reads the input state and draws inside the
// window's pass); watchers of the game (scenario runs, the bot, recordings) come last.
enum class SystemOrder : std::uint8_t { Window = 0, Input = 10, Physics = 20, Audio = 30, Ui = 40, Watcher = 100 };

// A subsystem that takes part in the frame (input, physics, rendering, audio).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual SystemOrder Order() const { return SystemOrder::Watcher; }
    virtual void PollInput() {}
    // One fixed step, after the components' per-step hooks: simulate, and collect the touches
    // that began. Game code never runs inside it.
    virtual void PhysicsStep(float dt) { (void)dt; }
    // Right after every system's step: hand the collected touches to the components.
    virtual void DispatchContacts() {}
    // Before and after the components' GUI hooks. Begin runs in the systems' order, End in
    // the reverse order, so passes nest.
    virtual void BeginRender() {}
    virtual void EndRender() {}
    // Around every render pass and GUI hook of the frame: what is drawn may stand elsewhere than
    // where the simulation left it (a body between its last two steps), and is put back after.
    virtual void BeginDrawnPoses() {}
    virtual void EndDrawnPoses() {}
    virtual void EndFrame() {}
    // The active scene is about to be replaced; its objects are still alive.
    virtual void SceneUnloading(Scene& scene) { (void)scene; }
    virtual void SceneLoaded(Scene& scene) { (void)scene; }
    // The application went to the background (or was minimised) or came back; sent before
    // the components hear of it.
    virtual void ApplicationPaused(bool paused) { (void)paused; }
    // The window lost or regained the keyboard focus (alt-tab, a click on another window);
    // sent before the components hear of it.
    virtual void ApplicationFocused(bool focused) { (void)focused; }
};

// The list behind Engine::Enabled<T>.
template <class T>
struct EnabledList : EngineSystem {
    std::vector<T*> items;
};

// What Engine::ProvideFactory keeps.
template <class T>
struct ServiceFactory {
    explicit ServiceFactory(std::function<std::shared_ptr<T>()> m) : make(std::move(m)) {}
    std::function<std::shared_ptr<T>()> make;
};

// Where each frame's duration comes from, and what happens around the frame: a fixed duration
// for headless runs, the clock and a frame budget for a window, the recorded durations for a
// replay.
class FramePacer {
public:
    virtual ~FramePacer() = default;
    // The duration of frame `index` (from 0 in this run), in unscaled seconds.
    virtual float BeginFrame(long long index) = 0;
    virtual void EndFrame(long long index) { (void)index; }
};

class FixedPacer : public FramePacer {
public:
    explicit FixedPacer(float delta) : delta_(delta) {}
    float BeginFrame(long long) override { return delta_; }

private:
    float delta_;
};

// A scene load in progress; see SceneManager::LoadSceneAsync.
class SceneLoad : public AsyncOperation {
public:
    int sceneIndex = -1;
    bool failed = false;
    bool loaded = false;  // loaded in the background, waiting to be switched to
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the facades of game code (Time, Input, Physics, SceneManager...) reach: the
    // newest, or the one made current, or the one running a frame.
    static Engine& Current();
    static Engine* CurrentOrNull();
    void MakeCurrent();
    // Whether this engine still exists (a system may outlive its engine).
    static bool IsAlive(const Engine* engine);

    // --- its systems ---
    // One of each kind (the input, the UI, the audio and render systems, the physics world)
    // registers here when made, so a facade finds the current engine's own.
    template <class T>
    T* Get() const {
        const std::size_t slot = SlotOf<T>();
        return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
    }
    template <class T>
    void Provide(T* system) {
        const std::size_t slot = SlotOf<T>();
        if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
        slots_[slot] = system;
        // A service kept for this kind that is no longer the one provided goes.
        if (slot < kept_.size() && kept_[slot].get() != system) kept_[slot].reset();
    }
    // A service of the platform (the URL opener, the reminders, a maker of ads...) that game
    // code reaches through this engine, kept alive until the engine goes, after its scenes and
    // systems. Providing another of the same kind replaces it; null takes it away. The kind is
    // always named (Provide<UrlOpener>(recorder)), so a fake lands in its interface's place.
    template <class T>
    void Provide(std::type_identity_t<std::shared_ptr<T>> service) {
        const std::size_t slot = SlotOf<T>();
        if (slot >= kept_.size()) kept_.resize(slot + 1);
        std::shared_ptr<void> previous = std::exchange(kept_[slot], std::move(service));
        Provide<T>(static_cast<T*>(kept_[slot].get()));
    }
    template <class T>
    std::shared_ptr<T> Shared() const {
        const std::size_t slot = SlotOf<T>();
        return slot < kept_.size() ? std::static_pointer_cast<T>(kept_[slot]) : nullptr;
    }
    // The provided service of kind T, or a new Made kept from then on.
    template <class T, class Made, class... Args>
    T& ProvidedOr(Args&&... args) {
        if (T* service = Get<T>()) return *service;
        auto made = std::make_shared<Made>(std::forward<Args>(args)...);
        Provide<T>(made);
        return *made;
    }
    // Services game code makes anew each time it asks (an ad service, a review flow, the
    // attribution link) come from the factory provided here, if any: null when none is, and
    // the service's own Create makes its desktop form.
    template <class T>
    void ProvideFactory(std::function<std::shared_ptr<T>()> make) {
        Provide<ServiceFactory<T>>(make ? std::make_shared<ServiceFactory<T>>(std::move(make)) : nullptr);
    }
    template <class T>
    std::shared_ptr<T> MakeProvided() const {
        const ServiceFactory<T>* factory = Get<ServiceFactory<T>>();
        return factory ? factory->make() : nullptr;
    }
    // The size of its view in pixels (see Viewport).
    int ViewportWidth() const { return viewportWidth_; }
    int ViewportHeight() const { return viewportHeight_; }
    void SetViewport(int width, int height) {
        viewportWidth_ = width;
        viewportHeight_ = height;
    }

    // Keeps it and destroys it with itself, after every scene (newest first).
    void Own(std::unique_ptr<EngineSystem> system);
    // Makes a system it owns: the program's input, UI, audio and window are the engine's.
    template <class T, class... Args>
    T& Make(Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& system = *made;
        Own(std::move(made));
        return system;
    }

    // The components of one kind that are enabled on active objects, in the order they became
    // so: each joins in its OnEnable and leaves in its OnDisable (which also runs before it is
    // destroyed), so the system that serves them never walks the object tree.
    template <class T>
    std::vector<T*>& Enabled() {
        auto* list = Get<EnabledList<T>>();
        if (!list) {
            auto made = std::make_unique<EnabledList<T>>();
            list = made.get();
            Provide(list);
            Own(std::move(made));
        }
        return list->items;
    }
    template <class T>
    void Join(T& component) {
        Enabled<T>().push_back(&component);
    }
    template <class T>
    void Leave(T& component) {
        std::erase(Enabled<T>(), &component);
    }

    // --- frames ---
    // Runs frames until the game quits or `maxFrames` have run (negative: no limit), each as
    // long as the pacer says; the frames run.
    long long Run(FramePacer& pacer, long long maxFrames);
    // One frame of every phase.
    void Frame(float unscaledDelta);
    void RunFrames(int frames, float delta);
    // How far the frame's time has run past the last physics step, in steps: 0 up to (not
    // including) 1. A body is drawn this far between its last two steps' poses.
    float FixedStepFraction() const;
    // The phase being run, for checks of the frame order; Input outside a frame.
    FramePhase CurrentPhase() const { return phase_; }
    // Runs frames until the condition holds (checked after each frame); false if it never did.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames, float delta);
    int maxFixedStepsPerFrame = 8;

    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // --- the main-loop queue ---
    // Services and workers hand their results to the game through here: fn runs on the main
    // loop at the next frame's queue pass, right after input, in the order posted. Any thread
    // may post, as long as the engine outlives it. A callback posted while the queue runs
    // waits for the next frame, so a callback that posts again runs once a frame, never in a
    // loop. A throwing callback is logged and the rest still run.
    void Post(std::function<void()> fn);
    // Dropped, unrun, when its owner has been destroyed by the time the queue runs. The token
    // is taken here: from another thread, post with a token taken on the main loop.
    void Post(Component& owner, std::function<void()> fn);
    void Post(std::shared_ptr<LifeToken> owner, std::function<void()> fn);
    std::size_t PostedCount() const;

    // --- scenes ---
    int RegisterScene(std::string name, SceneBuilder builder);
    int SceneCountInBuild() const { return static_cast<int>(sceneDefs_.size()); }
    int SceneIndexByName(std::string_view name) const;  // -1 if none
    const std::string* SceneNameByIndex(int index) const;
    // Replaces the active scene at the end of this frame. False, with a log line, for a scene
    // that is not registered; the current scene stays.
    bool LoadScene(int index);
    bool LoadScene(std::string_view name);
    // Loads now, outside a frame (start-up and tests).
    bool LoadSceneNow(int index);
    std::shared_ptr<SceneLoad> LoadSceneAsync(int index);
    std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
    Scene* ActiveScene() const { return active_.get(); }
    int ActiveSceneIndex() const { return active_ ? active_->Index() : -1; }
    Scene& PersistentScene() { return *persistent_; }
    void ForEachLoadedScene(const std::function<void(Scene&)>& fn);

    // --- application ---
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // SIGTERM and SIGINT (a desktop's log-out, a terminal's Ctrl+C, a service manager) ask the
    // running loop to quit as the window's close does: the frame in progress ends, then the
    // program's ordinary way out runs (the quit hooks, the last save). Installed once by main.
    static void QuitOnTerminationSignals();
    // Set from the signal handler; the loop checks it between frames.
    static bool TerminationRequested();
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    // Tells every component the application quits (once).
    void SendApplicationQuit();
    int targetFrameRate = 60;
    // Seconds of idle before the display may dim, or one of SleepTimeout's values. The window
    // applies it; a headless run only keeps it.
    int screenSleepTimeout = -2;
    // Whether this run can show anything. One that cannot (headless) leaves at rest what is only
    // ever seen: the cloth, which pushes nothing back, so no shot, contact or report depends on it.
    bool drawsFrames = true;

    // --- building ---
    // Created hooks of objects built between Begin and End run at End, in build order.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();

    // --- internals used by objects and components ---
    void Register(Component& c);
    void QueueCreate(Component& c);
    void QueueStart(Component& c);
    void RequestDestroy(GameObject& o, float delay);
    void RequestDestroy(Component& c, float delay);
    void Schedule(Component& c, std::string_view operation, float delay, float rate);
    void Cancel(Component& c, std::string_view operation);
    void CancelAll(Component& c);
    bool IsScheduled(const Component& c, std::string_view operation) const;
    bool IsScheduled(const Component& c) const;
    RoutineHandle Start(Component& c, Routine routine, std::string name);
    void Stop(const RoutineHandle& h);
    void StopByName(Component& c, std::string_view name);
    void StopAll(Component& c);
    std::size_t PendingCallCount() const { return calls_.size(); }
    std::size_t RoutineCount() const { return routines_.size(); }
    std::size_t ComponentCount() const { return components_.size(); }
    // Ends the routines of every component of the object and its children.
    void StopRoutinesInTree(GameObject& o);
    std::uint64_t RoutineEpoch() const { return routineEpoch_; }

private:
    struct Call {
        Component* owner;
        std::shared_ptr<LifeToken> token;
        const std::string* name;  // key in the type's static table
        const Operation* op;
        double due;
        float rate;  // < 0: once
        std::uint64_t seq;
        bool cancelled;
    };
    struct Delayed {
        Object* target;
        bool isObject;
        std::shared_ptr<LifeToken> token;
        double due;
    };
    struct SceneDef {
        std::string name;
        SceneBuilder builder;
    };
    struct Posted {
        std::function<void()> fn;
        std::shared_ptr<LifeToken> token;  // null: no owner
        Component* owner;                  // for the log line; read only while the token lives
    };

    void RunPhase(FramePhase phase);
    void FixedSteps();
    void RunPosted();
    void RunPendingStarts();
    void RunCalls();
    void ResumeRoutines(bool endOfFrame);
    void Resume(RoutineState& s);
    void DestroyPending();
    // DestroyPending's stages, in their order.
    void RequestDueDelayedDestroys();
    void TakeDestroyRound();
    void DestroyLoneComponents(std::vector<Component*>& comps);
    void RunDyingTreeHooks(const std::vector<GameObject*>& tree);
    void LetGoOfAdoptedChildren(const std::vector<GameObject*>& tree);
    void UnlinkDyingTrees(const std::vector<GameObject*>& tree);
    void FreeDyingTrees(const std::vector<GameObject*>& tree);
    void DestroyObjectNow(GameObject& o);
    void CollectTree(GameObject& o, std::vector<GameObject*>& out);
    void SwitchScene(int index);
    void ProcessSceneRequests();
    void CompactRegistry();
    void PruneDeadOwners();
    void Unregister(Component& c);
    static void RunLastHooks(Component& c);
    // The started, enabled and active components that take part in `step`, in creation order.
    template <class Fn>
    void ForEachComponent(unsigned char step, Fn&& fn);
    void RebuildStepLists();

    static std::size_t NextSlot();
    template <class T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }

    Clock clock_;
    FramePhase phase_ = FramePhase::Input;
    std::vector<void*> slots_;
    std::vector<std::shared_ptr<void>> kept_;  // the provided services, by slot
    int viewportWidth_;
    int viewportHeight_;
    std::vector<std::unique_ptr<EngineSystem>> owned_;
    double fixedAccumulator_ = 0.0;
    std::vector<EngineSystem*> systems_;
    std::vector<SceneDef> sceneDefs_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int requestedScene_ = -1;
    std::vector<std::shared_ptr<SceneLoad>> asyncLoads_;

    std::vector<Component*> components_;  // creation order, for the per-frame passes
    std::vector<Component*> pendingCreate_;
    std::vector<Component*> createBatch_;  // the creates EndBuild runs now
    bool creatingBatch_ = false;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startScratch_;
    int buildDepth_ = 0;

    std::vector<Call> calls_;
    std::vector<std::size_t> dueScratch_;
    std::uint64_t callSeq_ = 0;

    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::uint64_t routineEpoch_ = 0;

    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<Delayed> delayed_;
    std::vector<GameObject*> treeScratch_;
    std::vector<Component*> destroyRoundComponents_;
    std::vector<GameObject*> destroyRoundObjects_;

    mutable std::mutex postedMutex_;
    std::vector<Posted> posted_;        // guarded by postedMutex_
    std::vector<Posted> postedRunning_;  // the pass in progress, main loop only

    bool quitRequested_ = false;
    bool quitSent_ = false;
    bool registryDirty_ = false;
    // The components of each per-step hook (fixed, update, late, GUI) that may implement it,
    // rebuilt from components_ when it changes; one that turns out to leave a step out is skipped
    // until then.
    friend class Component;
    std::vector<Component*> stepLists_[4];
    bool stepListsDirty_ = true;
    int stepListsInUse_ = 0;  // a step's pass walks them now
    // Most of a scene's components sit in closed panels, hidden props or the level templates'
    // parked copies: a pass walks only the places in stepLists_ of those that were live (started,
    // enabled, on an active object) in the last pass, for as long as nothing can have come alive
    // since (detail::LiveEpoch).
    std::vector<std::uint32_t> liveSteps_[4];
    std::uint64_t liveStepsEpoch_[4] = {};
};

// Scene changes, as game code asks for them.
class SceneManager {
public:
    static bool LoadScene(int index) { return Engine::Current().LoadScene(index); }
    static bool LoadScene(std::string_view name) { return Engine::Current().LoadScene(name); }
    static std::shared_ptr<SceneLoad> LoadSceneAsync(int index) { return Engine::Current().LoadSceneAsync(index); }
    static std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name) { return Engine::Current().LoadSceneAsync(name); }
    static int ActiveSceneIndex() { return Engine::Current().ActiveSceneIndex(); }
    static Scene* ActiveScene() { return Engine::Current().ActiveScene(); }
};

// The main-loop queue of the running engine, for game code and services. A callback posted when
// no engine runs (a worker outliving it) is dropped with a log line.
class MainThread {
public:
    static void Post(std::function<void()> fn);
    static void Post(Component& owner, std::function<void()> fn);
    static void Post(std::shared_ptr<LifeToken> owner, std::function<void()> fn);
};

// The values of Screen::SetSleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;     // the display stays on while the game runs
    static constexpr int SystemSetting = -2;  // the desktop's own screen saver and power settings
};

// Application-wide switches the game reaches for.
class Application {
public:
    static void Quit() { Engine::Current().Quit(); }
    static int TargetFrameRate() { return Engine::Current().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { Engine::Current().targetFrameRate = fps; }
};

}  // namespace engine
