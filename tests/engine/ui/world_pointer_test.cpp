// Pointer events on world objects: a camera's 2D raycaster finds colliders
// under the pointer for the event system, event triggers turn the events
// into callbacks; and world-space labels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/physics2d/polygon_collider2d.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/physics2d_raycaster.h"
#include "engine/ui/world_text_label.h"

namespace engine {
namespace {

// A 1000 x 1000 screen over an orthographic camera at z -10 that sees
// x, y in -5..5: screen (500, 500) is the world origin, 100 px a unit.
class WorldPointerTest : public ::testing::Test {
 protected:
  // The screen size is set before the camera exists, since the pixel positions in the tests depend
  // on it. The camera and its raycaster share one object; the event system sits on another.
  void SetUp() override {
    SetScreenSize(1000, 1000);
    SceneObject* cameraObject = world.CreateObject("Camera");
    cameraObject->GetTransform()->SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<Camera>();
    raycaster = cameraObject->AddComponent<Physics2DRaycaster>();
    events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  }
  // The screen size is global and would otherwise carry over into other tests.
  void TearDown() override { SetScreenSize(kDefaultScreenSize.width, kDefaultScreenSize.height); }

  // A unit square sprite with a collider and a trigger logging its events.
  EventTrigger* Card(const std::string& name, glm::vec3 position, int order = 0) {
    SceneObject* object = world.CreateObject(name);
    object->GetTransform()->SetPosition(position);
    object->AddComponent<SpriteRenderer>()->SetSortingOrder(order);
    object->AddComponent<PolygonCollider2D>();
    auto* trigger = object->AddComponent<EventTrigger>();
    // One listener per event type, all writing "<tag> <name>" to the shared log. As these are
    // registered first, a listener a test adds later runs after them.
    for (auto [type, tag] : {std::pair{EventTriggerType::PointerClick, "click"}, {EventTriggerType::PointerDown, "down"},
                             {EventTriggerType::BeginDrag, "begin"}, {EventTriggerType::Drag, "drag"},
                             {EventTriggerType::EndDrag, "end"}}) {
      // The line is built here and captured by value, because the name and tag are gone by the
      // time an event arrives.
      std::string line = std::string(tag) + " " + name;
      trigger->AddListener(type, [this, line](PointerEventData&) { log.push_back(line); });
    }
    return trigger;
  }

  World world;
  Camera* camera = nullptr;
  Physics2DRaycaster* raycaster = nullptr;
  EventSystem* events = nullptr;
  std::vector<std::string> log;
};

TEST_F(WorldPointerTest, AClickReachesTheTopmostSpriteUnderThePointer) {
  Card("Back", {0, 0, 0}, 0);
  Card("Front", {0.4f, 0, 0}, 5);
  Card("Far", {3, 3, 0});
  // Back covers x -0.5..0.5 and Front -0.1..0.9, so 0.2 lies in both. They have the same depth,
  // and sorting order 5 beats 0.
  events->Click({520, 500});  // world (0.2, 0): inside both
  EXPECT_THAT(log, testing::ElementsAre("down Front", "click Front"));
  log.clear();
  // This click must log nothing: the list checked below holds the two lines of the next click
  // alone.
  events->Click({430, 500});  // world (-0.7, 0): left of both
  events->Click({460, 500});  // world (-0.4, 0): Back only
  EXPECT_THAT(log, testing::ElementsAre("down Back", "click Back"));
  log.clear();
  events->Click({800, 800});  // world (3, 3)
  events->Click({100, 900});  // nothing there
  EXPECT_THAT(log, testing::ElementsAre("down Far", "click Far"));
}

TEST_F(WorldPointerTest, NearerAndHigherLayersWinAndMaskedLayersAreNotHit) {
  // Seen from the camera at z -10, this card is 9 units away and the other 12. Their sorting is
  // equal, so distance decides.
  Card("Near", {0, 0, -1});
  Card("Deep", {0, 0, 2});
  events->Click({500, 500});
  EXPECT_THAT(log, testing::ElementsAre("down Near", "click Near"));
  log.clear();
  // The sorting layer is compared before the distance, so the farther card now wins.
  world.FindRoot("Deep")->GetComponent<SpriteRenderer>()->SetSortingLayerName("Role");
  events->Click({500, 500});
  EXPECT_THAT(log, testing::ElementsAre("down Deep", "click Deep")) << "a higher sorting layer draws on top";
  log.clear();
  world.FindRoot("Deep")->SetLayer(8);
  // The mask has a bit per object layer and clears bit 8. This layer is separate from the sorting
  // layer, which still puts Deep on top, so the card has to be skipped altogether.
  raycaster->SetEventMask(~(1u << 8));
  events->Click({500, 500});
  EXPECT_THAT(log, testing::ElementsAre("down Near", "click Near"));
  log.clear();
  Card("Behind", {0, 0, -20});  // behind the camera
  // With Near inactive and Deep masked, the card behind the camera is the sole one left under the
  // pointer, and it must not be hit.
  world.FindRoot("Near")->SetActive(false);
  events->Click({500, 500});
  EXPECT_THAT(log, testing::IsEmpty());
}

TEST_F(WorldPointerTest, DragsReachTheSpriteAndCancelTheClick) {
  Card("Card", {0, 0, 0});
  events->PointerDown({500, 500});
  // This first move of 30 pixels starts the drag and also counts as its first step, hence "begin"
  // followed by "drag". The release then gives "end" and no click.
  events->PointerMove({530, 500});
  events->PointerMove({560, 500});
  events->PointerUp({560, 500});
  EXPECT_THAT(log, testing::ElementsAre("down Card", "begin Card", "drag Card", "drag Card", "end Card"));
}

TEST_F(WorldPointerTest, ACallbackMayChangeTheEntriesAndAFailingOneDoesNotStopTheOthers) {
  EventTrigger* trigger = Card("Card", {0, 0, 0});
  // It stands between the logging listener and the clearing one, so "cleared" in the log proves
  // that the run went on after the exception.
  trigger->AddListener(EventTriggerType::PointerClick, [](PointerEventData&) { throw std::runtime_error("bad"); });
  trigger->AddListener(EventTriggerType::PointerClick, [&](PointerEventData&) {
    log.push_back("cleared");
    // The entries are removed while the trigger is still calling them. ClearEntries drops all
    // event types, so the second click does not even log "down".
    trigger->ClearEntries();
  });
  events->Click({500, 500});
  EXPECT_THAT(log, testing::ElementsAre("down Card", "click Card", "cleared"));
  EXPECT_EQ(trigger->ListenerCount(EventTriggerType::PointerClick), 0);
  log.clear();
  events->Click({500, 500});
  EXPECT_THAT(log, testing::IsEmpty());
}

TEST(WorldTextLabelTest, KeepsTheMarkupAndRelaysOutOnlyAfterAChange) {
  World world;
  auto* label = world.CreateObject("Label")->AddComponent<WorldTextLabel>();
  label->SetText("<b>2.5</b>K");
  EXPECT_EQ(label->PlainText(), "2.5K");
  EXPECT_EQ(label->CharacterCount(), 4);
  // The address serves to tell whether the layout was built again: setting the same text must hand
  // back the same object.
  const TextLayout* first = &label->GetTextInfo();
  label->SetText("<b>2.5</b>K");
  EXPECT_EQ(&label->GetTextInfo(), first);
  label->SetRichText(false);
  // The tags count now: 3 for the opening one, 3 for "2.5", 4 for the closing one and 1 for "K"
  // make 11.
  EXPECT_EQ(label->CharacterCount(), 11) << "tags are text without rich text";
  label->SetText("");
  EXPECT_EQ(label->CharacterCount(), 0);
}

}  // namespace
}  // namespace engine
