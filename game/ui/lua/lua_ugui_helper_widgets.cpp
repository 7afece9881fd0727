// LuaUGuiHelper: images, materials, labels, input fields, toggles, sliders,
// dropdowns and clip animations of children.
#include <string>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/clip_animation.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rich_text_dropdown.h"
#include "engine/ui/rich_text_input_field.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/ui/lua/lua_ugui_helper.h"

namespace Brackenly::UI {

// FindChild's null result turns the call into a no-op, so a script gets no error for a path that
// leads to no such component. The setters below follow the same rule.
void LuaUGuiHelper::SettingChildObjectImageSprite(std::string_view path, std::shared_ptr<engine::Sprite> sprite) {
  if (auto* image = FindChild<engine::Image>(path)) image->SetSprite(std::move(sprite));
}

void LuaUGuiHelper::SettingChildObjectImageNativeSize(std::string_view path) {
  if (auto* image = FindChild<engine::Image>(path)) image->SetNativeSize();
}

void LuaUGuiHelper::SettingChildObjectImageFillAmount(std::string_view path, float num) {
  if (auto* image = FindChild<engine::Image>(path)) image->SetFillAmount(num);
}

// The four channels go into the colour in the order red, green, blue, alpha, exactly as given; no
// range is enforced here.
void LuaUGuiHelper::SettingChildObjectImageColor(std::string_view path, float eR, float eG, float eB, float eA) {
  if (auto* image = FindChild<engine::Image>(path)) image->SetColor({eR, eG, eB, eA});
}

// Changes the alpha through the image's own setter, so the caller need not know the current
// colour. SettingChildObjectImageColor replaces all four channels.
void LuaUGuiHelper::SettingChildObjectImageAlpha(std::string_view path, float endValue) {
  if (auto* image = FindChild<engine::Image>(path)) image->SetAlpha(endValue);
}

void LuaUGuiHelper::SettingChildObjectRawImage(std::string_view path, std::shared_ptr<engine::Texture2D> texture) {
  if (auto* raw = FindChild<engine::RawImage>(path)) raw->SetTexture(std::move(texture));
}

void LuaUGuiHelper::SettingChildObjectRawImageNativeSize(std::string_view path) {
  if (auto* raw = FindChild<engine::RawImage>(path)) raw->SetNativeSize();
}

void LuaUGuiHelper::SettingChildObjectRawImageColor(std::string_view path, float eR, float eG, float eB, float eA) {
  if (auto* raw = FindChild<engine::RawImage>(path)) raw->SetColor({eR, eG, eB, eA});
}

void LuaUGuiHelper::SettingChildSpriteRenderer(std::string_view path, std::shared_ptr<engine::Sprite> sprite) {
  if (auto* renderer = FindChild<engine::SpriteRenderer>(path)) renderer->SetSprite(std::move(sprite));
}

// Gives the image its own copy of its material, so that values set later through the image's
// material reach this image and not others that share the original. Original, copy and image are
// remembered under the path.
void LuaUGuiHelper::SettingChildObjectImageInstanceSelfMaterial(std::string_view path) {
  // One copy per path. A second run would take the first copy for the original and lose the real
  // one.
  if (m_ChildMaterialInstanceDic.find(path) != m_ChildMaterialInstanceDic.end()) return;
  auto* image = FindChild<engine::Image>(path);
  // Nothing is recorded here, so a later call can still make the copy once the image and its
  // material exist.
  if (!image || !image->GetMaterial()) return;
  MaterialCopy entry;
  // The original has to be read before SetMaterial below replaces it on the image.
  entry.original = image->GetMaterial();
  entry.copy = std::make_shared<engine::Material>(*entry.original);
  // Held weakly, so the entry does not keep the image alive.
  entry.image = engine::WeakFrom(image);
  image->SetMaterial(entry.copy);
  // The path is a view into the caller's text, so the map needs a string of its own as the key.
  m_ChildMaterialInstanceDic.emplace(std::string(path), std::move(entry));
}

// Null means that no copy was made for this path. Otherwise the caller shares ownership of the
// copy, which then outlives its map entry for as long as the caller holds it.
std::shared_ptr<engine::Material> LuaUGuiHelper::MaterialCopyAt(std::string_view path) const {
  auto it = m_ChildMaterialInstanceDic.find(path);
  return it == m_ChildMaterialInstanceDic.end() ? nullptr : it->second.copy;
}

// The component name picks the type to look up and must match "RawImage" or "Image" exactly,
// including case. With another name the graphic stays null and the call does nothing. Both types
// are handled through their common base, engine::Graphic.
void LuaUGuiHelper::SettingChildObjectMaterial(std::string_view path, std::string_view component,
                                               std::shared_ptr<engine::Material> material) {
  engine::Graphic* graphic = nullptr;
  if (component == "RawImage") {
    graphic = FindChild<engine::RawImage>(path);
  } else if (component == "Image") {
    graphic = FindChild<engine::Image>(path);
  }
  if (graphic) graphic->SetMaterial(std::move(material));
}

// Writes into whatever material the image uses at that moment. If the material is shared, the
// other users change too; call SettingChildObjectImageInstanceSelfMaterial first to limit the
// effect to this image.
void LuaUGuiHelper::SettingChildObjectImageMaterialSetInt(std::string_view path, std::string_view valueName,
                                                          std::int32_t value) {
  auto* image = FindChild<engine::Image>(path);
  if (image && image->GetMaterial()) image->GetMaterial()->SetInt(valueName, value);
}

void LuaUGuiHelper::SettingChildObjectImageMaterialSetFloat(std::string_view path, std::string_view valueName,
                                                            float value) {
  auto* image = FindChild<engine::Image>(path);
  // Goes to the image's current material, shared or copied, as in the integer setter above; an
  // image without a material is skipped.
  if (image && image->GetMaterial()) image->GetMaterial()->SetFloat(valueName, value);
}

void LuaUGuiHelper::SettingChildObjectRichTextText(std::string_view path, std::string_view content) {
  // The same text again changes nothing, so it is not copied (scripts set
  // their labels every frame).
  auto* label = FindChild<engine::RichTextLabel>(path);
  if (label && label->GetText() != content) label->SetText(std::string(content));
}

void LuaUGuiHelper::SettingChildObjectRichTextFontSize(std::string_view path, std::int32_t fontSize) {
  // Callers give whole sizes while the label works in float, hence the explicit conversion.
  if (auto* label = FindChild<engine::RichTextLabel>(path)) label->SetFontSize(static_cast<float>(fontSize));
}

void LuaUGuiHelper::SettingChildObjectRichTextColor(std::string_view path, float eR, float eG, float eB, float eA) {
  if (auto* label = FindChild<engine::RichTextLabel>(path)) label->SetColor({eR, eG, eB, eA});
}

void LuaUGuiHelper::SettingChildObjectRichTextAlpha(std::string_view path, float endValue) {
  if (auto* label = FindChild<engine::RichTextLabel>(path)) label->SetAlpha(endValue);
}

// A missing label gives 0, so the caller cannot tell it from a label without characters.
std::int32_t LuaUGuiHelper::GetRichTextCharacterCount(std::string_view textPath) {
  auto* label = FindChild<engine::RichTextLabel>(textPath);
  if (!label) return 0;
  // The count is read after a forced rebuild, so that text set just before this call is included
  // instead of the state of the last mesh.
  label->ForceMeshUpdate();
  return label->CharacterCount();
}

void LuaUGuiHelper::SettingChildObjectRichTextInputText(std::string_view path, std::string_view content) {
  auto* field = FindChild<engine::RichTextInputField>(path);
  // Unlike the label setter, this one does not compare first: the text is copied and set on each
  // call, even when it is the same.
  if (field) field->SetText(std::string(content));
}

void LuaUGuiHelper::SettingChildObjectToggleIsOn(std::string_view path, bool isOn) {
  if (auto* toggle = FindChild<engine::Toggle>(path)) toggle->SetIsOn(isOn);
}

void LuaUGuiHelper::SettingChildSliderMaxValue(std::string_view path, float value) {
  if (auto* slider = FindChild<engine::Slider>(path)) slider->SetMaxValue(value);
}

// The values are handed to AddOptions and nothing is cleared here. A script that wants to replace
// the list calls ClearRichTextDropDownOptions first.
void LuaUGuiHelper::SettingRichTextDropDownOptions(std::string_view path,
                                                   const std::optional<std::vector<std::string>>& values) {
  // An absent list ends the call before the child is looked up. An empty list is a different case
  // and does reach AddOptions.
  if (!values) return;
  if (auto* dropdown = FindChild<engine::RichTextDropdown>(path)) dropdown->AddOptions(*values);
}

// A second name for the same operation; it forwards so that both entry points keep the same
// handling of absent lists and missing children.
void LuaUGuiHelper::SettingRichTextDropDownOptionsByArray(std::string_view path,
                                                          const std::optional<std::vector<std::string>>& values) {
  SettingRichTextDropDownOptions(path, values);
}

void LuaUGuiHelper::ClearRichTextDropDownOptions(std::string_view path) {
  if (auto* dropdown = FindChild<engine::RichTextDropdown>(path)) dropdown->ClearOptions();
}

void LuaUGuiHelper::SettingRichTextDropDownOptionsByIndex(std::string_view path, std::int32_t index) {
  // The index is passed on as given, without a check against the number of options here.
  if (auto* dropdown = FindChild<engine::RichTextDropdown>(path)) dropdown->SetValue(index);
}

void LuaUGuiHelper::SettingChildObjectAnimationPlay(std::string_view path) {
  if (auto* animation = FindChild<engine::ClipAnimation>(path)) animation->Play();
}

}  // namespace Brackenly::UI
