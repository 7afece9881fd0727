// The bridge between a form's virtualised list and Lua: the segments Lua
// names make one index space; each row the list asks for is made from its
// segment's template, bound to Lua once (per opening) and filled for its
// index; an optional sticky head shows once the list scrolled past its top
// rows. Pooled: created at the form's first list setup, returned when the
// form is destroyed.
//
// Rows outlive openings (the list keeps them while the form is pooled). A
// row bound to Lua by an earlier opening is bound afresh, with the current
// ids, the first time a later opening shows it, so a fill function of an
// ended opening is never called.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"
#include "engine/ui/virtual_list_view.h"
#include "framework/pool/reference.h"
#include "game/ui/lua/loop_scroll_item_view_data.h"
#include "game/ui/lua/pool_lease.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::UI {

class LuaUGuiLoopScrollViewHelper final : public framework::IReference {
 public:
  static constexpr const char* kLuaName = "LuaUGuiLoopScrollViewHelper";
  static constexpr const char* kLeaseEnd = "when its form was destroyed";
  using Registry = std::map<std::int32_t, LoopScrollItemViewData*>;

  LuaUGuiLoopScrollViewHelper() : m_Lease(this) {}

  // Takes a helper from the pool and stores everything. Throws
  // framework::FrameworkException "loopListView is invalid." without a list.
  static LuaUGuiLoopScrollViewHelper* Create(std::int32_t formId, std::int32_t uiSerialId,
                                             engine::VirtualListView* listView, bool openScrollRect,
                                             std::int32_t dataModel, lua::LuaFunction initFunction,
                                             bool isNeedStickyHead, engine::SceneObject* stickyHead,
                                             std::int32_t showStickyHeadNum);
  // Builds the segments from `userViewDatas` (none: nothing at all), sets
  // the list up, applies the scrolling flag, starts the sticky head. Throws
  // framework::FrameworkException for an id the registry lacks (the
  // segments are then partly rebuilt) or a negative row count.
  void Init(const Registry& registry, const std::optional<std::vector<std::int32_t>>& userViewDatas);
  void RefreshView(std::int32_t formId, std::int32_t uiSerialId, bool openScrollRec, std::int32_t dataModel,
                   bool isNeedStickyHead, engine::SceneObject* stickyHead, std::int32_t showStickyHeadNum,
                   const Registry& registry, const std::optional<std::vector<std::int32_t>>& userViewDatas);
  void RefreshAllShownItem();
  void MovePanelToItemIndex(std::int32_t index);
  // The pool reset; also unsubscribes from the list's scrolling.
  void Clear() override;

  // The row provider: the row for `index`, or null outside the rows.
  engine::ListViewItem* OnGetItemByIndex(engine::VirtualListView& listView, int index);
  // Shows or hides the sticky head for the current scroll position.
  void UpdateStickyHead();

  const PoolLeaseOwner<LuaUGuiLoopScrollViewHelper>& Lease() const { return m_Lease; }
  std::int32_t FormId() const { return m_FormId; }
  std::int32_t UiSerialID() const { return m_UiSerialID; }
  std::int32_t TotalItemCount() const { return m_TotalItemCount; }
  bool IsNeedStickyHead() const { return m_IsNeedStickyHead; }
  engine::VirtualListView* ListView() const;
  const std::vector<LoopScrollItemViewData*>& Segments() const { return m_LoopScrollItemDatas; }

 private:
  void RebuildSegments(const Registry& registry, const std::vector<std::int32_t>& userViewDatas, const char* operation);
  void ApplyScrollFlag();
  void Subscribe();
  void Unsubscribe();

  std::int32_t m_FormId = 0;
  std::int32_t m_UiSerialID = 0;
  std::int32_t m_DataModel = 0;
  std::weak_ptr<engine::VirtualListView> m_ListView;
  std::int32_t m_TotalItemCount = 0;
  bool m_OpenScrollRect = false;
  std::vector<LoopScrollItemViewData*> m_LoopScrollItemDatas;
  bool m_IsNeedStickyHead = false;
  std::weak_ptr<engine::SceneObject> m_StickyHead;
  std::int32_t m_ShowStickyHeadNum = 0;
  lua::LuaFunction m_InitFunction;
  int m_ScrollListener = 0;  // listener id on the scroll rect, 0 when none
  PoolLeaseOwner<LuaUGuiLoopScrollViewHelper> m_Lease;
};

using LuaUGuiLoopScrollViewHelperRef = PooledRef<LuaUGuiLoopScrollViewHelper>;

}  // namespace Brackenly::UI
