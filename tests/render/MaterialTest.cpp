/*
 * Tests that renderers can share a material and still be changed one by one. Asking a renderer for
 * its material gives it a private copy on first request, while reading the shared material or
 * assigning a new one works on the common object. The fixture sets up two renderers on one
 * material, and the tests change one side and look at the other. The last test checks a material
 * alone, without any renderer.
 */
#include "tests/harness/Harness.h"

#include "engine/render/Renderer.h"

using namespace engine;

namespace {

class MaterialInstances : public harness::EngineTest {
protected:
    MaterialInstances() {
        shared = std::make_shared<Material>("Banner");
        shared->SetMainTexture(std::make_shared<Image>("banner", 4, 4));
        a = &Make("A").AddComponent<MeshRenderer>(shared);
        b = &Make("B").AddComponent<MeshRenderer>(shared);
    }
    // Keeps the original alive and reachable, so tests can compare it with the copies. The two
    // renderers below belong to their objects.
    MaterialRef shared;
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
};

TEST_F(MaterialInstances, ChangingOneRenderersMaterialLeavesTheOtherAndTheSharedOne) {
    Material* mine = a->GetMaterial(0);
    ASSERT_NE(mine, nullptr);
    mine->SetTextureOffset("_MainTex", {0.25f, 0});
    mine->SetFloat("_TimeController", 0.5f);
    mine->color = Color::Red();

    EXPECT_EQ(a->GetMaterial(0), mine) << "a second request gives the same copy";
    EXPECT_EQ(a->GetMaterial(0)->GetTextureOffset("_MainTex"), Vector2(0.25f, 0));
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), Vector2(0, 0));
    EXPECT_FALSE(shared->HasFloat("_TimeController"));
    // Checked before the next line, where b's first GetMaterial call gives it a copy of its own.
    EXPECT_EQ(b->SharedMaterial(0), shared.get());
    EXPECT_EQ(b->GetMaterial(0)->GetTextureOffset("_MainTex"), Vector2(0, 0));
    EXPECT_NE(b->GetMaterial(0), mine);
    // The copy still shows the same picture.
    EXPECT_EQ(mine->MainTexture(), shared->MainTexture());
}

TEST_F(MaterialInstances, AssigningASharedMaterialDropsTheCopy) {
    // The request alone makes the copy; changing it isn't needed for IsInstanced.
    a->GetMaterial(0)->SetMainTextureOffset({1, 1});
    EXPECT_TRUE(a->IsInstanced(0));
    a->SetSharedMaterial(shared, 0);
    EXPECT_FALSE(a->IsInstanced(0));
    EXPECT_EQ(a->SharedMaterial(0), shared.get());
}

TEST_F(MaterialInstances, AMissingMaterialIsALogLineNotACrash) {
    EXPECT_EQ(a->GetMaterial(3), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no material 3"));
}

TEST_F(MaterialInstances, EveryMaterialOfARendererGetsItsOwnCopy) {
    auto second = std::make_shared<Material>("Second");
    // Slot 1 doesn't exist yet, so assigning to it extends the renderer to two materials.
    a->SetSharedMaterial(second, 1);
    auto all = a->Materials();
    ASSERT_EQ(all.size(), 2u);
    all[1]->SetTextureScale("_MainTex", {2, 2});
    EXPECT_EQ(second->GetTextureScale("_MainTex"), Vector2(1, 1));
    // Materials and GetMaterial must hand out the same copy, or the scale set through the list
    // would be missing here.
    EXPECT_EQ(a->GetMaterial(1)->GetTextureScale("_MainTex"), Vector2(2, 2));
}

TEST(Material, PropertiesByNameWithNeutralDefaults) {
    Material m("Plain");
    // Unknown names read as offset 0 and scale 1, which leave texture coordinates unchanged, and a
    // missing number gives the caller's fallback. Reading doesn't fail.
    EXPECT_EQ(m.GetTextureOffset("_DetailTex"), Vector2(0, 0));
    EXPECT_EQ(m.GetTextureScale("_DetailTex"), Vector2(1, 1));
    EXPECT_EQ(m.GetTexture("_DetailTex"), nullptr);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness", 0.3f), 0.3f);
    m.SetTextureOffset("_DetailTex", {0.5f, 0.25f});  // an offset before any picture is kept
    m.SetTexture("_DetailTex", std::make_shared<Image>("d", 2, 2));
    EXPECT_EQ(m.GetTextureOffset("_DetailTex"), Vector2(0.5f, 0.25f));
    EXPECT_TRUE(m.HasTexture("_DetailTex"));
    EXPECT_FALSE(m.HasTexture("_MainTex"));
    m.SetFloat("_Cutoff", 0.4f);
    m.SetFloat("_Cutoff", 0.6f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.6f);
}

}  // namespace
