// The virtualised list: rows only for the view and its margin, reuse per
// template, scrolling by drag with inertia and elasticity, moving to an
// index, grids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/exception.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/virtual_list_view.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::test {
namespace {

using ::testing::HasSubstr;

// Drives a virtual list through pointer events and simulated frames, then checks which rows exist,
// where they sit and which indexes the row callback was asked for. The constructor builds the
// canvas, the list, its Content and two templates but leaves the list uninitialised; a test calls
// Init, or InitListView with its own callback, before it reads rows. Pointer input goes through
// m_Events to the list's scroll rect, and Frames lets the list catch up with a new offset. The
// offset counts pixels down from the top of the content, so with 50 px rows the expected indexes
// come from dividing it by 50.
class ListViewTest : public UiFixture {
 protected:
  ListViewTest() {
    Canvas* canvas = MakeCanvas();
    m_Events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    // A 200 x 300 view at (100, 100) with a 50 px row template.
    SceneObject* list = MakeRect("List", canvas->GetSceneObject(), 100, 100, 200, 300);
    list->AddComponent<Image>();  // catches the pointer between rows
    SceneObject* content = world.CreateObject("Content", list->GetTransform(), TransformKind::Rect);
    SceneObject* row = world.CreateObject("Row", content->GetTransform(), TransformKind::Rect);
    row->GetRectTransform()->SetSizeDelta({200, 50});
    row->AddComponent<Image>();
    SceneObject* tall = world.CreateObject("Tall", content->GetTransform(), TransformKind::Rect);
    tall->GetRectTransform()->SetSizeDelta({200, 80});
    // A Tall line takes 80 + 20 = 100 px. Row gets no ListViewItem here, yet the view still hands
    // out ListViewItem pointers for its copies.
    tall->AddComponent<ListViewItem>()->SetPadding(20);
    m_List = list->AddComponent<VirtualListView>();
  }

  // Logs the index of each callback call in requested, so a test can clear the log, act, and see
  // which rows were asked for again.
  void Init(int count, std::string templateName = "Row") {
    m_List->InitListView(count, [this, templateName](VirtualListView& view, int index) {
      requested.push_back(index);
      return view.NewListViewItem(templateName);
    });
  }
  std::vector<int> ShownIndexes() const {
    std::vector<int> out;
    // GetShownItemByIndex counts places among the shown rows, topmost first, while
    // GetShownItemByItemIndex takes the index in the whole list.
    for (int i = 0; i < m_List->ShownItemCount(); ++i) out.push_back(m_List->GetShownItemByIndex(i)->ItemIndex());
    return out;
  }
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }
  // Drags from (200, 250) by `dy` in `steps` moves, one frame each.
  void Drag(float dy, int steps, bool release = true) {
    // This is the centre of the list, which spans x 100..300 and y 100..400. A dy of 150 in 10
    // steps moves 15 px a frame, and a positive dy raises the offset. With release false the
    // pointer stays down and the caller has to send PointerUp.
    m_Events->PointerDown({200, 250});
    for (int i = 1; i <= steps; ++i) {
      m_Events->PointerMove({200, 250 + dy * static_cast<float>(i) / static_cast<float>(steps)});
      Frames(1);
    }
    if (release) m_Events->PointerUp({200, 250 + dy});
  }

  EventSystem* m_Events = nullptr;
  VirtualListView* m_List = nullptr;
  std::vector<int> requested;
};

TEST_F(ListViewTest, OnlyRowsInViewAndMarginExist) {
  Init(10000);
  // 300 px of view plus a 50 px margin below: lines 0..7.
  EXPECT_EQ(ShownIndexes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(m_List->CreatedItemCount(), 8);
  EXPECT_FLOAT_EQ(m_List->GetScrollRect()->ContentHeight(), 10000 * 50.0f);
  // Ends at 600 * 37 = 22200 px. View and margins then reach from 22150 to 22550, rows 443 to 451,
  // so the limit of 10 shows that rows are reused on the way and not created anew.
  for (int i = 0; i < 600; ++i) {
    m_List->GetScrollRect()->SetOffset(m_List->GetScrollRect()->Offset() + 37.0f);
    Frames(1);
  }
  EXPECT_LE(m_List->CreatedItemCount(), 10);
  EXPECT_LE(m_List->ShownItemCount(), 10);
  const int first = m_List->GetShownItemByIndex(0)->ItemIndex();
  EXPECT_EQ(first, static_cast<int>((600 * 37.0f - 50.0f) / 50.0f));
}

TEST_F(ListViewTest, RowsArePlacedTopDownAndReportTheirViewPosition) {
  Init(20);
  ListViewItem* third = m_List->GetShownItemByItemIndex(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->CachedRectTransform()->AnchoredPosition(), glm::vec2(0, -100));
  EXPECT_EQ(m_List->GetItemCornerPosInViewPort(*third), glm::vec2(0, -100));
  m_List->GetScrollRect()->SetOffset(130);
  // No frame runs here, so the rows are brought up to date by hand. At offset 130 the first row is
  // (130 - 50) / 50 = 1, and its corner lies at 130 - 50 = 80, above the view's top edge at 0.
  m_List->UpdateShownItems();
  EXPECT_EQ(m_List->GetItemCornerPosInViewPort(*m_List->GetShownItemByIndex(0)).y,
            130.0f - 50.0f * static_cast<float>(m_List->GetShownItemByIndex(0)->ItemIndex()));
}

TEST_F(ListViewTest, DraggingScrollsAndReleasedContentGlidesOn) {
  Init(100);
  int changes = 0;
  m_List->GetScrollRect()->onValueChanged.AddListener([&](glm::vec2) { ++changes; });
  Drag(150, 10);
  const float released = m_List->GetScrollRect()->Offset();
  EXPECT_NEAR(released, 150.0f, 1e-3);
  EXPECT_GT(m_List->GetScrollRect()->Velocity(), 0.0f);
  Frames(30);
  const float glided = m_List->GetScrollRect()->Offset();
  EXPECT_GT(glided, released + 10.0f);
  // Ten seconds of frames; the velocity must end at exactly 0, not at some small remainder.
  Frames(600);
  EXPECT_EQ(m_List->GetScrollRect()->Velocity(), 0.0f);
  // Ten moves were sent, so more than ten changes shows that the glide is reported as well.
  EXPECT_GT(changes, 10);
  EXPECT_EQ(m_List->GetShownItemByIndex(0)->ItemIndex(),
            static_cast<int>((m_List->GetScrollRect()->Offset() - 50.0f) / 50.0f));
}

TEST_F(ListViewTest, PulledPastTheTopItStretchesAndSpringsBack) {
  Init(100);
  // The pointer stays down so that the stretched offset can be read before the spring pulls it
  // back.
  Drag(-200, 10, false);
  const float pulled = m_List->GetScrollRect()->Offset();
  EXPECT_LT(pulled, 0.0f);
  EXPECT_GT(pulled, -200.0f);  // rubber band: less than the pointer moved
  m_Events->PointerUp({200, 50});
  Frames(120);
  EXPECT_EQ(m_List->GetScrollRect()->Offset(), 0.0f);
}

TEST_F(ListViewTest, ADisabledScrollRectIgnoresDrags) {
  Init(100);
  m_List->GetScrollRect()->SetEnabled(false);
  Drag(150, 10);
  EXPECT_EQ(m_List->GetScrollRect()->Offset(), 0.0f);
  m_List->GetScrollRect()->SetEnabled(true);
  // A wheel delta of -3 raises the offset by 3, with the sign turned round.
  m_Events->Scroll({200, 250}, {0, -3});
  EXPECT_EQ(m_List->GetScrollRect()->Offset(), 3.0f);
}

TEST_F(ListViewTest, MoveToIndexAndCountChanges) {
  Init(1000);
  m_List->MovePanelToItemIndex(100);
  EXPECT_EQ(m_List->GetScrollRect()->Offset(), 5000.0f);
  EXPECT_EQ(m_List->GetItemCornerPosInViewPort(*m_List->GetShownItemByItemIndex(100)), glm::vec2(0, 0));
  EXPECT_EQ(ShownIndexes().front(), 99);  // the margin above
  // 1000 rows make 50000 px, and the last full view starts at 50000 - 300 = 49700.
  m_List->MovePanelToItemIndex(5000);     // past the end: as far as it goes
  EXPECT_EQ(m_List->GetScrollRect()->Offset(), 1000 * 50.0f - 300.0f);
  requested.clear();
  // Three rows fill 150 px of a 300 px view, so there is nothing to scroll and the offset falls
  // back to 0. The callback is asked once for each of the three.
  m_List->SetListItemCount(3);
  EXPECT_EQ(m_List->GetScrollRect()->Offset(), 0.0f);
  EXPECT_EQ(ShownIndexes(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(requested, (std::vector<int>{0, 1, 2}));
  requested.clear();
  // Asks the callback again for the rows on show, although neither the count nor the offset has
  // changed.
  m_List->RefreshAllShownItem();
  EXPECT_EQ(requested, (std::vector<int>{0, 1, 2}));
  EXPECT_THROW(m_List->SetListItemCount(-1), EngineException);
}

TEST_F(ListViewTest, RowsArePooledPerTemplateAndMeasuredWithPadding) {
  m_List->InitListView(30, [](VirtualListView& view, int index) {
    return view.NewListViewItem(index % 2 == 0 ? "Row" : "Tall");
  });
  // Lines of 50 and 80 + 20 alternate.
  EXPECT_FLOAT_EQ(m_List->GetItemCornerPosInViewPort(*m_List->GetShownItemByItemIndex(2)).y, -150.0f);
  for (int i = 0; i < m_List->ShownItemCount(); ++i) {
    ListViewItem* item = m_List->GetShownItemByIndex(i);
    EXPECT_EQ(item->ItemPrefabName(), item->ItemIndex() % 2 == 0 ? "Row" : "Tall");
  }
}

TEST_F(ListViewTest, GridPutsRowsSideBySide) {
  // Hangs under the same canvas as the fixture's own list, which stays uninitialised in this test.
  SceneObject* object = MakeRect("Grid", m_List->GetSceneObject()->GetTransform()->GetParent()->GetSceneObject(), 0,
                                 0, 200, 100);
  SceneObject* content = world.CreateObject("Content", object->GetTransform(), TransformKind::Rect);
  world.CreateObject("Cell", content->GetTransform(), TransformKind::Rect)->GetRectTransform()->SetSizeDelta({100, 50});
  VirtualListView* grid = object->AddComponent<VirtualListView>();
  grid->SetColumns(2);
  grid->InitListView(5, [](VirtualListView& view, int) { return view.NewListViewItem("Cell"); });
  EXPECT_EQ(grid->GetShownItemByItemIndex(3)->CachedRectTransform()->AnchoredPosition(), glm::vec2(100, -50));
  EXPECT_FLOAT_EQ(grid->GetScrollRect()->ContentHeight(), 150.0f);
  EXPECT_EQ(grid->ShownItemCount(), 5);
}

TEST_F(ListViewTest, BadInputIsRefusedWithClearMessages) {
  // The refused count must leave the list uninitialised, since the first Init(5) below has to
  // succeed.
  EXPECT_THROW(m_List->InitListView(-2, [](VirtualListView&, int) { return nullptr; }), EngineException);
  try {
    m_List->NewListViewItem("Nope");
    ADD_FAILURE();
  } catch (const EngineException& e) {
    EXPECT_THAT(e.what(), HasSubstr("no row template named 'Nope'"));
  }
  Init(5);
  EXPECT_THROW(Init(5), EngineException);  // once only
}

}  // namespace
}  // namespace engine::test
