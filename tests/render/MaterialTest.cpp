/*
 * Checks how renderers share materials and when they get their own. Shared materials come from a
 * pool by name, and asking a renderer for material() or materials() puts a private copy in the
 * slot, which drawing then uses. The tests change the copy and look at the shared one, the other
 * renderer and the slot to see that nothing leaks between them. They also cover body parts that
 * follow bones and the defaults of a bare material.
 */
#include "engine/render/Material.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

namespace {

class MaterialTest : public testing_support::SceneFixture {};

TEST_F(MaterialTest, AnInstanceLeavesTheSharedMaterialUnchanged) {
    LoadScene([](engine::Scene&) {});
    engine::Material* shared = engine::Material::Shared("MaterialTest.Skin");
    shared->SetColor("_emission", {1, 1, 1, 1});
    engine::Texture* atlas = engine::Texture::Shared("MaterialTest.Eyes");
    shared->SetMainTexture(atlas);
    auto* one =
        engine::CreateObject("One").AddComponent<engine::MeshRenderer>(engine::MeshShape{}, shared);
    auto* two =
        engine::CreateObject("Two").AddComponent<engine::MeshRenderer>(engine::MeshShape{}, shared);

    // The first call makes the copy and stores it in the slot, so it changes the renderer even
    // though it reads like a getter.
    engine::Material* own = one->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(one->material(), own);  // made once
    EXPECT_EQ(own->instanceOf, shared);
    EXPECT_EQ(own->mainTexture(), atlas);  // a copy of the shared settings
    // These writes come after the copy was made, so they must not show up in the shared material
    // checked below.
    own->SetColor("_emission", {1, 0, 0, 1});
    own->SetMainTextureOffset({0.33f, 0.66f});

    EXPECT_EQ(shared->GetColor("_emission"), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(shared->mainTextureOffset(), glm::vec2(0, 0));
    EXPECT_EQ(one->drawMaterial(0), own);
    EXPECT_EQ(two->drawMaterial(0), shared);
    EXPECT_EQ(one->sharedMaterial(), own);  // the slot now holds the instance

    // Handing the renderer another shared material drops the instance from its slot.
    engine::Material* other = engine::Material::Shared("MaterialTest.Other");
    one->SetSharedMaterial(other);
    EXPECT_EQ(one->drawMaterial(0), other);
    EXPECT_EQ(engine::Material::Shared("MaterialTest.Skin"), shared);  // the pool keeps names
}

TEST_F(MaterialTest, ABodyGivesOneInstancePerSlotAndPartsFollowTheirBones) {
    LoadScene([](engine::Scene&) {});
    engine::Material* skin = engine::Material::Shared("MaterialTest.Body");
    engine::Material* cloth = engine::Material::Shared("MaterialTest.Cloth");
    engine::SceneObject& root = engine::CreateObject("Body");
    engine::SceneObject& bone = root.CreateChild("Head");
    bone.transform().SetLocalPosition({0, 2, 0});
    auto* body = root.AddComponent<engine::SkinnedMeshRenderer>();
    // The same material fills slots 0 and 2 on purpose: copies are made per slot, not per distinct
    // material.
    body->SetSharedMaterials({skin, cloth, skin});
    body->AddPart(&bone.transform(),
                  {engine::MeshPrimitive::Sphere, glm::vec3(0.5f), {0, 0.1f, 0}});
    const std::vector<engine::Material*> mats = body->materials();
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_NE(mats[0], mats[2]);  // each slot its own copy
    EXPECT_EQ(mats[1]->instanceOf, cloth);
    // Column 3 of the matrix is the translation: the bone's height of 2 plus the part's own offset
    // of 0.1 gives 2.1.
    EXPECT_NEAR(body->partMatrix(0)[3].y, 2.1f, 1e-5f);
    engine::Destroy(&bone);
    // The part list is looked at only after a frame has run, since the body has to notice that the
    // bone is gone.
    Frames(1);
    EXPECT_TRUE(body->parts.empty());  // a destroyed bone leaves the body
}

TEST(Material, UnknownPropertiesReadAsDefaults) {
    engine::Material m;
    EXPECT_EQ(m.color(), glm::vec4(1.0f));
    EXPECT_EQ(m.GetColor("_Missing"), glm::vec4(0.0f));
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(1.0f));
    // The version rises even though no texture is set under that name; the offset is stored on its
    // own.
    const uint64_t before = m.version();
    m.SetTextureOffset("_MainTex", {0.33f, 0});
    EXPECT_GT(m.version(), before);
}

}  // namespace
