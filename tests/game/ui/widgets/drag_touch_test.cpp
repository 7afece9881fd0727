// Drags, snapping, touch pass-through, drop-on-everything and the
// world-anchored element, all driven through the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/ui/button.h"
#include "game/ui/widgets/drag.h"
#include "game/ui/widgets/novice_guide_ui_effect.h"
#include "game/ui/widgets/touch_pass.h"
#include "game/ui/widgets/ui_fixed_object.h"
#include "tests/game/ui/widgets/widgets_fixture.h"

namespace Brackenly::UI::test {
namespace {

class Clicks : public engine::Component, public engine::IPointerClickHandler {
 public:
  const char* TypeName() const override { return "Clicks"; }
  void OnPointerClick(engine::PointerEventData&) override { ++count; }
  int count = 0;
};

class Drops : public engine::Component, public engine::IDropHandler {
 public:
  const char* TypeName() const override { return "Drops"; }
  void OnDrop(engine::PointerEventData& data) override {
    ++count;
    pressRaycast = data.pointerPressRaycast.lock().get();
  }
  int count = 0;
  engine::SceneObject* pressRaycast = nullptr;
};

class Drags : public engine::Component,
              public engine::IInitializePotentialDragHandler,
              public engine::IDragHandler,
              public engine::IEndDragHandler {
 public:
  const char* TypeName() const override { return "Drags"; }
  void OnInitializePotentialDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData&) override { ++drags; }
  void OnEndDrag(engine::PointerEventData&) override { ++ends; }
  int drags = 0;
  int ends = 0;
};

class DragTouchTest : public WidgetsTest {
 protected:
  // A drag image of 100x100 inside a 600x200 container, both centred on
  // the same point; the image snaps to the edges.
  UIDragImage* MakeDragImage(bool lockUpDown) {
    // Centred on the screen point (400, 200), so local x is 0 in the middle.
    engine::SceneObject* box = ImageAt("Container", 400, 200, 600, 200);
    box->GetRectTransform()->SetPivot({0.5f, 0.5f});
    box->GetComponent<engine::Image>()->SetRaycastTarget(false);
    engine::SceneObject* image = world.CreateObject("Image", box->GetTransform(), engine::TransformKind::Rect);
    image->GetRectTransform()->SetSizeDelta({100, 100});
    image->AddComponent<engine::Image>();
    auto* drag = image->AddComponent<UIDragImage>();
    drag->SetContainer(box->GetRectTransform());
    drag->SetLockUpDown(lockUpDown);
    drag->SetAdsorbLeftRight(true);
    world.Step(0.0);  // Start: the ranges
    return drag;
  }
  glm::vec3 LocalOf(engine::Component* c) { return c->GetSceneObject()->GetTransform()->LocalPosition(); }
};

TEST_F(DragTouchTest, DragImageClampsSnapsAndIgnoresClicksWhileMoving) {
  UIDragImage* drag = MakeDragImage(false);
  EXPECT_EQ(drag->RangeMaxX(), glm::vec2(-250, 250));
  EXPECT_EQ(drag->RangeMaxY(), glm::vec2(-50, 50));
  int clicks = 0;
  drag->OnClick().AddListener([&] { ++clicks; });
  // The image's centre is the screen point (400, 200); the drag begins
  // where the pointer passes the threshold, and keeps that grab offset.
  events->PointerDown({400, 200});
  events->PointerMove({400, 215});
  EXPECT_EQ(LocalOf(drag), glm::vec3(0, 0, 0));
  events->PointerMove({900, 600});  // far past the container: clamped
  EXPECT_EQ(LocalOf(drag), glm::vec3(250, 50, 0));
  events->PointerMove({420, 225});
  EXPECT_EQ(LocalOf(drag), glm::vec3(20, 10, 0));
  events->PointerUp({420, 225});
  EXPECT_TRUE(drag->IsStartAdsorb());
  world.Step(0.05);  // 2000 units/s: 100 of the 230 to go
  EXPECT_NEAR(LocalOf(drag).x, 120.0f, 1e-3);
  events->Click({520, 210});  // on the image during the snap: ignored
  EXPECT_EQ(clicks, 0);
  RunFor(0.2);
  EXPECT_EQ(LocalOf(drag), glm::vec3(250, 10, 0));  // never past the edge
  EXPECT_FALSE(drag->IsDragImage());
  events->Click({650, 210});
  EXPECT_EQ(clicks, 1);
}

TEST_F(DragTouchTest, ReleasedOnTheSnapEdgeTheImageIsIdleAtOnce) {
  UIDragImage* drag = MakeDragImage(true);
  EXPECT_EQ(drag->RangeMaxY(), glm::vec2(0, 0));
  int clicks = 0;
  drag->OnClick().AddListener([&] { ++clicks; });
  events->PointerDown({400, 200});
  events->PointerMove({420, 300});
  events->PointerMove({300, 380});  // left of centre, far up
  EXPECT_EQ(LocalOf(drag).y, 0.0f);  // locked
  events->PointerMove({150, 200});   // exactly on the left edge (-250)
  events->PointerUp({150, 200});
  EXPECT_EQ(LocalOf(drag), glm::vec3(-250, 0, 0));
  EXPECT_FALSE(drag->IsStartAdsorb());
  EXPECT_FALSE(drag->IsDragImage());
  events->Click({150, 200});
  EXPECT_EQ(clicks, 1);
}

TEST_F(DragTouchTest, TouchPassHandsClicksToTheFirstHandlerBeneath) {
  engine::SceneObject* control = ImageAt("Control", 0, 0, 200, 200);
  auto* controlClicks = control->AddComponent<Clicks>();
  engine::SceneObject* layer = ImageAt("Layer", 0, 0, 800, 600);
  layer->AddComponent<UITouchPass>();
  events->Click({50, 50});
  EXPECT_EQ(controlClicks->count, 1);

  // A raycast-target image without a click handler between them swallows it.
  engine::SceneObject* cover = ImageAt("Cover", 0, 0, 100, 100);
  cover->GetTransform()->SetSiblingIndex(1);  // above the control, below the layer
  events->Click({50, 50});
  EXPECT_EQ(controlClicks->count, 1);
  cover->GetComponent<engine::Image>()->SetRaycastTarget(false);
  events->Click({50, 50});
  EXPECT_EQ(controlClicks->count, 2);

  // The handler is found on the hit's ancestor.
  ImageAt("Label", 150, 150, 40, 40, control);
  events->Click({160, 160});
  EXPECT_EQ(controlClicks->count, 3);
}

TEST_F(DragTouchTest, TwoTouchPassLayersStopAtTheLowerLayer) {
  engine::SceneObject* control = ImageAt("Control", 0, 0, 200, 200);
  auto* controlClicks = control->AddComponent<Clicks>();
  ImageAt("Lower", 0, 0, 800, 600)->AddComponent<UITouchPass>();
  ImageAt("Upper", 0, 0, 800, 600)->AddComponent<UITouchPass>();
  events->Click({50, 50});
  EXPECT_EQ(controlClicks->count, 0);
}

TEST_F(DragTouchTest, TouchPassKeepsTheDragReceiverUntilTheDragEnds) {
  engine::SceneObject* list = ImageAt("List", 0, 0, 400, 400);
  auto* drags = list->AddComponent<Drags>();
  engine::SceneObject* layer = ImageAt("Layer", 0, 0, 800, 600);
  auto* pass = layer->AddComponent<UITouchPass>();
  events->PointerDown({50, 50});
  EXPECT_EQ(pass->CacheSceneObject(), list);
  events->PointerMove({50, 100});
  events->PointerMove({50, 150});
  events->PointerUp({500, 500});  // ends off the list: still its drag (one more move first)
  EXPECT_EQ(drags->drags, 3);
  EXPECT_EQ(drags->ends, 1);
  EXPECT_EQ(pass->CacheSceneObject(), nullptr);
}

TEST_F(DragTouchTest, DropAllSendsTheDropToEveryHitBeneath) {
  engine::SceneObject* slotA = ImageAt("SlotA", 0, 0, 300, 300);
  engine::SceneObject* slotB = ImageAt("SlotB", 0, 0, 200, 200);
  engine::SceneObject* slotChild = ImageAt("Child", 0, 0, 100, 100, slotB);  // no drop handler of its own
  auto* dropsA = slotA->AddComponent<Drops>();
  auto* dropsB = slotB->AddComponent<Drops>();
  engine::SceneObject* piece = ImageAt("Piece", 400, 400, 100, 100);
  auto* drag = piece->AddComponent<UIDrag>();
  drag->Initialized();
  drag->SetOpModeForModelRotation(OpMode::EnablePosition);
  drag->SetDropAll(true);
  events->PointerDown({410, 410});
  events->PointerMove({200, 200});
  events->PointerMove({50, 50});
  // Precise: the offset between the pointer and the piece where the drag
  // began, (200, 200), stays.
  EXPECT_EQ(piece->GetTransform()->Position(), glm::vec3(250, 250, 0));
  events->PointerUp({50, 50});
  // The usual drop reaches the nearest handler of the top hit once; the
  // drop-all pass gives every hit except the piece its own drop.
  EXPECT_EQ(dropsB->count, 2);  // the system's drop (Child -> SlotB), then SlotB's own
  EXPECT_EQ(dropsA->count, 1);
  EXPECT_EQ(dropsA->pressRaycast, slotA);
  (void)slotChild;
}

TEST_F(DragTouchTest, GuideTapInsideTheHoleIsPassedThroughThenReported) {
  engine::SceneObject* control = ImageAt("Control", 100, 100, 100, 100);
  auto* controlClicks = control->AddComponent<Clicks>();
  engine::SceneObject* overlay = ImageAt("Overlay", 0, 0, 800, 600);
  engine::SceneObject* hole = MakeRect("CircleBG", overlay, 100, 100, 100, 100);
  auto* guide = overlay->AddComponent<NoviceGuideUIEffect>();
  guide->SetTapAreas(hole->GetRectTransform(), nullptr);
  int reported = 0;
  guide->PlayGuide(false, 1, 150, 150, 0.5f, 60, 0, 0, nullptr, [&] { ++reported; });
  events->Click({150, 150});  // m_IsOver is false: nothing
  EXPECT_EQ(controlClicks->count, 0);
  EXPECT_EQ(reported, 0);
  guide->SetIsOver(true);
  events->Click({150, 150});
  EXPECT_EQ(controlClicks->count, 1);
  EXPECT_EQ(reported, 1);
  events->Click({400, 400});  // outside the hole
  events->PointerDown({150, 150}, -1, engine::PointerButton::Right);
  events->PointerUp({150, 150}, -1, engine::PointerButton::Right);
  EXPECT_EQ(controlClicks->count, 1);
  EXPECT_EQ(reported, 1);
}

TEST_F(DragTouchTest, FixedObjectFollowsItsTargetOrIsPlacedOnce) {
  engine::SceneObject* cameraObject = world.CreateObject("Main Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetOrthographicSize(300);  // 1 world unit = 1 pixel on a 600-pixel-high screen
  cameraObject->GetTransform()->SetPosition({0, 0, -10});
  engine::SceneObject* target = world.CreateObject("Role");
  target->GetTransform()->SetPosition({10, 20, 0});
  engine::SceneObject* tag = MakeRect("Tag", canvas->GetSceneObject(), 0, 0, 50, 20);
  auto* fixed = tag->AddComponent<UIFixedObject>();
  fixed->worldCamera = engine::WeakFrom(camera);
  fixed->offset = {0, 5, 0};
  const glm::vec3 canvasCentre = canvas->GetSceneObject()->GetRectTransform()->LocalPosition();

  // Where the element must sit for a world point: its screen point in the canvas's space.
  auto expectAt = [&](glm::vec3 worldPoint) {
    glm::vec3 screen = camera->WorldToScreenPoint(worldPoint);
    glm::vec3 local = tag->GetTransform()->LocalPosition();
    EXPECT_NEAR(local.x, screen.x - canvasCentre.x, 1e-3);
    EXPECT_NEAR(local.y, screen.y - canvasCentre.y, 1e-3);
  };

  fixed->SetTargetTransform(target->GetTransform());  // placed at once
  expectAt({10, 25, 0});
  target->GetTransform()->SetPosition({30, 20, 0});
  world.Step(0.02);
  expectAt({30, 25, 0});

  fixed->SetIsOnce(true);
  world.Step(0.02);  // placed once more, then the target is dropped
  glm::vec3 placed = tag->GetTransform()->LocalPosition();
  EXPECT_EQ(fixed->TargetTransform(), nullptr);
  cameraObject->GetTransform()->SetPosition({100, 0, -10});
  world.Step(0.02);
  EXPECT_EQ(tag->GetTransform()->LocalPosition(), placed);

  fixed->SetShowPoint(0, 0);  // (0, 5, 0) through the moved camera
  expectAt({0, 5, 0});
}

}  // namespace
}  // namespace Brackenly::UI::test
