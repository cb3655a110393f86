// Destruction corner cases: one tree asked for twice, destroys asked for by OnDestroy hooks,
// and what a destroyed component's routines may still touch. The counts live outside the
// objects, which are freed.
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

struct Counts {
    int disable = 0;
    int destroy = 0;
    int routineEnds = 0;
};

// Both hooks write through counts without a null check, so it must be set before the component can
// be disabled or destroyed; Add does this. onDestroy is not cleared when it runs, so a second
// OnDestroy would repeat it as well as raise the count.
class Counted : public Component {
public:
    Counts* counts = nullptr;
    std::function<void(Counted&)> onDestroy;

    void OnDisable() override { ++counts->disable; }
    void OnDestroy() override {
        ++counts->destroy;
        if (onDestroy) onDestroy(*this);
    }

    // A frame-local guard that reports to its component when the routine's frame goes.
    struct Guard {
        // Read in the destructor, so the routine's frame has to be freed before the component it
        // points to.
        Counted* owner;
        ~Guard() { ++owner->counts->routineEnds; }
    };
    // Never finishes by itself: once the body has begun, the guard's destructor runs only when the
    // suspended frame is destroyed from outside.
    Routine Forever() {
        Guard guard{this};
        for (;;) co_await NextFrame{};
    }
};

class DestroyTest : public harness::EngineTest {
protected:
    Counts counts;
    Counted& Add(GameObject& o) {
        auto& c = o.AddComponent<Counted>();
        c.counts = &counts;
        return c;
    }
    // root -> mid -> leaf, one counted component each.
    struct Tree {
        GameObject* root;
        GameObject* mid;
        GameObject* leaf;
    };
    // The pointers returned are raw and dangle once their object is freed. Tests that need to ask
    // whether an object is still there take a Handle first.
    Tree MakeTree() {
        GameObject& root = Make("root");
        GameObject& mid = Make("mid", &root.GetTransform());
        GameObject& leaf = Make("leaf", &mid.GetTransform());
        for (GameObject* o : {&root, &mid, &leaf}) Add(*o);
        Frames(1);
        return {&root, &mid, &leaf};
    }
};

TEST_F(DestroyTest, AnObjectAndItsAncestorDestroyedInOneFrameGoOnce) {
    struct Case {
        const char* name;
        std::vector<int> order;  // 0 root, 1 mid, 2 leaf
        int gone;
    } cases[] = {
        {"parent first", {1, 2}, 2},
        {"child first", {2, 1}, 2},
        {"grandparent and grandchild", {0, 2}, 3},
        {"all three, leaf first", {2, 1, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counts = {};
        // Taken before the tree is made, so the check at the end of the case shows that nothing of
        // it was left in the scene.
        const std::size_t before = engine.ActiveScene()->ObjectCount();
        Tree t = MakeTree();
        GameObject* objects[] = {t.root, t.mid, t.leaf};
        Handle<GameObject> leaf(t.leaf);
        // Requests overlap on purpose. With order {2, 1, 0} the leaf lies in all three requested
        // trees, yet the total must be 3, not 1 + 2 + 3.
        for (int i : c.order) GameObject::Destroy(objects[i]);
        Frames(1);
        EXPECT_EQ(counts.destroy, c.gone);
        EXPECT_EQ(counts.disable, c.gone);
        EXPECT_FALSE(leaf);
        // Only mid and leaf went, so the root is still valid; it is removed here to bring the
        // object count back to its start.
        if (c.gone == 2) {
            EXPECT_EQ(t.root->ChildCount(), 0);
            GameObject::Destroy(t.root);
            Frames(1);
        }
        EXPECT_EQ(engine.ActiveScene()->ObjectCount(), before);
    }
}

TEST_F(DestroyTest, WhatAnOnDestroyAsksForInsideItsOwnTreeGoesOnce) {
    struct Case {
        const char* name;
        std::function<void(Counted&)> hook;  // on the root's component
    } cases[] = {
        {"its child object", [](Counted& c) { GameObject::Destroy(c.GetGameObject().GetChild(0)); }},
        {"a component of its grandchild",
         [](Counted& c) { GameObject::Destroy(c.GetGameObject().FindChild("mid/leaf")->GetComponent<Counted>()); }},
        {"its own object again", [](Counted& c) { GameObject::Destroy(&c.GetGameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counts = {};
        Tree t = MakeTree();
        t.root->GetComponent<Counted>()->onDestroy = c.hook;
        GameObject::Destroy(t.root);
        // The second frame gives a request left over from the hook a chance to run, which would
        // push the counts past 3.
        Frames(2);
        EXPECT_EQ(counts.destroy, 3);
        EXPECT_EQ(counts.disable, 3);
    }
}

TEST_F(DestroyTest, AChildWhoseOnDestroyDestroysItsParentLeavesNoDanglingChild) {
    Tree t = MakeTree();
    Handle<GameObject> root(t.root);
    // The request is made while the leaf is already going, and is carried out within the same
    // frame.
    t.leaf->GetComponent<Counted>()->onDestroy = [](Counted& c) { GameObject::Destroy(c.GetGameObject().Parent()); };
    GameObject::Destroy(t.leaf);
    Frames(1);
    EXPECT_EQ(counts.destroy, 2) << "the leaf, then the mid object it asked for";
    ASSERT_TRUE(root);
    EXPECT_EQ(t.root->ChildCount(), 0);
    GameObject::Destroy(t.root);
    Frames(1);
    EXPECT_EQ(counts.destroy, 3);
}

TEST_F(DestroyTest, ADestroyedComponentsRoutineFramesGoWhileItStillExists) {
    GameObject& o = Make("o");
    Counted& c = Add(o);
    Frames(1);
    c.StartRoutine(c.Forever());
    // Destroys the component alone; its object has to survive, as checked below.
    GameObject::Destroy(&c);
    Frames(1);
    EXPECT_EQ(counts.routineEnds, 1);
    EXPECT_EQ(engine.RoutineCount(), 0u);
    EXPECT_TRUE(IsLive(&o));
}

TEST_F(DestroyTest, ObjectsMovedIntoOrOutOfADyingTreeByItsHooksLeaveNoDanglingLinks) {
    struct Case {
        const char* name;
        bool moveItemIn;  // else the dying leaf moves out, under the outsider
        int destroyed;
        int outsiderChildren;
    } cases[] = {
        // A pool taking its item back as it goes: the item goes with it, hooks and all.
        {"an outside object moved under it", true, 3, 0},
        // The leaf is in the dying tree already; it still goes, and its new parent lets go of it.
        {"its child moved under an outside object", false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counts = {};
        Tree t = MakeTree();
        GameObject& outsider = Make("outsider");
        GameObject& item = Make("item", &outsider.GetTransform());
        Add(item);
        Frames(1);
        // Captures locals by reference, which is sound because the hook runs in the Frames call of
        // this same pass of the loop.
        t.mid->GetComponent<Counted>()->onDestroy = [&](Counted& self) {
            if (c.moveItemIn)
                item.GetTransform().SetParent(&self.GetTransform());
            else
                t.leaf->GetTransform().SetParent(&outsider.GetTransform());
        };
        GameObject::Destroy(t.mid);
        Frames(1);
        // Moved in: mid, leaf and item make 3, and the outsider is left empty. Moved out: mid and
        // leaf make 2, and the outsider keeps only its item.
        EXPECT_EQ(counts.destroy, c.destroyed);
        EXPECT_EQ(counts.disable, c.destroyed);
        EXPECT_EQ(t.root->ChildCount(), 0);
        ASSERT_EQ(outsider.ChildCount(), c.outsiderChildren);
        if (c.outsiderChildren) {
            // The count alone could not tell the item from a leaf that was wrongly kept.
            EXPECT_EQ(outsider.GetChild(0)->name, "item");
        }
        Frames(1);
        GameObject::Destroy(t.root);
        GameObject::Destroy(&outsider);
        Frames(1);
    }
}

TEST_F(DestroyTest, AComponentAddedByAnOnDestroyToItsDyingObjectGoesWithIt) {
    GameObject& o = Make("o");
    Handle<GameObject> h(o);
    // The added component gets its counts from Add but no hook of its own, so the chain stops at
    // two.
    Add(o).onDestroy = [this](Counted& c) { Add(c.GetGameObject()); };  // e.g. a sound source for a last sound
    Frames(1);
    GameObject::Destroy(&o);
    Frames(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(counts.destroy, 2);
    EXPECT_EQ(counts.disable, 2);
    EXPECT_EQ(engine.ComponentCount(), 0u);
}

}  // namespace
