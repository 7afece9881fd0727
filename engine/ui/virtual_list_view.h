// A virtualised list (or grid) of rows: only the rows in view, plus a
// margin, exist as objects; rows leaving the view go back to a pool per row
// template and are reused for rows coming in. Rows come from a provider
// callback that makes or reuses a row (NewListViewItem) for an index and
// fills it. Scrolling is the ScrollRect's on the same object.
//
// Layout: rows run top-down in lines of `columns` rows (1: a list, more: a
// grid with equal-width cells). A line is as high as its first row's
// rectangle plus that row's padding; heights are measured whenever a row is
// shown, so rows may change their height after filling.
//
// Row templates: the children of the content object (child "Content", or
// the object itself without one) present when the view wakes; they are
// hidden and instantiated on demand, named by their object name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

class VirtualListView;

// The row component the view puts on every row it makes.
class ListViewItem final : public Component {
 public:
  const char* TypeName() const override { return "ListViewItem"; }
  // Template field: `padding` (space below the row).
  static ComponentTypeInfo TypeInfo();

  // Index shown by this row (-1 while pooled).
  int ItemIndex() const { return m_ItemIndex; }
  const std::string& ItemPrefabName() const { return m_ItemPrefabName; }
  float Padding() const { return m_Padding; }
  void SetPadding(float padding) { m_Padding = padding; }
  // A flag the provider may use for "bound once" (kept while pooled).
  bool IsInitHandlerCalled() const { return m_IsInitHandlerCalled; }
  void SetIsInitHandlerCalled(bool called) { m_IsInitHandlerCalled = called; }
  RectTransform* CachedRectTransform() const;
  VirtualListView* ParentListView() const { return m_ListView; }

 private:
  friend class VirtualListView;
  int m_ItemIndex = -1;
  std::string m_ItemPrefabName;
  float m_Padding = 0.0f;
  bool m_IsInitHandlerCalled = false;
  VirtualListView* m_ListView = nullptr;
};

class VirtualListView final : public Component {
 public:
  // The row for `index`, from NewListViewItem, or null for none.
  using ItemProvider = std::function<ListViewItem*(VirtualListView&, int)>;

  const char* TypeName() const override { return "VirtualListView"; }
  // Template fields: `columns` (1 a list), `margin` (pixels kept built
  // above and below the view), `defaultItemHeight` (a line not yet measured).
  static ComponentTypeInfo TypeInfo();
  ~VirtualListView() override;

  // Sets the view up once: `count` rows from `provider`, scrolled to the top.
  // Throws EngineException for a negative count or a second call.
  void InitListView(int count, ItemProvider provider);
  bool IsInitialised() const { return static_cast<bool>(m_Provider); }
  int ItemTotalCount() const { return m_Count; }
  // A new row count; with `resetPosition` back at the top (else the
  // offset is kept in bounds). Every shown row is requested afresh.
  // Throws EngineException for a negative count.
  void SetListItemCount(int count, bool resetPosition = true);
  // Requests every shown row afresh from the provider.
  void RefreshAllShownItem();
  // Scrolls so that row `index` (clamped to the rows) starts `offset`
  // pixels below the view's top.
  void MovePanelToItemIndex(int index, float offset = 0.0f);

  // A row from the named template: a pooled one, or a new copy. Throws
  // EngineException naming the template when there is none of that name.
  ListViewItem* NewListViewItem(std::string_view itemPrefabName);
  bool HasTemplate(std::string_view name) const;

  // Rows on screen (in view or in the margin), top first.
  int ShownItemCount() const { return static_cast<int>(m_Shown.size()); }
  ListViewItem* GetShownItemByIndex(int i) const;
  // The shown row of `index`, or null.
  ListViewItem* GetShownItemByItemIndex(int index) const;
  // A row's top-left corner in view coordinates: x from the view's left,
  // y upwards from the view's top (positive once it scrolled past the top).
  glm::vec2 GetItemCornerPosInViewPort(const ListViewItem& item) const;

  ScrollRect* GetScrollRect() const { return m_ScrollRect; }
  RectTransform* Content() const { return m_Content; }
  // Rows made so far (pooled ones included), for tests and benchmarks.
  int CreatedItemCount() const { return m_CreatedCount; }
  int Columns() const { return std::max(1, m_Columns); }
  // Before InitListView: rows per line.
  void SetColumns(int columns) { m_Columns = std::max(1, columns); }

  // Brings the shown rows in line with the offset now (the view does this
  // itself after each frame's scrolling).
  void UpdateShownItems();

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Shown {
    int index = 0;
    ListViewItem* item = nullptr;
  };
  struct Template {
    std::weak_ptr<SceneObject> prototype;
    std::vector<ListViewItem*> pool;
  };

  void CollectTemplates();
  int LineCount() const { return (m_Count + Columns() - 1) / Columns(); }
  // Line heights in a Fenwick tree: prefix sums and position lookup in
  // O(log n), so long lists cost the same per frame as short ones.
  void ResetHeights();
  void SetLineHeight(int line, float height);
  float LineTop(int line) const;  // sum of the lines above
  int LineAt(float y) const;      // the line covering y (clamped)
  float TotalHeight() const;
  void Recycle(ListViewItem* item);
  void HideRecycled();
  void Place(ListViewItem& item, int index);
  void Rebuild(bool requestAll);

  int m_Columns = 1;
  float m_Margin = 50.0f;
  float m_DefaultItemHeight = 0.0f;  // 0: the first template's height

  ItemProvider m_Provider;
  int m_Count = 0;
  ScrollRect* m_ScrollRect = nullptr;
  RectTransform* m_Content = nullptr;
  std::map<std::string, Template, std::less<>> m_Templates;
  std::vector<Shown> m_Shown;
  std::vector<Shown> m_Next;
  std::vector<ListViewItem*> m_Recycled;  // pooled during a rebuild, hidden at its end
  std::vector<float> m_Heights;  // per line
  std::vector<float> m_Tree;     // Fenwick tree over m_Heights
  int m_CreatedCount = 0;
  bool m_TemplatesCollected = false;
  bool m_Updating = false;
};

}  // namespace engine
