/*
 * Joins the rows of several view models into one index space and feeds them to a virtualised list.
 * Create stores the settings, Init builds the segments and gives the list a callback, and from
 * then on the list asks OnGetItemByIndex for rows. RefreshView takes new ids, flags and segments
 * while keeping the init function from Create. The callbacks left with the list and its scroll
 * rect hold lease handles instead of a plain pointer, so they do nothing once Clear has renewed
 * the lease.
 */
#include "game/ui/lua/lua_ugui_loop_scroll_view_helper.h"

#include <string>
#include <utility>

#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"
#include "game/ui/lua/lua_ugui_list_item.h"

namespace Brackenly::UI {

LuaUGuiLoopScrollViewHelper* LuaUGuiLoopScrollViewHelper::Create(
    std::int32_t formId, std::int32_t uiSerialId, engine::VirtualListView* listView, bool openScrollRect,
    std::int32_t dataModel, lua::LuaFunction initFunction, bool isNeedStickyHead, engine::SceneObject* stickyHead,
    std::int32_t showStickyHeadNum) {
  // Checked before a helper is acquired, so that a failure leaves nothing taken from the pool.
  if (!listView || !listView->IsAlive()) throw framework::FrameworkException("loopListView is invalid.");
  auto* helper = framework::ReferencePool::Acquire<LuaUGuiLoopScrollViewHelper>();
  helper->m_FormId = formId;
  helper->m_UiSerialID = uiSerialId;
  helper->m_ListView = engine::WeakFrom(listView);
  helper->m_OpenScrollRect = openScrollRect;
  helper->m_DataModel = dataModel;
  helper->m_InitFunction = std::move(initFunction);
  helper->m_IsNeedStickyHead = isNeedStickyHead;
  helper->m_StickyHead = engine::WeakFrom(stickyHead);
  helper->m_ShowStickyHeadNum = showStickyHeadNum;
  return helper;
}

engine::VirtualListView* LuaUGuiLoopScrollViewHelper::ListView() const {
  auto list = m_ListView.lock();
  return list && list->IsAlive() ? list.get() : nullptr;
}

void LuaUGuiLoopScrollViewHelper::Clear() {
  // Must precede the reset of m_ListView, which is needed to reach the scroll rect and remove the
  // listener.
  Unsubscribe();
  // The row callback stays installed in the list. Renewing the lease makes its handle stale, so it
  // cannot reach this helper's next use.
  m_Lease.Renew();
  m_FormId = 0;
  m_UiSerialID = 0;
  m_DataModel = 0;
  m_TotalItemCount = 0;
  m_ListView.reset();
  m_InitFunction = {};
  m_OpenScrollRect = false;
  m_LoopScrollItemDatas.clear();
  m_StickyHead.reset();
  m_IsNeedStickyHead = false;
  m_ShowStickyHeadNum = 0;
}

// Segments follow the order of the ids, and an id given twice yields its rows twice. Counts of 3,
// 0 and 5 make 8 rows: 0 to 2 from the first and 3 to 7 from the third. The pointers are not
// owned, so the view models must outlive their use here. If an id is rejected, the segments before
// it remain and the total matches them.
void LuaUGuiLoopScrollViewHelper::RebuildSegments(const Registry& registry,
                                                  const std::vector<std::int32_t>& userViewDatas,
                                                  const char* operation) {
  m_LoopScrollItemDatas.clear();
  m_TotalItemCount = 0;
  for (std::int32_t id : userViewDatas) {
    auto it = registry.find(id);
    if (it == registry.end()) {
      throw framework::FrameworkException(std::string("LuaUGuiLoopScrollViewHelper.") + operation + ": view model " +
                                          std::to_string(id) + " is not registered.");
    }
    // A negative count would move the running offsets in OnGetItemByIndex backwards and assign
    // rows to the wrong segment.
    if (it->second->TotalDataCount < 0) {
      throw framework::FrameworkException(std::string("LuaUGuiLoopScrollViewHelper.") + operation + ": view model " +
                                          std::to_string(id) + " has the negative row count " +
                                          std::to_string(it->second->TotalDataCount) + ".");
    }
    m_LoopScrollItemDatas.push_back(it->second);
    m_TotalItemCount += it->second->TotalDataCount;
  }
}

void LuaUGuiLoopScrollViewHelper::ApplyScrollFlag() {
  engine::VirtualListView* list = ListView();
  if (list && list->GetScrollRect()) list->GetScrollRect()->SetEnabled(m_OpenScrollRect);
}

void LuaUGuiLoopScrollViewHelper::Subscribe() {
  engine::VirtualListView* list = ListView();
  // A listener id other than 0 means already subscribed, so repeated calls do not add a second
  // listener.
  if (!list || !list->GetScrollRect() || m_ScrollListener != 0) return;
  m_ScrollListener = list->GetScrollRect()->onValueChanged.AddListener(
      [self = LuaUGuiLoopScrollViewHelperRef(m_Lease, m_FormId, m_UiSerialID)](glm::vec2) {
        if (LuaUGuiLoopScrollViewHelper* helper = self.Current()) helper->UpdateStickyHead();
      });
}

void LuaUGuiLoopScrollViewHelper::Unsubscribe() {
  if (m_ScrollListener == 0) return;
  engine::VirtualListView* list = ListView();
  if (list && list->GetScrollRect()) list->GetScrollRect()->onValueChanged.RemoveListener(m_ScrollListener);
  // Reset even when the list is gone, so that a later Subscribe is not blocked by an old id.
  m_ScrollListener = 0;
}

void LuaUGuiLoopScrollViewHelper::Init(const Registry& registry,
                                       const std::optional<std::vector<std::int32_t>>& userViewDatas) {
  // An absent id list leaves the segments and the list as they are; an empty one goes on and sets
  // up a list of 0 rows.
  if (!userViewDatas) return;
  RebuildSegments(registry, *userViewDatas, "Init");
  engine::VirtualListView* list = ListView();
  if (!list) return;
  // The callback reads the segments and the total, so both have to be in place before the list
  // receives it.
  list->InitListView(m_TotalItemCount,
                     [self = LuaUGuiLoopScrollViewHelperRef(m_Lease, m_FormId, m_UiSerialID)](
                         engine::VirtualListView& view, int index) -> engine::ListViewItem* {
                       LuaUGuiLoopScrollViewHelper* helper = self.Current();
                       return helper ? helper->OnGetItemByIndex(view, index) : nullptr;
                     });
  ApplyScrollFlag();
  if (m_IsNeedStickyHead) {
    Subscribe();
    // Sets the starting state of the head, which would otherwise wait for the first scroll event.
    UpdateStickyHead();
  }
}

void LuaUGuiLoopScrollViewHelper::RefreshView(std::int32_t formId, std::int32_t uiSerialId, bool openScrollRec,
                                              std::int32_t dataModel, bool isNeedStickyHead,
                                              engine::SceneObject* stickyHead, std::int32_t showStickyHeadNum,
                                              const Registry& registry,
                                              const std::optional<std::vector<std::int32_t>>& userViewDatas) {
  // The new ids are stored before rows are refreshed below, because OnGetItemByIndex compares the
  // serial id with each scripted row's and rebinds on a difference.
  m_FormId = formId;
  m_UiSerialID = uiSerialId;
  m_DataModel = dataModel;
  m_OpenScrollRect = openScrollRec;
  ApplyScrollFlag();
  // Stored ahead of the flag handling, since UpdateStickyHead already works with the new head and
  // threshold.
  m_StickyHead = engine::WeakFrom(stickyHead);
  m_ShowStickyHeadNum = showStickyHeadNum;
  if (isNeedStickyHead != m_IsNeedStickyHead) {
    if (!isNeedStickyHead) {
      Unsubscribe();
    } else {
      m_IsNeedStickyHead = true;
      Subscribe();
      UpdateStickyHead();
    }
    m_IsNeedStickyHead = isNeedStickyHead;
  }
  engine::VirtualListView* list = ListView();
  if (userViewDatas) {
    RebuildSegments(registry, *userViewDatas, "RefreshView");
    if (!list) return;
    if (!list->IsInitialised()) {
      // The list has no row callback yet, so the full setup runs. It builds the segments a second
      // time from the same ids, with the same result.
      Init(registry, userViewDatas);
    } else if (m_TotalItemCount != list->ItemTotalCount()) {
      list->SetListItemCount(m_TotalItemCount);  // back at the top
    } else {
      // With an equal total, say 8 before and after, the index space keeps its length and it is
      // enough to refill the rows on screen.
      list->RefreshAllShownItem();
    }
    return;
  }
  // Without new ids the old segments stay, and the visible rows are filled again with the ids and
  // data model stored above.
  if (list) list->RefreshAllShownItem();
}

void LuaUGuiLoopScrollViewHelper::RefreshAllShownItem() {
  if (engine::VirtualListView* list = ListView()) list->RefreshAllShownItem();
}

void LuaUGuiLoopScrollViewHelper::MovePanelToItemIndex(std::int32_t index) {
  if (engine::VirtualListView* list = ListView()) list->MovePanelToItemIndex(index, 0.0f);
}

// Finds the segment that holds the index, takes a row of its template and, if scripted, lets Lua
// fill it. Lua gets an index that counts scripted rows alone. With segments of 1 unscripted, 5
// scripted, 2 unscripted and 4 scripted rows, index 9 lies in the last one; 3 unscripted rows
// precede it, so Lua receives 6.
engine::ListViewItem* LuaUGuiLoopScrollViewHelper::OnGetItemByIndex(engine::VirtualListView& listView, int index) {
  if (index < 0 || index >= m_TotalItemCount) return nullptr;
  LoopScrollItemViewData* segment = nullptr;
  int before = 0;        // rows of the segments before the found one
  int unscripted = 0;    // unscripted rows up to and including the found segment
  for (LoopScrollItemViewData* data : m_LoopScrollItemDatas) {
    if (!data->IsItemNeedScript) unscripted += data->TotalDataCount;
    // An empty segment never matches, because the index is already at or past its start.
    if (index < before + data->TotalDataCount) {
      segment = data;
      break;
    }
    before += data->TotalDataCount;
  }
  if (!segment) return nullptr;
  engine::ListViewItem* item = listView.NewListViewItem(segment->ItemName);
  if (!segment->IsItemNeedScript) {
    // Rows without a script are just marked as handled; Lua is not called for them.
    if (!item->IsInitHandlerCalled()) item->SetIsInitHandlerCalled(true);
    return item;
  }
  auto* row = item->GetSceneObject()->GetComponent<LuaUGuiListItem>();
  if (!row) {
    throw framework::FrameworkException("The list row template '" + segment->ItemName +
                                        "' has no LuaUGuiListItem, but its segment (view model " +
                                        std::to_string(segment->ViewModel()) + ") needs a script.");
  }
  // Bound by an earlier opening: bind afresh, so only this opening's
  // script fills the row.
  if (!item->IsInitHandlerCalled() || row->BoundSerialId() != m_UiSerialID) {
    item->SetIsInitHandlerCalled(true);
    // Init runs the Lua init function, which may register the fill function, so the check for one
    // has to come after it.
    row->Init(m_FormId, m_UiSerialID, segment->ItemScriptPath, m_InitFunction);
  }
  // A row for which no fill function was registered is still returned, just not filled.
  if (row->HasFillFunction()) row->SetItemData(m_FormId, m_UiSerialID, m_DataModel, index - unscripted);
  return item;
}

void LuaUGuiLoopScrollViewHelper::UpdateStickyHead() {
  auto head = m_StickyHead.lock();
  if (!head || !head->IsAlive()) return;
  engine::VirtualListView* list = ListView();
  // Scrolling is reported before the list moved its rows: bring them in
  // line first, so the first row is the one now on top.
  if (list) list->UpdateShownItems();
  // Stays false when the list is gone or shows no rows, which hides the head.
  bool show = false;
  if (list && list->ShownItemCount() > 0) {
    engine::ListViewItem* first = list->GetShownItemByIndex(0);
    if (m_ShowStickyHeadNum >= 1) {
      // Strictly greater: with a threshold of 2 the head appears once the first shown row has
      // index 3.
      show = first->ItemIndex() > m_ShowStickyHeadNum;
    } else {
      engine::RectTransform* rect = first->CachedRectTransform();
      // With a threshold below 1 the position decides. A first row of height 80 with padding 10
      // shows the head as soon as its corner's y in the viewport is 90 or more.
      const float height = (rect ? rect->SizeDelta().y : 0.0f) + first->Padding();
      show = height <= list->GetItemCornerPosInViewPort(*first).y;
    }
  }
  // This runs on each scroll event, so the object is switched just when its state really changes.
  if (head->ActiveSelf() != show) head->SetActive(show);
}

}  // namespace Brackenly::UI
