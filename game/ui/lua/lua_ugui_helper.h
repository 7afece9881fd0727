// The object through which a Lua-scripted form reads and changes what it
// shows: widgets are named by their child path below the form's root, found
// once per opening through a cache, and every operation quietly does nothing
// when the widget is missing. Pooled: one helper per opening, returned to the
// framework's reference pool when the form closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/pool/reference.h"

namespace engine {
class Image;
}

namespace Brackenly::UI {

// Hash for string keys that finds std::string entries by std::string_view
// without building a temporary string.
struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

class LuaUGuiHelper final : public framework::IReference {
 public:
  // What Lua handles of a helper point at. It lives as long as the helper
  // object (pooling included); `generation` moves on each time the helper
  // goes back to the pool, so a handle of an earlier opening can tell.
  struct Lease {
    LuaUGuiHelper* helper = nullptr;
    std::uint32_t generation = 0;
  };

  LuaUGuiHelper();
  ~LuaUGuiHelper() override;

  // Takes a helper from the reference pool for the form root `uGuiForm`.
  // Throws framework::FrameworkException "uGuiForm is invalid." when the
  // object is missing or destroyed.
  static LuaUGuiHelper* Create(engine::SceneObject* uGuiForm, std::int32_t formId, std::int32_t serialId);

  // The pool's reset: ResetState(), and every Lua handle of this opening
  // stops working.
  void Clear() override;
  // Empties the child cache, destroys the material copies (giving their
  // images back the material they were copied from), forgets root,
  // transforms, form id and serial id.
  void ResetState();

  std::shared_ptr<const Lease> GetLease() const { return m_Lease; }

  // Identity.
  std::int32_t GetFormID() const { return m_FormID; }
  std::int32_t GetUISerialId() const { return m_UISerialId; }
  // The root's transform; null once the root is gone.
  engine::Transform* GetTransform() const;

  // Child lookup (the child path rule).
  // The object at `path` below the root, from the cache or found and cached;
  // null when there is none (a miss is not cached).
  engine::SceneObject* GetChildObjectSceneObject(std::string_view path);
  engine::Transform* GetChildObjectTransform(std::string_view path);
  // A copy of the object at `path` placed under the object at `parentPath`
  // (local placement kept), named `name`, cached as parentPath + "/" + name
  // unless that key is cached already (the first copy stays reachable).
  engine::SceneObject* GetChildObjectDerive(std::string_view path, std::string_view parentPath, std::string_view name);

  // The root itself.
  void SettingRectMiddleCenter();
  void SettingForceRebuildLayoutImmediate();
  void SettingRectTransformRect(float left, float right, float top, float bottom);
  void SettingTransParent(engine::Transform* parent);
  void SettingPosition(const glm::vec3& position);
  void SettingPosition(float x, float y, float z);
  void SettingLocalPosition(const glm::vec3& position);
  void SettingLocalPosition(float x, float y, float z);
  void SettingLocalEulerAngles(float x, float y, float z);
  void SettingAnchoredPosition(float x, float y);
  void SettingRectTransformSize(float sX, float sY);

  // Visibility and components of a child.
  void ShowOrHiddenChildObject(std::string_view path, bool isVisible);
  void SettingChildObjectImageEnabled(std::string_view path, bool isAction);
  void ActiveChildObjectComponent(std::string_view path, std::string_view component, bool isVisible);
  void AddChildObjectComponent(std::string_view path, std::string_view component);

  // Placement and size of a child.
  void SettingChildObjectLocalPosition(std::string_view path, float sX, float sY, float sZ);
  void SettingChildObjectLocalPositionV3(std::string_view path, const glm::vec3& position);
  void SettingChildObjectPosition(std::string_view path, float sX, float sY, float sZ);
  void SettingChildObjectLocalEulerAngles(std::string_view path, float sX, float sY, float sZ);
  void SettingChildObjectLocalRotation(std::string_view path, float sX, float sY, float sZ);
  void SettingChildObjectAnchoredPosition(std::string_view path, float sX, float sY);
  void SettingChildObjectAnchoredPositionX(std::string_view path, float sX);
  void SettingChildObjectAnchoredPositionY(std::string_view path, float sY);
  void SettingChildObjectRectTransformSize(std::string_view path, float sX, float sY);
  void SettingChildObjectRectTransformSizeToY(std::string_view path, float sY);
  void SettingChildObjectRectTransformBottom(std::string_view path, float sY);
  void SettingChildObjectRectTransformRect(std::string_view path, float left, float right, float top, float bottom);
  void ForceChildRebuildLayoutImmediate(std::string_view path);
  void SettingChildContentSizeFitterSetLayoutVertical(std::string_view path);
  // Readers give zeros when the widget is missing.
  void GetChildObjectLocalPosition(std::string_view path, float& sX, float& sY, float& sZ);
  void GetChildObjectPosition(std::string_view path, float& sX, float& sY, float& sZ);
  void GetChildObjectRectTransformSize(std::string_view path, float& sX, float& sY);

  // Images and materials.
  void SettingChildObjectImageSprite(std::string_view path, std::shared_ptr<engine::Sprite> sprite);
  void SettingChildObjectImageNativeSize(std::string_view path);
  void SettingChildObjectImageFillAmount(std::string_view path, float num);
  void SettingChildObjectImageColor(std::string_view path, float eR, float eG, float eB, float eA);
  void SettingChildObjectImageAlpha(std::string_view path, float endValue);
  void SettingChildObjectRawImage(std::string_view path, std::shared_ptr<engine::Texture2D> texture);
  void SettingChildObjectRawImageNativeSize(std::string_view path);
  void SettingChildObjectRawImageColor(std::string_view path, float eR, float eG, float eB, float eA);
  void SettingChildSpriteRenderer(std::string_view path, std::shared_ptr<engine::Sprite> sprite);
  // Once per path and opening: the image draws with a private copy of its
  // material from now on. An image without a material is left alone.
  void SettingChildObjectImageInstanceSelfMaterial(std::string_view path);
  // `component` is exactly "RawImage" or "Image"; anything else does nothing.
  void SettingChildObjectMaterial(std::string_view path, std::string_view component,
                                  std::shared_ptr<engine::Material> material);
  void SettingChildObjectImageMaterialSetInt(std::string_view path, std::string_view valueName, std::int32_t value);
  void SettingChildObjectImageMaterialSetFloat(std::string_view path, std::string_view valueName, float value);
  // The private copy made for `path`, or null (tests, diagnostics).
  std::shared_ptr<engine::Material> MaterialCopyAt(std::string_view path) const;
  int MaterialCopyCount() const { return static_cast<int>(m_ChildMaterialInstanceDic.size()); }

  // Text labels and input fields.
  void SettingChildObjectRichTextText(std::string_view path, std::string_view content);
  void SettingChildObjectRichTextFontSize(std::string_view path, std::int32_t fontSize);
  void SettingChildObjectRichTextColor(std::string_view path, float eR, float eG, float eB, float eA);
  void SettingChildObjectRichTextAlpha(std::string_view path, float endValue);
  // Character count of the label's text laid out afresh; 0 when missing.
  std::int32_t GetRichTextCharacterCount(std::string_view textPath);
  void SettingChildObjectRichTextInputText(std::string_view path, std::string_view content);

  // Toggles, sliders and dropdowns.
  void SettingChildObjectToggleIsOn(std::string_view path, bool isOn);
  void SettingChildSliderMaxValue(std::string_view path, float value);
  // Appends one text option per value; a missing array does nothing.
  void SettingRichTextDropDownOptions(std::string_view path, const std::optional<std::vector<std::string>>& values);
  void SettingRichTextDropDownOptionsByArray(std::string_view path,
                                             const std::optional<std::vector<std::string>>& values);
  void ClearRichTextDropDownOptions(std::string_view path);
  void SettingRichTextDropDownOptionsByIndex(std::string_view path, std::int32_t index);

  // Animations.
  void SettingChildObjectAnimationPlay(std::string_view path);

  // The game's own widgets: each finds its widget by path and forwards its
  // arguments unchanged; a missing widget makes it a no-op (callbacks are
  // then never called). An empty callback is passed as none.
  using Callback = std::function<void()>;
  void SettingChildObjectCustomRichTextInputText(std::string_view path, std::string_view content);
  // The content-type number is passed unchanged; the label is refreshed at once.
  void SettingChildObjectCustomRichTextInputContentType(std::string_view path, std::int32_t contentType);
  void SettingChildCustomSliderValue(std::string_view path, float value);
  void RandomCharAnimaStartPlay(std::string_view path, std::string_view endShowResult, float intervalTime,
                                Callback onFinished);
  void TypewriterWordByWord(std::string_view path, std::string_view content, std::int32_t speed, float delaySpace,
                            Callback callback);
  void TypewriterWordByWordToTime(std::string_view path, std::string_view content, float needTime, float displayTime,
                                  Callback callback);
  void TypewriterShowByWord(std::string_view path, std::string_view content);
  void TypewriteClearContent(std::string_view path);
  // The typewriter's quick show (the whole text at once).
  void OnClickRandomCharAnima(std::string_view path);
  void NoviceGuideUIEffectResetPanelData(std::string_view path);
  void NoviceGuideUIEffectSetIsOver(std::string_view path, bool isOver);
  void NoviceGuideUIEffectPlayGuide(std::string_view path, bool isAnimation, std::int32_t guideShape, float positionX,
                                    float positionY, float frequency, float radius, float width, float height,
                                    Callback callback, Callback onClickCallback);
  void ScratchImageInit(std::string_view path);
  void ScratchImageClearUserData(std::string_view path);
  void ScratchImageResetMask(std::string_view path);
  void ScratchImageSetOpenInput(std::string_view path, bool isOpen);
  void SettingChildUIFixedObjectOffset(std::string_view path, float x, float y);
  void SettingChildUIFixedObject(std::string_view path, engine::Transform* setTransform, bool isOnce);
  void SettingChildUIFixedObjectPoint(std::string_view path, float x, float y);
  void SetChildObjectJoystickInputEvent(std::string_view path);
  void ClearChildObjectJoystickValue(std::string_view path);
  void SetChildObjectRepositionableJoystickInputEvent(std::string_view path);
  void ClearChildObjectRepositionableJoystickValue(std::string_view path);

  // Number of cached paths (tests, diagnostics).
  int CachedPathCount() const { return static_cast<int>(m_ChildObjectDic.size()); }
  // Number of searches below the root so far (cache misses), for tests.
  std::uint64_t SearchCount() const { return m_SearchCount; }

 private:
  // A material copy and what it replaced, so closing the form can give the
  // image its own material back.
  struct MaterialCopy {
    std::shared_ptr<engine::Material> copy;
    std::shared_ptr<engine::Material> original;
    std::weak_ptr<engine::Image> image;
  };
  template <class V>
  using PathMap = std::unordered_map<std::string, V, PathHash, std::equal_to<>>;

  // One cached path: the object, plus the component last looked up on it
  // (scripts use a path with one widget kind), so a cached call needs no
  // component search.
  struct ChildEntry {
    std::weak_ptr<engine::SceneObject> object;
    const std::type_info* componentType = nullptr;
    std::weak_ptr<engine::Component> component;
  };

  // The cache entry of `path`, found below the root and added when missing;
  // null when no object is there (nothing is cached then).
  ChildEntry* LookUpChild(std::string_view path);
  static engine::SceneObject* LiveObject(const ChildEntry& entry);

  // Component of kind T on the object at `path`, or null.
  template <class T>
  T* FindChild(std::string_view path) {
    ChildEntry* entry = LookUpChild(path);
    if (!entry) return nullptr;
    if (entry->componentType == &typeid(T)) {
      engine::Component* cached = entry->component.lock().get();
      if (cached && cached->IsAlive()) return static_cast<T*>(cached);
    }
    engine::SceneObject* object = LiveObject(*entry);
    if (!object) return nullptr;
    T* found = object->GetComponent<T>();
    entry->componentType = &typeid(T);
    entry->component = engine::WeakFrom(static_cast<engine::Component*>(found));
    return found;
  }
  engine::RectTransform* RootRect() const;
  // The registered component type named by `component` (a registered name,
  // or one qualified by a Lua namespace such as "Engine." or "Brackenly.UI."),
  // or an empty view when there is none.
  static std::string_view ResolveComponentType(const engine::SceneObject& object, std::string_view component);

  std::weak_ptr<engine::SceneObject> m_UGuiForm;
  std::weak_ptr<engine::Transform> m_Transform;
  std::weak_ptr<engine::RectTransform> m_RectTransform;
  std::int32_t m_FormID = 0;
  std::int32_t m_UISerialId = 0;
  PathMap<ChildEntry> m_ChildObjectDic;
  PathMap<MaterialCopy> m_ChildMaterialInstanceDic;
  PathMap<bool> m_MissedPaths;  // child paths already reported as missing (debug runs)
  std::shared_ptr<Lease> m_Lease;
  std::uint64_t m_SearchCount = 0;
};

}  // namespace Brackenly::UI
