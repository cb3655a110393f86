#pragma once
// A small physics scene per test: an engine stepped at exactly one 0.02 s physics step per
// frame, with helpers for balls, boxes and a component that records the reports it hears.
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "tests/harness/Harness.h"

namespace physics_test {

using namespace engine;

inline constexpr float kStep = 0.02f;

struct Reporter : Component {
    std::vector<Collision> collisions;
    std::vector<std::string> triggers;  // names of the other objects
    std::vector<std::string> hits;      // names of the other objects, both kinds, in order
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        hits.push_back(c.gameObject->name);
    }
    void OnTriggerEnter(Collider& other) override {
        triggers.push_back(other.Name());
        hits.push_back(other.Name());
    }
};

class PhysicsTest : public harness::EngineTest {
protected:
    void Steps(int n) { Frames(n, kStep); }

    GameObject& Ball(const std::string& name, const Vector3& pos, float radius = 0.11f, float mass = 0.45f) {
        GameObject& o = Make(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<SphereCollider>().radius = radius;
        o.AddComponent<Rigidbody>().mass = mass;
        return o;
    }
    GameObject& Box(const std::string& name, const Vector3& pos, const Vector3& size, const std::string& tag = "Untagged",
                    bool trigger = false) {
        GameObject& o = Make(name);
        o.tag = tag;
        o.GetTransform().SetPosition(pos);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
};

}  // namespace physics_test
