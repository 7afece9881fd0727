/*
 * Shows a long list through a small set of row objects that are reused as the scroll offset
 * changes. The content's children are collected once as templates; InitListView() then stores the
 * provider and resets the line heights. From there Rebuild() does the work, on each LateUpdate()
 * and on count, refresh and jump calls: it pools rows out of range, asks the provider for missing
 * ones, places them and measures their lines. m_Shown stays sorted by index, which the merge in
 * Rebuild() needs. m_Heights and m_Tree describe the same lines and must change together.
 */
#include "engine/ui/virtual_list_view.h"

#include <algorithm>
#include <utility>

#include "engine/core/exception.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

ComponentTypeInfo ListViewItem::TypeInfo() {
  return DescribeComponent<ListViewItem>("ListViewItem", {Field("padding", &ListViewItem::m_Padding)});
}

// Looked up on every call, with nothing stored; null when the row has no owner object.
RectTransform* ListViewItem::CachedRectTransform() const {
  SceneObject* owner = GetSceneObject();
  return owner ? owner->GetRectTransform() : nullptr;
}

ComponentTypeInfo VirtualListView::TypeInfo() {
  return DescribeComponent<VirtualListView>("VirtualListView",
                                            {Field("columns", &VirtualListView::m_Columns),
                                             Field("margin", &VirtualListView::m_Margin),
                                             Field("defaultItemHeight", &VirtualListView::m_DefaultItemHeight)});
}

VirtualListView::~VirtualListView() = default;

void VirtualListView::Awake() { CollectTemplates(); }

// Also called by InitListView() and NewListViewItem(), so the view works when they run before
// Awake(). The flag is set only once an owner exists, so an earlier call can be repeated.
void VirtualListView::CollectTemplates() {
  if (m_TemplatesCollected) return;
  SceneObject* owner = GetSceneObject();
  if (!owner) return;
  m_TemplatesCollected = true;
  m_ScrollRect = owner->GetComponent<ScrollRect>();
  if (!m_ScrollRect) m_ScrollRect = owner->AddComponent<ScrollRect>();
  Transform* content = owner->GetTransform()->Find("Content");
  // A "Content" child without a RectTransform counts as missing, and the cast below relies on this
  // test.
  if (!content || !dynamic_cast<RectTransform*>(content)) {
    content = GetWorld().CreateObject("Content", owner->GetTransform(), TransformKind::Rect)->GetTransform();
  }
  m_Content = static_cast<RectTransform*>(content);
  // Stretched across the view's width and pinned to its top-left corner, so rows lie at negative y
  // below it.
  m_Content->SetAnchorMin({0.0f, 1.0f});
  m_Content->SetAnchorMax({1.0f, 1.0f});
  m_Content->SetPivot({0.0f, 1.0f});
  m_Content->SetAnchoredPosition({0.0f, 0.0f});
  m_Content->SetSizeDelta({0.0f, 0.0f});
  for (int i = 0; i < m_Content->ChildCount(); ++i) {
    SceneObject* prototype = m_Content->GetChild(i)->GetSceneObject();
    if (m_Templates.contains(prototype->GetName())) continue;  // the first of a name is the template
    m_Templates[prototype->GetName()].prototype = WeakFrom(prototype);
    // A configured height wins. Otherwise the first template with a positive sum sets it: 80 high
    // with padding 10 gives 90.
    if (m_DefaultItemHeight <= 0.0f) {
      const auto* item = prototype->GetComponent<ListViewItem>();
      RectTransform* rect = prototype->GetRectTransform();
      m_DefaultItemHeight = (rect ? rect->GetRect().height : 0.0f) + (item ? item->Padding() : 0.0f);
    }
  }
  for (auto& [name, entry] : m_Templates) {
    if (auto prototype = entry.prototype.lock()) prototype->SetActive(false);
  }
  // Keeps the default positive, so lines not yet measured still count in the content height and
  // the position lookup.
  if (m_DefaultItemHeight <= 0.0f) m_DefaultItemHeight = 100.0f;
}

// The map's transparent comparator lets a string_view be looked up without building a string.
bool VirtualListView::HasTemplate(std::string_view name) const { return m_Templates.find(name) != m_Templates.end(); }

// The stored provider doubles as the mark that the view is set up. All checks come before the
// first change, so a refused call leaves the view as it was.
void VirtualListView::InitListView(int count, ItemProvider provider) {
  if (count < 0) throw EngineException("VirtualListView.InitListView: the row count " + std::to_string(count) +
                                       " is negative.");
  if (m_Provider) throw EngineException("VirtualListView.InitListView: the list view is set up already.");
  if (!provider) throw EngineException("VirtualListView.InitListView: no row provider.");
  CollectTemplates();
  m_Provider = std::move(provider);
  m_Count = count;
  ResetHeights();
  if (m_ScrollRect) m_ScrollRect->SetOffset(0.0f);
  Rebuild(true);
}

void VirtualListView::SetListItemCount(int count, bool resetPosition) {
  if (count < 0) throw EngineException("VirtualListView.SetListItemCount: the row count " + std::to_string(count) +
                                       " is negative.");
  m_Count = count;
  ResetHeights();
  if (m_ScrollRect) {
    // Set before the offset, so that the clamp below works with the new content height.
    m_ScrollRect->SetContentHeight(TotalHeight());
    if (resetPosition) m_ScrollRect->SetOffset(0.0f);
    else m_ScrollRect->SetOffset(std::clamp(m_ScrollRect->Offset(), 0.0f, m_ScrollRect->MaxOffset()));
  }
  Rebuild(true);
}

void VirtualListView::RefreshAllShownItem() { Rebuild(true); }

void VirtualListView::MovePanelToItemIndex(int index, float offset) {
  if (!m_ScrollRect || m_Count == 0) return;
  index = std::clamp(index, 0, m_Count - 1);
  m_ScrollRect->SetContentHeight(TotalHeight());
  const float target = LineTop(index / Columns()) - offset;
  m_ScrollRect->SetOffset(std::clamp(target, 0.0f, m_ScrollRect->MaxOffset()));
  Rebuild(false);
}

ListViewItem* VirtualListView::NewListViewItem(std::string_view itemPrefabName) {
  CollectTemplates();
  auto it = m_Templates.find(itemPrefabName);
  if (it == m_Templates.end()) {
    throw EngineException("VirtualListView '" + (GetSceneObject() ? GetSceneObject()->GetName() : std::string()) +
                          "' has no row template named '" + std::string(itemPrefabName) + "'.");
  }
  Template& entry = it->second;
  while (!entry.pool.empty()) {
    // Last in, first out: rows pooled in the order 5, 4, 3 come back as 3, 4, 5.
    ListViewItem* item = entry.pool.back();
    entry.pool.pop_back();
    if (!item->IsAlive() || !item->GetSceneObject()) continue;  // destroyed while pooled
    // Reused within the rebuild that pooled it: never hidden, so scrolling
    // does not switch objects off and on.
    if (!item->GetSceneObject()->ActiveSelf()) item->GetSceneObject()->SetActive(true);
    return item;
  }
  auto prototype = entry.prototype.lock();
  if (!prototype || !prototype->IsAlive()) {
    throw EngineException("The row template '" + std::string(itemPrefabName) + "' of a VirtualListView was destroyed.");
  }
  SceneObject* copy = Instantiate(*prototype, m_Content);
  copy->SetName(prototype->GetName());
  auto* item = copy->GetComponent<ListViewItem>();
  if (!item) item = copy->AddComponent<ListViewItem>();
  // Recycle() finds the pool by this name, so it must equal the template's key.
  item->m_ItemPrefabName = it->first;
  item->m_ListView = this;
  if (RectTransform* rect = copy->GetRectTransform()) {
    // Pinned to the top-left corner without stretching, the origin Place() computes positions
    // from.
    rect->SetAnchorMin({0.0f, 1.0f});
    rect->SetAnchorMax({0.0f, 1.0f});
    rect->SetPivot({0.0f, 1.0f});
  }
  // Needed because the template was switched off when it was collected.
  copy->SetActive(true);
  ++m_CreatedCount;
  return item;
}

ListViewItem* VirtualListView::GetShownItemByIndex(int i) const {
  return i >= 0 && i < ShownItemCount() ? m_Shown[static_cast<std::size_t>(i)].item : nullptr;
}

ListViewItem* VirtualListView::GetShownItemByItemIndex(int index) const {
  for (const Shown& shown : m_Shown) {
    if (shown.index == index) return shown.item;
  }
  return nullptr;
}

// With the offset at 250 and the row's line starting at 200, y is 50: the row's top is 50 above
// the view's top. A pooled row gives (0, 0).
glm::vec2 VirtualListView::GetItemCornerPosInViewPort(const ListViewItem& item) const {
  if (item.m_ItemIndex < 0) return glm::vec2(0.0f);
  const float offset = m_ScrollRect ? m_ScrollRect->Offset() : 0.0f;
  RectTransform* rect = item.CachedRectTransform();
  const float x = rect ? rect->AnchoredPosition().x : 0.0f;
  return {x, offset - LineTop(item.m_ItemIndex / Columns())};
}

// Forgets all measured heights; lines are measured again as they are placed. The tree is 1-based,
// so it has one slot more than there are lines. Four lines of 100 give the slots 1 to 4 the values
// 100, 200, 100, 400.
void VirtualListView::ResetHeights() {
  const int lines = LineCount();
  m_Heights.assign(static_cast<std::size_t>(lines), m_DefaultItemHeight);
  m_Tree.assign(static_cast<std::size_t>(lines) + 1, 0.0f);
  for (int i = 1; i <= lines; ++i) {  // linear-time build
    m_Tree[static_cast<std::size_t>(i)] += m_DefaultItemHeight;
    const int parent = i + (i & -i);
    if (parent <= lines) m_Tree[static_cast<std::size_t>(parent)] += m_Tree[static_cast<std::size_t>(i)];
  }
}

void VirtualListView::SetLineHeight(int line, float height) {
  if (line < 0 || line >= static_cast<int>(m_Heights.size())) return;
  float& stored = m_Heights[static_cast<std::size_t>(line)];
  const float delta = height - stored;
  if (delta == 0.0f) return;
  stored = height;
  for (int i = line + 1; i < static_cast<int>(m_Tree.size()); i += i & -i) m_Tree[static_cast<std::size_t>(i)] += delta;
}

float VirtualListView::LineTop(int line) const {
  float sum = 0.0f;
  for (int i = std::min(line, static_cast<int>(m_Heights.size())); i > 0; i -= i & -i) {
    sum += m_Tree[static_cast<std::size_t>(i)];
  }
  return sum;
}

float VirtualListView::TotalHeight() const { return LineTop(static_cast<int>(m_Heights.size())); }

int VirtualListView::LineAt(float y) const {
  const int n = static_cast<int>(m_Heights.size());
  if (n == 0) return 0;
  int pos = 0;
  int step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    const int next = pos + step;
    if (next <= n && m_Tree[static_cast<std::size_t>(next)] <= y) {
      pos = next;
      y -= m_Tree[static_cast<std::size_t>(next)];
    }
  }
  return std::min(pos, n - 1);  // pos lines lie wholly above y
}

void VirtualListView::Recycle(ListViewItem* item) {
  if (!item || !item->IsAlive()) return;
  // The index -1 marks the row as free; HideRecycled() uses it to tell rows still pooled from rows
  // placed again.
  item->m_ItemIndex = -1;
  auto it = m_Templates.find(item->m_ItemPrefabName);
  if (it != m_Templates.end()) it->second.pool.push_back(item);
  m_Recycled.push_back(item);
  if (!m_Updating) HideRecycled();
}

void VirtualListView::HideRecycled() {
  // A few pooled rows per template stay switched on, parked above the
  // content, so steady scrolling (a row out, a row in, a frame apart)
  // switches nothing off and on; the rest are hidden.
  constexpr int kParkedRows = 2;
  constexpr float kParkedY = 1.0e6f;
  for (ListViewItem* item : m_Recycled) {
    if (!item->IsAlive() || item->m_ItemIndex >= 0) continue;  // reused meanwhile
    SceneObject* owner = item->GetSceneObject();
    if (!owner || !owner->ActiveSelf()) continue;
    auto it = m_Templates.find(item->m_ItemPrefabName);
    int parked = 0;
    if (it != m_Templates.end()) {
      for (ListViewItem* pooled : it->second.pool) {
        // Counts the other rows of this pool that are still on, those later in m_Recycled
        // included. With five rows pooled and none reused, the first three see 4, 3 and 2 others
        // and are hidden; the last two see 1 each and are parked.
        if (pooled != item && pooled->IsAlive() && pooled->GetSceneObject() && pooled->GetSceneObject()->ActiveSelf()) {
          ++parked;
        }
      }
    }
    if (parked < kParkedRows) {
      if (RectTransform* rect = item->CachedRectTransform()) rect->SetAnchoredPosition({0.0f, kParkedY});
    } else {
      owner->SetActive(false);
    }
  }
  m_Recycled.clear();
}

void VirtualListView::Place(ListViewItem& item, int index) {
  item.m_ItemIndex = index;
  item.m_ListView = this;
  RectTransform* rect = item.CachedRectTransform();
  if (!rect) return;
  const int line = index / Columns();
  const int column = index % Columns();
  const float cellWidth = Columns() > 1 && m_Content ? m_Content->GetRect().width / static_cast<float>(Columns()) : 0.0f;
  // Only the first row of a line sets its height. LineTop() sums the lines above, so those should
  // be placed first, as Rebuild() does by going top-down.
  if (column == 0) SetLineHeight(line, rect->GetRect().height + item.Padding());
  rect->SetAnchoredPosition({cellWidth * static_cast<float>(column), -LineTop(line)});
}

void VirtualListView::Rebuild(bool requestAll) {
  // m_Updating also stops re-entry: a provider that calls back into a refresh does not start a
  // second rebuild over the lists in use.
  if (!m_Provider || !m_ScrollRect || m_Updating) return;
  m_Updating = true;
  struct Done {  // a throwing provider must not leave the view stuck
    VirtualListView& view;
    ~Done() {
      view.m_Updating = false;
      view.HideRecycled();
    }
  } done{*this};
  const float view = m_ScrollRect->ViewHeight();
  const int columns = Columns();
  auto inRange = [&](int line) {
    const float top = LineTop(line);
    const float offset = m_ScrollRect->Offset();
    return top <= offset + view + m_Margin && top + m_Heights[static_cast<std::size_t>(line)] > offset - m_Margin;
  };
  if (requestAll) {
    // Every row is asked for afresh. Pooled in reverse, so a provider that
    // asks for the same template gets each index's own row back.
    for (auto it = m_Shown.rbegin(); it != m_Shown.rend(); ++it) Recycle(it->item);
    m_Shown.clear();
  }
  // Rows leaving the view go back first, so the rows coming in reuse them.
  std::size_t kept = 0;
  for (const Shown& shown : m_Shown) {
    // The index test must come first, because inRange() reads m_Heights without a bounds check.
    const bool stay = shown.index < m_Count && inRange(shown.index / columns) && shown.item->IsAlive() &&
                      shown.item->GetSceneObject();
    // Compacts in place and keeps the order, so m_Shown stays sorted by index.
    if (stay) m_Shown[kept++] = shown;
    else Recycle(shown.item);
  }
  m_Shown.resize(kept);

  m_Next.clear();
  std::size_t cursor = 0;
  ListViewItem* pending = nullptr;  // taken off m_Shown, not yet in m_Next
  try {
    if (m_Count > 0) {
      const int lines = LineCount();
      for (int line = LineAt(std::max(0.0f, m_ScrollRect->Offset() - m_Margin)); line < lines && inRange(line);
           ++line) {
        for (int column = 0; column < columns; ++column) {
          const int index = line * columns + column;
          if (index >= m_Count) break;
          while (cursor < m_Shown.size() && m_Shown[cursor].index < index) Recycle(m_Shown[cursor++].item);
          if (cursor < m_Shown.size() && m_Shown[cursor].index == index) pending = m_Shown[cursor++].item;
          ListViewItem* item = pending;
          // A row already shown at this index is kept and only placed again; the provider is asked
          // when there is none.
          if (!pending || requestAll) {
            item = m_Provider(*this, index);
            if (pending && item != pending) Recycle(pending);
          }
          pending = nullptr;
          // The index stays without a row, so the provider is asked for it again at the next
          // rebuild while it is in range.
          if (!item) continue;
          Place(*item, index);
          m_Next.push_back({index, item});
        }
      }
    }
  } catch (...) {
    // A failing provider: keep what is placed, pool the rest, pass it on.
    if (pending) Recycle(pending);
    while (cursor < m_Shown.size()) Recycle(m_Shown[cursor++].item);
    std::swap(m_Shown, m_Next);
    m_Next.clear();
    throw;
  }
  while (cursor < m_Shown.size()) Recycle(m_Shown[cursor++].item);
  std::swap(m_Shown, m_Next);
  m_Next.clear();
  // Read only after the loop, since placing rows may have changed line heights.
  m_ScrollRect->SetContentHeight(TotalHeight());
  if (m_Content) {
    m_Content->SetSizeDelta({0.0f, TotalHeight()});
    // Moves the content up by the offset, which brings a row at -LineTop into view coordinates.
    m_Content->SetAnchoredPosition({0.0f, m_ScrollRect->Offset()});
  }
}

void VirtualListView::UpdateShownItems() { Rebuild(false); }

void VirtualListView::LateUpdate() { Rebuild(false); }

void VirtualListView::OnDestroy() {
  // Without a provider, later Rebuild() calls return at once. The row objects are only forgotten
  // here, not destroyed.
  m_Provider = nullptr;
  m_Shown.clear();
  m_Templates.clear();
}

}  // namespace engine
