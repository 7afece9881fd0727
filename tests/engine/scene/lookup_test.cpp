// Child lookup by path, component lookups by type and by name, layers.
#include <gtest/gtest.h>

#include "engine/scene/component_types.h"
#include "engine/scene/layers.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Registered in SetUp under the name its TypeName returns, with no base named, so lookups by type
// and by name can be compared on the same component.
class Widget : public Component {
 public:
  const char* TypeName() const override { return "Widget"; }
  static ComponentTypeInfo TypeInfo() { return DescribeComponent<Widget>("Widget", {}); }
};
// The third argument names the registered base. Without it the name lookup for "Widget" would have
// no link to Button, whatever the C++ inheritance says.
class Button : public Widget {
 public:
  const char* TypeName() const override { return "Button"; }
  static ComponentTypeInfo TypeInfo() { return DescribeComponent<Button>("Button", {}, "Widget"); }
};
// Has no TypeInfo and is not registered, so a lookup by name has just TypeName to match against.
class Label : public Component {
 public:
  const char* TypeName() const override { return "Label"; }
};

class LookupTest : public ::testing::Test {
 protected:
  World world;
  SceneObject* root = nullptr;
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
  SceneObject* c = nullptr;
  SceneObject* hidden = nullptr;

  // Root / A / B / C, and Root / Hidden (inactive) / Deep
  void SetUp() override {
    // Widget goes in before Button because Button's description refers to it by name.
    world.Types().Register<Widget>();
    world.Types().Register<Button>();
    root = world.CreateObject("Root");
    a = world.CreateObject("A", root->GetTransform());
    b = world.CreateObject("B", a->GetTransform());
    c = world.CreateObject("C", b->GetTransform());
    hidden = world.CreateObject("Hidden", root->GetTransform());
    // Deep gets its Button while Hidden is still active. Deactivating Hidden afterwards makes Deep
    // inactive through its ancestor, not through a flag of its own.
    world.CreateObject("Deep", hidden->GetTransform())->AddComponent<Button>();
    hidden->SetActive(false);
    a->AddComponent<Widget>();
    c->AddComponent<Button>();
    c->AddComponent<Label>();
  }
};

TEST_F(LookupTest, FindBySlashPath) {
  Transform* t = root->GetTransform();
  struct Case {
    const char* path;
    const char* expected;  // null: not found
  };
  // The search starts below Root, takes one level per segment and matches case exactly. "A/C"
  // fails because C sits under B, and an empty segment matches nothing, so leading, trailing and
  // doubled slashes all fail.
  const Case cases[] = {
      {"A", "A"},       {"A/B", "B"},     {"A/B/C", "C"},        {"Hidden/Deep", "Deep"},  // inactive included
      {"B", nullptr},   {"A/C", nullptr}, {"", nullptr},         {"A//B", nullptr},
      {"/A", nullptr},  {"A/", nullptr},  {"A/B/C/D", nullptr},  {"a", nullptr},
  };
  for (const auto& cs : cases) {
    Transform* found = t->Find(cs.path);
    if (cs.expected) {
      // ASSERT rather than EXPECT, since the next line dereferences the result.
      ASSERT_NE(found, nullptr) << cs.path;
      EXPECT_EQ(found->GetSceneObject()->GetName(), cs.expected) << cs.path;
    } else {
      EXPECT_EQ(found, nullptr) << cs.path;
    }
  }
  // A world lookup names the root object as its first segment, unlike Transform::Find, which
  // starts at the children.
  EXPECT_EQ(world.FindObject("Root/A/B"), b);
  EXPECT_EQ(world.FindObject("Root"), root);
  EXPECT_EQ(world.FindObject("Nope/A"), nullptr);
}

TEST_F(LookupTest, ComponentLookupsByType) {
  EXPECT_NE(c->GetComponent<Button>(), nullptr);
  EXPECT_EQ(c->GetComponent<Widget>(), c->GetComponent<Button>());  // derived matches base
  EXPECT_EQ(a->GetComponent<Button>(), nullptr);
  EXPECT_EQ(c->GetComponents<Component>().size(), 3u);  // transform, button, label
  EXPECT_EQ(root->GetComponentInChildren<Widget>(), a->GetComponent<Widget>());  // depth first, parent first
  // A holds a plain Widget, which is not a Button, so the search goes on through B to C.
  EXPECT_EQ(root->GetComponentInChildren<Button>(), c->GetComponent<Button>());
  EXPECT_EQ(root->GetComponentsInChildren<Button>().size(), 1u);  // Deep is inactive
  // Passing true adds inactive objects: C's Button plus Deep's makes 2.
  EXPECT_EQ(root->GetComponentsInChildren<Button>(true).size(), 2u);
  EXPECT_EQ(c->GetComponentInParent<Widget>(), c->GetComponent<Widget>());  // self first
  EXPECT_EQ(b->GetComponentInParent<Widget>(), a->GetComponent<Widget>());
  // The parent search goes upwards only, and the Label is on C, below B.
  EXPECT_EQ(b->GetComponentInParent<Label>(), nullptr);
  // A component passes the lookup on to the object it sits on, so siblings can be reached from it.
  EXPECT_EQ(c->GetComponent<Label>()->GetComponent<Button>(), c->GetComponent<Button>());
}

TEST_F(LookupTest, ComponentLookupsByRegisteredName) {
  EXPECT_EQ(c->GetComponent("Widget"), c->GetComponent<Button>());  // registered as derived
  EXPECT_EQ(c->GetComponent("Button"), c->GetComponent<Button>());
  EXPECT_EQ(c->GetComponent("Label"), c->GetComponent<Label>());  // unregistered: its own name
  EXPECT_EQ(c->GetComponent("Transform"), c->GetTransform());
  EXPECT_EQ(a->GetComponent("Button"), nullptr);
  // A's Widget and C's Button count here; including inactive objects adds Deep's Button for 3.
  EXPECT_EQ(root->GetComponentsInChildren("Widget").size(), 2u);
  EXPECT_EQ(root->GetComponentsInChildren("Widget", true).size(), 3u);
  // Deep qualifies too, but A's branch comes before Hidden, so C's Button is met first.
  EXPECT_EQ(root->GetComponentInChildren("Button", true), c->GetComponent<Button>());
  EXPECT_EQ(b->GetComponentInParent("Widget"), a->GetComponent<Widget>());
  EXPECT_EQ(c->GetComponents("Widget").size(), 1u);
  // Kept to the end because a Button on B would raise the "Widget" counts above from 2 and 3 to 3
  // and 4.
  auto* made = b->AddComponent("Button");
  EXPECT_EQ(made, b->GetComponent<Button>());
  EXPECT_TRUE(world.Types().IsA("Button", "Widget"));
  EXPECT_FALSE(world.Types().IsA("Widget", "Button"));
}

TEST(Layers, TableNamesTheEngineAndGameLayers) {
  struct Case {
    const char* name;
    int number;
  };
  // Each pair is checked in both directions, name to number and back.
  const Case cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                        {"UI", 5},      {"Character", 20},    {"FX", 21},           {"RenderTexture", 22}};
  for (const auto& c : cases) {
    EXPECT_EQ(Layers::NameToLayer(c.name), c.number);
    EXPECT_EQ(Layers::LayerToName(c.number), c.name);
  }
  // An unknown name gives -1 instead of throwing, and "ui" shows that case matters.
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::NameToLayer("ui"), -1);
  // Unnamed layers give an empty string, as do the numbers out of range below.
  for (int physics : {8, 9, 10, 13, 15, 16, 17, 18}) EXPECT_EQ(Layers::LayerToName(physics), "");
  EXPECT_EQ(Layers::LayerToName(-1), "");
  EXPECT_EQ(Layers::LayerToName(32), "");
}

}  // namespace
}  // namespace engine
