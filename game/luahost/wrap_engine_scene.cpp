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

// Binds the classes from base to derived: Component, then Transform on top of it, then
// RectTransform on top of Transform. Member pointers are used where the C++ signature fits as it
// is; lambdas stand where a default has to be filled in, a name copied or a call adapted.
void RegisterEngineSceneLua(lua_State* L) {
  // The three classes refer to each other; their names are known up front so
  // every generated signature names them.
  lua::ClassName<engine::SceneObject>::value = "SceneObject";
  // Component and SceneObject both have a Transform property, and their builders run before
  // Transform's own, so the name has to be set by then.
  lua::ClassName<engine::Transform>::value = "Transform";
  // These names are static, not part of the Lua state: running the function for another state
  // writes the same values again.
  lua::ClassName<engine::RectTransform>::value = "RectTransform";

  // Transform names this class as its base below, and so do the framework's manager components, so
  // a member added here shows up on all of them. Enabled is the component's own switch and can be
  // set; IsActiveAndEnabled also depends on the object and can only be read. An enabled component
  // on an inactive object gives true for the first and false for the second.
  lua::ClassBuilder<engine::Component>(L, "Engine.Component")
      .Doc("A part attached to a scene object (helpers, managers, widgets); held weakly by Lua.")
      .Property("Enabled", &engine::Component::IsEnabled, &engine::Component::SetEnabled)
      .Doc("Whether the component runs; a disabled one gets no frame updates.")
      .Property("IsActiveAndEnabled", &engine::Component::IsActiveAndEnabled)
      .Doc("True when the component is enabled and its object is active in the hierarchy.")
      .Property("SceneObject", &engine::Component::GetSceneObject)
      .Doc("The scene object the component is attached to.")
      .Property("Transform", &engine::Component::GetTransform)
      .Doc("The transform of the component's scene object.");

  // ActiveSelf has no setter, so scripts change the flag through SetActive. Under an inactive
  // parent a child can have ActiveSelf true and ActiveInHierarchy false, and activating the child
  // alone does not make it active in the hierarchy. The Name setter takes its string by value and
  // moves it on to SetName. The component lookups take a type name as text because Lua has no C++
  // type to pass.
  lua::ClassBuilder<engine::SceneObject>(L, "Engine.SceneObject")
      .Doc("An object of the scene: a name, an active flag, a layer, a transform and its components.")
      .Property(
          "Name", [](const engine::SceneObject& o) { return o.GetName(); },
          [](engine::SceneObject& o, std::string name) { o.SetName(std::move(name)); })
      .Doc("The object's name, as child paths (\"Panel/Title\") match it.")
      .Property("ActiveSelf", &engine::SceneObject::ActiveSelf)
      .Doc("The object's own active flag, whatever its parents' flags are.")
      .Property("ActiveInHierarchy", &engine::SceneObject::ActiveInHierarchy)
      .Doc("True when the object and all its parents are active.")
      .Property("Layer", &engine::SceneObject::GetLayer, &engine::SceneObject::SetLayer)
      .Doc("The object's layer number; cameras draw the layers in their mask.")
      .Property("Transform", &engine::SceneObject::GetTransform)
      .Doc("The object's transform (a RectTransform for UI objects).")
      .Method("SetActive", &engine::SceneObject::SetActive)
      .Doc("Activates or deactivates the object (and so its children in the hierarchy).", {"active"})
      .Method("GetComponent",
              [](const engine::SceneObject& o, std::string_view typeName) { return o.GetComponent(typeName); })
      .Doc("The object's first component of that type name (\"Image\", \"LuaUGuiForm\"), or nil.", {"typeName"})
      .Method("GetComponentInChildren",
              [](const engine::SceneObject& o, std::string_view typeName, std::optional<bool> includeInactive) {
                // Left out, includeInactive counts as false, so a component on an inactive child
                // is not found unless the script asks for it.
                return o.GetComponentInChildren(typeName, includeInactive.value_or(false));
              })
      .Doc(
          "The first component of that type name on the object or below it, or nil; inactive children count only with "
          "includeInactive.",
          {"typeName", "includeInactive"});

  using engine::Transform;
  // Local members are relative to the parent, the others to the world: under an unrotated,
  // unscaled parent at (10, 0, 0), LocalPosition (2, 0, 0) is Position (12, 0, 0). LossyScale can
  // only be read; scripts change LocalScale. Child and sibling indices start at 0, unlike Lua's
  // own lists, so a loop over three children runs from 0 to ChildCount - 1, which is 2. IsChildOf
  // is also true for the transform itself, which matters to a script that wants strict
  // descendants.
  lua::ClassBuilder<Transform>(L, "Engine.Transform")
      .Doc("Position, rotation, scale and place in the hierarchy of a scene object.")
      .Base<engine::Component>()
      .Property("Parent", &Transform::GetParent)
      .Doc("The parent transform, or nil at the root.")
      .Property("ChildCount", &Transform::ChildCount)
      .Doc("How many direct children the transform has.")
      .Property("LocalPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Doc("Position relative to the parent.")
      .Property("Position", &Transform::Position, &Transform::SetPosition)
      .Doc("Position in world space.")
      .Property("LocalEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Doc("Rotation relative to the parent, in degrees (applied z, then x, then y).")
      .Property("EulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Doc("Rotation in world space, in degrees (applied z, then x, then y).")
      .Property("LocalScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Doc("Scale relative to the parent.")
      .Property("LossyScale", &Transform::LossyScale)
      .Doc("The combined scale in world space.")
      .Method("SetParent",
              [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
                // The default here is true, the opposite of includeInactive above. value_or
                // replaces only an empty optional, so an explicit false from the script still
                // reaches SetParent. The parent arrives as a pointer because nil is a valid
                // argument and means the root.
                t.SetParent(parent, worldPositionStays.value_or(true));
              })
      .Doc("Moves the transform under another parent (nil: the root); by default it keeps its world position.",
           {"parent", "worldPositionStays"})
      .Method("GetChild", &Transform::GetChild)
      .Doc("The direct child at a zero-based index.", {"index"})
      .Method("Find", &Transform::Find)
      .Doc("The descendant at a child path such as \"Panel/Title\", or nil.", {"path"})
      .Method("IsChildOf", &Transform::IsChildOf)
      .Doc("True when the transform is the given one or lies below it.", {"parent"})
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Doc("The zero-based place among the parent's children.")
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Doc("Moves the transform to a zero-based place among its siblings (later ones draw on top).", {"index"})
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Doc("Moves the transform first among its siblings (drawn below them).")
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Doc("Moves the transform last among its siblings (drawn on top).")
      .Method("LocalToWorldPoint", &Transform::LocalToWorldPoint)
      .Doc("Converts a point from this transform's space to world space.", {"point"})
      .Method("WorldToLocalPoint", &Transform::WorldToLocalPoint)
      .Doc("Converts a point from world space to this transform's space.", {"point"})
      .Method("LocalToWorldDirection", &Transform::LocalToWorldDirection)
      .Doc("Converts a direction from this transform's space to world space (rotation only).", {"direction"})
      .Method("WorldToLocalDirection", &Transform::WorldToLocalDirection)
      .Doc("Converts a direction from world space to this transform's space (rotation only).", {"direction"});

  using engine::RectTransform;
  // SizeDelta is added to the distance between the anchors. In a parent 800 wide, anchors at x 0
  // and 1 with a SizeDelta x of -20 give a width of 780; with both anchors at 0.5 a SizeDelta x of
  // 200 is the width itself. The offsets describe the same rectangle by its corners: OffsetMin x
  // 10 and OffsetMax x -10 give that same -20. Size is worked out from GetRect at each read and
  // has no setter; SetSizeWithCurrentAnchors is the way to ask for a final size.
  lua::ClassBuilder<RectTransform>(L, "Engine.RectTransform")
      .Doc("The transform of a UI object: anchors, pivot, anchored position and size within its parent's rectangle.")
      .Base<Transform>()
      .Property("AnchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Doc("Lower-left anchor as a fraction of the parent's rectangle.")
      .Property("AnchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Doc("Upper-right anchor as a fraction of the parent's rectangle.")
      .Property("Pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Doc("The point the rectangle scales and rotates about, as a fraction of its own size.")
      .Property("AnchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
      .Doc("Position of the pivot relative to the anchors.")
      .Property("SizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
      .Doc("Size relative to the anchors' distance (the size itself when both anchors meet).")
      .Property("OffsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
      .Doc("Lower-left corner relative to the lower-left anchor.")
      .Property("OffsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax)
      .Doc("Upper-right corner relative to the upper-right anchor.")
      .Property("Size", [](const RectTransform& t) { return t.GetRect().Size(); })
      .Doc("The rectangle's current width and height.")
      .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
      .Doc("Sets the rectangle's width and height, keeping its anchors.", {"size"})
      // Starts the frame-stepped scale fade on the transform's own object and
      // returns its routine id; a later call replaces a fade still running.
      .Method("FadeToScale", [](RectTransform& t, glm::vec3 scale,
                                float duration) { return UI::UIExtension::StartFadeToScale(t, scale, duration); })
      .Doc(
          "Scales the object to a target over some seconds, frame by frame; returns the routine id (a new call "
          "replaces a running fade).",
          {"scale", "duration"});
}

}  // namespace Brackenly
