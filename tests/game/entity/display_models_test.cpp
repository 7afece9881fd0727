// The display models on their templates: parts found by path, one shared
// material instance per card, setters, the line's curve, the animations and
// what a hide resets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/ui/world_text_label.h"
#include "game/entity/game_line_entity_model.h"
#include "game/entity/game_role_entity_model.h"
#include "game/entity/invest_building_entity.h"
#include "tests/game/entity/entity_fixture.h"

namespace Brackenly::Entity::test {
namespace {

// Shows each display model on a template written by BootEntities and checks what its setters,
// animations and hides leave on the scene objects. The logic name given to ShowAs picks the model
// class while the type id picks the template, so the two can be mixed. Part and Object look
// children up by path, so the checks read the renderers and labels themselves instead of the
// model's own account. Hiding an entity and showing another in the same group reuses the pooled
// instance, which is how the tests see what a hide resets and what it leaves behind.
class DisplayModelsTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    BootEntities();
    // The 64 bytes are 4 x 4 pixels of four bytes each.
    auto texture = std::make_shared<engine::Texture2D>("Heads", 4, 4, std::vector<std::uint8_t>(64, 255));
    sprite = std::make_shared<engine::Sprite>("Head01", texture, engine::Rect{0, 0, 4, 4});
  }
  // Gives null when the show yields no entity or its logic is of another class, so tests assert
  // the result before using it. Lines, buildings and emojis must name their own group.
  template <class T>
  T* ShowAs(int id, int typeId, const char* logic, const char* group = "Role") {
    return dynamic_cast<T*>(Show(id, typeId, logic, group));
  }
  // Gives null for a missing child as well as for a missing component. Inactive children are found
  // too, such as PetHead before a sprite is set.
  template <class T>
  static T* Part(BRKEntity& entity, const char* path) {
    engine::Transform* child = entity.CachedTransform()->Find(path);
    return child ? child->GetSceneObject()->GetComponent<T>() : nullptr;
  }
  // For parts whose active state matters, including those without a component, such as JailBG.
  static engine::SceneObject* Object(BRKEntity& entity, const char* path) {
    engine::Transform* child = entity.CachedTransform()->Find(path);
    return child ? child->GetSceneObject() : nullptr;
  }
  std::shared_ptr<engine::Sprite> sprite;
};

TEST_F(DisplayModelsTest, ARoleCardGreysItsThreeLayersThroughOneMaterialInstance) {
  auto* card = ShowAs<GameRoleEntityModel>(1, 3, "GameRoleEntityModel");
  ASSERT_NE(card, nullptr);
  auto* head = Part<engine::SpriteRenderer>(*card, "Head");
  ASSERT_NE(card->HeadMaterial(), nullptr);
  // Pointer equality with all three renderers means one property change on the material greys the
  // whole card.
  EXPECT_EQ(head->GetMaterial(), card->HeadMaterial());
  EXPECT_EQ(Part<engine::SpriteRenderer>(*card, "BG")->GetMaterial(), card->HeadMaterial());
  EXPECT_EQ(Part<engine::SpriteRenderer>(*card, "InnerBG")->GetMaterial(), card->HeadMaterial());
  card->SetMoneyInfo("{0}{1}", 3.0F, "K");
  card->SetDeathState();
  EXPECT_EQ(card->HeadMaterial()->GetInt("_IsGrayScale"), 1);
  // The money text goes to two labels, and death clears only the standing one; the pop-up's label
  // keeps 3K.
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "MoneyInfo/MakeMoney")->GetText(), "");
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "Animation/MakeMoney")->GetText(), "3K");

  // The first card is still shown and grey, so the pool cannot hand out the same instance and a
  // shared material would show up as grey here.
  auto* other = ShowAs<GameRoleEntityModel>(2, 3, "GameRoleEntityModel");
  ASSERT_NE(other, card);
  EXPECT_EQ(other->HeadMaterial()->GetInt("_IsGrayScale"), 0) << "each card has its own instance";
  card->SetNormalState();
  EXPECT_EQ(card->HeadMaterial()->GetInt("_IsGrayScale"), 0);

  // This reference keeps the C++ object in existence, so it can still be asked whether it is alive
  // after the card is destroyed.
  std::shared_ptr<engine::Material> made = card->HeadMaterial();
  World().DestroyImmediate(card->GetSceneObject());
  EXPECT_FALSE(made->IsAlive()) << "the card's destruction ends its material instance";
  EXPECT_FALSE(Entities().HasEntity(1));
}

TEST_F(DisplayModelsTest, RoleCardSettersAndWhatAHideResets) {
  auto* card = ShowAs<GameRoleEntityModel>(1, 3, "GameRoleEntityModel");
  ASSERT_NE(card, nullptr);
  card->SetHead(sprite);
  card->SetPetHead(sprite);
  card->SetAge(42);
  card->SetMoneyInfo("{0}{1}", 2.5F, "K");
  card->SetJailState(true);
  card->SetDeathState();
  EXPECT_EQ(Part<engine::SpriteRenderer>(*card, "Head")->GetSprite(), sprite);
  EXPECT_TRUE(Object(*card, "PetHead")->ActiveSelf());
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "Age/AgeText")->GetText(), "42");
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "Animation/MakeMoney")->GetText(), "2.5K");
  EXPECT_TRUE(Object(*card, "JailBG")->ActiveSelf());
  // A null sprite switches the pet picture off, and setting one again switches it back on.
  card->SetPetHead(nullptr);
  EXPECT_FALSE(Object(*card, "PetHead")->ActiveSelf());
  card->SetPetHead(sprite);
  // The amount fills {0} and the unit {1} wherever they stand in the format. A whole amount is
  // written without decimals: 100, not 100.0.
  card->SetMoneyInfo("earns {0} {1}/year", 100.0F, "gold");
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "MoneyInfo/MakeMoney")->GetText(), "earns 100 gold/year");

  Entities().HideEntity(1);
  // A new id in the same group gets the pooled card back. Every setter was used before the hide,
  // so what is empty now was reset by the hide or the show.
  auto* again = ShowAs<GameRoleEntityModel>(3, 3, "GameRoleEntityModel");
  ASSERT_EQ(again, card);
  EXPECT_EQ(Part<engine::SpriteRenderer>(*card, "Head")->GetSprite(), nullptr);
  EXPECT_EQ(Part<engine::SpriteRenderer>(*card, "PetHead")->GetSprite(), nullptr);
  EXPECT_FALSE(Object(*card, "PetHead")->ActiveSelf());
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "Age/AgeText")->GetText(), "");
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "MoneyInfo/MakeMoney")->GetText(), "");
  EXPECT_EQ(Part<engine::WorldTextLabel>(*card, "Animation/MakeMoney")->GetText(), "");
  // Whoever shows a reused card must therefore set its normal and jail states explicitly.
  EXPECT_EQ(card->HeadMaterial()->GetInt("_IsGrayScale"), 1) << "grey-scale carries over to the next show";
  EXPECT_TRUE(Object(*card, "JailBG")->ActiveSelf()) << "so does the jail background";
}

TEST_F(DisplayModelsTest, TheMoneyPopUpRisesThenHidesAndTheEventPulseReturnsToNormalSize) {
  auto* card = ShowAs<GameRoleEntityModel>(1, 3, "GameRoleEntityModel");
  ASSERT_NE(card, nullptr);
  engine::Transform* animation = card->CachedTransform()->Find("Animation");
  card->PlayMoneyAnimation();
  EXPECT_TRUE(Object(*card, "Animation/MakeMoney")->ActiveSelf());
  Step(0.1);
  EXPECT_GT(animation->LocalPosition().y, 0.0F);
  // Only y moves; x stays at the 0.3 of the template's rest position.
  EXPECT_FLOAT_EQ(animation->LocalPosition().x, 0.3F);
  // With the first step this makes 0.6 s, enough for the pop-up to finish, hide its label and
  // return to its rest position.
  Frames(5, 0.1);
  EXPECT_FALSE(Object(*card, "Animation/MakeMoney")->ActiveSelf());
  EXPECT_EQ(animation->LocalPosition(), glm::vec3(0.3F, 0, 0));

  card->PlayEventAnimation(0.2F);
  Step(0.1);
  const glm::vec3 grown = card->CachedTransform()->LocalScale();
  // Growth in x together with shrinking in z shows that the scale is on its way to the peak and
  // not merely enlarged evenly.
  EXPECT_GT(grown.x, 1.0F);
  EXPECT_LT(grown.z, 1.0F) << "the pulse peaks at (1.5, 1.5, 0)";
  Frames(5, 0.1);
  EXPECT_EQ(card->CachedTransform()->LocalScale(), glm::vec3(1.0F));
  EXPECT_FALSE(card->IsAnimating());

  card->PlayMoneyAnimation();
  // At 5 s the pulse cannot end by itself in the roughly 0.14 s stepped below, so only the hide
  // can have stopped it.
  card->PlayEventAnimation(5.0F);
  Step(0.1);
  Entities().HideEntity(1);
  ASSERT_EQ(ShowAs<GameRoleEntityModel>(2, 3, "GameRoleEntityModel"), card);
  EXPECT_FALSE(card->IsAnimating()) << "a hide ends the animations";
  EXPECT_EQ(card->CachedTransform()->LocalScale(), glm::vec3(1.0F));
  EXPECT_EQ(animation->LocalPosition(), glm::vec3(0.3F, 0, 0));
}

TEST_F(DisplayModelsTest, AVampireCardClampsItsGaugeAndDropsItOnDeath) {
  auto* vampire = ShowAs<GameVampireRoleEntityModel>(1, 4, "GameVampireRoleEntityModel");
  ASSERT_NE(vampire, nullptr);
  // The template has this object inactive, so the show must have switched it on.
  EXPECT_TRUE(Object(*vampire, "BestialityValue")->ActiveSelf());
  ASSERT_NE(vampire->BestialityMaterial(), nullptr);
  EXPECT_EQ(Part<engine::SpriteRenderer>(*vampire, "BestialityValue")->GetMaterial(), vampire->BestialityMaterial());
  // One value below the range, one above it and one inside, which must pass through unchanged.
  for (auto [in, out] : {std::pair{-0.2F, 0.0F}, {1.7F, 1.0F}, {0.25F, 0.25F}}) {
    vampire->SetBestialityValue(in);
    // The property name has to match the spelling in the gauge material file.
    EXPECT_FLOAT_EQ(vampire->BestialityMaterial()->GetFloat("_Fullnes"), out) << in;
  }
  vampire->SetDeathState();
  EXPECT_FALSE(Object(*vampire, "BestialityValue")->ActiveSelf());
  // The vampire card also does what a plain card does on death, on a material separate from the
  // gauge's.
  EXPECT_EQ(vampire->HeadMaterial()->GetInt("_IsGrayScale"), 1);
  std::shared_ptr<engine::Material> gauge = vampire->BestialityMaterial();
  World().DestroyImmediate(vampire->GetSceneObject());
  EXPECT_FALSE(gauge->IsAlive());
}

TEST_F(DisplayModelsTest, ALineIsStraightForEqualXAndAThirtySegmentCurveOtherwise) {
  auto* line = ShowAs<GameLineEntityModel>(1, 5, "GameLineEntityModel", "Line");
  ASSERT_NE(line, nullptr);
  engine::LineRenderer* renderer = line->GetLineRenderer();
  ASSERT_NE(renderer, nullptr);
  line->SetLineStartPoint(1, 2, 3);
  line->SetLineEndPoint(1, -4, 7);
  line->ShowLine();
  // Equal x values bypass the curve and leave just the two end points.
  EXPECT_THAT(renderer->Positions(), testing::ElementsAre(glm::vec3(1, 2, 3), glm::vec3(1, -4, 7)));

  line->SetLineStartPoint(2, 1, 0);
  line->SetLineEndPoint(-2, -1, 0);
  line->ShowLine();
  // Thirty segments need 31 points, and the first and last must hit the ends exactly.
  ASSERT_EQ(renderer->PositionCount(), 31);
  EXPECT_EQ(renderer->GetPosition(0), glm::vec3(2, 1, 0));
  EXPECT_EQ(renderer->GetPosition(30), glm::vec3(-2, -1, 0));
  // In both curves checked here the inner points lie 0.5 in x from their end towards the other,
  // 1.5 below the start and 1.5 above the end: 2 - 0.5 = 1.5 and 1 - 1.5 = -0.5.
  EXPECT_THAT(line->ControlPoints(), testing::ElementsAre(glm::vec3(2, 1, 0), glm::vec3(1.5F, -0.5F, 0),
                                                          glm::vec3(-1.5F, 0.5F, 0), glm::vec3(-2, -1, 0)));
  EXPECT_LT(renderer->GetPosition(1).y, 1.0F) << "leaves the start downwards";

  // The ends lie at z 5, yet the inner control points stay at z 0.
  line->SetBezierCurve({-1, 0, 5}, {1, 0, 5});
  EXPECT_THAT(line->ControlPoints(), testing::ElementsAre(glm::vec3(-1, 0, 5), glm::vec3(-0.5F, -1.5F, 0),
                                                          glm::vec3(0.5F, 1.5F, 0), glm::vec3(1, 0, 5)));
  line->SetControlPoints({glm::vec3(0), glm::vec3(2, 0, 0), glm::vec3(2, 2, 0)});
  // At 0.5 the weights are 0.25, 0.5 and 0.25: x is 0.5 * 2 + 0.25 * 2 = 1.5 and y is 0.25 * 2 =
  // 0.5.
  EXPECT_EQ(line->Formula(0.5F), glm::vec3(1.5F, 0.5F, 0)) << "three points: quadratic";
  // Halfway between the first two control points; the third plays no part, or y would not be 0.
  EXPECT_EQ(line->LineBezier(0.5F), glm::vec3(1, 0, 0));
  line->SetControlPoints({glm::vec3(1), glm::vec3(2)});
  EXPECT_EQ(line->Formula(0.5F), glm::vec3(0)) << "any other count: the origin";
}

TEST_F(DisplayModelsTest, ABuildingSwitchesGreyOnItsOwnMaterialAndOffersItsStateAnchor) {
  auto* building = ShowAs<InvestBuildingEntity>(1, 6, "InvestBuildingEntity", "Building");
  ASSERT_NE(building, nullptr);
  // The building's renderer sits on the entity's own object, unlike the card's layers, which are
  // children.
  auto* renderer = building->GetSceneObject()->GetComponent<engine::SpriteRenderer>();
  EXPECT_EQ(renderer->GetMaterial(), building->SpriteMaterial());
  building->SetGrayScale();
  EXPECT_EQ(building->SpriteMaterial()->GetInt("_IsGrayScale"), 1);
  building->SetNormal();
  EXPECT_EQ(building->SpriteMaterial()->GetInt("_IsGrayScale"), 0);
  building->SetSprite(sprite);
  EXPECT_EQ(renderer->GetSprite(), sprite);
  ASSERT_NE(building->GetUIState(), nullptr);
  EXPECT_EQ(building->GetUIState()->GetSceneObject()->GetName(), "UIState");
}

TEST_F(DisplayModelsTest, ATemplateWithoutTheExpectedPartsDoesNothingInsteadOfCrashing) {
  // The emoji template has a single child, Anchor, so the card's path lookups find nothing and
  // each call below has to cope with a missing part.
  auto* card = ShowAs<GameRoleEntityModel>(1, 1, "GameRoleEntityModel", "Emoji");  // the emoji template
  ASSERT_NE(card, nullptr);
  card->SetHead(sprite);
  card->SetPetHead(sprite);
  card->SetAge(3);
  card->SetMoneyInfo("{0}", 1, "");
  card->PlayMoneyAnimation();
  card->PlayEventAnimation(0.1F);
  card->SetDeathState();
  card->SetJailState(true);
  card->OnClickSelf();
  // Lets the animations started above run for a few frames without their parts.
  Frames(3);
  EXPECT_EQ(card->HeadMaterial(), nullptr);
  auto* line = ShowAs<GameLineEntityModel>(2, 1, "GameLineEntityModel", "Emoji");
  ASSERT_NE(line, nullptr);
  line->SetLineEndPoint(1, 1, 1);
  line->ShowLine();
  // This template has no SpriteRenderer either, so there is no material for the grey switch to act
  // on.
  auto* building = ShowAs<InvestBuildingEntity>(3, 1, "InvestBuildingEntity", "Emoji");
  ASSERT_NE(building, nullptr);
  building->SetGrayScale();
  EXPECT_EQ(building->GetUIState(), nullptr);
}

}  // namespace
}  // namespace Brackenly::Entity::test
