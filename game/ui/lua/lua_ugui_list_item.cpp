/*
 * Ties a list row to Lua and lets scripts change objects below it by path. For a row, Init comes
 * first: it caches weak references, takes a pooled helper for the children and calls the Lua init
 * function, which can register a fill function through LuaSetInit; SetItemData then calls that
 * function with the row's data. The pooled helper is held by raw pointer and goes back through
 * ReleaseChildren on a new Init, on destruction and in the destructor. The form item is
 * independent of this and keeps its own weak cache of children by path.
 */
#include "game/ui/lua/lua_ugui_list_item.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_rebuilder.h"
#include "framework/pool/reference_pool.h"
#include "game/ui/lua/lua_ugui_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

engine::ComponentTypeInfo LuaUGuiListItem::TypeInfo() {
  return engine::DescribeComponent<LuaUGuiListItem>("LuaUGuiListItem",
                                                    {engine::Field("m_ChildRects", &LuaUGuiListItem::m_ChildRects)});
}

// Covers a row whose OnDestroy did not run; after OnDestroy the pointer is null and this does
// nothing.
LuaUGuiListItem::~LuaUGuiListItem() { ReleaseChildren(); }

engine::ListViewItem* LuaUGuiListItem::ListViewItem() const {
  // A component can be dead while a shared pointer still holds it, so both the lock and IsAlive
  // are checked. Before Init, or when the cached one is dead, the component is looked up on the
  // object.
  if (auto cached = m_ListViewItem.lock(); cached && cached->IsAlive()) return cached.get();
  return GetSceneObject() ? GetSceneObject()->GetComponent<engine::ListViewItem>() : nullptr;
}

engine::RectTransform* LuaUGuiListItem::RowRect() const {
  return GetSceneObject() ? GetSceneObject()->GetRectTransform() : nullptr;
}

// Use before Init creates a helper with form and serial id 0; Init later swaps it for one with the
// real ids. The reference is good until the next ReleaseChildren.
LuaUGuiHelper& LuaUGuiListItem::Children() {
  if (!m_Children) m_Children = LuaUGuiHelper::Create(GetSceneObject(), 0, 0);
  return *m_Children;
}

void LuaUGuiListItem::ReleaseChildren() {
  // The member is emptied before the release, so it never points at a returned helper, even if the
  // release throws.
  LuaUGuiHelper* children = std::exchange(m_Children, nullptr);
  if (!children) return;
  try {
    framework::ReferencePool::Release(children);  // empties the cache, destroys the material copies
  } catch (const std::exception& e) {
    engine::LogError("Failed to return the child cache of a list row to the reference pool: {}", e.what());
  }
}

void LuaUGuiListItem::Init(std::int32_t formId, std::int32_t uiSerialId, const std::string& scriptPath,
                           const lua::LuaFunction& initFunction) {
  engine::SceneObject* object = GetSceneObject();
  m_CachedCanvas = engine::WeakFrom(object->GetComponent<engine::Canvas>());
  m_ListViewItem = engine::WeakFrom(object->GetComponent<engine::ListViewItem>());
  // The helper of an earlier binding must go back before the pointer is overwritten, or it would
  // never return to the pool.
  ReleaseChildren();
  m_Children = LuaUGuiHelper::Create(object, formId, uiSerialId);
  m_BoundSerialId = uiSerialId;
  // Called last because the function receives this row and may use it at once, for example to call
  // LuaSetInit.
  initFunction.Call(formId, uiSerialId, scriptPath, object, this);
}

void LuaUGuiListItem::LuaSetInit(std::int32_t indexId, lua::LuaFunction action) {
  m_SetItemData = std::move(action);
  m_ItemId = indexId;
}

void LuaUGuiListItem::SetItemData(std::int32_t formId, std::int32_t uiSerialId, std::int32_t dataModel,
                                  std::int32_t itemIndex) {
  if (m_SetItemData) m_SetItemData.Call(formId, uiSerialId, m_ItemId, dataModel, itemIndex);
}

void LuaUGuiListItem::DeleteLuaScript() {
  m_SetItemData = {};
  if (engine::ListViewItem* item = ListViewItem()) item->SetIsInitHandlerCalled(false);
}

void LuaUGuiListItem::SettingRectTransform() {
  // Without configured blocks the row keeps its height instead of shrinking to 0.
  if (m_ChildRects.empty()) return;
  float height = 0.0f;
  for (const auto& ref : m_ChildRects) {
    auto rect = ref.lock();
    // Inactive blocks take no space: active blocks of 40 and 60 beside an inactive one of 30 give
    // a height of 100.
    if (!rect || !rect->IsAlive() || !rect->GetSceneObject()->ActiveSelf()) continue;
    // The layout is rebuilt first, so that the height added below reflects the block's current
    // content.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect.get());
    height += rect->SizeDelta().y;
  }
  SettingRectTransformByValue(height);
}

void LuaUGuiListItem::SettingRectTransformByValue(float rectPosY) {
  if (engine::RectTransform* rect = RowRect()) {
    rect->SetSizeWithCurrentAnchors({rect->GetRect().width, rectPosY});
  }
}

// Works on the size delta and keeps its x, whereas SettingRectTransformByValue sets a full size
// and therefore reads the width from the rect.
void LuaUGuiListItem::SettingRectTransformSizeToY(float sY) {
  if (engine::RectTransform* rect = RowRect()) rect->SetSizeDelta({rect->SizeDelta().x, sY});
}

void LuaUGuiListItem::SettingCanvas(std::int32_t originalDepth) {
  auto canvas = m_CachedCanvas.lock();
  if (!canvas || !canvas->IsAlive()) return;
  canvas->SetOverrideSorting(false);
  canvas->SetSortingOrder(originalDepth);
}

void LuaUGuiListItem::SettingChildObjectRectTransformLocalPosY(std::string_view path, float sY) {
  engine::SceneObject* child = Children().GetChildObjectSceneObject(path);
  engine::RectTransform* rect = child ? child->GetRectTransform() : nullptr;
  // Writes the anchored position, not the local one, and keeps x.
  if (rect) rect->SetAnchoredPosition({rect->AnchoredPosition().x, sY});
}

void LuaUGuiListItem::OnDestroy() {
  // Drops the Lua reference now, since the component's memory may be freed later than its
  // destruction.
  m_SetItemData = {};
  ReleaseChildren();
}

void LuaUGuiUIFormItem::Init() {
  m_Transform = engine::WeakFrom(GetTransform());
  m_ChildObjectDic.clear();
  m_Initialised = true;
}

// Looks in the cache first and falls back to a search below the root stored by Init. Failed
// searches are not cached, so a child added later is still found.
engine::SceneObject* LuaUGuiUIFormItem::Child(std::string_view path) {
  for (auto& [key, ref] : m_ChildObjectDic) {
    if (key != path) continue;
    auto object = ref.lock();
    if (object && object->IsAlive()) return object.get();
  }
  auto root = m_Transform.lock();
  engine::Transform* found = root && root->IsAlive() ? root->Find(path) : nullptr;
  if (!found) return nullptr;
  engine::SceneObject* object = found->GetSceneObject();
  // A dead entry for this path is removed before the fresh one is added, which keeps one entry per
  // path.
  std::erase_if(m_ChildObjectDic, [path](const auto& entry) { return entry.first == path; });
  m_ChildObjectDic.emplace_back(std::string(path), engine::WeakFrom(object));
  return object;
}

void LuaUGuiUIFormItem::ShowOrHiddenChildObject(std::string_view path, bool isVisible) {
  if (engine::SceneObject* child = Child(path); child && child->ActiveSelf() != isVisible) child->SetActive(isVisible);
}

void LuaUGuiUIFormItem::SettingChildObjectOffsetMaxX(std::string_view path, float sX) {
  engine::SceneObject* child = Child(path);
  engine::RectTransform* rect = child ? child->GetRectTransform() : nullptr;
  if (rect) rect->SetOffsetMax({sX, rect->OffsetMax().y});
}

// Acts on the component's own transform, so it does not depend on Init having run.
void LuaUGuiUIFormItem::SettingLocalPositionToY(float y) {
  engine::Transform* t = GetTransform();
  const glm::vec3 p = t->LocalPosition();
  t->SetLocalPosition({p.x, y, p.z});
}

void LuaUGuiUIFormItem::SettingLocalPosition(float x, float y, float z) { GetTransform()->SetLocalPosition({x, y, z}); }

void LuaUGuiUIFormItem::SettingLocalEulerAngles(float x, float y, float z) {
  GetTransform()->SetLocalEulerAngles({x, y, z});
}

}  // namespace Brackenly::UI
