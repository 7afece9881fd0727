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

// Registers the colour value and the asset classes. Engine.Asset comes before the three classes
// that name it as their base, and the whole group comes before BindGraphics, whose properties take
// and return these types.
void BindRenderAssets(lua_State* L) {
  // The member pointers serve as getter and setter alike, so an assignment writes the float
  // directly and keeping it within 0 to 1 is up to the script. Since a colour is copied, changing
  // a field of a colour read from a widget leaves the widget alone: read the colour, change it,
  // then assign the whole colour back. This is the one class in the file with a constructor for
  // scripts.
  lua::ClassBuilder<engine::Color>(L, "Engine.Color")
      .Doc("An RGBA colour with components from 0 to 1, copied by value.")
      .Constructor<float, float, float, float>()
      .Doc("Makes a colour; Engine.Color(r, g, b, a) does the same.", {"r", "g", "b", "a"})
      .Property("r", &engine::Color::r, &engine::Color::r)
      .Doc("Red, 0 to 1.")
      .Property("g", &engine::Color::g, &engine::Color::g)
      .Doc("Green, 0 to 1.")
      .Property("b", &engine::Color::b, &engine::Color::b)
      .Doc("Blue, 0 to 1.")
      .Property("a", &engine::Color::a, &engine::Color::a)
      .Doc("Opacity, 0 (clear) to 1.");

  // Without a constructor here, a script gets assets from other calls and cannot make one itself.
  // Name has a getter only, so assigning to it is not offered. The derived classes below inherit
  // both points.
  lua::ClassBuilder<engine::Asset>(L, "Engine.Asset")
      .Doc(
          "A loaded asset (texture, sprite, material); held weakly, so keep what you need referenced by the widget "
          "that shows it.")
      .Property("Name", [](const engine::Asset& a) { return a.GetName(); })
      .Doc("The asset's name.");
  // Both sizes are read-only to scripts because no setter is given. They count pixels of the
  // texture, not units of the rectangle that shows it.
  lua::ClassBuilder<engine::Texture2D>(L, "Engine.Texture2D")
      .Doc("A loaded picture, shown by a RawImage.")
      .Base<engine::Asset>()
      .Property("Width", &engine::Texture2D::Width)
      .Doc("Width in pixels.")
      .Property("Height", &engine::Texture2D::Height)
      .Doc("Height in pixels.");
  // Registered after Engine.Texture2D because the Texture property returns one. As an example of
  // the two numbers, a sprite 100 pixels wide with 50 pixels per unit covers 2 world units, and a
  // pivot of (0.5, 0.5) is its centre.
  lua::ClassBuilder<engine::Sprite>(L, "Engine.Sprite")
      .Doc("A rectangle of a texture, shown by an Image or a SpriteRenderer.")
      .Base<engine::Asset>()
      .Property("Texture", [](const engine::Sprite& s) { return s.GetTexture(); })
      .Doc("The texture the sprite is cut from.")
      .Property("PixelsPerUnit", &engine::Sprite::PixelsPerUnit)
      .Doc("How many of the sprite's pixels make one world unit.")
      .Property("Pivot", &engine::Sprite::Pivot)
      .Doc("The sprite's pivot as a fraction of its size.");

  using engine::Material;
  // Properties are addressed by name and by kind, so a script that is unsure of a shader can ask
  // HasProperty before it sets or reads a value. The setters work on the Material object itself,
  // not on one graphic that uses it. LuaUGuiHelper has SettingChildObjectImageInstanceSelfMaterial
  // for giving a single Image its own copy first.
  lua::ClassBuilder<Material>(L, "Engine.Material")
      .Doc("How a graphic is drawn: a shader name and named properties.")
      .Base<engine::Asset>()
      .Property("Shader", [](const Material& m) { return m.Shader(); })
      .Doc("The name of the shader the material draws with.")
      .Method("HasProperty", &Material::HasProperty)
      .Doc("True when the material has a property of that name.", {"name"})
      .Method("SetInt", &Material::SetInt)
      .Doc("Sets an integer property.", {"name", "value"})
      .Method("SetFloat", &Material::SetFloat)
      .Doc("Sets a number property.", {"name", "value"})
      .Method("GetInt", &Material::GetInt)
      .Doc("The value of an integer property.", {"name"})
      .Method("GetFloat", &Material::GetFloat)
      .Doc("The value of a number property.", {"name"})
      .Method("SetColor", &Material::SetColor)
      .Doc("Sets a colour property.", {"name", "color"})
      .Method("GetColor", &Material::GetColor)
      .Doc("The value of a colour property.", {"name"});
}

// Registers what is drawn, with each base ahead of the classes built on it: Graphic, then Image,
// RawImage and TextGraphic, then the two labels. SpriteRenderer is in this group for its sprite
// and colour, though it is a plain component and not a Graphic.
void BindGraphics(lua_State* L) {
  using engine::Graphic;
  // Everything registered here is also reachable on images, raw images and labels through
  // Base<Graphic>. The Material setter takes its shared_ptr by value and moves it on, so a nil
  // from the script arrives as an empty pointer and is passed along as such.
  lua::ClassBuilder<Graphic>(L, "Engine.Graphic")
      .Doc("A UI element that draws: its colour, material and whether it takes touches.")
      .Base<engine::Component>()
      .Property("Color", &Graphic::GetColor, &Graphic::SetColor)
      .Doc("The tint the graphic draws with.")
      .Property(
          "Material", [](const Graphic& g) { return g.GetMaterial(); },
          [](Graphic& g, std::shared_ptr<engine::Material> m) { g.SetMaterial(std::move(m)); })
      .Doc("The material the graphic draws with (nil: the default).")
      .Property("RaycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
      .Doc("Whether the graphic takes touches and clicks.");

  using engine::Image;
  // Colour, material and touch handling come from Engine.Graphic. FillAmount matters only for
  // images set up as filled: 0.25 then shows a quarter of the sprite, while other image kinds are
  // described as not using it.
  lua::ClassBuilder<Image>(L, "Engine.Image")
      .Doc("A UI graphic that shows a sprite, optionally filled only in part.")
      .Base<Graphic>()
      .Property(
          "Sprite", [](const Image& i) { return i.GetSprite(); },
          [](Image& i, std::shared_ptr<engine::Sprite> s) { i.SetSprite(std::move(s)); })
      .Doc("The sprite shown (nil: none).")
      .Property("FillAmount", &Image::FillAmount, &Image::SetFillAmount)
      .Doc("How much of the image shows, 0 to 1, for filled images.")
      .Property("PreserveAspect", &Image::PreserveAspect, &Image::SetPreserveAspect)
      .Doc("Whether the sprite keeps its aspect ratio inside the rectangle.")
      .Method("SetNativeSize", &Image::SetNativeSize)
      .Doc("Sizes the rectangle to the sprite's pixel size.");

  using engine::RawImage;
  // Takes a texture where Engine.Image takes a sprite. Passing a sprite's Texture here shows the
  // whole texture, not just the rectangle the sprite is cut from.
  lua::ClassBuilder<RawImage>(L, "Engine.RawImage")
      .Doc("A UI graphic that shows a whole texture.")
      .Base<Graphic>()
      .Property(
          "Texture", [](const RawImage& r) { return r.GetTexture(); },
          [](RawImage& r, std::shared_ptr<engine::Texture2D> t) { r.SetTexture(std::move(t)); })
      .Doc("The texture shown (nil: none).")
      .Method("SetNativeSize", &RawImage::SetNativeSize)
      .Doc("Sizes the rectangle to the texture's pixel size.");

  using engine::TextGraphic;
  // CharacterCount speaks of the laid-out text, and layout normally waits until drawing. A script
  // that assigns Text and needs the new count in the same step should call ForceMeshUpdate in
  // between. PreferredHeight depends on the current width, so set the width before asking for it.
  lua::ClassBuilder<TextGraphic>(L, "Engine.TextGraphic")
      .Doc("A UI graphic that shows text laid out with a font.")
      .Base<Graphic>()
      .Property(
          "Text", [](const TextGraphic& t) { return t.GetText(); },
          [](TextGraphic& t, std::string text) { t.SetText(std::move(text)); })
      .Doc("The text shown.")
      .Property("FontSize", &TextGraphic::FontSize, &TextGraphic::SetFontSize)
      .Doc("The font size in points.")
      .Property("WordWrapping", &TextGraphic::WordWrapping, &TextGraphic::SetWordWrapping)
      .Doc("Whether long lines wrap at the rectangle's edge.")
      .Method("ForceMeshUpdate", &TextGraphic::ForceMeshUpdate)
      .Doc("Lays the text out again now rather than before drawing.")
      .Method("CharacterCount", &TextGraphic::CharacterCount)
      .Doc("How many characters the laid-out text has.")
      .Method("PreferredWidth", &TextGraphic::PreferredWidth)
      .Doc("The width the text needs on one line.")
      .Method("PreferredHeight", &TextGraphic::PreferredHeight)
      .Doc("The height the text needs at the current width.");
  // Adds no members of its own; the registration gives scripts a distinct type name on top of what
  // TextGraphic offers.
  lua::ClassBuilder<engine::TextLabel>(L, "Engine.TextLabel").Doc("A plain text label.").Base<TextGraphic>();
  using engine::RichTextLabel;
  // A typing effect leaves Text as it is and raises MaxVisibleCharacters step by step: with the
  // text "Hello" and a limit of 2, "He" shows. This avoids assigning a new string for each
  // character.
  lua::ClassBuilder<RichTextLabel>(L, "Engine.RichTextLabel")
      .Doc("A text label that understands rich-text tags (colour, size, sprites).")
      .Base<TextGraphic>()
      .Property("RichText", &RichTextLabel::RichText, &RichTextLabel::SetRichText)
      .Doc("Whether rich-text tags are read (otherwise shown as written).")
      .Property("MaxVisibleCharacters", &RichTextLabel::MaxVisibleCharacters, &RichTextLabel::SetMaxVisibleCharacters)
      .Doc("How many characters show, for typing effects.");

  using engine::SpriteRenderer;
  // Derives from Engine.Component directly, so the Material and RaycastTarget properties of
  // Engine.Graphic are not available on it. Its Sprite and Color are registered separately for
  // that reason, even though they read like those of Engine.Image.
  lua::ClassBuilder<SpriteRenderer>(L, "Engine.SpriteRenderer")
      .Doc("Draws a sprite in the world (not on a canvas).")
      .Base<engine::Component>()
      .Property(
          "Sprite", [](const SpriteRenderer& r) { return r.GetSprite(); },
          [](SpriteRenderer& r, std::shared_ptr<engine::Sprite> s) { r.SetSprite(std::move(s)); })
      .Doc("The sprite drawn (nil: none).")
      .Property("Color", &SpriteRenderer::GetColor, &SpriteRenderer::SetColor)
      .Doc("The tint the sprite draws with.")
      .Property("SortingOrder", &SpriteRenderer::SortingOrder, &SpriteRenderer::SetSortingOrder)
      .Doc("Draw order among renderers: higher draws on top.");
}

// Registers the input controls, with Selectable ahead of the four controls that extend it.
// ContentSizeFitter and ClipAnimation extend Engine.Component directly and so have no Interactable
// flag.
void BindControls(lua_State* L) {
  using engine::Selectable;
  // Two properties with different answers: Interactable is the stored flag and can be assigned,
  // IsInteractable is the combined result and can only be read. After setting Interactable to
  // true, IsInteractable is still false while a group around the control blocks input.
  lua::ClassBuilder<Selectable>(L, "Engine.Selectable")
      .Doc("A UI control that can be pressed or selected.")
      .Base<engine::Component>()
      .Property("Interactable", &Selectable::Interactable, &Selectable::SetInteractable)
      .Doc("The control's own flag to take input.")
      .Property("IsInteractable", &Selectable::IsInteractable)
      .Doc("True when the control takes input (its own flag and its groups').");

  using engine::Toggle;
  // Use SetIsOnWithoutNotify when a script merely brings the toggle in line with state it already
  // has. Assigning IsOn there would run the listeners as if the player had switched it, and a
  // listener that assigns IsOn again could loop.
  lua::ClassBuilder<Toggle>(L, "Engine.Toggle")
      .Doc("An on/off switch.")
      .Base<Selectable>()
      .Property("IsOn", &Toggle::IsOn, &Toggle::SetIsOn)
      .Doc("Whether the toggle is on; assigning notifies its listeners.")
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Doc("Turns the toggle on or off without notifying its listeners.", {"isOn"});

  using engine::Slider;
  // As with Toggle, there are two ways to set the value, and they differ in whether listeners hear
  // of it. Showing a stored setting when a form opens calls for SetValueWithoutNotify; a change
  // that others must react to calls for assigning Value.
  lua::ClassBuilder<Slider>(L, "Engine.Slider")
      .Doc("A control that picks a number between a minimum and a maximum.")
      .Base<Selectable>()
      .Property("MinValue", &Slider::MinValue, &Slider::SetMinValue)
      .Doc("The lowest value.")
      .Property("MaxValue", &Slider::MaxValue, &Slider::SetMaxValue)
      .Doc("The highest value.")
      .Property("Value", &Slider::Value, &Slider::SetValue)
      .Doc("The current value; assigning notifies its listeners.")
      .Property("WholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
      .Doc("Whether the value snaps to whole numbers.")
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Doc("Sets the value without notifying its listeners.", {"value"});

  using engine::RichTextDropdown;
  // Value counts from 0 while Lua arrays count from 1, so the last of three options has Value 2
  // but is entry 3 of such an array. AddOptions appends: three texts added to two existing options
  // make five, so call ClearOptions first to replace the list.
  lua::ClassBuilder<RichTextDropdown>(L, "Engine.RichTextDropdown")
      .Doc("A control that picks one of several text options.")
      .Base<Selectable>()
      .Property("Value", &RichTextDropdown::Value, &RichTextDropdown::SetValue)
      .Doc("The zero-based index of the chosen option.")
      .Property("OptionTexts",
                [](const RichTextDropdown& d) {
                  // Each read builds a new list, so editing the result does not touch the
                  // dropdown; AddOptions and ClearOptions do that. A loop should read the property
                  // once and keep it. Without options the result is an empty list, not nil.
                  std::vector<std::string> texts;
                  texts.reserve(d.Options().size());
                  // Only the text of an option is copied; its image is not visible to scripts
                  // through this property.
                  for (const auto& option : d.Options()) texts.push_back(option.text);
                  return texts;
                })
      .Doc("The texts of every option, in order.")
      .Method("AddOptions", [](RichTextDropdown& d, const std::vector<std::string>& texts) { d.AddOptions(texts); })
      .Doc("Appends one option per text.", {"texts"})
      .Method("ClearOptions", &RichTextDropdown::ClearOptions)
      .Doc("Removes every option.")
      .Method("RefreshShownValue", &RichTextDropdown::RefreshShownValue)
      .Doc("Shows the chosen option's text and image in the caption again.");

  using engine::RichTextInputField;
  // A control, not a TextGraphic, so label members such as FontSize are not found on it. ReadOnly
  // concerns the player's typing: the Text setter here passes the string to SetText without
  // looking at that flag.
  lua::ClassBuilder<RichTextInputField>(L, "Engine.RichTextInputField")
      .Doc("A field the player types text into.")
      .Base<Selectable>()
      .Property(
          "Text", [](const RichTextInputField& f) { return f.GetText(); },
          [](RichTextInputField& f, const std::string& text) { f.SetText(text); })
      .Doc("The text typed so far.")
      .Property("ReadOnly", &RichTextInputField::ReadOnly, &RichTextInputField::SetReadOnly)
      .Doc("Whether the player can change the text.")
      .Property("CharacterLimit", &RichTextInputField::CharacterLimit, &RichTextInputField::SetCharacterLimit)
      .Doc("The most characters the field takes (0: no limit).");

  // The two axes are fitted by separate calls. For wrapped text fit the width first, because the
  // height such text needs depends on the width it has to wrap in.
  lua::ClassBuilder<engine::ContentSizeFitter>(L, "Engine.ContentSizeFitter")
      .Doc("Resizes its rectangle to fit its content.")
      .Base<engine::Component>()
      .Method("SetLayoutHorizontal", &engine::ContentSizeFitter::SetLayoutHorizontal)
      .Doc("Fits the width to the content now.")
      .Method("SetLayoutVertical", &engine::ContentSizeFitter::SetLayoutVertical)
      .Doc("Fits the height to the content now.");

  using engine::ClipAnimation;
  // Play has two C++ overloads, so its plain address would be ambiguous; each cast picks one, and
  // both are registered under the same Lua name, giving scripts Play() and Play(clipName).
  // IsPlaying is cast to its overload without arguments for the same reason. A script that waits
  // for a clip to end should check the result of Play, since false means nothing was started.
  lua::ClassBuilder<ClipAnimation>(L, "Engine.ClipAnimation")
      .Doc("Plays the animation clips of an object.")
      .Base<engine::Component>()
      .Method("Play", static_cast<bool (ClipAnimation::*)()>(&ClipAnimation::Play))
      .Doc("Plays the default clip from the start; false when there is none.")
      .Method("Play", static_cast<bool (ClipAnimation::*)(std::string_view)>(&ClipAnimation::Play))
      .Doc("Plays the clip of that name from the start; false when there is none.", {"clipName"})
      .Method("Stop", &ClipAnimation::Stop)
      .Doc("Stops the clip that plays.")
      .Property("IsPlaying", static_cast<bool (ClipAnimation::*)() const>(&ClipAnimation::IsPlaying))
      .Doc("True while a clip plays.");
}

}  // namespace

// Fills the Lua state in three groups. Engine.Component has to be registered by then, because it
// is the base of Graphic, SpriteRenderer, Selectable, ContentSizeFitter and ClipAnimation.
void RegisterEngineUiLua(lua_State* L) {
  // The assets go first because graphics expose sprites, textures and materials as property types.
  // Controls do not extend a graphic class; what the last two groups share is the component base.
  BindRenderAssets(L);
  BindGraphics(L);
  BindControls(L);
}

}  // namespace Brackenly::UI
