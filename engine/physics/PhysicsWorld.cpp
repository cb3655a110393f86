#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Hooks.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/BulletState.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;
using detail::FromBt;
using detail::Owner;
using detail::ToBt;

namespace {

// Broadphase groups: static colliders never pair with each other.
constexpr int kGroupMoving = 1;
constexpr int kGroupStatic = 2;
constexpr int kMaskAll = -1;
constexpr int kMaskStatic = ~kGroupStatic;
// Ray targets pair with nothing: their mask names only the ray casts' own group.
constexpr int kGroupRayTarget = 4;
constexpr int kGroupRay = 8;

// Bullet keeps contact points up to a few centimetres apart. A touch begins within
// kTouchDistance and lasts while any point of the pair is kept, and a step or two beyond: a
// resting ball jitters by fractions of a millimetre and must not touch anew each time.
constexpr btScalar kTouchDistance = 0.005f;
constexpr std::uint64_t kGraceSteps = 2;
constexpr int kMaxSubSteps = 16;

// A collider's own object (static, or a trigger following its body) names the body too; only a
// body's compound counts as moving freely.
bool IsDynamic(const Owner& o) { return !o.collider && o.body && !o.body->isKinematic; }

bool AncestorsLive(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (o->IsDestroyPending()) return false;
    return object.ActiveInHierarchy();
}

// Which pairs Bullet may even look at: never two parts of one object, never two static
// colliders, and two solids only when one of them moves freely.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* a = static_cast<Owner*>(o0->getUserPointer());
        auto* b = static_cast<Owner*>(o1->getUserPointer());
        if (!a || !b || a->object == b->object) return false;
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        // A trigger reports a body entering it; two solids touch when one moves freely.
        if (trigger) return a->body || b->body;
        return IsDynamic(*a) || IsDynamic(*b);
    }
};

struct TouchEvent {
    std::uint64_t key;
    Handle<Collider> a, b;  // a has the lower id
    bool trigger;
    Vector3 point;
    Vector3 normalForA;  // from b toward a
    float separation;
};

// A contact point as gathered inside the step, where no game code runs and no collider can go:
// plain pointers, made into handles only for the few that become new touches.
struct TouchCandidate {
    std::uint64_t key;
    Collider* a;  // the lower id
    Collider* b;
    bool trigger;
    Vector3 point;
    Vector3 normalForA;  // from b toward a
    float separation;
};

std::uint64_t PairKey(const Collider& a, const Collider& b) {
    std::uint64_t x = a.Id(), y = b.Id();
    if (x > y) std::swap(x, y);
    return (x << 32) | y;
}

float Bounciness(const Collider& c) { return std::isfinite(c.bounciness) ? std::clamp(c.bounciness, 0.0f, 1.0f) : 0.0f; }
float Friction(const Collider& c) { return std::isfinite(c.friction) ? std::max(c.friction, 0.0f) : 0.6f; }

btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

// An object's colliders in order, as GetComponents gives them, without making a list.
template <class Fn>
void ForEachCollider(const GameObject& object, Fn&& fn) {
    for (const auto& component : object.Components())
        if (auto* c = dynamic_cast<Collider*>(component.get()); c && !c->IsDestroyPending()) fn(c);
}

// Contact reports run game code: a throwing hook is logged like any other.
using detail::Guarded;

}  // namespace

namespace detail {

// Bullet's default pools hold 4,096 contact manifolds and as many pair algorithms, 4 MB
// written through when the world is made; a stadium has a few dozen objects and never that many
// pairs. Beyond the pools Bullet takes blocks from the engine's free lists.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct WorldImpl {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btVector3 gravity{0, -9.81f, 0};

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::uint64_t bodyEpoch = 1;  // counts bodies joining and leaving (see ColliderState::bodyOf)
    std::vector<Cloth*> cloths;
    // Bullet can report one touch by several points, over several steps, so touches are kept
    // as pairs of colliders, each once; an enter report goes out when a pair first appears.
    struct Touch {
        std::uint64_t key;
        std::uint64_t lastSeen;  // step number
    };
    std::vector<Touch> touching;  // sorted by key
    std::vector<Touch> scratchTouches;
    std::uint64_t stepNumber = 0;
    std::vector<TouchCandidate> candidates;
    std::vector<TouchEvent> events;       // the last step's new touches, waiting for dispatch
    std::vector<TouchEvent> dispatching;  // the ones being handed out

    WorldImpl() {
        world.setGravity(gravity);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Bullet multiplies the surfaces' values; a ball on a dead pitch would never bounce.
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
        gCalculateCombinedFrictionCallback = &AverageFriction;
    }

    void RemoveBody(BodyState& b) {
        if (!b.inWorld) return;
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    // Takes the compound apart so the colliders' shapes may change; rebuilt by the next sync.
    void StripBody(BodyState& b) {
        RemoveBody(b);
        b.body->setCollisionShape(&b.empty);
        b.compound.reset();
        for (Collider* c : b.children) c->state_->childIndex = -1;
        b.children.clear();
        b.compoundDirty = true;
    }
};

}  // namespace detail

// --- the world of the current engine ---------------------------------------------------------

PhysicsWorld* PhysicsWorld::Existing() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->Get<PhysicsWorld>() : nullptr;
}

// Each engine has a world of its own, made when its first collider or body needs one and
// destroyed with the engine, after every scene.
PhysicsWorld* PhysicsWorld::Get() {
    if (PhysicsWorld* w = Existing()) return w;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    auto world = std::unique_ptr<PhysicsWorld>(new PhysicsWorld(*e));
    PhysicsWorld* raw = world.get();
    e->Provide<PhysicsWorld>(raw);
    e->AddSystem(raw);
    e->Own(std::move(world));
    return raw;
}

namespace {

// Bullet's blocks (bodies, shapes, the broadphase's proxies and tree nodes) come from the
// engine's free lists, so a level rebuild takes back the blocks the last level gave up instead
// of going to the heap for each. Set before main, ahead of Bullet's first block.
void* BulletAllocate(std::size_t bytes) { return detail::PoolAllocateTracked(bytes); }
void BulletFree(void* p) { detail::PoolFreeTracked(p); }
[[maybe_unused]] const bool kBulletPooled = [] {
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
    return true;
}();

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<detail::WorldImpl>()), engine_(&engine) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that still point here are taken out first, so Bullet never frees proxies of
    // objects it does not own.
    auto colliders = impl_->colliders;
    for (Collider* c : colliders) Unregister(*c);
    auto bodies = impl_->bodies;
    for (Rigidbody* b : bodies) Unregister(*b);
    engine_->RemoveSystem(this);
    if (engine_->Get<PhysicsWorld>() == this) engine_->Provide<PhysicsWorld>(nullptr);
}

Vector3 PhysicsWorld::Gravity() const { return FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(const Vector3& g) {
    FAIL_IF(!g.IsFinite(), Error,
            "Physics: gravity " + ToString(g) + " has parts that are not finite numbers; refused");
    impl_->gravity = ToBt(g);
    impl_->world.setGravity(impl_->gravity);
    for (Rigidbody* rb : impl_->bodies) rb->state_->propsApplied = false;
}

int PhysicsWorld::CollisionObjectCount() const { return impl_->world.getNumCollisionObjects(); }
int PhysicsWorld::TouchingPairCount() const { return static_cast<int>(impl_->touching.size()); }

// --- registration ----------------------------------------------------------------------------

namespace {

void ForgetPairsOf(detail::WorldImpl& w, std::uint32_t id) {
    std::erase_if(w.touching, [id](const detail::WorldImpl::Touch& t) {
        return static_cast<std::uint32_t>(t.key >> 32) == id || static_cast<std::uint32_t>(t.key & 0xffffffffu) == id;
    });
}

}  // namespace

void PhysicsWorld::Register(Collider& c) {
    ColliderState& s = *c.state_;
    s.owner.object = &c.GetGameObject();
    if (s.registered) return;
    s.registered = true;
    s.signature = {};  // built at the next sync
    impl_->colliders.push_back(&c);
}

void PhysicsWorld::Unregister(Collider& c) {
    ColliderState& s = *c.state_;
    if (!s.registered) return;
    s.registered = false;
    std::erase(impl_->colliders, &c);
    if (s.objectInWorld) {
        impl_->world.removeCollisionObject(s.object.get());
        s.objectInWorld = false;
    }
    if (s.body && s.childIndex >= 0) impl_->StripBody(*s.body->state_);
    s.body = nullptr;
    s.built = false;
    s.signature = {};
    ForgetPairsOf(*impl_, c.Id());
}

void PhysicsWorld::Register(Rigidbody& rb) {
    ++impl_->bodyEpoch;
    BodyState& s = *rb.state_;
    s.owner.object = &rb.GetGameObject();
    if (s.registered) return;
    s.registered = true;
    s.compoundDirty = true;
    s.propsApplied = false;
    Transform& t = rb.GetTransform();
    btTransform pose(ToBt(t.Rotation()), ToBt(t.Position()));
    s.body->setWorldTransform(pose);
    s.body->setInterpolationWorldTransform(pose);
    s.lastPos = t.Position();
    s.lastRot = t.Rotation();
    s.stepped = false;
    impl_->bodies.push_back(&rb);
    // The object's colliders stop being static and join the body.
    ForEachCollider(rb.GetGameObject(), [](Collider* c) { c->state_->signature = {}; });
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    ++impl_->bodyEpoch;
    BodyState& s = *rb.state_;
    if (!s.registered) return;
    s.registered = false;
    // Leaving while drawn between steps (disabled by a GUI hook): its own pose back first.
    if (s.drawnBetween) {
        s.drawnBetween = false;
        rb.GetTransform().RestoreLocalPose(s.heldLocalPos, s.heldLocalRot);
        std::erase(drawnBetween_, &rb);
    }
    std::erase(impl_->bodies, &rb);
    for (Collider* c : s.children) ForgetPairsOf(*impl_, c->Id());
    impl_->StripBody(s);
    // Its colliders fall back to static ones (or leave with the object).
    for (Collider* c : impl_->colliders)
        if (c->state_->body == &rb) {
            ColliderState& cs = *c->state_;
            if (cs.objectInWorld) {
                impl_->world.removeCollisionObject(cs.object.get());
                cs.objectInWorld = false;
            }
            cs.body = nullptr;
            cs.built = false;
            cs.signature = {};
            ForgetPairsOf(*impl_, c->Id());
        }
}

void PhysicsWorld::Register(Cloth& cloth) {
    if (std::find(impl_->cloths.begin(), impl_->cloths.end(), &cloth) == impl_->cloths.end()) impl_->cloths.push_back(&cloth);
}

void PhysicsWorld::Unregister(Cloth& cloth) { std::erase(impl_->cloths, &cloth); }

// --- keeping Bullet in line with the components ------------------------------------------------

namespace {

bool ColliderShouldBeIn(const Collider& c) {
    return c.IsEnabled() && !c.IsDestroyPending() && AncestorsLive(c.GetGameObject());
}

bool BodyShouldBeIn(const Rigidbody& rb) { return !rb.IsDestroyPending() && AncestorsLive(rb.GetGameObject()); }

Rigidbody* RegisteredBodyOf(const Collider& c) {
    Rigidbody* rb = c.GetGameObject().GetComponent<Rigidbody>();
    return rb && rb->IsAlive() ? rb : nullptr;
}

// The same, looked up again only when a body has joined or left the world since, or the one
// found is on its way out.
Rigidbody* CachedBodyOf(const detail::WorldImpl& w, const Collider& c, ColliderState& s) {
    Rigidbody* rb = s.bodyOf.Get();
    if (s.bodyOfEpoch != w.bodyEpoch || (rb && rb->IsDestroyPending())) {
        rb = RegisteredBodyOf(c);
        s.bodyOf = rb;
        s.bodyOfEpoch = w.bodyEpoch;
    }
    return rb && rb->IsAlive() ? rb : nullptr;
}

}  // namespace

void PhysicsWorld::EnsureBody(Rigidbody& rb) {
    BodyState& s = *rb.state_;
    btRigidBody& body = *s.body;
    // The mass and its kind, checked here too so forces see the current mass.
    float m = rb.mass;
    if (!std::isfinite(m) || m <= 0.0f) {
        const std::string err = "mass " + std::to_string(m) + " is not a positive number; keeping " + std::to_string(s.goodMass);
        if (err != s.lastError) Log::Error("Rigidbody on '" + rb.Name() + "': " + err);
        s.lastError = err;
        m = s.goodMass;
    } else {
        s.goodMass = m;
        s.lastError.clear();
    }
    const bool kin = rb.isKinematic;
    const bool grav = rb.useGravity;
    if (!s.propsApplied || m != s.appliedMass || kin != s.appliedKinematic || grav != s.appliedGravity) {
        const bool wasIn = s.inWorld;
        if (wasIn && kin != s.appliedKinematic) impl_->RemoveBody(s);
        if (kin) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            btVector3 inertia(0, 0, 0);
            btCollisionShape* shape = body.getCollisionShape();
            if (s.children.size() == 1)
                s.children[0]->state_->build.shape->calculateLocalInertia(m, inertia);
            else if (shape && shape != &s.empty)
                shape->calculateLocalInertia(m, inertia);
            body.setMassProps(m, inertia);
            if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.updateInertiaTensor();
        body.setGravity(grav && !kin ? impl_->gravity : btVector3(0, 0, 0));
        s.appliedMass = m;
        s.appliedKinematic = kin;
        s.appliedGravity = grav;
        s.propsApplied = true;
        if (wasIn && !s.inWorld) {
            impl_->world.addRigidBody(&body, kGroupMoving, kMaskAll);
            s.inWorld = true;
        }
    }
    // A transform moved by hand (or by its parent) moves the body; one drawn between steps
    // (a ray cast from a GUI hook) is not a move.
    Transform& t = rb.GetTransform();
    const Vector3 p = t.Position();
    const Quaternion q = t.Rotation();
    if (!s.drawnBetween && (!(p == s.lastPos) || !(q == s.lastRot))) {
        // Moved by hand: it is drawn where it was put, not on the way there.
        s.stepped = false;
        if (!p.IsFinite()) {
            Log::Error("Rigidbody on '" + rb.Name() + "': position " + ToString(p) + " is not finite; the body stays");
        } else {
            btTransform pose(ToBt(q), ToBt(p));
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            if (s.inWorld) impl_->world.updateSingleAabb(&body);
            body.activate(true);
        }
        s.lastPos = p;
        s.lastRot = q;
    }
}

void PhysicsWorld::Sync() {
    SyncColliders();
    SyncBodies();
}

// Colliders: leave, join, rebuild, follow their transforms.
void PhysicsWorld::SyncColliders() {
    detail::WorldImpl& w = *impl_;
    for (std::size_t i = 0; i < w.colliders.size();) {
        Collider* c = w.colliders[i];
        if (!ColliderShouldBeIn(*c)) {
            Unregister(*c);  // erases it from the list
            continue;
        }
        ++i;
        ColliderState& s = *c->state_;
        Rigidbody* rb = CachedBodyOf(w, *c, s);
        if (rb && !rb->state_->registered) rb = nullptr;
        const detail::ShapeSignature signature = c->Signature();
        const Vector3 scale = c->GetTransform().LossyScale();
        // A ray target is kept out of the body like a trigger, on an object of its own.
        const bool apart = c->isTrigger || c->rayTargetOnly;
        if (!(signature == s.signature) || !(scale == s.scale) || apart != s.trigger ||
            c->rayTargetOnly != s.rayTargetOnly || rb != s.body) {
            RebuildCollider(*c, rb, signature, scale, apart);
            continue;
        }
        if (s.objectInWorld) FollowTransform(*c);
    }
}

// A collider whose shape, scale, kind or body changed: out of wherever it is, built again, and
// (unless a body carries it) into the world on an object of its own.
void PhysicsWorld::RebuildCollider(Collider& collider, Rigidbody* rb, const detail::ShapeSignature& signature,
                                   const Vector3& scale, bool apart) {
    detail::WorldImpl& w = *impl_;
    Collider* c = &collider;
    ColliderState& s = *c->state_;
    // Take the old shape out of wherever it is before it is replaced.
    if (s.objectInWorld) {
        w.world.removeCollisionObject(s.object.get());
        s.objectInWorld = false;
    }
    if (s.body && s.childIndex >= 0) w.StripBody(*s.body->state_);
    if (rb) w.StripBody(*rb->state_);
    ForgetPairsOf(w, c->Id());
    s.signature = signature;
    s.scale = scale;
    s.trigger = apart;
    s.rayTargetOnly = c->rayTargetOnly;
    s.body = rb;
    s.built = false;
    detail::ShapeBuild build;
    std::string error;
    if (!c->Build(scale, build, error)) {
        if (error != s.lastError)
            Log::Error(c->TypeName() + " on '" + c->Name() + "': " + error + "; left out of the physics world");
        s.lastError = error;
        s.build = detail::ShapeBuild{};
        return;
    }
    s.lastError.clear();
    s.build = std::move(build);
    s.localIsIdentity = s.build.local == btTransform::getIdentity();
    s.built = true;
    if (!rb || s.trigger) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.build.shape.get());
        s.owner.body = rb;
        s.object->setUserPointer(&s.owner);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (rb) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (s.trigger && !s.rayTargetOnly) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        s.object->setCollisionFlags(flags);
        if (rb) s.object->setActivationState(DISABLE_DEACTIVATION);
        Transform& t = c->GetTransform();
        s.lastPos = t.Position();
        s.lastRot = t.Rotation();
        s.object->setWorldTransform(btTransform(ToBt(s.lastRot), ToBt(s.lastPos)) * s.build.local);
        const bool isStatic = rb == nullptr;
        if (s.rayTargetOnly)
            w.world.addCollisionObject(s.object.get(), kGroupRayTarget, kGroupRay);
        else
            w.world.addCollisionObject(s.object.get(), isStatic ? kGroupStatic : kGroupMoving,
                                       isStatic ? kMaskStatic : kMaskAll);
        s.objectInWorld = true;
        s.object->setRestitution(Bounciness(*c));
        s.object->setFriction(Friction(*c));
    }
}

// A collider on an object of its own takes its surface and, when it moved, its pose.
void PhysicsWorld::FollowTransform(Collider& c) {
    ColliderState& s = *c.state_;
    s.object->setRestitution(Bounciness(c));
    s.object->setFriction(Friction(c));
    Transform& t = c.GetTransform();
    const Vector3 p = t.Position();
    const Quaternion q = t.Rotation();
    if (!(p == s.lastPos) || !(q == s.lastRot)) {
        s.lastPos = p;
        s.lastRot = q;
        // Most shapes sit at their object's origin; the product with an identity is skipped.
        const btTransform pose(ToBt(q), ToBt(p));
        s.object->setWorldTransform(s.localIsIdentity ? pose : pose * s.build.local);
        impl_->world.updateSingleAabb(s.object.get());
    }
}

// Bodies: leave, rebuild their compounds, take their mass and pose.
void PhysicsWorld::SyncBodies() {
    detail::WorldImpl& w = *impl_;
    for (std::size_t i = 0; i < w.bodies.size();) {
        Rigidbody* rb = w.bodies[i];
        if (!BodyShouldBeIn(*rb)) {
            Unregister(*rb);
            continue;
        }
        ++i;
        BodyState& s = *rb->state_;
        if (s.compoundDirty)
            RebuildCompound(*rb);
        else
            EnsureBody(*rb);
        float bounce = 0.0f, grip = 0.0f;
        for (Collider* c : s.children) {
            bounce = std::max(bounce, Bounciness(*c));
            grip += Friction(*c);
        }
        s.body->setRestitution(bounce);
        s.body->setFriction(s.children.empty() ? 0.6f : grip / static_cast<float>(s.children.size()));
    }
}

// A body whose colliders changed: its shape made again from them, and back into the world.
void PhysicsWorld::RebuildCompound(Rigidbody& body) {
    detail::WorldImpl& w = *impl_;
    Rigidbody* rb = &body;
    BodyState& s = *rb->state_;
    w.StripBody(s);
    s.compoundDirty = false;
    ForEachCollider(rb->GetGameObject(), [&](Collider* c) {
        ColliderState& cs = *c->state_;
        if (!cs.registered || !cs.built || cs.trigger || cs.body != rb) return;
        cs.childIndex = static_cast<int>(s.children.size());
        s.children.push_back(c);
    });
    // One centred shape is the body's shape itself: Bullet tests a compound's children
    // only on overlapping boxes, which would lose a resting ball's touch now and then.
    btCollisionShape* shape = &s.empty;
    if (s.children.size() == 1 && s.children[0]->state_->build.local == btTransform::getIdentity()) {
        shape = s.children[0]->state_->build.shape.get();
    } else if (!s.children.empty()) {
        s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.children.size()));
        for (Collider* c : s.children) s.compound->addChildShape(c->state_->build.local, c->state_->build.shape.get());
        shape = s.compound.get();
    }
    s.body->setCollisionShape(shape);
    s.propsApplied = false;  // the inertia follows the new shape
    EnsureBody(*rb);
    // The smallest half extent: how far the body may move in one sub-step (see below).
    s.reach = 0.0f;
    if (shape != &s.empty) {
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = (mx - mn) * 0.5f;
        s.reach = std::min(ext.x(), std::min(ext.y(), ext.z()));
    }
    w.world.addRigidBody(s.body.get(), kGroupMoving, kMaskAll);
    s.inWorld = true;
}

// --- one step --------------------------------------------------------------------------------

// Every contact point Bullet keeps, as candidates for touching pairs of colliders.
void PhysicsWorld::GatherTouches() {
    detail::WorldImpl& w = *impl_;
    const int manifolds = w.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        auto* o0 = static_cast<Owner*>(m->getBody0()->getUserPointer());
        auto* o1 = static_cast<Owner*>(m->getBody1()->getUserPointer());
        if (!o0 || !o1) continue;
        const bool trigger = !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse();
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            auto childOf = [](const Owner& o, int index) -> Collider* {
                if (o.collider) return o.collider;
                const auto& children = o.body->state_->children;
                if (index >= 0 && index < static_cast<int>(children.size())) return children[index];
                return children.empty() ? nullptr : children.front();
            };
            Collider* c0 = childOf(*o0, pt.m_index0);
            Collider* c1 = childOf(*o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body 1 toward body 0.
            Vector3 normal0 = FromBt(pt.m_normalWorldOnB);
            TouchCandidate ev;
            ev.key = PairKey(*c0, *c1);
            ev.trigger = trigger;
            ev.point = point;
            ev.separation = pt.getDistance();
            if (c0->Id() < c1->Id()) {
                ev.a = c0;
                ev.b = c1;
                ev.normalForA = normal0;
            } else {
                ev.a = c1;
                ev.b = c0;
                ev.normalForA = -normal0;
            }
            w.candidates.push_back(ev);
        }
    }
}


void PhysicsWorld::PhysicsStep(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    detail::WorldImpl& w = *impl_;
    inStep_ = true;
    struct EndStep {
        bool& flag;
        ~EndStep() { flag = false; }
    } endStep{inStep_};
    Sync();

    for (Rigidbody* rb : w.bodies) {
        BodyState& s = *rb->state_;
        btRigidBody& b = *s.body;
        s.preStepVelocity = FromBt(b.getLinearVelocity());
        if (rb->isKinematic || !b.isActive()) continue;
        if (rb->drag > 0.0f && std::isfinite(rb->drag)) b.setLinearVelocity(b.getLinearVelocity() / (1.0f + rb->drag * dt));
        if (rb->angularDrag > 0.0f && std::isfinite(rb->angularDrag))
            b.setAngularVelocity(b.getAngularVelocity() / (1.0f + rb->angularDrag * dt));
    }

    // A fast small body (the ball at a shot's speed) would pass a thin net or post between
    // two steps, so the step is cut into sub-steps in which no body moves more than its own
    // smallest half extent. Bullet's own swept test is not used: it takes the bounce out of
    // every fast contact, and a shot must come back off the post.
    int subSteps = 1;
    for (Rigidbody* rb : w.bodies) {
        const BodyState& s = *rb->state_;
        if (!s.inWorld || rb->isKinematic || !s.body->isActive() || !(s.reach > 0.0f)) continue;
        const float travel = s.body->getLinearVelocity().length() * dt;
        if (travel > s.reach) subSteps = std::max(subSteps, static_cast<int>(std::ceil(travel / s.reach)));
    }
    subSteps = std::min(subSteps, kMaxSubSteps);
    const float h = dt / static_cast<float>(subSteps);
    w.candidates.clear();
    for (int i = 0; i < subSteps; ++i) {
        if (i > 0) {
            // Bullet clears the forces after each step; a force lasts the whole step.
            for (Rigidbody* rb : w.bodies) {
                BodyState& s = *rb->state_;
                if (!s.inWorld) continue;
                s.body->applyCentralForce(s.pendingForce);
                s.body->applyTorque(s.pendingTorque);
            }
        } else {
            for (Rigidbody* rb : w.bodies) {
                BodyState& s = *rb->state_;
                s.pendingForce = s.body->getTotalForce();
                s.pendingTorque = s.body->getTotalTorque();
            }
        }
        w.world.stepSimulation(h, 0, h);
        GatherTouches();
    }

    // The bodies' poses go back to their transforms.
    for (Rigidbody* rb : w.bodies) {
        BodyState& s = *rb->state_;
        if (!s.inWorld || rb->isKinematic) {
            s.stepped = false;
            continue;
        }
        s.stepFromPos = s.lastPos;
        s.stepFromRot = s.lastRot;
        s.stepped = true;
        const btTransform& pose = s.body->getWorldTransform();
        const Vector3 p = FromBt(pose.getOrigin());
        const Quaternion q = FromBt(pose.getRotation());
        if (p == s.lastPos && q == s.lastRot) continue;
        Transform& t = rb->GetTransform();
        t.SetPositionAndRotation(p, q);
        s.lastPos = t.Position();
        s.lastRot = t.Rotation();
    }

    const Vector3 gravity = FromBt(w.gravity);
    if (engine_->drawsFrames)
        for (std::size_t i = 0; i < w.cloths.size(); ++i) w.cloths[i]->Step(dt, gravity);

    // One per pair, the deepest point, in the order of the colliders' ids.
    std::sort(w.candidates.begin(), w.candidates.end(), [](const TouchCandidate& x, const TouchCandidate& y) {
        return x.key != y.key ? x.key < y.key : x.separation < y.separation;
    });
    w.events.clear();
    w.scratchTouches.clear();
    const std::uint64_t now = ++w.stepNumber;
    auto wasTouching = [&w](std::uint64_t key) {
        auto it = std::lower_bound(w.touching.begin(), w.touching.end(), key,
                                   [](const detail::WorldImpl::Touch& t, std::uint64_t k) { return t.key < k; });
        return it != w.touching.end() && it->key == key;
    };
    for (std::size_t i = 0; i < w.candidates.size(); ++i) {
        if (i > 0 && w.candidates[i].key == w.candidates[i - 1].key) continue;
        const TouchCandidate& ev = w.candidates[i];
        const bool before = wasTouching(ev.key);
        if (!before && ev.separation > kTouchDistance) continue;
        w.scratchTouches.push_back({ev.key, now});
        if (!before) w.events.push_back({ev.key, ev.a, ev.b, ev.trigger, ev.point, ev.normalForA, ev.separation});
    }
    // Touches not seen in this step live on for a short grace.
    const auto seenEnd = static_cast<std::ptrdiff_t>(w.scratchTouches.size());
    for (const auto& t : w.touching)
        if (t.lastSeen + kGraceSteps >= now &&
            !std::binary_search(w.scratchTouches.begin(), w.scratchTouches.begin() + seenEnd, t,
                                [](const auto& x, const auto& y) { return x.key < y.key; }))
            w.scratchTouches.push_back(t);
    std::sort(w.scratchTouches.begin(), w.scratchTouches.end(), [](const auto& x, const auto& y) { return x.key < y.key; });
    w.touching.swap(w.scratchTouches);

    // The new touches wait in w.events for DispatchContacts, which the engine runs right
    // after the step.
}

// Reports, on the main loop, after the step: the step only collects them, so game code never
// runs inside the simulation. A report may destroy or disable either side; from then on that
// side hears nothing more, and the next step's sync takes it out of the world.
void PhysicsWorld::DispatchContacts() {
    detail::WorldImpl& w = *impl_;
    if (w.events.empty()) return;
    w.dispatching.swap(w.events);
    auto live = [](const Handle<Collider>& h) {
        const Collider* c = h.Get();
        if (!c || !ColliderShouldBeIn(*c)) return false;
        const Rigidbody* rb = c->state_->body;
        return !rb || BodyShouldBeIn(*rb);
    };
    auto deliver = [&](const TouchEvent& ev, bool toA) {
        const Handle<Collider>& self = toA ? ev.a : ev.b;
        const Handle<Collider>& other = toA ? ev.b : ev.a;
        GameObject& obj = self->GetGameObject();
        Collision col;
        if (!ev.trigger) {
            Collider* o = other.Get();
            col.collider = o;
            col.rigidbody = o->state_->body;
            col.gameObject = &o->GetGameObject();
            col.thisCollider = self.Get();
            col.contact.point = ev.point;
            col.contact.normal = toA ? ev.normalForA : -ev.normalForA;
            col.contact.separation = ev.separation;
            const Vector3 vSelf = self->state_->body ? self->state_->body->state_->preStepVelocity : Vector3{};
            const Vector3 vOther = o->state_->body ? o->state_->body->state_->preStepVelocity : Vector3{};
            col.relativeVelocity = vOther - vSelf;
        }
        for (std::size_t i = 0; i < obj.Components().size(); ++i) {
            if (!live(self) || !live(other)) return;
            Component* comp = obj.Components()[i].get();
            if (!comp->IsEnabled() || comp->IsDestroyPending()) continue;
            if (ev.trigger)
                Guarded(*comp, "OnTriggerEnter", [&] { comp->OnTriggerEnter(*other.Get()); });
            else
                Guarded(*comp, "OnCollisionEnter", [&] { comp->OnCollisionEnter(col); });
        }
    };
    // In the order of the colliders' ids, each pair's deepest point: the same order every run.
    for (const TouchEvent& ev : w.dispatching) {
        if (!live(ev.a) || !live(ev.b)) continue;
        deliver(ev, true);
        if (!live(ev.a) || !live(ev.b)) continue;
        deliver(ev, false);
    }
    w.dispatching.clear();  // keeps the capacity
}

// --- ray casts -------------------------------------------------------------------------------

namespace {

struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
    SolidRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        m_collisionFilterGroup = kGroupRay;
    }
    int childIndex = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!obj->hasContactResponse()) return false;  // trigger volumes are not hit
        auto* o = static_cast<Owner*>(obj->getUserPointer());
        if (!o || !o->object) return false;
        if (o->collider) return o->collider->InWorld();
        return o->body && !o->body->IsDestroyPending() && AncestorsLive(*o->object);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= m_closestHitFraction) childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) {
    hit = RaycastHit{};
    FAIL_IF_V(
        !origin.IsFinite() || !direction.IsFinite() || direction.SqrMagnitude() < 1e-12f || std::isnan(maxDistance),
        false, Error,
        "Physics.Raycast: origin " + ToString(origin) + ", direction " + ToString(direction) +
            " is not a ray; nothing is hit");
    if (maxDistance <= 0.0f) return false;
    Sync();
    const Vector3 dir = direction.Normalized();
    const float length = std::min(maxDistance, 1.0e5f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    SolidRayCallback cb(from, to);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    auto* o = static_cast<Owner*>(cb.m_collisionObject->getUserPointer());
    Collider* c = o->collider;
    if (!c) {
        const auto& children = o->body->state_->children;
        if (children.empty()) return false;
        c = cb.childIndex >= 0 && cb.childIndex < static_cast<int>(children.size()) ? children[cb.childIndex] : children.front();
    }
    hit.collider = c;
    hit.rigidbody = c->state_->body;
    hit.gameObject = &c->GetGameObject();
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    hit.distance = cb.m_closestHitFraction * length;
    return true;
}

// --- the static face -------------------------------------------------------------------------

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit) {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w) {
        hit = RaycastHit{};
        return false;
    }
    return w->Raycast(origin, direction, maxDistance, hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) {
    return Raycast(ray.origin, ray.direction, maxDistance, hit);
}

Vector3 Physics::Gravity() {
    PhysicsWorld* w = PhysicsWorld::Get();
    return w ? w->Gravity() : Vector3{0, -9.81f, 0};
}

void Physics::SetGravity(const Vector3& g) {
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->SetGravity(g);
}

void PhysicsWorld::BeginDrawnPoses() {
    drawnBetween_.clear();
    if (!drawBetweenSteps) return;
    const float t = engine_->FixedStepFraction();
    for (Rigidbody* rb : impl_->bodies) {
        BodyState& s = *rb->state_;
        if (!s.stepped || !s.inWorld || rb->isKinematic) continue;
        if (s.stepFromPos == s.lastPos && s.stepFromRot == s.lastRot) continue;  // at rest
        Transform& transform = rb->GetTransform();
        // Moved by hand since the step: drawn where it was put.
        if (!(transform.Position() == s.lastPos) || !(transform.Rotation() == s.lastRot)) continue;
        s.heldLocalPos = transform.LocalPosition();
        s.heldLocalRot = transform.LocalRotation();
        s.drawnBetween = true;
        transform.SetPositionAndRotation(Vector3::Lerp(s.stepFromPos, s.lastPos, t),
                                         Quaternion::Slerp(s.stepFromRot, s.lastRot, t));
        drawnBetween_.push_back(rb);
    }
}

void PhysicsWorld::EndDrawnPoses() {
    // The bodies list may have changed while drawing (a GUI hook destroying an object takes
    // effect at the end of the frame, so the bodies are still there).
    for (Rigidbody* rb : drawnBetween_) {
        BodyState& s = *rb->state_;
        if (!s.drawnBetween) continue;
        s.drawnBetween = false;
        rb->GetTransform().RestoreLocalPose(s.heldLocalPos, s.heldLocalRot);
    }
    drawnBetween_.clear();
}

}  // namespace engine
