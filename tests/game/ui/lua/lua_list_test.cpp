// A Lua form's virtualised list through its list helper: segments, row
// binding and filling, sticky head, refreshes, moving to an index, count
// changes, rows of an earlier opening, bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "engine/ui/rich_text_label.h"
#include "engine/ui/virtual_list_view.h"
#include "framework/pool/reference_pool.h"
#include "framework/ui/ui_form.h"
#include "game/luahost/host_lua_registry.h"
#include "game/ui/lua/lua_ugui_form.h"
#include "game/ui/lua/lua_ugui_list_item.h"
#include "lua/binding/binding.h"
#include "tests/game/ui/game_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

using ::testing::HasSubstr;

// Row templates are the children of Content and are looked up by name. Header has no
// LuaUGuiListItem, so it can only serve segments without a script. The view is 300 high, and with
// a margin of 0 no rows are kept outside it.
constexpr const char* kListForm = R"({"name": "Main", "rect": {},
  "components": [ { "type": "Canvas" }, { "type": "LuaUGuiForm" } ],
  "children": [
    { "name": "Sticky", "rect": {} },
    { "name": "List", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 300] },
      "components": [ { "type": "Image" }, { "type": "ScrollRect" }, { "type": "VirtualListView", "margin": 0 } ],
      "children": [ { "name": "Content", "rect": {}, "children": [
        { "name": "Header", "rect": { "sizeDelta": [200, 40] } },
        { "name": "Entry", "rect": { "sizeDelta": [200, 50] }, "components": [ { "type": "LuaUGuiListItem" } ],
          "children": [ { "name": "Label", "rect": {}, "components": [ { "type": "RichTextLabel" } ] } ] } ] } ] } ] })";

// Opener registers the segments by id and Setup hands the list an ordered set of those ids.
// Binding a row calls InitRow, which logs the opening's serial and script path and installs a fill
// function; each fill logs serial, data model and index. The 77 in Setup is the data model that
// comes back in the fills, and the 3 is the threshold of the sticky head.
constexpr const char* kScript = R"lua(
  inits, fills = {}, {}
  function InitRow(formId, serialId, scriptPath, object, row)
    inits[#inits + 1] = serialId .. ":" .. scriptPath
    local id = #inits
    row:LuaSetInit(id, function(f, s, itemId, dataModel, index)
      fills[#fills + 1] = s .. ":" .. dataModel .. ":" .. index
      row:SettingChildObjectRichTextText("Label", "entry " .. index)
    end)
  end
  function Setup(form, serial, views)
    form:SetLuaUGuiLoopScrollViewHelper(100, serial, "List", scrolling, 77, InitRow, true, "Sticky", 3, views)
  end
  scrolling = true
  function Opener(serial, object, form)
    opened = { serial = serial, form = form }
    form:LuaSetInit(100, nil, false, nil)
    form:SetLuaUGuiLoopScrollViewDatas(1, 1, "Header", false, "")
    form:SetLuaUGuiLoopScrollViewDatas(2, 10, "Entry", true, "UI/Entry")
    form:SetLuaUGuiLoopScrollViewDatas(3, 1, "Header", false, "")
    form:SetLuaUGuiLoopScrollViewDatas(4, 5, "Entry", true, "UI/More")
    Setup(form, serial, {1, 2, 3, 4})
  end
  function Closer() end
  function Count(t) return #t end
  function Last(t) return t[#t] end
)lua";

// Opener leaves the current form and serial in the Lua global opened. The tests drive the list
// helper through it from Lua and check the result on the C++ list or in the logged tables.
class LuaListTest : public GameUIFixture {
 protected:
  void SetUp() override {
    // The pool is static and keeps counts between tests; the last test reads one of them and needs
    // a fresh start.
    framework::ReferencePool::ResetForTests();
    // Written after the fixture's constructor has copied the demo, so form 100 opens this
    // template.
    Write("Assets/GameMain/Templates/UI/UIPanel/Main.template", kListForm);
    Boot();
    RegisterHostLuaClasses(m_Env.State());
    m_Env.DoString(kScript, "=list");
  }
  void TearDown() override {
    // The scene must go while m_Env is alive, because forms and rows hold Lua functions. This
    // class's members are destroyed before the base destructor runs, so leaving it to the base
    // would be too late.
    if (m_Scene != nullptr) m_World.DestroyImmediate(m_Scene);
    // Keeps the base destructor from destroying the scene a second time.
    m_Scene = nullptr;
    m_Env.Dispose();
    framework::ReferencePool::ResetForTests();
  }
  int Open() {
    // The Lua function travels as user data and is called with the serial, the object and the
    // form. The frames that follow let the opening complete.
    const int serial = *UIExtension::OpenUIForm(*GameEntry::UI(), 100, std::any(m_Env.Global().GetFunction("Opener")));
    Frames();
    return serial;
  }
  void Close(int serial) {
    GameEntry::UI()->CloseUIForm(serial, std::any(m_Env.Global().GetFunction("Closer")));
    Frames();
  }
  // Null when the serial is not open or its logic is not a LuaUGuiForm. List() and StickyShown()
  // do not check for that, so use them only on an open form.
  LuaUGuiForm* Form(int serial) {
    framework::UIForm* form = GameEntry::UI()->GetUIForm(serial);
    return form ? dynamic_cast<LuaUGuiForm*>(form->Logic()) : nullptr;
  }
  engine::VirtualListView* List(int serial) {
    return Form(serial)->GetTransform()->Find("List")->GetSceneObject()->GetComponent<engine::VirtualListView>();
  }
  bool StickyShown(int serial) { return Form(serial)->GetTransform()->Find("Sticky")->GetSceneObject()->ActiveSelf(); }
  // The argument is the name of a Lua global; value() throws if that global is not a table.
  int Count(const char* table) {
    return m_Env.Global().GetFunction("Count").CallFor<int>(m_Env.Global().Get<lua::LuaTable>(table).value()).value();
  }
  // An empty table gives nil in Lua and so an empty string here.
  std::string Last(const char* table) {
    return m_Env.Global()
        .GetFunction("Last")
        .CallFor<std::string>(m_Env.Global().Get<lua::LuaTable>(table).value())
        .value_or("");
  }
  // Returns the message instead of failing, and a fixed text when the code runs through, so a
  // missing error shows up clearly in the matcher's output. Other exception types pass through.
  std::string LuaError(const std::string& code) {
    try {
      m_Env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      return e.what();
    }
    return "(no error)";
  }
  void Lua(const std::string& code) { m_Env.DoString(code, "=test"); }

  lua::LuaEnv m_Env;
};

TEST_F(LuaListTest, SegmentsMakeOneIndexSpaceWithScriptIndexes) {
  const int serial = Open();
  engine::VirtualListView* list = List(serial);
  // The segments add up to 1 + 10 + 1 + 5 rows: a Header at 0, entries at 1 to 10, a Header at 11
  // and entries at 12 to 16.
  EXPECT_EQ(list->ItemTotalCount(), 17);
  ASSERT_GT(list->ShownItemCount(), 0) << "view " << list->GetScrollRect()->ViewHeight() << " content "
                                       << list->GetScrollRect()->ContentHeight() << " offset "
                                       << list->GetScrollRect()->Offset();
  EXPECT_EQ(list->GetShownItemByItemIndex(0)->ItemPrefabName(), "Header");
  EXPECT_EQ(list->GetShownItemByItemIndex(1)->ItemPrefabName(), "Entry");
  // The first screen ends inside the first entry segment, so no row with the path UI/More has been
  // bound yet.
  EXPECT_EQ(Last("inits"), std::to_string(serial) + ":UI/Entry");
  Lua("opened.form.GetUGuiLoopScrollViewHelper:MovePanelToItemIndex(12)");
  // The move takes effect within the call; no frame is needed before the row can be read.
  engine::ListViewItem* twelve = list->GetShownItemByItemIndex(12);
  // Script indexes start at 0 and skip the rows without a script. Two Headers come before row 12,
  // so its script index is 12 - 2 = 10.
  ASSERT_NE(twelve, nullptr);
  EXPECT_EQ(twelve->GetSceneObject()->GetTransform()->Find("Label")->GetSceneObject()->GetComponent<engine::RichTextLabel>()->GetText(),
            "entry 10");
  // Row 11 is still in view because the last five entries take up only 250 of the 300 units.
  EXPECT_EQ(list->GetShownItemByItemIndex(11)->ItemPrefabName(), "Header");
  // Rows are bound once per row object and filled for every index they show.
  EXPECT_LE(Count("inits"), list->CreatedItemCount());
  EXPECT_GT(Count("fills"), Count("inits"));
  m_Env.DoString("for _, f in ipairs(fills) do assert(f:find('^" + std::to_string(serial) + ":77:'), f) end", "=check");
}

TEST_F(LuaListTest, StickyHeadFollowsTheFirstShownRow) {
  const int serial = Open();
  // The head shows when the index of the first shown row is greater than the threshold of 3, so 3
  // hides it and 4 shows it. Each move updates it at once, without a frame.
  EXPECT_FALSE(StickyShown(serial));
  Lua("opened.form.GetUGuiLoopScrollViewHelper:MovePanelToItemIndex(3)");
  EXPECT_EQ(List(serial)->GetShownItemByIndex(0)->ItemIndex(), 3);
  EXPECT_FALSE(StickyShown(serial));  // index 3 is not past the threshold
  Lua("opened.form.GetUGuiLoopScrollViewHelper:MovePanelToItemIndex(4)");
  EXPECT_TRUE(StickyShown(serial));
  Lua("opened.form.GetUGuiLoopScrollViewHelper:MovePanelToItemIndex(0)");
  EXPECT_FALSE(StickyShown(serial));
}

TEST_F(LuaListTest, StickyHeadWithThresholdZeroShowsOnceTheFirstRowIsFullyAbove) {
  // With threshold 0 the index alone cannot decide, because a margin keeps row 0 as the first
  // shown item after it has left the view. The head then waits until the scroll has passed the
  // height and padding of that row.
  const int serial = Open();
  engine::VirtualListView* list = List(serial);
  // Rows kept 60 px above the view, a first row 80 high with 10 padding.
  for (const auto& field : engine::VirtualListView::TypeInfo().fields) {
    // The margin is set through the type's field table, by the same name the template uses.
    if (field.name == "margin") field.set(*list, engine::FieldValue(60.0f));
  }
  engine::SceneObject* header = list->GetShownItemByItemIndex(0)->GetSceneObject();
  header->GetRectTransform()->SetSizeDelta({200, 80});
  header->GetComponent<engine::ListViewItem>()->SetPadding(10);
  Lua("Setup2 = function(form, serial) "
      "form:SetLuaUGuiLoopScrollViewHelper(100, serial, 'List', true, 77, InitRow, true, 'Sticky', 0, nil) end "
      "Setup2(opened.form, opened.serial)");
  // Run by hand after the size, padding and margin have changed, because the offsets below are
  // measured against the new layout.
  list->UpdateShownItems();
  ASSERT_EQ(list->GetShownItemByIndex(0)->ItemIndex(), 0);
  list->GetScrollRect()->SetOffset(89);  // the first row's corner at y = 89: not yet
  EXPECT_EQ(list->GetShownItemByIndex(0)->ItemIndex(), 0);
  EXPECT_FALSE(StickyShown(serial));
  list->GetScrollRect()->SetOffset(90);  // y = 90 = 80 + 10
  // With 60 units of margin, row 0 is kept until about 90 + 60 = 150, so it is still the first
  // item although the head already shows.
  EXPECT_EQ(list->GetShownItemByIndex(0)->ItemIndex(), 0);
  EXPECT_TRUE(StickyShown(serial));
  list->GetScrollRect()->SetOffset(0);
  EXPECT_FALSE(StickyShown(serial));
}

TEST_F(LuaListTest, RefreshKeepsTheScrollUnlessTheTotalChanged) {
  const int serial = Open();
  engine::VirtualListView* list = List(serial);
  // At the template's heights, row 5 starts at 40 + 4 x 50 = 240, which gives the refresh a scroll
  // position to keep.
  Lua("opened.form.GetUGuiLoopScrollViewHelper:MovePanelToItemIndex(5)");
  const float offset = list->GetScrollRect()->Offset();
  ASSERT_GT(offset, 0.0f);
  const int fills = Count("fills");
  Lua("Setup(opened.form, opened.serial, {1, 2, 3, 4})");  // same total: rows refilled in place
  EXPECT_EQ(list->GetScrollRect()->Offset(), offset);
  EXPECT_GT(Count("fills"), fills);
  Lua("opened.form:SetLuaUGuiLoopScrollViewDatas(4, 8, 'Entry', true, 'UI/More') Setup(opened.form, opened.serial, {1, 2, 3, 4})");
  // Segment 4 grew from 5 to 8 rows, so the total is 1 + 10 + 1 + 8 = 20. The changed total sends
  // the list back to the top.
  EXPECT_EQ(list->ItemTotalCount(), 20);
  EXPECT_EQ(list->GetScrollRect()->Offset(), 0.0f);
  // Without view ids the segments and the total stay as they were.
  Lua("opened.form:SetLuaUGuiLoopScrollViewDatas(4, 2, 'Entry', true, 'UI/More') Setup(opened.form, opened.serial, nil)");
  // Registering a segment has no effect until a list of ids is passed. Had the new count of 2 been
  // used, the total would be 14.
  EXPECT_EQ(list->ItemTotalCount(), 20);
  Lua("assert(opened.form.GetUGuiLoopScrollViewHelper.TotalItemCount == 20)");
}

TEST_F(LuaListTest, TheScrollFlagSwitchesTheScrollRect) {
  const int serial = Open();
  EXPECT_TRUE(List(serial)->GetScrollRect()->IsEnabled());
  // Setup reads the global scrolling when it is called, so changing the flag alone would do
  // nothing.
  Lua("scrolling = false Setup(opened.form, opened.serial, nil)");
  EXPECT_FALSE(List(serial)->GetScrollRect()->IsEnabled());
  Lua("scrolling = true Setup(opened.form, opened.serial, nil)");
  EXPECT_TRUE(List(serial)->GetScrollRect()->IsEnabled());
}

TEST_F(LuaListTest, DeletedScriptsAreBoundAgainOnTheNextUse) {
  const int serial = Open();
  const int inits = Count("inits");
  // Row 1 is the first Entry; row 0 is a Header and has no LuaUGuiListItem to unbind.
  auto* row = List(serial)->GetShownItemByItemIndex(1)->GetSceneObject()->GetComponent<LuaUGuiListItem>();
  row->DeleteLuaScript();
  EXPECT_FALSE(row->HasFillFunction());
  Lua("opened.form.GetUGuiLoopScrollViewHelper:RefreshAllShownItem()");
  // Just the unbound row goes through InitRow again, while rows that kept their fill function are
  // only refilled.
  EXPECT_EQ(Count("inits"), inits + 1);
  EXPECT_TRUE(row->HasFillFunction());
}

TEST_F(LuaListTest, RowsOfAnEarlierOpeningAreBoundAfreshBeforeTheyAreFilled) {
  const int first = Open();
  const int inits = Count("inits");
  Close(first);
  const int second = Open();
  ASSERT_NE(first, second);
  // Rows still bound to the first opening would add nothing here and would go on reporting the old
  // serial in their fills.
  EXPECT_EQ(Count("inits"), inits * 2);  // every shown row bound again, for the new opening
  EXPECT_EQ(Last("inits"), std::to_string(second) + ":UI/Entry");
  // Lua tables start at 1, so the first record of the second opening is at inits + 1.
  m_Env.DoString("for i = " + std::to_string(inits + 1) +
                     ", #inits do assert(inits[i]:find('^" + std::to_string(second) + ":'), inits[i]) end",
                 "=check");
  EXPECT_THAT(Last("fills"), HasSubstr(std::to_string(second) + ":77:"));
}

TEST_F(LuaListTest, BadSegmentsGiveClearErrors) {
  Open();
  // Opener registers ids 1 to 4, so 9 is unknown. The cases below use new ids from 5 to 7, which
  // leaves the first four intact for the closing Setup call.
  EXPECT_THAT(LuaError("Setup(opened.form, opened.serial, {1, 9})"), HasSubstr("view model 9 is not registered"));
  EXPECT_THAT(LuaError("opened.form:SetLuaUGuiLoopScrollViewDatas(6, -2, 'Entry', true, '') "
                       "Setup(opened.form, opened.serial, {6})"),
              HasSubstr("negative row count -2"));
  EXPECT_THAT(LuaError("opened.form:SetLuaUGuiLoopScrollViewDatas(5, 3, 'Nope', false, '') "
                       "Setup(opened.form, opened.serial, {5})"),
              HasSubstr("no row template named 'Nope'"));
  // The segment asks for scripted rows, which the Header template cannot provide.
  EXPECT_THAT(LuaError("opened.form:SetLuaUGuiLoopScrollViewDatas(7, 2, 'Header', true, 'x') "
                       "Setup(opened.form, opened.serial, {7})"),
              HasSubstr("has no LuaUGuiListItem"));
  // The list still works afterwards.
  Lua("Setup(opened.form, opened.serial, {1, 2})");
}

TEST_F(LuaListTest, ATweenOfAClosedOpeningNeverCallsBack) {
  const int first = Open();
  // The fourth argument is the function called when a tween ends. It replaces the nil that Opener
  // passed, and the second opening needs its own call for the same reason.
  Lua(R"lua(
    done = {}
    opened.form:LuaSetInit(100, nil, true, function(formId, serialId) done[#done + 1] = serialId end)
    fade = opened.form.GetTweenHelper:DOFadeToImage("List", 0, 0.5, 1, true)
  )lua");
  Close(first);  // the tween goes on; its helper went back to the pool
  const int second = Open();
  Lua(R"lua(opened.form:LuaSetInit(100, nil, true, function(formId, serialId) done[#done + 1] = serialId end))lua");
  // Thirty frames last one second, twice the length of the fade, so a late callback would have
  // arrived by now.
  Frames(30);
  EXPECT_EQ(Count("done"), 0);
  // The counterpart: a tween of the current opening does call back, which shows that the empty
  // table above was not due to a broken callback.
  Lua(R"lua(opened.form.GetTweenHelper:DOFadeToImage("List", 1, 0.1, 1, true))lua");
  Frames(10);
  ASSERT_EQ(Count("done"), 1);
  Lua("assert(done[1] == " + std::to_string(second) + ")");
}

TEST_F(LuaListTest, DestroyingTheFormReturnsTheListHelper) {
  const int serial = Open();
  // A Lua global keeps a reference to the helper beyond the life of its form.
  Lua("keep = opened.form.GetUGuiLoopScrollViewHelper");
  // Destroys the object directly, without CloseUIForm, so the helper has to be returned on this
  // path too.
  m_World.DestroyImmediate(Form(serial)->GetSceneObject());
  EXPECT_EQ(framework::ReferencePool::GetInfo<LuaUGuiLoopScrollViewHelper>().UsingReferenceCount, 0);
  // The kept reference raises an error instead of reaching a pooled helper that another form may
  // be using by then.
  EXPECT_THAT(LuaError("keep:RefreshAllShownItem()"), HasSubstr("no longer valid"));
}

}  // namespace
}  // namespace Brackenly::UI::test
