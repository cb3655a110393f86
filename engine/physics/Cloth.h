#pragma once
// A one-way particle cloth, as a goal net needs: a rectangular patch of rows x columns
// particles in its object's local x-y plane (row 0 along the top, +y; column 0 on the left,
// -x), pinned along chosen edges to the object's frame. It is stepped with the physics
// (position-based Verlet) and pushed out of the colliders in its two lists and by nothing
// else. It never pushes back: bodies keep their velocity, the net's solid collider is what
// slows the ball.
//
// A net hanging still with no collider of its lists near it sleeps: its steps cost next to
// nothing until a collider comes near, its frame moves or its patch changes.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

// One sphere, or with a second sphere the tapered capsule between the two.
struct ClothSphereColliderPair {
    Handle<SphereCollider> first;
    Handle<SphereCollider> second;
    ClothSphereColliderPair() = default;
    ClothSphereColliderPair(SphereCollider* a, SphereCollider* b = nullptr) : first(a), second(b) {}
};

enum ClothEdge : unsigned {
    ClothEdgeNone = 0,
    ClothEdgeTop = 1,     // row 0
    ClothEdgeBottom = 2,  // the last row
    ClothEdgeLeft = 4,    // column 0
    ClothEdgeRight = 8,   // the last column
};

class Cloth : public Component {
public:
    // --- the scene setup's values; a change of rows, columns or size rebuilds the patch ---
    int rows = 10;
    int columns = 20;
    Vector2 size{1, 1};  // local width (x) and height (y) of the patch, centred on the origin
    unsigned pinnedEdges = ClothEdgeTop | ClothEdgeLeft | ClothEdgeRight;
    float stiffness = 0.9f;  // 0..1: how much of a stretch each solver pass takes back
    float damping = 0.1f;    // 0..1: share of the particles' speed lost per step
    int solverIterations = 4;
    bool useGravity = true;

    // The colliders that push the particles. Assigning a list replaces it; a disabled or
    // inactive collider in a list pushes nothing.
    std::vector<ClothSphereColliderPair> sphereColliders;
    std::vector<Handle<CapsuleCollider>> capsuleColliders;

    // --- the particles, for drawing ---
    int ParticleCount() const { return static_cast<int>(positions_.size()); }
    int Index(int row, int column) const { return row * columns_ + column; }
    const std::vector<Vector3>& WorldPositions() const { return positions_; }
    std::vector<Vector3> LocalPositions() const;
    bool IsPinned(int index) const { return index >= 0 && index < ParticleCount() && pinned_[index]; }
    // The particles' rest place in the object's local space.
    Vector3 RestLocalPosition(int row, int column) const;
    // Puts every particle back at rest in the frame.
    void ResetParticles();
    // Resting, with no collider near: its steps leave the particles as they are.
    bool IsSleeping() const { return sleeping_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by the physics world once per step, after the bodies have moved.
    void Step(float dt, const Vector3& gravity);

private:
    struct Shape {
        const void* key;  // the collider (or pair) it came from, to find last step's pose
        Vector3 a, b;     // segment ends (equal for a sphere)
        float ra, rb;
        Vector3 prevA, prevB;
    };
    struct Link {
        int i, j;
        int kind;  // 0 along a row, 1 along a column, 2 across a cell: picks the rest length
    };
    bool Rebuild();
    void CollectShapes();
    void Collide(float t);
    void SolveLinks(float dx, float dy);
    // Whether a shape's sweep in this step comes within reach of the particles' bounds.
    bool ShapeNear() const;
    bool FrameMoved() const;

    std::vector<Vector3> positions_;
    std::vector<Vector3> previous_;
    std::vector<char> pinned_;
    std::vector<char> held_;     // pushed by a collider in this step
    std::vector<unsigned char> weight_;  // each particle's kind in this step: pinned, held or free
    // Links in batches that share no particle, so the solver's work within a batch has no
    // chain of dependencies (neighbouring links share a particle); no link joins two pins.
    std::vector<Link> links_;
    // Sleep: the frame's pose when the net fell asleep, and the particles' bounds.
    bool sleeping_ = false;
    int stillSteps_ = 0;
    Vector3 sleepPosition_{}, sleepScale_{}, sleepGravity_{};
    Quaternion sleepRotation_{};
    Vector3 boundsMin_{}, boundsMax_{};
    std::vector<Shape> shapes_;
    std::vector<std::pair<const void*, std::pair<Vector3, Vector3>>> lastShapePoses_;
    int rows_ = 0, columns_ = 0;
    Vector2 size_{};
    unsigned pinnedEdges_ = 0;
    bool registered_ = false;
    LogOnce refusedLogged_;
};

}  // namespace engine
