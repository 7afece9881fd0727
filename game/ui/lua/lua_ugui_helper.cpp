// LuaUGuiHelper: pooling, the child path rule and the form root's own
// placement.
#include "game/ui/lua/lua_ugui_helper.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/component_types.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"

namespace Brackenly::UI {

// The lease is shared and can outlive the helper. A holder sees a null helper after destruction,
// and a generation that has moved on after each Clear: one noted as 3 no longer matches once it is
// 4.
LuaUGuiHelper::LuaUGuiHelper() : m_Lease(std::make_shared<Lease>()) { m_Lease->helper = this; }

LuaUGuiHelper::~LuaUGuiHelper() {
  // Needed for a helper destroyed without a Clear, since its material copies must still be taken
  // off their images and destroyed.
  ResetState();
  m_Lease->helper = nullptr;
}

LuaUGuiHelper* LuaUGuiHelper::Create(engine::SceneObject* uGuiForm, std::int32_t formId, std::int32_t serialId) {
  // Checked before Acquire, so a refused call takes nothing out of the pool.
  if (!uGuiForm || !uGuiForm->IsAlive()) throw framework::FrameworkException("uGuiForm is invalid.");
  auto* helper = framework::ReferencePool::Acquire<LuaUGuiHelper>();
  helper->m_UGuiForm = engine::WeakFrom(uGuiForm);
  helper->m_Transform = engine::WeakFrom(uGuiForm->GetTransform());
  helper->m_RectTransform = engine::WeakFrom(uGuiForm->GetRectTransform());
  helper->m_FormID = formId;
  helper->m_UISerialId = serialId;
  return helper;
}

void LuaUGuiHelper::Clear() {
  ResetState();
  ++m_Lease->generation;
}

void LuaUGuiHelper::ResetState() {
  // clear() keeps the buckets, so a helper that comes back from the pool
  // fills its cache again without growing it.
  m_ChildObjectDic.clear();
  m_MissedPaths.clear();
  // The original material returns only where the image still shows the copy; one set by someone
  // else since then stays. This comes before the copy is destroyed, so the image is not left on a
  // destroyed material.
  for (auto& [path, entry] : m_ChildMaterialInstanceDic) {
    auto image = entry.image.lock();
    if (image && image->IsAlive() && image->GetMaterial() == entry.copy) image->SetMaterial(entry.original);
    entry.copy->Destroy();
  }
  m_ChildMaterialInstanceDic.clear();
  m_UGuiForm.reset();
  m_Transform.reset();
  m_RectTransform.reset();
  m_FormID = 0;
  m_UISerialId = 0;
}

engine::Transform* LuaUGuiHelper::GetTransform() const {
  auto transform = m_Transform.lock();
  // The result does not own the transform, so use it at once and do not keep it. An object already
  // destroyed but still referenced counts as gone.
  return transform && transform->IsAlive() ? transform.get() : nullptr;
}

engine::RectTransform* LuaUGuiHelper::RootRect() const {
  auto rect = m_RectTransform.lock();
  return rect && rect->IsAlive() ? rect.get() : nullptr;
}

// Only hits are cached. A path that matched nothing is searched again on the next call, so a child
// added later can still be found.
LuaUGuiHelper::ChildEntry* LuaUGuiHelper::LookUpChild(std::string_view path) {
  // A cached entry is served for the rest of the opening, even when its
  // object was renamed or moved since.
  if (auto it = m_ChildObjectDic.find(path); it != m_ChildObjectDic.end()) return &it->second;
  engine::Transform* root = GetTransform();
  if (!root) return nullptr;
  // Counts real searches only; answers from the cache return earlier.
  ++m_SearchCount;
  engine::Transform* found = nullptr;
  try {
    found = root->Find(path);
  } catch (const std::exception&) {
    return nullptr;  // a failed search is the same as no object
  }
  if (!found) {
    // Debug runs name each path that matches nothing, once per opening.
    if (engine::LogEnabled(engine::LogLevel::Debug) && m_MissedPaths.emplace(std::string(path), true).second) {
      engine::LogDebug("UI helper: child path '{}' matches nothing below '{}'; calls with it do nothing.", path,
                       root->GetSceneObject() ? root->GetSceneObject()->GetName() : std::string("?"));
    }
    return nullptr;
  }
  ChildEntry entry;
  // Held weakly, so the cache does not keep a destroyed child in memory.
  entry.object = engine::WeakFrom(found->GetSceneObject());
  return &m_ChildObjectDic.emplace(std::string(path), std::move(entry)).first->second;
}

engine::SceneObject* LuaUGuiHelper::LiveObject(const ChildEntry& entry) {
  // A destroyed object counts as missing.
  engine::SceneObject* object = entry.object.lock().get();
  return object && object->IsAlive() ? object : nullptr;
}

// A cached child that was destroyed gives null for the rest of the opening, even if a new object
// now sits at that path, because the old entry is still the one found.
engine::SceneObject* LuaUGuiHelper::GetChildObjectSceneObject(std::string_view path) {
  ChildEntry* entry = LookUpChild(path);
  return entry ? LiveObject(*entry) : nullptr;
}

engine::Transform* LuaUGuiHelper::GetChildObjectTransform(std::string_view path) {
  engine::SceneObject* object = GetChildObjectSceneObject(path);
  return object ? object->GetTransform() : nullptr;
}

engine::SceneObject* LuaUGuiHelper::GetChildObjectDerive(std::string_view path, std::string_view parentPath,
                                                         std::string_view name) {
  engine::SceneObject* original = GetChildObjectSceneObject(path);
  engine::SceneObject* parent = GetChildObjectSceneObject(parentPath);
  // Both paths are resolved before copying, so a missing one leaves no stray copy behind.
  if (!original || !parent) return nullptr;
  engine::SceneObject* copy = engine::Instantiate(*original, parent->GetTransform());
  copy->SetName(std::string(name));
  std::string key;
  key.reserve(parentPath.size() + 1 + name.size());
  // Parent path List and name Row1 give the key List/Row1, under which the later lookups find the
  // copy without a search.
  key.append(parentPath).append("/").append(name);
  ChildEntry entry;
  entry.object = engine::WeakFrom(copy);
  // Deriving Row1 twice under List makes two objects, but List/Row1 keeps meaning the first; the
  // second is known only through the returned pointer.
  m_ChildObjectDic.emplace(std::move(key), std::move(entry));  // an existing entry wins
  return copy;
}

// Tries the name as given, then without each matching prefix: Engine.UI.Image is looked up whole,
// then as Image, and if that fails as UI.Image. The result is the registry's own spelling, or
// empty for an unknown type.
std::string_view LuaUGuiHelper::ResolveComponentType(const engine::SceneObject& object, std::string_view component) {
  const engine::ComponentTypeRegistry& types = object.GetWorld().Types();
  if (const engine::ComponentTypeInfo* info = types.Find(component)) return info->name;
  // The namespaces under which scripts know host classes.
  static constexpr std::string_view kPrefixes[] = {"Engine.UI.", "Engine.", "Brackenly.UI.", "Brackenly."};
  for (std::string_view prefix : kPrefixes) {
    // The size test skips a name that is nothing but the prefix.
    if (component.size() > prefix.size() && component.substr(0, prefix.size()) == prefix) {
      if (const engine::ComponentTypeInfo* info = types.Find(component.substr(prefix.size()))) return info->name;
    }
  }
  return {};
}

void LuaUGuiHelper::SettingRectMiddleCenter() {
  // Like the other Setting methods, this does nothing once the form's root is gone.
  if (engine::RectTransform* rect = RootRect()) {
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetSizeDelta({0.0f, 0.0f});
  }
}

void LuaUGuiHelper::SettingForceRebuildLayoutImmediate() {
  if (engine::RectTransform* rect = RootRect()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

void LuaUGuiHelper::SettingRectTransformRect(float left, float right, float top, float bottom) {
  if (engine::RectTransform* rect = RootRect()) {
    // The values go in unchanged, not as insets: left 10, right -20, top -30, bottom 40 give a
    // minimum of {10, 40} and a maximum of {-20, -30}.
    rect->SetOffsetMin({left, bottom});
    rect->SetOffsetMax({right, top});
  }
}

void LuaUGuiHelper::SettingTransParent(engine::Transform* parent) {
  if (engine::Transform* root = GetTransform()) root->SetParent(parent, true);
}

void LuaUGuiHelper::SettingPosition(const glm::vec3& position) {
  if (engine::Transform* root = GetTransform()) root->SetPosition(position);
}

void LuaUGuiHelper::SettingPosition(float x, float y, float z) { SettingPosition(glm::vec3(x, y, z)); }

void LuaUGuiHelper::SettingLocalPosition(const glm::vec3& position) {
  if (engine::Transform* root = GetTransform()) root->SetLocalPosition(position);
}

void LuaUGuiHelper::SettingLocalPosition(float x, float y, float z) { SettingLocalPosition(glm::vec3(x, y, z)); }

void LuaUGuiHelper::SettingLocalEulerAngles(float x, float y, float z) {
  if (engine::Transform* root = GetTransform()) root->SetLocalEulerAngles({x, y, z});
}

void LuaUGuiHelper::SettingAnchoredPosition(float x, float y) {
  if (engine::RectTransform* rect = RootRect()) rect->SetAnchoredPosition({x, y});
}

void LuaUGuiHelper::SettingRectTransformSize(float sX, float sY) {
  // SettingRectMiddleCenter zeroes this same size delta, so call it before setting a size, not
  // after.
  if (engine::RectTransform* rect = RootRect()) rect->SetSizeDelta({sX, sY});
}

}  // namespace Brackenly::UI
