// LuaUGuiHelper: visibility, components, placement and size of children.
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/component_types.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "game/ui/lua/lua_ugui_helper.h"

namespace Brackenly::UI {

namespace {

// The degree factor the scripts' rotations were authored against.
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

// SetActive is called only when the wanted state differs from ActiveSelf(). A script that repeats
// the same request every frame therefore pays for a path lookup and does not trigger a second
// activation. With the object already shown, passing true ends at the comparison.
void LuaUGuiHelper::ShowOrHiddenChildObject(std::string_view path, bool isVisible) {
  engine::SceneObject* object = GetChildObjectSceneObject(path);
  if (object && object->ActiveSelf() != isVisible) object->SetActive(isVisible);
}

// FindChild keeps one component per path, the kind asked for last. Calls that alternate between,
// say, the image and the rect transform of one path stay correct, but each switch costs a new
// GetComponent search.
void LuaUGuiHelper::SettingChildObjectImageEnabled(std::string_view path, bool isAction) {
  if (auto* image = FindChild<engine::Image>(path)) image->SetEnabled(isAction);
}

// The component kind arrives as text, so the typed FindChild cannot serve here. The name is first
// resolved to a registered type, and an empty result ends the call before the object is searched.
// The component slot in the path cache is neither read nor changed by this function's own search.
void LuaUGuiHelper::ActiveChildObjectComponent(std::string_view path, std::string_view component, bool isVisible) {
  engine::SceneObject* object = GetChildObjectSceneObject(path);
  if (!object) return;
  const std::string_view type = ResolveComponentType(*object, component);
  if (type.empty()) return;
  engine::Component* found = object->GetComponent(type);
  // A transform has no switch of its own: switching it would stop nothing.
  if (found && found != object->GetTransform()) found->SetEnabled(isVisible);
}

// Adding is idempotent: a second call with the same name finds the component and returns. A
// component added here is also visible to FindChild even if that kind was looked up earlier and
// not found, because FindChild trusts its cached entry only while the component is non-null and
// alive, and searches again otherwise.
void LuaUGuiHelper::AddChildObjectComponent(std::string_view path, std::string_view component) {
  engine::SceneObject* object = GetChildObjectSceneObject(path);
  if (!object) return;
  const std::string_view type = ResolveComponentType(*object, component);
  if (type.empty() || object->GetComponent(type)) return;  // every object has its transform already
  object->AddComponent(type);
}

void LuaUGuiHelper::SettingChildObjectLocalPosition(std::string_view path, float sX, float sY, float sZ) {
  if (engine::Transform* t = GetChildObjectTransform(path)) t->SetLocalPosition({sX, sY, sZ});
}

void LuaUGuiHelper::SettingChildObjectLocalPositionV3(std::string_view path, const glm::vec3& position) {
  if (engine::Transform* t = GetChildObjectTransform(path)) t->SetLocalPosition(position);
}

void LuaUGuiHelper::SettingChildObjectPosition(std::string_view path, float sX, float sY, float sZ) {
  if (engine::Transform* t = GetChildObjectTransform(path)) t->SetPosition({sX, sY, sZ});
}

// The angles go to the transform as given. SettingChildObjectLocalRotation instead converts
// degrees and builds the quaternion here, and it needs a RectTransform.
void LuaUGuiHelper::SettingChildObjectLocalEulerAngles(std::string_view path, float sX, float sY, float sZ) {
  if (engine::Transform* t = GetChildObjectTransform(path)) t->SetLocalEulerAngles({sX, sY, sZ});
}

// The lookup asks for a RectTransform, so an object that carries only a plain transform is left
// unrotated.
void LuaUGuiHelper::SettingChildObjectLocalRotation(std::string_view path, float sX, float sY, float sZ) {
  auto* rect = FindChild<engine::RectTransform>(path);
  if (!rect) return;
  // z first, then x, then y, as every rotation of the engine.
  const glm::quat qx = glm::angleAxis(sX * kDegreesToRadians, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(sY * kDegreesToRadians, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(sZ * kDegreesToRadians, glm::vec3(0, 0, 1));
  // A quaternion product applies its rightmost factor first, so the order of the factors matters.
  // With sX = 90, sY = 90, sZ = 0 the vector (0, 0, 1) goes to (0, -1, 0) by x and is then unmoved
  // by y. With qx and qy swapped it would end at (1, 0, 0).
  rect->SetLocalRotation(qy * qx * qz);
}

void LuaUGuiHelper::SettingChildObjectAnchoredPosition(std::string_view path, float sX, float sY) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) rect->SetAnchoredPosition({sX, sY});
}

// The position is set as a pair, so the current y is read back and written again. From (10, 20),
// sX = 5 gives (5, 20).
void LuaUGuiHelper::SettingChildObjectAnchoredPositionX(std::string_view path, float sX) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) rect->SetAnchoredPosition({sX, rect->AnchoredPosition().y});
}

void LuaUGuiHelper::SettingChildObjectAnchoredPositionY(std::string_view path, float sY) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) rect->SetAnchoredPosition({rect->AnchoredPosition().x, sY});
}

void LuaUGuiHelper::SettingChildObjectRectTransformSize(std::string_view path, float sX, float sY) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) rect->SetSizeDelta({sX, sY});
}

// Keeps the current x of the size delta: (300, 40) with sY = 90 becomes (300, 90).
void LuaUGuiHelper::SettingChildObjectRectTransformSizeToY(std::string_view path, float sY) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) rect->SetSizeDelta({rect->SizeDelta().x, sY});
}

// Only the y of the lower-left offset changes. Its x, and the whole upper-right offset, are not
// written here.
void LuaUGuiHelper::SettingChildObjectRectTransformBottom(std::string_view path, float sY) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) rect->SetOffsetMin({rect->OffsetMin().x, sY});
}

// The four values are raw offsets, regrouped by corner with no sign change: left and bottom form
// the minimum, right and top the maximum. Arguments 10, -10, -20, 20 give a minimum of (10, 20)
// and a maximum of (-10, -20). Mind the parameter order, where right precedes top and bottom comes
// last.
void LuaUGuiHelper::SettingChildObjectRectTransformRect(std::string_view path, float left, float right, float top,
                                                        float bottom) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) {
    rect->SetOffsetMin({left, bottom});
    rect->SetOffsetMax({right, top});
  }
}

void LuaUGuiHelper::ForceChildRebuildLayoutImmediate(std::string_view path) {
  if (auto* rect = FindChild<engine::RectTransform>(path)) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

void LuaUGuiHelper::SettingChildContentSizeFitterSetLayoutVertical(std::string_view path) {
  if (auto* fitter = FindChild<engine::ContentSizeFitter>(path)) fitter->SetLayoutVertical();
}

// The outputs are written on every path through the function, so the caller needs no initial
// values. A result of 0, 0, 0 can mean a missing child as well as one placed at the origin.
void LuaUGuiHelper::GetChildObjectLocalPosition(std::string_view path, float& sX, float& sY, float& sZ) {
  glm::vec3 p(0.0f);
  if (engine::Transform* t = GetChildObjectTransform(path)) p = t->LocalPosition();
  sX = p.x;
  sY = p.y;
  sZ = p.z;
}

void LuaUGuiHelper::GetChildObjectPosition(std::string_view path, float& sX, float& sY, float& sZ) {
  glm::vec3 p(0.0f);
  if (engine::Transform* t = GetChildObjectTransform(path)) p = t->Position();
  sX = p.x;
  sY = p.y;
  sZ = p.z;
}

// Reports the size delta, the same quantity that SettingChildObjectRectTransformSize writes, so a
// value read here can be passed back unchanged.
void LuaUGuiHelper::GetChildObjectRectTransformSize(std::string_view path, float& sX, float& sY) {
  glm::vec2 size(0.0f);
  if (auto* rect = FindChild<engine::RectTransform>(path)) size = rect->SizeDelta();
  sX = size.x;
  sY = size.y;
}

}  // namespace Brackenly::UI
