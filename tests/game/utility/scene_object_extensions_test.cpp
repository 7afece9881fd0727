// Component lookups through the shared list, and find-around-or-add.
#include <gtest/gtest.h>

#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "game/utility/scene_object_extensions.h"
#include "tests/engine/ui/ui_test_support.h"

namespace Brackenly {
namespace {

using SceneObjectExtensionsTest = engine::test::UiFixture;

// Checks the lookup by type name and the lookup by template argument against the same object,
// whose components were added in the order image, label, image.
TEST_F(SceneObjectExtensionsTest, NoAllocLookupsFindTheFirstMatch) {
  engine::SceneObject* object = world.CreateObject("Widget", nullptr, engine::TransformKind::Rect);
  auto* image = object->AddComponent<engine::Image>();
  auto* label = object->AddComponent<engine::RichTextLabel>();
  // A second image makes "first match" meaningful: a lookup that returned the last match would
  // give this one.
  auto* second = object->AddComponent<engine::Image>();
  (void)second;

  struct Case {
    const char* type;
    engine::Component* expected;
  };
  // "TextGraphic" skips the image and reaches the label, because an image is not a text graphic.
  // An unknown type name gives null just like a known type that the object lacks.
  const Case cases[] = {
      {"Image", image},
      {"RichTextLabel", label},
      {"Graphic", image},         // a base type matches its derived types, first one wins
      {"TextGraphic", label},
      {"Button", nullptr},
      {"NoSuchType", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(SceneObjectExtensions::BRKGetComponentNoAlloc(object, c.type), c.expected) << c.type;
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentNoAlloc<engine::Image>(object), image);
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentNoAlloc<engine::Graphic>(object), image);
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentNoAlloc<engine::Button>(object), nullptr);
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentNoAlloc<engine::Image>(nullptr), nullptr);
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentNoAlloc(nullptr, "Image"), nullptr);

  // The shared list is left empty and keeps its storage.
  const auto& list = SceneObjectExtensions::SharedList();
  // The list is shared by all lookups, so it must not keep component pointers after a call. All
  // three components match Graphic, which is where the minimum capacity of 3 comes from.
  EXPECT_TRUE(list.empty());
  const std::size_t capacity = list.capacity();
  EXPECT_GE(capacity, 3u);
  SceneObjectExtensions::BRKGetComponentNoAlloc<engine::Graphic>(object);
  // Repeating a lookup that has already run must fit into the storage at hand, without a new
  // allocation.
  EXPECT_EQ(list.capacity(), capacity);
}

// Uses a chain of three objects and mostly asks from the middle one, so that there is something to
// find both below and above it.
TEST_F(SceneObjectExtensionsTest, AroundOrAddLooksDownThenUpThenAdds) {
  engine::SceneObject* top = world.CreateObject("Top", nullptr, engine::TransformKind::Rect);
  engine::SceneObject* middle = world.CreateObject("Middle", top->GetTransform(), engine::TransformKind::Rect);
  engine::SceneObject* bottom = world.CreateObject("Bottom", middle->GetTransform(), engine::TransformKind::Rect);

  // Nothing anywhere: added to the object itself.
  auto* added = SceneObjectExtensions::BRKGetComponentAroundOrAdd<engine::Image>(*middle);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetSceneObject(), middle);
  // Found on the object itself next time; nothing new is added.
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentAroundOrAdd<engine::Image>(*middle), added);
  // Counting the components confirms that the second call returned the existing image and did not
  // add another.
  EXPECT_EQ(middle->GetComponents<engine::Image>().size(), 1u);

  // Descendants come first, inactive ones included.
  auto* below = bottom->AddComponent<engine::RichTextLabel>();
  // With a label both above and below the middle object, the result shows which direction is
  // searched first.
  top->AddComponent<engine::RichTextLabel>();
  bottom->SetActive(false);
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentAroundOrAdd<engine::RichTextLabel>(*middle), below);

  // Then ancestors.
  auto* above = top->AddComponent<engine::Button>();
  // Asked from the bottom object, which has no button at or below it, the search climbs past the
  // middle one to the top. The starting object is still inactive here, and that does not stop the
  // search.
  EXPECT_EQ(SceneObjectExtensions::BRKGetComponentAroundOrAdd<engine::Button>(*bottom), above);
}

}  // namespace
}  // namespace Brackenly
