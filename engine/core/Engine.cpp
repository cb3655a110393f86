#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <signal.h>
#include <exception>

#include "engine/core/Hooks.h"
#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/core/Viewport.h"

namespace engine {
namespace {

// Read by workers posting to the main loop, hence atomic.
std::atomic<Engine*> g_current = nullptr;
// Every engine alive, oldest first (main thread only): when the current one goes, the newest
// of the others becomes current.
std::vector<Engine*> g_engines;

using detail::Guarded;

// Written by a signal handler, so a lock-free atomic and nothing else.
std::atomic<bool> g_terminationRequested = false;
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnTerminationSignal(int) {
    g_terminationRequested.store(true, std::memory_order_relaxed);
}

}  // namespace

void Engine::QuitOnTerminationSignals() {
    // Installed before the window opens: SDL keeps a handler it finds in place rather than
    // putting in its own, so windowed and headless runs quit the same way.
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

bool Engine::TerminationRequested() {
    return g_terminationRequested.load(std::memory_order_relaxed);
}

// The hooks a component hears on its way out: OnDisable if it was enabled, then OnDestroy.
void Engine::RunLastHooks(Component& c) {
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.created_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
}

Engine::Engine() : viewportWidth_(Viewport::Width()), viewportHeight_(Viewport::Height()) {
    // Engines may run side by side (each with its own world); the newest is current until
    // another is made current.
    g_engines.push_back(this);
    g_current = this;
    active_ = std::make_unique<Scene>(-1, "Untitled");
    persistent_ = std::make_unique<Scene>(-2, "Persistent");
    components_.reserve(1024);
    calls_.reserve(1024);
    dueScratch_.reserve(1024);
    routines_.reserve(256);
    pendingStart_.reserve(256);
    startScratch_.reserve(256);
}

void Engine::MakeCurrent() { g_current = this; }

namespace {
// The size a new engine starts with: the last one set anywhere.
int g_viewportWidth = 540;
int g_viewportHeight = 960;
}  // namespace

int Viewport::Width() {
    const Engine* e = g_current.load();
    return e ? e->ViewportWidth() : g_viewportWidth;
}

int Viewport::Height() {
    const Engine* e = g_current.load();
    return e ? e->ViewportHeight() : g_viewportHeight;
}

void Viewport::Set(int width, int height) {
    g_viewportWidth = width;
    g_viewportHeight = height;
    if (Engine* e = g_current.load()) e->SetViewport(width, height);
}

bool Engine::IsAlive(const Engine* engine) {
    return engine && std::find(g_engines.begin(), g_engines.end(), engine) != g_engines.end();
}

std::size_t Engine::NextSlot() {
    static std::size_t next = 0;
    return next++;
}

void Engine::Own(std::unique_ptr<EngineSystem> system) {
    if (system) owned_.push_back(std::move(system));
}

Engine::~Engine() {
    // Its own components' last hooks reach its own systems.
    Engine* const previous = g_current.load();
    g_current = this;
    // Routine frames go first: they may refer to components.
    auto endRoutines = [this] {
        for (auto& r : routines_) {
            r->stopped = true;
            r->root = Routine{};
        }
        routines_.clear();
        calls_.clear();
    };
    endRoutines();
    {
        // Callbacks not run by now never will be; what they hold goes with them.
        std::vector<Posted> unrun;
        {
            std::lock_guard lock(postedMutex_);
            unrun.swap(posted_);
        }
    }
    // As at a scene unload: OnDisable where enabled, then OnDestroy. A hook may still make
    // objects (a lookup that makes what it cannot find); they go too, so the walk goes by index.
    for (Scene* s : {active_.get(), persistent_.get()}) {
        if (!s) continue;
        for (auto& o : s->objects_) {
            o->destroyPending_ = true;
            for (auto& c : o->components_) c->destroyPending_ = true;
        }
        for (std::size_t i = 0; i < s->objects_.size(); ++i) {
            GameObject* o = s->objects_[i].get();
            o->destroyPending_ = true;
            for (std::size_t j = 0; j < o->components_.size(); ++j) {
                Component* c = o->components_[j].get();
                c->destroyPending_ = true;
                RunLastHooks(*c);
            }
        }
    }
    endRoutines();  // any that a hook started
    active_.reset();
    persistent_.reset();
    // The systems it made go after every component has left them, newest first.
    while (!owned_.empty()) owned_.pop_back();
    // Then its services; one that goes still finds its engine current, without itself.
    for (std::size_t slot = kept_.size(); slot-- > 0;) {
        if (!kept_[slot]) continue;
        slots_[slot] = nullptr;
        kept_[slot].reset();
    }
    std::erase(g_engines, this);
    g_current = previous != this ? previous : (g_engines.empty() ? nullptr : g_engines.back());
}

Engine& Engine::Current() {
    if (!g_current) {
        Log::Error("No engine is running");
        std::terminate();
    }
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current.load(); }

void Engine::AddSystem(EngineSystem* system) {
    if (!system || std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    // After every system of its own order or an earlier one: the order is the systems' kinds,
    // and among one kind, the order they came in.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), system, [](const EngineSystem* a, const EngineSystem* b) {
        return a->Order() < b->Order();
    });
    systems_.insert(at, system);
}

const char* FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input: return "input";
        case FramePhase::Posted: return "posted calls";
        case FramePhase::FixedSteps: return "fixed steps";
        case FramePhase::Starts: return "starts";
        case FramePhase::Update: return "update";
        case FramePhase::Calls: return "scheduled calls";
        case FramePhase::Routines: return "routines";
        case FramePhase::LateUpdate: return "late update";
        case FramePhase::Render: return "render";
        case FramePhase::EndOfFrame: return "end of frame";
        case FramePhase::Destruction: return "destruction";
        case FramePhase::SceneChange: return "scene change";
    }
    return "?";
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

// --- frames ------------------------------------------------------------------------------

void Engine::Frame(float unscaledDelta) {
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    // Its frame is its own: the facades game code calls reach this engine while it runs.
    struct Use {
        Engine* previous;
        ~Use() {
            if (previous) g_current = previous;
        }
    } use{g_current.exchange(this)};
    clock_.frameCount++;
    clock_.unscaledDeltaTime = unscaledDelta;
    clock_.deltaTime = unscaledDelta * clock_.timeScale;
    clock_.time += static_cast<double>(clock_.deltaTime);
    clock_.realtime += static_cast<double>(unscaledDelta);
    for (FramePhase phase : kFramePhases) {
        phase_ = phase;
        RunPhase(phase);
    }
    CompactRegistry();
    phase_ = FramePhase::Input;
}

void Engine::RunPhase(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
            for (auto* s : systems_) s->PollInput();
            return;
        case FramePhase::Posted: RunPosted(); return;
        case FramePhase::FixedSteps: FixedSteps(); return;
        case FramePhase::Starts: RunPendingStarts(); return;
        case FramePhase::Update:
            ForEachComponent(Component::kUpdateStep, [](Component& c) { Guarded(c, "OnUpdate", [&] { c.OnUpdate(); }); });
            return;
        case FramePhase::Calls: RunCalls(); return;
        case FramePhase::Routines: ResumeRoutines(false); return;
        case FramePhase::LateUpdate:
            ForEachComponent(Component::kLateStep, [](Component& c) { Guarded(c, "OnLateUpdate", [&] { c.OnLateUpdate(); }); });
            return;
        case FramePhase::Render:
            for (auto* s : systems_) s->BeginDrawnPoses();
            for (auto* s : systems_) s->BeginRender();
            ForEachComponent(Component::kGuiStep, [](Component& c) { Guarded(c, "OnGUI", [&] { c.OnGUI(); }); });
            // Render passes nest: the last system to begin is the first to end, so a UI drawn
            // on top of the scene is drawn before the window's pass that opened it flushes it.
            for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) (*it)->EndRender();
            for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) (*it)->EndDrawnPoses();
            return;
        case FramePhase::EndOfFrame:
            ResumeRoutines(true);
            for (auto* s : systems_) s->EndFrame();
            return;
        case FramePhase::Destruction: DestroyPending(); return;
        case FramePhase::SceneChange: ProcessSceneRequests(); return;
    }
}

long long Engine::Run(FramePacer& pacer, long long maxFrames) {
    long long ran = 0;
    while (!quitRequested_ && (maxFrames < 0 || ran < maxFrames)) {
        if (TerminationRequested()) {
            Log::Info("Asked to quit by a signal");
            quitRequested_ = true;
            break;
        }
        Frame(pacer.BeginFrame(ran));
        pacer.EndFrame(ran);
        ++ran;
    }
    return ran;
}

void Engine::RunFrames(int frames, float delta) {
    FixedPacer pacer(delta);
    Run(pacer, frames);
}

bool Engine::RunUntil(const std::function<bool()>& condition, int maxFrames, float delta) {
    for (int i = 0; i < maxFrames && !quitRequested_; ++i) {
        Frame(delta);
        if (condition()) return true;
    }
    return false;
}

namespace detail {
namespace {
std::atomic<std::uint64_t> g_liveEpoch{1};
}  // namespace
std::uint64_t LiveEpoch() { return g_liveEpoch.load(std::memory_order_relaxed); }
void MayHaveComeAlive() { g_liveEpoch.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

void Engine::RebuildStepLists() {
    stepListsDirty_ = false;
    detail::MayHaveComeAlive();
    for (int k = 0; k < 4; ++k) {
        const unsigned char step = static_cast<unsigned char>(1u << k);
        std::vector<Component*>& list = stepLists_[k];
        list.clear();
        for (Component* c : components_)
            if (c && !(c->leftOut_ & step)) list.push_back(c);
    }
}

template <class Fn>
void Engine::ForEachComponent(unsigned char step, Fn&& fn) {
    if (stepListsDirty_ && stepListsInUse_ == 0) RebuildStepLists();
    int k = 0;
    while ((1u << k) != step) ++k;
    const std::vector<Component*>& list = stepLists_[k];
    std::vector<std::uint32_t>& live = liveSteps_[k];
    // Components made during the pass wait for the next one, as they always have; one that
    // leaves is taken off the lists at once (Unregister), so the pass never meets it.
    ++stepListsInUse_;
    const std::size_t n = list.size();
    auto visit = [&](std::size_t i) {
        Component* c = list[i];
        if (!c || (c->leftOut_ & step) || !c->started_ || !c->enabled_ || c->destroyPending_ || !c->owner_->activeInHierarchy_)
            return false;
        fn(*c);
        return true;
    };
    const std::uint64_t epoch = detail::LiveEpoch();
    if (liveStepsEpoch_[k] == epoch) {
        // Nothing can have come alive since the last pass: its live ones are all there is. If
        // a hook wakes something up, the rest of the pass walks the whole list, as it would.
        for (std::size_t j = 0; j < live.size(); ++j) {
            const std::size_t i = live[j];
            visit(i);
            if (detail::LiveEpoch() != epoch) {
                liveStepsEpoch_[k] = 0;
                for (std::size_t r = i + 1; r < n; ++r) visit(r);
                break;
            }
        }
    } else {
        live.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (visit(i)) live.push_back(static_cast<std::uint32_t>(i));
        // What came alive during the pass may sit before where it woke; only a quiet pass counts.
        liveStepsEpoch_[k] = detail::LiveEpoch() == epoch ? epoch : 0;
    }
    --stepListsInUse_;
}

float Engine::FixedStepFraction() const {
    const double step = clock_.fixedDeltaTime;
    if (!(step > 0.0)) return 0.0f;
    return static_cast<float>(std::clamp(fixedAccumulator_ / step, 0.0, 0.999999));
}

void Engine::FixedSteps() {
    double& accumulator = fixedAccumulator_;
    if (clock_.timeScale <= 0.0f) return;
    accumulator += static_cast<double>(clock_.deltaTime);
    const double step = clock_.fixedDeltaTime;
    int steps = 0;
    // A small tolerance, so 1/60 s frames give the expected 5 steps in 6 frames.
    while (accumulator + 1e-7 >= step && steps < maxFixedStepsPerFrame) {
        clock_.inFixedStep = true;
        clock_.fixedTime += step;
        ForEachComponent(Component::kFixedStep, [](Component& c) { Guarded(c, "OnFixedUpdate", [&] { c.OnFixedUpdate(); }); });
        for (auto* s : systems_) s->PhysicsStep(clock_.fixedDeltaTime);
        for (auto* s : systems_) s->DispatchContacts();
        clock_.inFixedStep = false;
        accumulator -= step;
        ++steps;
    }
    // A long frame drops the backlog beyond the cap rather than spiralling; the step clock
    // skips the dropped time too, so game time read inside a step never trails the frame's.
    if (accumulator >= step) {
        accumulator = 0.0;
        clock_.fixedTime = clock_.time;
    }
}

// --- the main-loop queue ------------------------------------------------------------------

void Engine::Post(std::function<void()> fn) { Post(nullptr, std::move(fn)); }

void Engine::Post(Component& owner, std::function<void()> fn) {
    if (!fn) {
        Log::Error(owner.TypeName() + " on '" + owner.Name() + "' posted an empty callback to the main loop; ignored");
        return;
    }
    std::lock_guard lock(postedMutex_);
    posted_.push_back({std::move(fn), owner.Token(), &owner});
}

void Engine::Post(std::shared_ptr<LifeToken> owner, std::function<void()> fn) {
    FAIL_IF(!fn, Error, "An empty callback was posted to the main loop; ignored");
    std::lock_guard lock(postedMutex_);
    posted_.push_back({std::move(fn), std::move(owner), nullptr});
}

std::size_t Engine::PostedCount() const {
    std::lock_guard lock(postedMutex_);
    return posted_.size();
}

void Engine::RunPosted() {
    {
        std::lock_guard lock(postedMutex_);
        if (posted_.empty()) return;
        // This pass takes what is there now; whatever its callbacks post waits for the next.
        postedRunning_.swap(posted_);
    }
    for (Posted& p : postedRunning_) {
        if (p.token && !p.token->alive) continue;
        if (p.owner) {
            Guarded(*p.owner, "posted callback", p.fn);
            continue;
        }
        try {
            p.fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("A callback posted to the main loop failed: ") + e.what());
        } catch (...) {
            Log::Error("A callback posted to the main loop failed");
        }
    }
    postedRunning_.clear();
}

void MainThread::Post(std::function<void()> fn) { Post(nullptr, std::move(fn)); }

void MainThread::Post(Component& owner, std::function<void()> fn) {
    if (Engine* e = Engine::CurrentOrNull())
        e->Post(owner, std::move(fn));
    else
        Log::Warning("No engine is running; a callback posted to the main loop is dropped");
}

void MainThread::Post(std::shared_ptr<LifeToken> owner, std::function<void()> fn) {
    if (Engine* e = Engine::CurrentOrNull())
        e->Post(std::move(owner), std::move(fn));
    else
        Log::Warning("No engine is running; a callback posted to the main loop is dropped");
}

// --- lifecycle -----------------------------------------------------------------------------

void Engine::Register(Component& c) {
    c.registrySlot_ = components_.size();
    components_.push_back(&c);
    // A new component comes last in creation order, so it joins the lists' ends; during a
    // step's pass they are rebuilt before the next one instead.
    if (stepListsInUse_ > 0 || stepListsDirty_) {
        stepListsDirty_ = true;
        return;
    }
    for (std::vector<Component*>& list : stepLists_) list.push_back(&c);
    detail::MayHaveComeAlive();
}

void Engine::QueueCreate(Component& c) {
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(&c);
        return;
    }
    if (c.created_ || c.destroyPending_) return;
    c.created_ = true;
    Guarded(c, "OnCreate", [&] { c.OnCreate(); });
    if (c.IsActiveAndEnabled() && !c.enableNotified_) {
        c.enableNotified_ = true;
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    }
    QueueStart(c);
}

void Engine::EndBuild() {
    if (buildDepth_ > 0) --buildDepth_;
    if (buildDepth_ > 0) return;
    while (!pendingCreate_.empty()) {
        // The outermost build's batch list is kept, so the lists trade their room back and forth
        // and a level build allocates none; a create that builds again inside uses its own.
        std::vector<Component*> nested;
        const bool outer = !creatingBatch_;
        std::vector<Component*>& batch = outer ? createBatch_ : nested;
        creatingBatch_ = true;
        batch.swap(pendingCreate_);
        for (Component* c : batch) QueueCreate(*c);
        batch.clear();
        if (outer) creatingBatch_ = false;
    }
}

void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_ || !c.created_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

void Engine::RunPendingStarts() {
    // Starts may build objects whose own starts then run in the same pass.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        startScratch_.clear();
        startScratch_.swap(pendingStart_);
        for (Component* c : startScratch_) {
            c->startQueued_ = false;
            if (c->started_ || c->destroyPending_) continue;
            // An inactive one is queued again when it is activated or enabled.
            if (!c->IsActiveAndEnabled()) continue;
            c->started_ = true;
            detail::MayHaveComeAlive();
            Guarded(*c, "OnStart", [&] { c->OnStart(); });
        }
    }
}

void Engine::SendApplicationPause(bool paused) {
    for (auto* s : systems_) s->ApplicationPaused(paused);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->created_ && !c->destroyPending_) Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

void Engine::SendApplicationFocus(bool focused) {
    for (auto* s : systems_) s->ApplicationFocused(focused);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->created_ && !c->destroyPending_) Guarded(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
    }
}

void Engine::SendApplicationQuit() {
    if (quitSent_) return;
    quitSent_ = true;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->created_ && !c->destroyPending_) Guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

// --- scheduled calls -------------------------------------------------------------------------

void Engine::Schedule(Component& c, std::string_view operation, float delay, float rate) {
    const OperationTable& table = c.Operations();
    const std::string* key = table.Key(operation);
    const Operation* op = key ? table.Find(operation) : nullptr;
    FAIL_IF(
        !op, Error,
        c.TypeName() + " on '" + c.Name() + "' has no operation named '" + std::string(operation) + "' to schedule");
    FAIL_IF(op->kind != OpKind::Plain, Error,
            c.TypeName() + "." + std::string(operation) + " takes an argument or is a routine; it cannot be scheduled");
    FAIL_IF(!std::isfinite(delay) || (rate >= 0.0f && !std::isfinite(rate)), Error,
            c.TypeName() + "." + std::string(operation) + " was scheduled with a delay that is not a number");
    FAIL_IF(rate == 0.0f, Error,
            c.TypeName() + "." + std::string(operation) + " was scheduled to repeat every 0 seconds; refused");
    if (c.destroyPending_) return;
    calls_.push_back(Call{&c, c.Token(), key, op, clock_.time + std::max(0.0f, delay), rate, callSeq_++, false});
}

void Engine::Cancel(Component& c, std::string_view operation) {
    for (auto& call : calls_)
        if (call.owner == &c && *call.name == operation) call.cancelled = true;
}

void Engine::CancelAll(Component& c) {
    for (auto& call : calls_)
        if (call.owner == &c) call.cancelled = true;
}

bool Engine::IsScheduled(const Component& c, std::string_view operation) const {
    for (auto& call : calls_)
        if (!call.cancelled && call.owner == &c && call.token->alive && *call.name == operation) return true;
    return false;
}

bool Engine::IsScheduled(const Component& c) const {
    for (auto& call : calls_)
        if (!call.cancelled && call.owner == &c && call.token->alive) return true;
    return false;
}

void Engine::RunCalls() {
    const double now = clock_.time;
    const std::uint64_t passStart = callSeq_;  // calls made during this pass wait for the next
    dueScratch_.clear();
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        if (!c.cancelled && c.token->alive && c.seq < passStart && c.due <= now) dueScratch_.push_back(i);
    }
    std::sort(dueScratch_.begin(), dueScratch_.end(), [this](std::size_t a, std::size_t b) {
        const Call& x = calls_[a];
        const Call& y = calls_[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    for (std::size_t idx : dueScratch_) {
        Call& call = calls_[idx];  // calls_ may grow below; only the index is kept across the call
        if (call.cancelled || !call.token->alive || call.owner->destroyPending_) continue;
        Component* owner = call.owner;
        const Operation* op = call.op;
        const std::string* name = call.name;
        if (call.rate < 0.0f)
            call.cancelled = true;
        else
            call.due += call.rate;
        Guarded(*owner, name->c_str(), [&] { op->call(*owner, OpArg{}); });
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.token->alive; });
}

// --- routines ----------------------------------------------------------------------------------

RoutineHandle Engine::Start(Component& c, Routine routine, std::string name) {
    FAIL_IF_V(!routine.Valid(), {}, Error, c.TypeName() + " on '" + c.Name() + "' was asked to start an empty routine");
    FAIL_IF_V(c.destroyPending_ || !c.owner_->activeInHierarchy_, {}, Warning,
              c.TypeName() + " on '" + c.Name() + "' cannot start a routine while its object is inactive");
    auto state = std::allocate_shared<RoutineState>(detail::PoolAllocator<RoutineState>());
    state->owner = &c;
    state->ownerToken = c.Token();
    state->name = std::move(name);
    state->root = std::move(routine);
    state->root.RawHandle().promise().state = state.get();
    state->leaf = state->root.RawHandle();
    state->waitEpoch = routineEpoch_;
    state->waitFrame = clock_.frameCount;
    routines_.push_back(state);
    Resume(*state);
    return RoutineHandle(state);
}

void Engine::Resume(RoutineState& s) {
    s.running = true;
    s.wait = WaitKind::None;
    s.condition = nullptr;
    s.operation.reset();
    s.leaf.resume();
    s.running = false;
    if (s.done || s.stopped) s.root = Routine{};
}

void Engine::Stop(const RoutineHandle& h) {
    auto& s = h.State();
    if (!s || s->done || s->stopped) return;
    s->stopped = true;
    if (!s->running) s->root = Routine{};
}

void Engine::StopByName(Component& c, std::string_view name) {
    for (auto& s : routines_)
        if (s->owner == &c && !s->name.empty() && s->name == name) Stop(RoutineHandle(s));
}

void Engine::StopAll(Component& c) {
    for (auto& s : routines_)
        if (s->owner == &c) Stop(RoutineHandle(s));
}

void Engine::StopRoutinesInTree(GameObject& o) {
    for (auto& s : routines_) {
        if (s->done || s->stopped || !s->ownerToken->alive) continue;
        Transform& t = s->owner->owner_->transform_;
        if (&t == &o.transform_ || t.IsChildOf(o.transform_)) Stop(RoutineHandle(s));
    }
}

void Engine::ResumeRoutines(bool endOfFrame) {
    const std::uint64_t epoch = ++routineEpoch_;
    const std::size_t n = routines_.size();
    bool finished = false;
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->done || s->stopped) {
            finished = true;
            continue;
        }
        if (!s->ownerToken->alive) {
            s->stopped = true;
            s->root = Routine{};
            finished = true;
            continue;
        }
        if (s->waitEpoch >= epoch) continue;  // began waiting during this pass
        bool ready = false;
        const bool laterFrame = clock_.frameCount > s->waitFrame;
        if (s->wait == WaitKind::EndOfFrame) {
            ready = endOfFrame;
        } else if (!endOfFrame) {
            switch (s->wait) {
                case WaitKind::None:
                case WaitKind::NextFrame: ready = laterFrame; break;
                case WaitKind::GameSeconds: ready = laterFrame && clock_.time >= s->until; break;
                case WaitKind::RealSeconds: ready = laterFrame && clock_.realtime >= s->until; break;
                case WaitKind::Condition: ready = laterFrame && (!s->condition || s->condition()); break;
                case WaitKind::Async: ready = laterFrame && (!s->operation || s->operation->IsDone()); break;
                case WaitKind::EndOfFrame: break;
            }
        }
        if (ready) Resume(*s);
        if (s->done || s->stopped) finished = true;
    }
    if (finished) std::erase_if(routines_, [](const auto& s) { return s->done || s->stopped; });
}

// --- destruction ----------------------------------------------------------------------------------

void Engine::RequestDestroy(GameObject& o, float delay) {
    if (o.destroyPending_ || o.dying_) return;
    if (delay > 0.0f && std::isfinite(delay)) {
        delayed_.push_back({&o, true, o.Token(), clock_.time + delay});
        return;
    }
    o.destroyPending_ = true;
    for (auto& c : o.components_) c->destroyPending_ = true;
    destroyObjects_.push_back(&o);
}

void Engine::RequestDestroy(Component& c, float delay) {
    if (c.destroyPending_ || c.owner_->dying_) return;
    if (delay > 0.0f && std::isfinite(delay)) {
        delayed_.push_back({&c, false, c.Token(), clock_.time + delay});
        return;
    }
    c.destroyPending_ = true;
    destroyComponents_.push_back(&c);
}

void Engine::CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* t : o.transform_.children_) CollectTree(t->GetGameObject(), out);
}

void Engine::Unregister(Component& c) {
    if (c.registrySlot_ < components_.size() && components_[c.registrySlot_] == &c) components_[c.registrySlot_] = nullptr;
    c.registrySlot_ = static_cast<std::size_t>(-1);
    stepListsDirty_ = true;
    if (stepListsInUse_ > 0)
        for (std::vector<Component*>& list : stepLists_) std::replace(list.begin(), list.end(), &c, static_cast<Component*>(nullptr));
    if (c.startQueued_) std::erase(pendingStart_, &c);
}

// Destruction at the end of the frame, in rounds: each round takes what was asked for so far,
// runs the last hooks, and frees what it took. A hook may ask for more, which goes next round.
void Engine::DestroyPending() {
    RequestDueDelayedDestroys();
    // OnDestroy may destroy more; each round takes what the previous one asked for.
    for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        TakeDestroyRound();
        DestroyLoneComponents(destroyRoundComponents_);
        const std::vector<GameObject*>& tree = treeScratch_;
        RunDyingTreeHooks(tree);
        LetGoOfAdoptedChildren(tree);
        UnlinkDyingTrees(tree);
        FreeDyingTrees(tree);
    }
}

// Destroy(target, delay) calls whose time has come join this frame's queues.
void Engine::RequestDueDelayedDestroys() {
    if (delayed_.empty()) return;
    for (auto& d : delayed_) {
        if (!d.token->alive || d.due > clock_.time) continue;
        if (d.isObject)
            RequestDestroy(*static_cast<GameObject*>(d.target), 0.0f);
        else
            RequestDestroy(*static_cast<Component*>(d.target), 0.0f);
        d.token.reset();
    }
    std::erase_if(delayed_, [](const Delayed& d) { return !d.token || !d.token->alive; });
}

// The round's components and the whole trees of its objects, every object of them flagged as
// dying.
void Engine::TakeDestroyRound() {
    // The round's lists swap with the queues, so both keep their room from frame to frame.
    std::vector<Component*>& comps = destroyRoundComponents_;
    comps.clear();
    comps.swap(destroyComponents_);
    std::vector<GameObject*>& roots = destroyRoundObjects_;
    roots.clear();
    roots.swap(destroyObjects_);
    // An object asked for along with one of its ancestors goes once, in the ancestor's tree.
    std::erase_if(roots, [](GameObject* o) {
        if (!o->IsAlive()) return true;
        for (Transform* p = o->transform_.parent_; p; p = p->parent_)
            if (p->owner_->destroyPending_) return true;
        return false;
    });
    treeScratch_.clear();
    for (GameObject* o : roots) CollectTree(*o, treeScratch_);
    // Flagged before any hook runs: a hook that asks for a part of these trees (a child, a
    // child's component) asks for nothing more, as that part goes in this round.
    for (GameObject* o : treeScratch_) o->dying_ = true;
}

// Components destroyed on their own, their objects staying: hooks, then out of every list.
void Engine::DestroyLoneComponents(std::vector<Component*>& comps) {
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        RunLastHooks(*c);
    }
    // Dead first, so its routine frames (which may touch it) go while it still exists.
    std::erase_if(comps, [](Component* c) { return !c->IsAlive(); });
    for (Component* c : comps) {
        Unregister(*c);
        c->MarkDead();
    }
    if (!comps.empty()) {
        registryDirty_ = true;
        PruneDeadOwners();
    }
    for (Component* c : comps) {
        GameObject& o = *c->owner_;
        std::erase_if(o.components_, [c](const auto& p) { return p.get() == c; });
    }
}

void Engine::RunDyingTreeHooks(const std::vector<GameObject*>& tree) {
    for (GameObject* o : tree) {
        o->destroyPending_ = true;
        // By index: a hook may add a component to its dying object, which then goes too.
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            c->destroyPending_ = true;
            RunLastHooks(*c);
        }
    }
}

// Hooks may have moved objects into these trees (a pool taking its items back): they are let
// go of here and go next round, hooks and all.
void Engine::LetGoOfAdoptedChildren(const std::vector<GameObject*>& tree) {
    for (GameObject* o : tree) {
        auto& children = o->transform_.children_;
        for (std::size_t i = 0; i < children.size();) {
            Transform* child = children[i];
            if (child->owner_->dying_) {
                ++i;
                continue;
            }
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            child->parent_ = nullptr;
            child->InvalidateTree();
            if (child->owner_->scene_) child->owner_->scene_->AddRoot(*child->owner_);
            RequestDestroy(*child->owner_, 0.0f);
        }
    }
}

// Unlink what hangs under a live parent. That is a root of the round (its parent goes next
// round at most, even when a hook has just asked for it), or one that a hook moved out, after
// its hooks had run.
void Engine::UnlinkDyingTrees(const std::vector<GameObject*>& tree) {
    for (GameObject* o : tree) {
        Transform& t = o->transform_;
        if (t.parent_ && !t.parent_->owner_->dying_) {
            std::erase(t.parent_->children_, &t);
            t.parent_ = nullptr;
            t.InvalidateTree();
        } else if (!t.parent_ && o->scene_) {
            o->scene_->RemoveRoot(*o);
        }
    }
}

// Every object of the trees and its components leave the lists and read as dead; then the
// scene lets go of them, which frees them.
void Engine::FreeDyingTrees(const std::vector<GameObject*>& tree) {
    for (GameObject* o : tree) {
        if (!o->IsAlive()) continue;
        for (auto& c : o->components_) {
            Unregister(*c);
            c->MarkDead();
        }
        o->MarkDead();
    }
    registryDirty_ = true;
    PruneDeadOwners();
    for (GameObject* o : tree) {
        if (o->scene_) {
            auto owned = o->scene_->Release(*o);  // freed here
        }
    }
}

void Engine::PruneDeadOwners() {
    // Routines and calls of destroyed owners end now, not at the next pass.
    for (auto& r : routines_)
        if (!r->ownerToken->alive && !r->running) {
            r->stopped = true;
            r->root = Routine{};
        }
    std::erase_if(routines_, [](const auto& s) { return (s->done || s->stopped) && !s->running; });
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.token->alive; });
}

void Engine::CompactRegistry() {
    if (!registryDirty_) return;
    registryDirty_ = false;
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->registrySlot_ = i;
}

// --- scenes ----------------------------------------------------------------------------------------

int Engine::RegisterScene(std::string name, SceneBuilder builder) {
    sceneDefs_.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(sceneDefs_.size()) - 1;
}

int Engine::SceneIndexByName(std::string_view name) const {
    for (std::size_t i = 0; i < sceneDefs_.size(); ++i)
        if (sceneDefs_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string* Engine::SceneNameByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(sceneDefs_.size())) return nullptr;
    return &sceneDefs_[index].name;
}

bool Engine::LoadScene(int index) {
    FAIL_IF_V(!SceneNameByIndex(index), false, Error,
              "Scene " + std::to_string(index) + " is not in the build; the current scene stays");
    requestedScene_ = index;
    return true;
}

bool Engine::LoadScene(std::string_view name) {
    int index = SceneIndexByName(name);
    FAIL_IF_V(index < 0, false, Error,
              "Scene '" + std::string(name) + "' is not in the build; the current scene stays");
    requestedScene_ = index;
    return true;
}

bool Engine::LoadSceneNow(int index) {
    FAIL_IF_V(!SceneNameByIndex(index), false, Error,
              "Scene " + std::to_string(index) + " is not in the build; the current scene stays");
    SwitchScene(index);
    CompactRegistry();
    return true;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int index) {
    auto op = std::make_shared<SceneLoad>();
    op->sceneIndex = index;
    if (!SceneNameByIndex(index)) {
        Log::Error("Scene " + std::to_string(index) + " is not in the build; the current scene stays");
        op->failed = true;
        op->Complete();
        return op;
    }
    asyncLoads_.push_back(op);
    return op;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
    int index = SceneIndexByName(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) + "' is not in the build; the current scene stays");
        auto op = std::make_shared<SceneLoad>();
        op->failed = true;
        op->Complete();
        return op;
    }
    return LoadSceneAsync(index);
}

void Engine::ForEachLoadedScene(const std::function<void(Scene&)>& fn) {
    if (active_) fn(*active_);
    if (persistent_) fn(*persistent_);
}

void Engine::ProcessSceneRequests() {
    if (requestedScene_ >= 0) {
        int index = requestedScene_;
        requestedScene_ = -1;
        SwitchScene(index);
        return;
    }
    for (std::size_t i = 0; i < asyncLoads_.size(); ++i) {
        auto op = asyncLoads_[i];
        if (op->IsDone()) continue;
        if (!op->loaded) {
            // The background part of a load: the next scene's build waits for activation.
            op->loaded = true;
            op->SetProgress(0.9f);
            continue;
        }
        if (op->allowSceneActivation) {
            SwitchScene(op->sceneIndex);
            op->Complete();
            break;
        }
    }
    std::erase_if(asyncLoads_, [](const auto& op) { return op->IsDone(); });
}

void Engine::SwitchScene(int index) {
    if (active_) {
        for (auto* s : systems_) s->SceneUnloading(*active_);
        Scene& old = *active_;
        // Every object of the scene hears OnDisable / OnDestroy while all of them still exist.
        for (auto& o : old.objects_) {
            o->destroyPending_ = true;
            for (auto& c : o->components_) c->destroyPending_ = true;
        }
        // A hook may still make objects here (a lookup that makes what it cannot find); they
        // go with the scene and hear their hooks too, so this walk goes by index.
        for (std::size_t i = 0; i < old.objects_.size(); ++i) {
            GameObject* o = old.objects_[i].get();
            o->destroyPending_ = true;
            for (std::size_t j = 0; j < o->components_.size(); ++j) {
                Component* c = o->components_[j].get();
                c->destroyPending_ = true;
                RunLastHooks(*c);
            }
        }
        for (auto& o : old.objects_) {
            for (auto& c : o->components_) {
                Unregister(*c);
                c->MarkDead();
            }
            o->MarkDead();
        }
        registryDirty_ = true;
        // Persistent objects parented under the old scene's objects were moved out by
        // DontDestroyOnLoad, which takes only roots; nothing of the old scene survives, nor
        // any destroy still queued for it (a load outside a frame, or a pass that hit its cap).
        std::erase_if(destroyObjects_, [](GameObject* o) { return !o->IsAlive(); });
        std::erase_if(destroyComponents_, [](Component* c) { return !c->IsAlive(); });
        PruneDeadOwners();
        active_.reset();
    }
    const SceneDef& def = sceneDefs_[index];
    active_ = std::make_unique<Scene>(index, def.name);
    clock_.sceneLoadTime = clock_.time;
    Log::Debug("Loading scene " + std::to_string(index) + " '" + def.name + "'");
    BeginBuild();
    try {
        if (def.builder) def.builder(*active_);
    } catch (const std::exception& e) {
        Log::Error("Building scene '" + def.name + "' failed: " + e.what());
    }
    EndBuild();
    for (auto* s : systems_) s->SceneLoaded(*active_);
}

}  // namespace engine
