// Canvases, canvas groups, raycast order and pointer dispatch.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using test::UiFixture;

// Tests how canvases decide what lies on top and what a pointer event then reaches. The first
// tests ask canvases, groups and raycasters directly. The later ones drive an EventSystem with
// pointer positions, which finds a target by raycast and passes the event to a handler on the
// target or one of its ancestors. Rectangles are placed relative to their parent, so a test point
// has to be compared with the summed offsets.
class CanvasTest : public UiFixture {};

TEST_F(CanvasTest, NestedCanvasesInheritOrOverrideTheSortingOrder) {
  Canvas* root = MakeCanvas();
  root->SetSortingOrder(3);
  SceneObject* inner = MakeRect("Inner", root->GetSceneObject(), 0, 0, 10, 10);
  auto* innerCanvas = inner->AddComponent<Canvas>();
  innerCanvas->SetSortingOrder(50);
  SceneObject* deepest = MakeRect("Deepest", inner, 0, 0, 10, 10);
  auto* deepestCanvas = deepest->AddComponent<Canvas>();
  deepestCanvas->SetSortingOrder(7);

  EXPECT_EQ(root->GetSortingOrder(), 3);
  EXPECT_EQ(innerCanvas->GetSortingOrder(), 3) << "without override a nested canvas draws with its parent";
  EXPECT_EQ(deepestCanvas->GetSortingOrder(), 3);

  // Overriding applies from this canvas downward: the inner one now uses its own 50, and the
  // deepest takes 50 from it rather than 3 from the root. The stored 7 has no effect until the
  // deepest canvas overrides as well.
  innerCanvas->SetOverrideSorting(true);
  EXPECT_EQ(innerCanvas->GetSortingOrder(), 50);
  EXPECT_EQ(deepestCanvas->GetSortingOrder(), 50) << "inherits the nearest overriding canvas";
  deepestCanvas->SetOverrideSorting(true);
  EXPECT_EQ(deepestCanvas->GetSortingOrder(), 7);

  EXPECT_TRUE(root->IsRootCanvas());
  EXPECT_EQ(deepestCanvas->RootCanvas(), root);
  // The search for a parent canvas passes over the disabled one and goes on up to the root.
  innerCanvas->SetEnabled(false);  // a disabled canvas does not count
  EXPECT_EQ(deepestCanvas->ParentCanvas(), root);
}

TEST_F(CanvasTest, RaycastOrdersBySortingOrderThenHierarchy) {
  Canvas* canvas = MakeCanvas();
  SceneObject* back = MakeRect("Back", canvas->GetSceneObject(), 0, 0, 400, 400);
  back->AddComponent<Image>();
  SceneObject* child = MakeRect("Child", back, 50, 50, 100, 100);
  child->AddComponent<Image>();
  SceneObject* front = MakeRect("Front", canvas->GetSceneObject(), 0, 0, 200, 200);
  front->AddComponent<Image>();
  SceneObject* popup = MakeRect("Popup", back, 0, 0, 300, 300);  // earlier in the tree, own sorting on top
  popup->AddComponent<Image>();
  auto* popupCanvas = popup->AddComponent<Canvas>();
  popupCanvas->SetOverrideSorting(true);
  popupCanvas->SetSortingOrder(10);
  SceneObject* ignored = MakeRect("NotATarget", canvas->GetSceneObject(), 0, 0, 800, 600);
  ignored->AddComponent<Image>()->SetRaycastTarget(false);

  auto* raycaster = canvas->GetSceneObject()->GetComponent<GraphicRaycaster>();
  // All four rectangles contain (60, 60). The popup wins by its order of 10 although it sits under
  // the first sibling. Among the rest, a later sibling lies above an earlier one with its
  // children, and a child above its parent. The root's raycaster also reports the nested canvas.
  EXPECT_EQ(raycaster->RaycastObjects({60, 60}), (std::vector<SceneObject*>{popup, front, child, back}));
  EXPECT_EQ(raycaster->RaycastObjects({350, 350}), (std::vector<SceneObject*>{back}));
  // Only the rectangle with its raycast target switched off covers this point, so nothing is hit.
  EXPECT_TRUE(raycaster->RaycastObjects({700, 500}).empty());

  // Two ways of dropping out: an inactive object, and an active object whose image is disabled.
  front->SetActive(false);
  popup->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(raycaster->RaycastObjects({60, 60}), (std::vector<SceneObject*>{child, back}));
}

TEST_F(CanvasTest, CanvasGroupsMultiplyAlphaAndCanStopRaycastsAndInteraction) {
  Canvas* canvas = MakeCanvas();
  SceneObject* panel = MakeRect("Panel", canvas->GetSceneObject(), 0, 0, 400, 400);
  auto* outer = panel->AddComponent<CanvasGroup>();
  outer->SetAlpha(0.5f);
  SceneObject* item = MakeRect("Item", panel, 0, 0, 100, 100);
  auto* inner = item->AddComponent<CanvasGroup>();
  inner->SetAlpha(0.4f);
  auto* image = item->AddComponent<Image>();
  image->SetColor({1, 0, 0, 0.5f});

  // Group alphas multiply along the parents: 0.5 * 0.4 = 0.2. The image's own alpha of 0.5 then
  // gives 0.1, and the colour channels stay as they are.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*item), 0.2f);
  EXPECT_FLOAT_EQ(image->EffectiveColor().a, 0.1f);
  EXPECT_FLOAT_EQ(image->EffectiveColor().r, 1.0f);
  inner->SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*item), 0.4f);
  // Parents count again before the outer group is disabled, so that the 0.4 below comes from the
  // disabling and not from the ignore flag.
  inner->SetIgnoreParentGroups(false);
  outer->SetEnabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*item), 0.4f);
  outer->SetEnabled(true);
  // Alpha is clamped to 1.
  outer->SetAlpha(7.0f);
  EXPECT_FLOAT_EQ(outer->Alpha(), 1.0f);

  auto* raycaster = canvas->GetSceneObject()->GetComponent<GraphicRaycaster>();
  // The panel carries a group but no image, so the item is the only possible hit.
  EXPECT_EQ(raycaster->RaycastObjects({10, 10}).size(), 1u);
  outer->SetBlocksRaycasts(false);
  EXPECT_TRUE(raycaster->RaycastObjects({10, 10}).empty());

  auto* button = item->AddComponent<Button>();
  EXPECT_TRUE(button->IsInteractable());
  // The outer group's flag reaches the button through the inner group, although the button's own
  // setting was not touched.
  outer->SetInteractable(false);
  EXPECT_FALSE(button->IsInteractable());
}

// Appends "<object>:<event>" to a shared log, so the order across several objects can be compared.
// It takes drags as well as presses, which makes the object carrying it the drag handler for
// children that have none.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  void OnPointerEnter(PointerEventData&) override { log->push_back(Name() + ":enter"); }
  void OnPointerExit(PointerEventData&) override { log->push_back(Name() + ":exit"); }
  void OnPointerDown(PointerEventData&) override { log->push_back(Name() + ":down"); }
  void OnPointerUp(PointerEventData&) override { log->push_back(Name() + ":up"); }
  void OnBeginDrag(PointerEventData&) override { log->push_back(Name() + ":begin"); }
  void OnDrag(PointerEventData&) override { log->push_back(Name() + ":drag"); }
  void OnEndDrag(PointerEventData&) override { log->push_back(Name() + ":end"); }
  std::string Name() const { return GetSceneObject()->GetName(); }
  // Must be set before the first event arrives, since the handlers use it without a check.
  std::vector<std::string>* log = nullptr;
};

// Hover and press only: drags go to the parent.
class PressRecorder : public Component,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IPointerDownHandler,
                      public IPointerUpHandler {
 public:
  void OnPointerEnter(PointerEventData&) override { log->push_back(Name() + ":enter"); }
  void OnPointerExit(PointerEventData&) override { log->push_back(Name() + ":exit"); }
  void OnPointerDown(PointerEventData&) override { log->push_back(Name() + ":down"); }
  void OnPointerUp(PointerEventData&) override { log->push_back(Name() + ":up"); }
  std::string Name() const { return GetSceneObject()->GetName(); }
  std::vector<std::string>* log = nullptr;
};

// Puts an 80 high and 200 wide button at (100, 100) on a canvas and counts its clicks. A point
// such as (150, 120) hits it, (50, 50) does not.
class EventSystemTest : public UiFixture {
 protected:
  EventSystemTest() {
    canvas = MakeCanvas();
    events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    SceneObject* okObject = MakeRect("Ok", canvas->GetSceneObject(), 100, 100, 200, 80);
    okObject->AddComponent<Image>();
    ok = okObject->AddComponent<Button>();
    ok->OnClick().AddListener([this] { ++clicks; });
  }
  Canvas* canvas;
  EventSystem* events;
  Button* ok;
  int clicks = 0;
};

TEST_F(EventSystemTest, ClickThroughTheRaycasterReachesTheButton) {
  events->Click({150, 120});
  EXPECT_EQ(clicks, 1);
  events->Click({50, 50});  // beside it
  EXPECT_EQ(clicks, 1);

  // Released elsewhere: no click.
  events->PointerDown({150, 120});
  // The press was on the button, but a click also needs the release there.
  events->PointerUp({500, 500});
  EXPECT_EQ(clicks, 1);

  // A child without a click handler forwards to the button.
  SceneObject* label = MakeRect("Label", ok->GetSceneObject(), 0, 0, 50, 50);
  label->AddComponent<Image>();
  // (110, 110) lies on the label, which covers the button's corner and takes the hit.
  events->Click({110, 110});
  EXPECT_EQ(clicks, 2);

  ok->SetInteractable(false);
  events->Click({150, 120});
  EXPECT_EQ(clicks, 2);
  ok->SetInteractable(true);
  // Covered by a graphic on a higher-sorted canvas: the cover takes the click.
  SceneObject* cover = MakeRect("Cover", canvas->GetSceneObject(), 0, 0, 800, 600);
  cover->AddComponent<Image>();
  cover->AddComponent<Canvas>()->SetOverrideSorting(true);
  cover->GetComponent<Canvas>()->SetSortingOrder(5);
  // First in the hierarchy, the cover would lie behind the button, so only its canvas order of 5
  // can put it in front.
  cover->GetTransform()->SetAsFirstSibling();
  events->Click({150, 120});
  EXPECT_EQ(clicks, 2);
  // The cover still lies on top, but rays pass through it and the button is clicked again.
  cover->GetComponent<Image>()->SetRaycastTarget(false);
  events->Click({150, 120});
  EXPECT_EQ(clicks, 3);
}

TEST_F(EventSystemTest, EnterExitDownUpAndDragReachTheirHandlers) {
  std::vector<std::string> log;
  SceneObject* list = MakeRect("List", canvas->GetSceneObject(), 400, 0, 400, 600);
  list->AddComponent<Image>();
  list->AddComponent<Recorder>()->log = &log;
  SceneObject* row = MakeRect("Row", list, 0, 0, 400, 100);
  row->AddComponent<Image>();
  auto* rowButton = row->AddComponent<Button>();
  int rowClicks = 0;
  rowButton->OnClick().AddListener([&] { ++rowClicks; });
  row->AddComponent<PressRecorder>()->log = &log;

  events->PointerMove({410, 10});
  // Entering a child enters its parents too, outermost first.
  EXPECT_EQ(log, (std::vector<std::string>{"List:enter", "Row:enter"}));
  log.clear();
  // Still inside the list, so only the row is left.
  events->PointerMove({410, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"Row:exit"}));
  log.clear();

  // Press on the row, drag: the list drags and the row's click is cancelled.
  events->PointerDown({410, 50});
  events->PointerMove({410, 55});  // under the threshold
  // Now 40 away from the press, so the drag begins. The row has no drag handler and the list takes
  // it, and because that is another object the row's press is ended at once with an up.
  events->PointerMove({410, 90});
  // The release is still over the row and would otherwise click it. Only the list hears of it, as
  // the row has already had its up.
  events->PointerUp({410, 90});
  EXPECT_EQ(log, (std::vector<std::string>{"Row:enter", "Row:down", "List:begin", "Row:up", "List:drag", "List:end"}));
  EXPECT_EQ(rowClicks, 0);
  // Without moving it clicks.
  events->Click({410, 50});
  EXPECT_EQ(rowClicks, 1);
  EXPECT_TRUE(events->IsPointerOverObject());
}

TEST_F(EventSystemTest, ClicksWithinTheIntervalCount) {
  events->Click({150, 120});
  // The world has not been stepped in between, so no time separates the two clicks and they count
  // as a pair.
  events->Click({150, 120});
  EXPECT_EQ(events->Pointer(0)->clickCount, 2);
  // One second is longer than the interval, so counting starts again at 1.
  world.Step(1.0);
  events->Click({150, 120});
  EXPECT_EQ(events->Pointer(0)->clickCount, 1);
}

}  // namespace
}  // namespace engine
