// The engine's render assets and UI widgets as scripts see them. Assets and
// components are destroyable objects (weak handles); a colour is a value.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/ui/clip_animation.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rich_text_dropdown.h"
#include "engine/ui/rich_text_input_field.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"
#include "game/ui/lua/wrap_engine_ui.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

namespace {

void BindRenderAssets(lua_State* L) {
  lua::ClassBuilder<engine::Color>(L, "Engine.Color")
      .Constructor<float, float, float, float>()
      .Property("r", &engine::Color::r, &engine::Color::r)
      .Property("g", &engine::Color::g, &engine::Color::g)
      .Property("b", &engine::Color::b, &engine::Color::b)
      .Property("a", &engine::Color::a, &engine::Color::a);

  lua::ClassBuilder<engine::Asset>(L, "Engine.Asset")
      .Property("Name", [](const engine::Asset& a) { return a.GetName(); });
  lua::ClassBuilder<engine::Texture2D>(L, "Engine.Texture2D")
      .Base<engine::Asset>()
      .Property("Width", &engine::Texture2D::Width)
      .Property("Height", &engine::Texture2D::Height);
  lua::ClassBuilder<engine::Sprite>(L, "Engine.Sprite")
      .Base<engine::Asset>()
      .Property("Texture", [](const engine::Sprite& s) { return s.GetTexture(); })
      .Property("PixelsPerUnit", &engine::Sprite::PixelsPerUnit)
      .Property("Pivot", &engine::Sprite::Pivot);

  using engine::Material;
  lua::ClassBuilder<Material>(L, "Engine.Material")
      .Base<engine::Asset>()
      .Property("Shader", [](const Material& m) { return m.Shader(); })
      .Method("HasProperty", &Material::HasProperty)
      .Method("SetInt", &Material::SetInt)
      .Method("SetFloat", &Material::SetFloat)
      .Method("GetInt", &Material::GetInt)
      .Method("GetFloat", &Material::GetFloat)
      .Method("SetColor", &Material::SetColor)
      .Method("GetColor", &Material::GetColor);
}

void BindGraphics(lua_State* L) {
  using engine::Graphic;
  lua::ClassBuilder<Graphic>(L, "Engine.Graphic")
      .Base<engine::Component>()
      .Property("Color", &Graphic::GetColor, &Graphic::SetColor)
      .Property("Material", [](const Graphic& g) { return g.GetMaterial(); },
                [](Graphic& g, std::shared_ptr<engine::Material> m) { g.SetMaterial(std::move(m)); })
      .Property("RaycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget);

  using engine::Image;
  lua::ClassBuilder<Image>(L, "Engine.Image")
      .Base<Graphic>()
      .Property("Sprite", [](const Image& i) { return i.GetSprite(); },
                [](Image& i, std::shared_ptr<engine::Sprite> s) { i.SetSprite(std::move(s)); })
      .Property("FillAmount", &Image::FillAmount, &Image::SetFillAmount)
      .Property("PreserveAspect", &Image::PreserveAspect, &Image::SetPreserveAspect)
      .Method("SetNativeSize", &Image::SetNativeSize);

  using engine::RawImage;
  lua::ClassBuilder<RawImage>(L, "Engine.RawImage")
      .Base<Graphic>()
      .Property("Texture", [](const RawImage& r) { return r.GetTexture(); },
                [](RawImage& r, std::shared_ptr<engine::Texture2D> t) { r.SetTexture(std::move(t)); })
      .Method("SetNativeSize", &RawImage::SetNativeSize);

  using engine::TextGraphic;
  lua::ClassBuilder<TextGraphic>(L, "Engine.TextGraphic")
      .Base<Graphic>()
      .Property("Text", [](const TextGraphic& t) { return t.GetText(); },
                [](TextGraphic& t, std::string text) { t.SetText(std::move(text)); })
      .Property("FontSize", &TextGraphic::FontSize, &TextGraphic::SetFontSize)
      .Property("WordWrapping", &TextGraphic::WordWrapping, &TextGraphic::SetWordWrapping)
      .Method("ForceMeshUpdate", &TextGraphic::ForceMeshUpdate)
      .Method("CharacterCount", &TextGraphic::CharacterCount)
      .Method("PreferredWidth", &TextGraphic::PreferredWidth)
      .Method("PreferredHeight", &TextGraphic::PreferredHeight);
  lua::ClassBuilder<engine::TextLabel>(L, "Engine.TextLabel").Base<TextGraphic>();
  using engine::RichTextLabel;
  lua::ClassBuilder<RichTextLabel>(L, "Engine.RichTextLabel")
      .Base<TextGraphic>()
      .Property("RichText", &RichTextLabel::RichText, &RichTextLabel::SetRichText)
      .Property("MaxVisibleCharacters", &RichTextLabel::MaxVisibleCharacters, &RichTextLabel::SetMaxVisibleCharacters);

  using engine::SpriteRenderer;
  lua::ClassBuilder<SpriteRenderer>(L, "Engine.SpriteRenderer")
      .Base<engine::Component>()
      .Property("Sprite", [](const SpriteRenderer& r) { return r.GetSprite(); },
                [](SpriteRenderer& r, std::shared_ptr<engine::Sprite> s) { r.SetSprite(std::move(s)); })
      .Property("Color", &SpriteRenderer::GetColor, &SpriteRenderer::SetColor)
      .Property("SortingOrder", &SpriteRenderer::SortingOrder, &SpriteRenderer::SetSortingOrder);
}

void BindControls(lua_State* L) {
  using engine::Selectable;
  lua::ClassBuilder<Selectable>(L, "Engine.Selectable")
      .Base<engine::Component>()
      .Property("Interactable", &Selectable::Interactable, &Selectable::SetInteractable)
      .Property("IsInteractable", &Selectable::IsInteractable);

  using engine::Toggle;
  lua::ClassBuilder<Toggle>(L, "Engine.Toggle")
      .Base<Selectable>()
      .Property("IsOn", &Toggle::IsOn, &Toggle::SetIsOn)
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);

  using engine::Slider;
  lua::ClassBuilder<Slider>(L, "Engine.Slider")
      .Base<Selectable>()
      .Property("MinValue", &Slider::MinValue, &Slider::SetMinValue)
      .Property("MaxValue", &Slider::MaxValue, &Slider::SetMaxValue)
      .Property("Value", &Slider::Value, &Slider::SetValue)
      .Property("WholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);

  using engine::RichTextDropdown;
  lua::ClassBuilder<RichTextDropdown>(L, "Engine.RichTextDropdown")
      .Base<Selectable>()
      .Property("Value", &RichTextDropdown::Value, &RichTextDropdown::SetValue)
      .Property("OptionTexts",
                [](const RichTextDropdown& d) {
                  std::vector<std::string> texts;
                  texts.reserve(d.Options().size());
                  for (const auto& option : d.Options()) texts.push_back(option.text);
                  return texts;
                })
      .Method("AddOptions", [](RichTextDropdown& d, const std::vector<std::string>& texts) { d.AddOptions(texts); })
      .Method("ClearOptions", &RichTextDropdown::ClearOptions)
      .Method("RefreshShownValue", &RichTextDropdown::RefreshShownValue);

  using engine::RichTextInputField;
  lua::ClassBuilder<RichTextInputField>(L, "Engine.RichTextInputField")
      .Base<Selectable>()
      .Property("Text", [](const RichTextInputField& f) { return f.GetText(); },
                [](RichTextInputField& f, const std::string& text) { f.SetText(text); })
      .Property("ReadOnly", &RichTextInputField::ReadOnly, &RichTextInputField::SetReadOnly)
      .Property("CharacterLimit", &RichTextInputField::CharacterLimit, &RichTextInputField::SetCharacterLimit);

  lua::ClassBuilder<engine::ContentSizeFitter>(L, "Engine.ContentSizeFitter")
      .Base<engine::Component>()
      .Method("SetLayoutHorizontal", &engine::ContentSizeFitter::SetLayoutHorizontal)
      .Method("SetLayoutVertical", &engine::ContentSizeFitter::SetLayoutVertical);

  using engine::ClipAnimation;
  lua::ClassBuilder<ClipAnimation>(L, "Engine.ClipAnimation")
      .Base<engine::Component>()
      .Method("Play", static_cast<bool (ClipAnimation::*)()>(&ClipAnimation::Play))
      .Method("Play", static_cast<bool (ClipAnimation::*)(std::string_view)>(&ClipAnimation::Play))
      .Method("Stop", &ClipAnimation::Stop)
      .Property("IsPlaying", static_cast<bool (ClipAnimation::*)() const>(&ClipAnimation::IsPlaying));
}

}  // namespace

void RegisterEngineUiLua(lua_State* L) {
  BindRenderAssets(L);
  BindGraphics(L);
  BindControls(L);
}

}  // namespace Brackenly::UI
