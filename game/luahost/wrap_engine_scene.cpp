// Engine.Component, Engine.SceneObject, Engine.Transform and
// Engine.RectTransform: destroyable objects, held weakly by Lua.
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ui/ui_extension.h"
#include "game/luahost/wrap_engine_scene.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterEngineSceneLua(lua_State* L) {
  // The three classes refer to each other; their names are known up front so
  // every generated signature names them.
  lua::ClassName<engine::SceneObject>::value = "SceneObject";
  lua::ClassName<engine::Transform>::value = "Transform";
  lua::ClassName<engine::RectTransform>::value = "RectTransform";

  lua::ClassBuilder<engine::Component>(L, "Engine.Component")
      .Property("Enabled", &engine::Component::IsEnabled, &engine::Component::SetEnabled)
      .Property("IsActiveAndEnabled", &engine::Component::IsActiveAndEnabled)
      .Property("SceneObject", &engine::Component::GetSceneObject)
      .Property("Transform", &engine::Component::GetTransform);

  lua::ClassBuilder<engine::SceneObject>(L, "Engine.SceneObject")
      .Property("Name", [](const engine::SceneObject& o) { return o.GetName(); },
                [](engine::SceneObject& o, std::string name) { o.SetName(std::move(name)); })
      .Property("ActiveSelf", &engine::SceneObject::ActiveSelf)
      .Property("ActiveInHierarchy", &engine::SceneObject::ActiveInHierarchy)
      .Property("Layer", &engine::SceneObject::GetLayer, &engine::SceneObject::SetLayer)
      .Property("Transform", &engine::SceneObject::GetTransform)
      .Method("SetActive", &engine::SceneObject::SetActive)
      .Method("GetComponent",
              [](const engine::SceneObject& o, std::string_view typeName) { return o.GetComponent(typeName); })
      .Method("GetComponentInChildren",
              [](const engine::SceneObject& o, std::string_view typeName, std::optional<bool> includeInactive) {
                return o.GetComponentInChildren(typeName, includeInactive.value_or(false));
              });

  using engine::Transform;
  lua::ClassBuilder<Transform>(L, "Engine.Transform")
      .Base<engine::Component>()
      .Property("Parent", &Transform::GetParent)
      .Property("ChildCount", &Transform::ChildCount)
      .Property("LocalPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("Position", &Transform::Position, &Transform::SetPosition)
      .Property("LocalEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("EulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("LocalScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Property("LossyScale", &Transform::LossyScale)
      .Method("SetParent",
              [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
                t.SetParent(parent, worldPositionStays.value_or(true));
              })
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("IsChildOf", &Transform::IsChildOf)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("LocalToWorldPoint", &Transform::LocalToWorldPoint)
      .Method("WorldToLocalPoint", &Transform::WorldToLocalPoint)
      .Method("LocalToWorldDirection", &Transform::LocalToWorldDirection)
      .Method("WorldToLocalDirection", &Transform::WorldToLocalDirection);

  using engine::RectTransform;
  lua::ClassBuilder<RectTransform>(L, "Engine.RectTransform")
      .Base<Transform>()
      .Property("AnchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Property("AnchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Property("Pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Property("AnchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("SizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
      .Property("OffsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
      .Property("OffsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax)
      .Property("Size", [](const RectTransform& t) { return t.GetRect().Size(); })
      .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
      // Starts the frame-stepped scale fade on the transform's own object and
      // returns its routine id; a later call replaces a fade still running.
      .Method("FadeToScale", [](RectTransform& t, glm::vec3 scale, float duration) {
        return UI::UIExtension::StartFadeToScale(t, scale, duration);
      });
}

}  // namespace Brackenly
