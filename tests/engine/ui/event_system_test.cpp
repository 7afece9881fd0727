// The event system end to end: pointer input from several fingers and
// mouse buttons, every event kind reaching the nearest handler, selection,
// sending by kind, and raycasts through targets and canvas groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using test::UiFixture;

// Logs "<object>:<event>[:<button>]" for every kind it handles.
class AllEvents : public Component,
                  public IPointerEnterHandler,
                  public IPointerExitHandler,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler,
                  public IInitializePotentialDragHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler,
                  public IDropHandler,
                  public IScrollHandler,
                  public ISelectHandler,
                  public IDeselectHandler,
                  public ISubmitHandler,
                  public IMoveHandler {
 public:
  const char* TypeName() const override { return "AllEvents"; }
  void OnPointerEnter(PointerEventData& d) override { Log("enter", d); }
  void OnPointerExit(PointerEventData& d) override { Log("exit", d); }
  void OnPointerDown(PointerEventData& d) override { Log("down", d); }
  void OnPointerUp(PointerEventData& d) override { Log("up", d); }
  void OnPointerClick(PointerEventData& d) override { Log("click", d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Log("init", d); }
  void OnBeginDrag(PointerEventData& d) override { Log("begin", d); }
  void OnDrag(PointerEventData& d) override { Log("drag", d); }
  void OnEndDrag(PointerEventData& d) override { Log("end", d); }
  void OnDrop(PointerEventData& d) override { Log("drop", d); }
  void OnScroll(PointerEventData& d) override { Log("scroll", d); }
  void OnSelect(PointerEventData& d) override { Log("select", d); }
  void OnDeselect(PointerEventData& d) override { Log("deselect", d); }
  void OnSubmit(PointerEventData& d) override { Log("submit", d); }
  void OnMove(PointerEventData& d) override { Log("move", d); }

  // Has to point at a log before any event is sent, because Log uses it unchecked. The fixture's
  // Target sets it.
  std::vector<std::string>* log = nullptr;
  // Keeps the expected lists short in tests where hover, selection and drag events would only be
  // noise.
  bool onlyPresses = false;  // log down/up/click only

 private:
  // Only the right button leaves a suffix: a right press on "Button" becomes "Button:down:right",
  // a left one "Button:down".
  void Log(const char* what, const PointerEventData& d) {
    std::string w = what;
    if (onlyPresses && w != "down" && w != "up" && w != "click") return;
    std::string entry = GetSceneObject()->GetName() + ":" + w;
    if (d.button == PointerButton::Right) entry += ":right";
    log->push_back(entry);
  }
};

// Handles clicks and nothing else, so presses on its object pass on to an ancestor while the click
// stops here.
class ClickOnly : public Component, public IPointerClickHandler {
 public:
  const char* TypeName() const override { return "ClickOnly"; }
  void OnPointerClick(PointerEventData&) override { ++clicks; }
  int clicks = 0;
};

// Provides a canvas, an event system and one log shared by all targets, so a test can compare the
// order of events between objects as well as within one.
class EventSystemKindsTest : public UiFixture {
 protected:
  EventSystemKindsTest() {
    canvas = MakeCanvas();
    events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  }
  // An image (a raycast target) with a recorder.
  SceneObject* Target(const std::string& name, SceneObject* parent, float x, float y, float w, float h) {
    SceneObject* o = MakeRect(name, parent, x, y, w, h);
    o->AddComponent<Image>();
    o->AddComponent<AllEvents>()->log = &log;
    return o;
  }
  // Keeps the order of the raycast results, frontmost first, and reduces each hit to its name.
  std::vector<std::string> Names(glm::vec2 at) {
    std::vector<std::string> names;
    for (const auto& hit : events->RaycastAll(at)) names.push_back(hit.object->GetName());
    return names;
  }

  Canvas* canvas;
  EventSystem* events;
  std::vector<std::string> log;
};

// One gesture traced through all its stages. Selection comes before the down, and the drag is
// announced to its handler on the press, before any movement.
TEST_F(EventSystemKindsTest, PressDragDropAndReleaseSendEveryKindInOrder) {
  Target("Source", canvas->GetSceneObject(), 0, 0, 100, 100);
  Target("Bin", canvas->GetSceneObject(), 300, 0, 100, 100);
  events->PointerDown({50, 50});
  events->PointerMove({80, 50});   // past the threshold: the drag begins
  // Hover is updated before the drag is reported, so the exit and enter come first. The drag still
  // goes to the source, wherever the pointer is.
  events->PointerMove({350, 50});  // over the bin
  // The source both took the press and handles the drag, so its press lasts until the release,
  // unlike a drag taken over by a parent. The bin gets the drop before the source gets the end. No
  // click follows, because the release is not over the source.
  events->PointerUp({350, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"Source:enter", "Source:select", "Source:down", "Source:init",
                                           "Source:begin", "Source:drag", "Source:exit", "Bin:enter", "Source:drag",
                                           "Source:up", "Bin:drop", "Source:end"}));
}

TEST_F(EventSystemKindsTest, HandlersAreFoundOnTheNearestAncestor) {
  SceneObject* row = Target("Row", canvas->GetSceneObject(), 0, 0, 200, 100);
  SceneObject* icon = MakeRect("Icon", row, 10, 10, 20, 20);
  icon->AddComponent<Image>();  // a raycast target without handlers
  auto* clicks = icon->AddComponent<ClickOnly>();
  row->GetComponent<AllEvents>()->onlyPresses = true;
  // Each event kind looks for its own handler, starting from the object hit. Down and up find none
  // on the icon and climb to the row, while the click stops at the icon and the row does not see
  // it.
  events->Click({15, 15});  // the icon handles clicks itself, the row the press
  EXPECT_EQ(clicks->clicks, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Row:down", "Row:up"}));
  log.clear();
  // Beside the icon, which ends at (30, 30), the row itself is hit and handles all three.
  events->Click({100, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"Row:down", "Row:up", "Row:click"}));
  EXPECT_EQ(event_dispatch::GetEventHandler(icon, EventKind::Scroll), row);
  EXPECT_EQ(event_dispatch::GetEventHandler(icon, EventKind::PointerClick), icon);
  // The search goes upward only: the row below the canvas could take a drop but is not considered.
  EXPECT_EQ(event_dispatch::GetEventHandler(canvas->GetSceneObject(), EventKind::Drop), nullptr);
}

TEST_F(EventSystemKindsTest, TwoFingersPressDragAndClickIndependently) {
  SceneObject* left = Target("Left", canvas->GetSceneObject(), 0, 0, 100, 100);
  SceneObject* right = Target("Right", canvas->GetSceneObject(), 400, 0, 100, 100);
  left->GetComponent<AllEvents>()->onlyPresses = true;
  right->GetComponent<AllEvents>()->onlyPresses = true;
  events->PointerDown({50, 50}, 1);
  events->PointerDown({450, 50}, 2);
  // Finger 2 goes through press, release and click while finger 1 is held, so the state of a press
  // must be kept for each pointer id.
  events->PointerUp({450, 50}, 2);  // the second finger clicks while the first is down
  events->PointerUp({50, 50}, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Left:down", "Right:down", "Right:up", "Right:click", "Left:up",
                                           "Left:click"}));
  ASSERT_NE(events->Pointer(1), nullptr);
  ASSERT_NE(events->Pointer(2), nullptr);
  // The data of both pointers remains after their release, and neither finger has overwritten the
  // other's press position.
  EXPECT_EQ(events->Pointer(1)->pressPosition, glm::vec2(50, 50));
  EXPECT_EQ(events->Pointer(2)->pressPosition, glm::vec2(450, 50));
}

// Two buttons share one pointer id here, so the press is kept for each button as well. Released in
// the other order, each still gets its own up and click.
TEST_F(EventSystemKindsTest, MouseButtonsKeepTheirOwnPress) {
  SceneObject* button = Target("Button", canvas->GetSceneObject(), 0, 0, 100, 100);
  button->GetComponent<AllEvents>()->onlyPresses = true;
  const int mouse = -1;
  events->PointerDown({50, 50}, mouse, PointerButton::Left);
  events->PointerDown({50, 50}, mouse, PointerButton::Right);
  events->PointerUp({50, 50}, mouse, PointerButton::Right);  // ends only the right press
  // Checked while the left button is still held: the right release must leave the left press
  // alone.
  EXPECT_TRUE(events->Pointer(mouse, PointerButton::Left)->pressed);
  EXPECT_FALSE(events->Pointer(mouse, PointerButton::Right)->pressed);
  events->PointerUp({50, 50}, mouse, PointerButton::Left);
  EXPECT_EQ(log, (std::vector<std::string>{"Button:down", "Button:down:right", "Button:up:right",
                                           "Button:click:right", "Button:up", "Button:click"}));
}

TEST_F(EventSystemKindsTest, SelectionTakesSubmitAndMoveAndFollowsPresses) {
  Target("A", canvas->GetSceneObject(), 0, 0, 100, 100);
  Target("B", canvas->GetSceneObject(), 200, 0, 100, 100);
  EXPECT_FALSE(events->Submit());  // nothing selected
  // A click selects what it hits. Clearing the log afterwards leaves only the events that follow
  // from the selection.
  events->Click({50, 50});
  log.clear();
  EXPECT_TRUE(events->Submit());
  EXPECT_TRUE(events->Move({1, 0}));
  // The pointer was still over A after the click, so the press first moves the hover across and
  // then the selection. The old object is deselected before the new one is selected, and both
  // happen before the down.
  events->PointerDown({250, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"A:submit", "A:move", "A:exit", "B:enter", "A:deselect", "B:select",
                                           "B:down", "B:init"}));
  EXPECT_EQ(events->CurrentSelectedGameObject()->GetName(), "B");
  // Passing null clears the selection.
  events->SetSelectedGameObject(nullptr);
  EXPECT_EQ(events->CurrentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemKindsTest, EventsAreSentToAGivenObjectByKind) {
  SceneObject* a = Target("A", canvas->GetSceneObject(), 0, 0, 100, 100);
  SceneObject* child = MakeRect("Child", a, 0, 0, 10, 10);
  PointerEventData data;
  EXPECT_TRUE(event_dispatch::Execute(a, EventKind::Drop, data));
  // The parent could handle the drop, but Execute does not climb. ExecuteHierarchy does, and
  // returns the object that took the event.
  EXPECT_FALSE(event_dispatch::Execute(child, EventKind::Drop, data));  // to the object itself only
  EXPECT_EQ(event_dispatch::ExecuteHierarchy(child, EventKind::Submit, data), a);
  EXPECT_EQ(log, (std::vector<std::string>{"A:drop", "A:submit"}));
  // A destroyed object receives nothing (held here so the pointer stays valid).
  std::shared_ptr<Object> keep = a->shared_from_this();
  // The extra owner keeps the object's memory alive, so the call below tests for a destroyed
  // object and not a dangling pointer.
  world.DestroyImmediate(a);
  EXPECT_FALSE(event_dispatch::Execute(a, EventKind::Drop, data));
}

TEST_F(EventSystemKindsTest, RaycastAllIsFrontToBackAndHonoursTargetsAndGroups) {
  SceneObject* back = Target("Back", canvas->GetSceneObject(), 0, 0, 400, 400);
  SceneObject* middle = Target("Middle", canvas->GetSceneObject(), 0, 0, 200, 200);
  SceneObject* front = Target("Front", middle, 0, 0, 100, 100);
  // All three cover (50, 50). Front is a child of Middle and lies above it, and Middle is a later
  // sibling of Back. At (300, 300) only Back, 400 wide and high, is left.
  EXPECT_EQ(Names({50, 50}), (std::vector<std::string>{"Front", "Middle", "Back"}));
  EXPECT_EQ(Names({300, 300}), (std::vector<std::string>{"Back"}));

  // Switches off one image only: the child on top of it can still be hit.
  middle->GetComponent<Image>()->SetRaycastTarget(false);
  EXPECT_EQ(Names({50, 50}), (std::vector<std::string>{"Front", "Back"}));
  // A group that does not block raycasts hides its whole subtree.
  auto* group = middle->AddComponent<CanvasGroup>();
  // Unlike the image's flag, the group's flag covers the subtree, so Front disappears as well.
  group->SetBlocksRaycasts(false);
  EXPECT_EQ(Names({50, 50}), (std::vector<std::string>{"Back"}));
  // ... unless a group below it ignores its parents.
  auto* own = front->AddComponent<CanvasGroup>();
  own->SetIgnoreParentGroups(true);
  EXPECT_EQ(Names({50, 50}), (std::vector<std::string>{"Front", "Back"}));
  // A non-interactable group still lets rays through.
  group->SetBlocksRaycasts(true);
  group->SetInteractable(false);
  // Middle stays out of the list because its image is still no raycast target.
  EXPECT_EQ(Names({50, 50}), (std::vector<std::string>{"Front", "Back"}));
  // A later root canvas with a higher order lies in front.
  SceneObject* top = MakeCanvas("Top")->GetSceneObject();
  top->GetComponent<Canvas>()->SetSortingOrder(3);
  Target("Popup", top, 0, 0, 60, 60);
  EXPECT_EQ(Names({50, 50}), (std::vector<std::string>{"Popup", "Front", "Back"}));
  // Starts with five stale entries to show that the results replace the old contents: one hit at
  // (300, 300) leaves exactly one element.
  std::vector<RaycastResult> reused(5);
  events->RaycastAll({300, 300}, reused);
  ASSERT_EQ(reused.size(), 1u);
  EXPECT_EQ(reused[0].object, back);
}

TEST_F(EventSystemKindsTest, AnObjectDestroyedDuringAPressGetsNoMoreEvents) {
  SceneObject* a = Target("A", canvas->GetSceneObject(), 0, 0, 100, 100);
  events->PointerDown({50, 50});
  // The object goes away while it is pressed and selected, so the event system still has it
  // recorded from the press.
  world.DestroyImmediate(a);
  // Drops the events of the press, so that anything logged from here on was sent after the
  // destruction.
  log.clear();
  // 40 away from the press, enough to begin a drag on a living object. Neither that nor the
  // release may reach the destroyed one, and the selection reads as null.
  events->PointerMove({90, 50});
  events->PointerUp({90, 50});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(events->CurrentSelectedGameObject(), nullptr);
}

}  // namespace
}  // namespace engine
