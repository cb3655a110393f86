#include "game/actors/BallVariator.h"

#include <string>

#include "engine/physics/Physics.h"
#include "engine/render/Animation.h"
#include "game/actors/Footballer.h"
#include "game/profile/InventoryController.h"
#include "game/util/MatchView.h"

namespace game {

using namespace engine;

namespace {
// The object's sphere colliders in order, as GetComponents gives them, without making a list:
// every level's ball asks.
template <class Fn>
void ForEachSphere(const GameObject& object, Fn&& fn) {
    for (const auto& component : object.Components())
        if (auto* c = dynamic_cast<SphereCollider*>(component.get()); c && !c->IsDestroyPending()) fn(c);
}
}  // namespace

void BallVariator::OnStart() {
    GameObject& self = GetGameObject();
    if (m_VariatorType == VariatorType::Game) {
        m_ID = InventoryController::GetCurrentItem(ShopProdType::Ball);
        SphereCollider* sphere = nullptr;  // the ball's body, not its press target
        ForEachSphere(self, [&](SphereCollider* c) {
            if (!c->rayTargetOnly && !sphere) sphere = c;
        });
        GameObject* model = m_MeshFilter ? &m_MeshFilter->GetGameObject() : nullptr;
        auto shrink = [&](float by) {
            if (!sphere) return;
            const float full = sphere->radius;
            sphere->radius /= by;
            if (model) model->GetTransform().SetLocalScale(model->GetTransform().LocalScale() / by);
            // A small ball still takes a press as large as a normal one: the press target keeps
            // the full size but touches nothing, so the ball rolls and bounces at its own size.
            ForEachSphere(self, [&](SphereCollider* c) {
                if (!c->rayTargetOnly) return;
                c->radius = full;
                c->SetEnabled(true);
            });
            // The ready ring lies on the ground under the smaller ball, at its full size.
            if (Transform* ring = self.GetTransform().ChildCount() > 0 ? self.GetTransform().GetChild(0) : nullptr;
                ring && (!model || ring != &model->GetTransform()))
                ring->SetLocalPosition(ring->LocalPosition() + Vector3{0, full - sphere->radius, 0});
        };
        if (m_ID == 39) shrink(2.0f);
        if (m_ID == 38) shrink(3.0f);
        if (m_ID == 33) {
            // The oblong ball rolls and bounces on its capsule.
            if (sphere) sphere->SetEnabled(false);
            if (CapsuleCollider* capsule = self.GetComponent<CapsuleCollider>()) capsule->SetEnabled(true);
        }
        if (MatchView* match = MatchView::current.Get()) match->SetNetCollidders(&self);
    }

    if (m_ID < 0 || m_ID >= static_cast<std::int32_t>(m_BallMeshes.size()) ||
        m_ID >= static_cast<std::int32_t>(m_Materials.size())) {
        // Keep the scene's own look rather than read past the lists.
        Log::Error("BallVariator: no look for ball " + std::to_string(m_ID));
    } else {
        const auto i = static_cast<std::size_t>(m_ID);
        if (MeshFilter* filter = m_MeshFilter.Get()) filter->mesh = m_BallMeshes[i];
        if (MeshRenderer* renderer = m_MeshRenderer.Get()) renderer->SetSharedMaterial(m_Materials[i]);
    }

    if (m_VariatorType == VariatorType::Shop) {
        m_Rotation = {Random::Range(-m_Rotation.x, m_Rotation.x), Random::Range(-m_Rotation.y, m_Rotation.y),
                      Random::Range(-m_Rotation.z, m_Rotation.z)};
    }
}

void BallVariator::OnUpdate() {
    if (m_VariatorType == VariatorType::Shop) GetTransform().Rotate(m_Rotation * Time::DeltaTime(), Space::Self);
}

void InventoryLoader::OnStart() {
    Transform& self = GetTransform();
    FAIL_IF(self.ChildCount() == 0, Error, "InventoryLoader: '" + GetGameObject().name + "' has no wall positions");
    m_PlayerPoints = &self.GetChild(0)->GetGameObject();
    const std::int32_t skin = InventoryController::GetCurrentItem(ShopProdType::Obstacle);
    const MatchView* match = MatchView::current.Get();
    const std::vector<Handle<GameObject>>* lent = match ? match->ObstaclePool(skin) : nullptr;
    if (!lent) {
        Log::Error("InventoryLoader: no wall players for obstacle skin " + std::to_string(skin));
        return;
    }
    const std::vector<Handle<GameObject>>& pool = *lent;
    Transform& points = m_PlayerPoints->GetTransform();
    for (int i = 0; i < points.ChildCount(); ++i) {
        Transform* point = points.GetChild(i);
        GameObject* player =
            m_ChildInt < static_cast<std::int32_t>(pool.size()) ? pool[static_cast<std::size_t>(m_ChildInt)].Get() : nullptr;
        FAIL_IF(!player, Error,
                "InventoryLoader: obstacle skin " + std::to_string(skin) + " has no wall player " +
                    std::to_string(m_ChildInt));
        Transform& pt = player->GetTransform();
        pt.SetParent(point);
        pt.SetPositionAndRotation(point->Position(), point->Rotation());
        player->SetActive(true);
        if (Footballer* mover = point->GetGameObject().GetComponent<Footballer>()) mover->m_Child = player;
        m_UsedObjects.emplace_back(player);
        ++m_ChildInt;
    }
}

void InventoryLoader::GiveBack() {
    const MatchView* match = MatchView::current.Get();
    GameObject* parent = match ? match->ObstaclesParent() : nullptr;
    if (!parent) return;  // the stadium itself is going away
    for (const Handle<GameObject>& used : m_UsedObjects) {
        GameObject* player = used.Get();
        if (!player || !MatchView::current) continue;
        Transform& t = player->GetTransform();
        // A figure still falling would go on falling on its next level.
        if (Animation* anim = player->GetComponent<Animation>()) anim->Stop();
        t.SetParent(&parent->GetTransform());
        player->SetActive(false);
        t.SetLocalPosition({0, 0, 0});
        t.SetLocalRotation(Quaternion::Identity());
    }
    m_UsedObjects.clear();
}

}  // namespace game
