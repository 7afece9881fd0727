// Instantiating live object trees: deep copy, copied fields, remapped
// references, life cycle after set-up.
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/scene/component_types.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Holds one field of each kind the copy has to handle: plain values, weak references to objects
// and components, a list of references, and a shared asset.
class Linker : public Component {
 public:
  const char* TypeName() const override { return "Linker"; }
  // The two Awake results are left out of this list, so a copy fills them only from its own Awake.
  static ComponentTypeInfo TypeInfo() {
    return DescribeComponent<Linker>("Linker", {
        Field("label", &Linker::label),
        Field("target", &Linker::target),
        Field("peer", &Linker::peer),
        Field("all", &Linker::all),
        Field("values", &Linker::values),
        Field("asset", &Linker::asset),
    });
  }
  std::string label;
  std::weak_ptr<SceneObject> target;
  std::weak_ptr<Linker> peer;
  ObjectRefList all;
  std::vector<int> values;
  std::shared_ptr<BytesAsset> asset;
  // set when Awake ran: fields must already be in place by then
  std::string labelAtAwake;
  bool peerSetAtAwake = false;

 protected:
  // Takes a snapshot of the fields at wake-up, so a test can tell whether they were filled in
  // before or after Awake.
  void Awake() override {
    labelAtAwake = label;
    peerSetAtAwake = !peer.expired();
  }
};

// Has a type name but no type info, and no test registers it, so its fields cannot be copied.
class Unregistered : public Component {
 public:
  const char* TypeName() const override { return "Unregistered"; }
};

class InstantiateTest : public ::testing::Test {
 protected:
  World world;
  void SetUp() override { world.Types().Register<Linker>(); }
};

TEST_F(InstantiateTest, CopiesTreeFieldsAndRemapsInnerReferences) {
  auto* outside = world.CreateObject("Outside");
  auto* root = world.CreateObject("Root");
  root->SetLayer(5);
  root->GetTransform()->SetLocalPosition({1, 2, 3});
  auto* child = world.CreateObject("Child", root->GetTransform());
  // Switched off before the grandchild gets its Linker, so neither the original's nor the copy's
  // Linker there wakes with the rest of the tree.
  child->SetActive(false);
  auto* grand = world.CreateObject("Grand", child->GetTransform(), TransformKind::Rect);
  grand->GetRectTransform()->SetAnchorMax({1, 1});
  grand->GetRectTransform()->SetSizeDelta({-4, -6});

  auto* rootLink = root->AddComponent<Linker>();
  auto* grandLink = grand->AddComponent<Linker>();
  rootLink->label = "root";
  rootLink->target = WeakFrom(grand);      // inside: remapped
  // The two Linkers refer to each other, one down the tree and one up. Neither reference can be
  // remapped until both copies exist, so references have to be set after the whole tree is built.
  rootLink->peer = WeakFrom(grandLink);    // inside: remapped
  rootLink->all = {WeakFrom(outside), WeakFrom(child)};  // outside kept, inside remapped
  rootLink->values = {1, 2, 3};
  rootLink->asset = std::make_shared<BytesAsset>("a.txt", "hello");
  // The copy must stay disabled, yet its Awake still runs, as the checks on labelAtAwake below
  // show.
  rootLink->SetEnabled(false);
  grandLink->label = "grand";
  grandLink->peer = WeakFrom(rootLink);

  auto* holder = world.CreateObject("Holder");
  SceneObject* copy = Instantiate(*root, holder->GetTransform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "Root(Clone)");
  EXPECT_EQ(copy->GetTransform()->GetParent(), holder->GetTransform());
  EXPECT_EQ(copy->GetLayer(), 5);
  EXPECT_EQ(copy->GetTransform()->LocalPosition(), glm::vec3(1, 2, 3));

  // The path uses plain names because only the top object of a copy gets the \"(Clone)\" suffix.
  Transform* copyGrandT = copy->GetTransform()->Find("Child/Grand");
  ASSERT_NE(copyGrandT, nullptr);
  SceneObject* copyChild = copy->GetTransform()->Find("Child")->GetSceneObject();
  SceneObject* copyGrand = copyGrandT->GetSceneObject();
  EXPECT_FALSE(copyChild->ActiveSelf());
  ASSERT_NE(copyGrand->GetRectTransform(), nullptr);
  EXPECT_EQ(copyGrand->GetRectTransform()->SizeDelta(), glm::vec2(-4, -6));
  EXPECT_EQ(copyGrand->GetRectTransform()->AnchorMax(), glm::vec2(1, 1));

  auto* copyLink = copy->GetComponent<Linker>();
  auto* copyGrandLink = copyGrand->GetComponent<Linker>();
  ASSERT_NE(copyLink, nullptr);
  ASSERT_NE(copyGrandLink, nullptr);
  EXPECT_FALSE(copyLink->IsEnabled());
  EXPECT_EQ(copyLink->label, "root");
  EXPECT_EQ(copyLink->target.lock().get(), copyGrand);
  EXPECT_EQ(copyLink->peer.lock().get(), copyGrandLink);
  ASSERT_EQ(copyLink->all.size(), 2u);
  // The outside object is not part of the copied tree, so the copy refers to the same one as the
  // original.
  EXPECT_EQ(copyLink->all[0].lock().get(), outside);
  EXPECT_EQ(copyLink->all[1].lock().get(), copyChild);
  EXPECT_EQ(copyLink->values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(copyLink->asset, rootLink->asset);  // assets are shared
  EXPECT_EQ(copyGrandLink->peer.lock().get(), copyLink);
  // the original is untouched
  EXPECT_EQ(rootLink->target.lock().get(), grand);
  // Awake saw the configured fields; the inactive branch has not woken
  EXPECT_EQ(copyLink->labelAtAwake, "root");
  EXPECT_TRUE(copyLink->peerSetAtAwake);
  EXPECT_EQ(copyGrandLink->labelAtAwake, "");
  // Activating the branch wakes it late, and the label is already in place by then.
  copyChild->SetActive(true);
  EXPECT_EQ(copyGrandLink->labelAtAwake, "grand");
}

TEST_F(InstantiateTest, CopyInsideTheOriginalDoesNotRecurse) {
  auto* root = world.CreateObject("Root");
  world.CreateObject("Child", root->GetTransform());
  // The copy becomes a child of the object being copied. If the walk met it as a new child,
  // copying would never end; so the copy has one child and the root ends with two.
  SceneObject* copy = Instantiate(*root, root->GetTransform());
  EXPECT_EQ(copy->GetTransform()->ChildCount(), 1);
  EXPECT_EQ(root->GetTransform()->ChildCount(), 2);
}

TEST_F(InstantiateTest, UnregisteredComponentFailsCleanly) {
  auto* root = world.CreateObject("Root");
  // The bad component sits on the child, below a root that can be copied, so the check on the
  // roots also covers a failure partway down the tree.
  world.CreateObject("Child", root->GetTransform())->AddComponent<Unregistered>();
  try {
    Instantiate(*root);
    FAIL() << "expected an exception";
  } catch (const EngineException& e) {
    EXPECT_NE(std::string(e.what()).find("'Unregistered'"), std::string::npos) << e.what();
  }
  EXPECT_EQ(world.Roots().size(), 1u);  // no partial copy left
}

}  // namespace
}  // namespace engine
