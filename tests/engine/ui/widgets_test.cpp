// Widget rules: toggles, sliders, dropdowns, input fields, images, fitters,
// clip animations, and widgets built from a template.
#include <gtest/gtest.h>

#include "engine/render/sprite_atlas.h"
#include "engine/scene/instantiate.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "engine/ui/clip_animation.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rich_text_dropdown.h"
#include "engine/ui/rich_text_input_field.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

// The constructor makes one canvas per test, so the widgets share a parent that already exists
// when the test body starts. The world and the MakeRect helper come from the base fixture.
class WidgetTest : public test::UiFixture {
 protected:
  WidgetTest() { canvas = MakeCanvas(); }
  // Puts a new rect of the given size under the canvas and returns the component added to it. The
  // position is always 0, 0, so two widgets from one test overlap, and a test that clicks has to
  // care which one lies on top.
  template <class T>
  T* Make(const std::string& name, float w = 100, float h = 100) {
    return MakeRect(name, canvas->GetSceneObject(), 0, 0, w, h)->AddComponent<T>();
  }
  Canvas* canvas;
};

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
  auto* group = Make<ToggleGroup>("Group");
  auto* a = Make<Toggle>("A");
  auto* b = Make<Toggle>("B");
  std::vector<std::string> changes;
  // Both listeners write to one list, so the check below covers the order of events across the two
  // toggles as well as their number.
  a->OnValueChanged().AddListener([&](bool on) { changes.push_back(on ? "A on" : "A off"); });
  b->OnValueChanged().AddListener([&](bool on) { changes.push_back(on ? "B on" : "B off"); });
  a->SetGroup(group);
  b->SetGroup(group);
  a->SetIsOn(true);
  // Turning B on makes the group turn A off first, which gives "A off" and then "B on" in the
  // list.
  b->SetIsOn(true);
  EXPECT_FALSE(a->IsOn());
  EXPECT_TRUE(b->IsOn());
  // The refused change must also stay silent: the list still ends with "B on" afterwards.
  b->SetIsOn(false);  // the last one on stays on
  EXPECT_TRUE(b->IsOn());
  EXPECT_EQ(changes, (std::vector<std::string>{"A on", "A off", "B on"}));
  group->SetAllowSwitchOff(true);
  // Now that the group allows it, this adds a fourth entry, "B off". The silent change of A below
  // must leave the count at 4.
  b->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
  a->SetIsOnWithoutNotify(true);
  EXPECT_EQ(changes.size(), 4u);

  // A click flips a toggle without a group, and the check mark follows.
  auto* loose = Make<Toggle>("Loose");
  // The toggle is off when it receives its check graphic, so the graphic is disabled at once and
  // does not wait for the first change.
  auto* check = MakeRect("Check", loose->GetSceneObject(), 0, 0, 10, 10)->AddComponent<Image>();
  loose->SetCheckGraphic(check);
  EXPECT_FALSE(check->IsEnabled());
  auto* events = world.CreateObject("Events")->AddComponent<EventSystem>();
  // The toggle draws nothing itself. The image gives its object a graphic that the pointer can
  // hit.
  loose->GetSceneObject()->AddComponent<Image>();
  // The group, A and B cover the same square as this toggle, so it is moved to the top before the
  // click at its centre.
  loose->GetTransform()->SetAsLastSibling();
  events->Click({50, 50});
  EXPECT_TRUE(loose->IsOn());
  EXPECT_TRUE(check->IsEnabled());
}

TEST_F(WidgetTest, SliderClampsRoundsAndNotifiesOnChange) {
  auto* slider = Make<Slider>("Slider", 200, 20);
  std::vector<float> seen;
  slider->OnValueChanged().AddListener([&](float v) { seen.push_back(v); });
  // One action and the value expected right after it. The steps share a single slider, so each
  // starts from the state the previous one left, and reordering them changes the expected values.
  struct Step {
    const char* what;
    std::function<void()> act;
    float value;
  };
  // The slider starts with the range 0..1, so 3 becomes 1 and -1 becomes 0. With whole numbers on,
  // 4.6 becomes 5, and lowering the max to 3 pulls that down to 3. Raising the min to 3.5 leaves 3
  // outside the range; once the max is 8, the value is 4, the lowest whole number in 3.5..8. A NaN
  // is ignored and 4 stays.
  const Step steps[] = {
      {"inside", [&] { slider->SetValue(0.25f); }, 0.25f},
      {"above max", [&] { slider->SetValue(3.0f); }, 1.0f},
      {"below min", [&] { slider->SetValue(-1.0f); }, 0.0f},
      {"max raised, value kept", [&] { slider->SetMaxValue(10.0f); }, 0.0f},
      {"whole numbers round", [&] { slider->SetWholeNumbers(true); slider->SetValue(4.6f); }, 5.0f},
      {"max lowered clamps", [&] { slider->SetMaxValue(3.0f); }, 3.0f},
      {"min raised clamps", [&] { slider->SetMinValue(3.5f); slider->SetMaxValue(8.0f); }, 4.0f},
      {"not a number", [&] { slider->SetValue(std::nanf("")); }, 4.0f},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_FLOAT_EQ(slider->Value(), step.value) << step.what;
  }
  // Eight steps give six events. Raising the max left the value at 0 and the NaN was dropped, so
  // neither may notify. The step that moves both limits reports 4 once, with no value in between.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f, 5.0f, 3.0f, 4.0f}));
  slider->SetValueWithoutNotify(6.0f);
  EXPECT_EQ(seen.size(), 6u);
  // The result is 2.5 / 4.5, about 0.556: the distance from the min, not from zero, over the
  // length of the range.
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), (6.0f - 3.5f) / (8.0f - 3.5f));

  // The fill rect stretches to the value; a press on the slider's rect sets it.
  slider->SetMinValue(0);
  // The min went down to 0 first, so the range is valid throughout: 3.5..8, then 0..8, then 0..1.
  // Whole numbers must go off as well, or 0.5 could not be held.
  slider->SetMaxValue(1);
  slider->SetWholeNumbers(false);
  auto* fill = MakeRect("Fill", slider->GetSceneObject(), 0, 0, 0, 0)->GetRectTransform();
  slider->SetFillRect(fill);
  slider->SetValue(0.5f);
  // The fill follows through its anchor, as a fraction of its parent's width, so it needs no
  // update when the slider is resized.
  EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.5f);
  auto* events = world.CreateObject("Events")->AddComponent<EventSystem>();
  // As with the toggle above, the slider's object needs a graphic before a press can reach it.
  slider->GetSceneObject()->AddComponent<Image>();
  events->PointerDown({150, 10});
  // The slider spans x 0..200, so a press at 150 gives 150 / 200 = 0.75 in the range 0..1.
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-5f);
  events->PointerMove({50, 10});
  events->PointerMove({20, 10});  // dragging
  // The value comes from where the pointer is, not from how far it moved: 20 / 200 = 0.1.
  EXPECT_NEAR(slider->Value(), 0.1f, 1e-5f);
  events->PointerUp({20, 10});
}

TEST_F(WidgetTest, DropdownOptionsValueAndCaption) {
  auto* dropdown = Make<RichTextDropdown>("Dropdown");
  auto* caption = MakeRect("Label", dropdown->GetSceneObject(), 0, 0, 10, 10)->AddComponent<RichTextLabel>();
  auto* icon = MakeRect("Icon", dropdown->GetSceneObject(), 0, 0, 10, 10)->AddComponent<Image>();
  dropdown->SetCaptionText(caption);
  dropdown->SetCaptionImage(icon);
  std::vector<int> seen;
  dropdown->OnValueChanged().AddListener([&](int v) { seen.push_back(v); });

  dropdown->SetValue(2);  // no options: nothing
  EXPECT_EQ(dropdown->Value(), 0);
  // Adding the first options refreshes the caption for value 0 although the value itself does not
  // change, and so no event is sent.
  dropdown->AddOptions(std::vector<std::string>{"Low", "High"});
  EXPECT_EQ(caption->GetText(), "Low");
  // Four bytes for each of the 2 x 2 pixels make 16.
  auto texture = std::make_shared<Texture2D>("t", 2, 2, std::vector<std::uint8_t>(16, 0));
  auto sprite = std::make_shared<Sprite>("s", texture, Rect{0, 0, 2, 2});
  dropdown->AddOptions(std::vector<DropdownOption>{{"Ultra", sprite}});
  EXPECT_EQ(dropdown->Options().size(), 3u);
  // The selected option is still "Low", which has no sprite, so the caption image is hidden; it
  // appears once "Ultra" is selected.
  EXPECT_FALSE(icon->IsEnabled());
  dropdown->SetValue(9);  // clamped to the last option
  EXPECT_EQ(dropdown->Value(), 2);
  EXPECT_EQ(caption->GetText(), "Ultra");
  EXPECT_EQ(icon->GetSprite(), sprite);
  EXPECT_TRUE(icon->IsEnabled());
  dropdown->SetValue(2);  // unchanged: no notification
  dropdown->SetValue(-4);
  // Two events in all: 9 clamped to 2, and -4 clamped to 0. Setting a value without options,
  // adding options and repeating the value 2 add nothing.
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
  // Clearing has to reset the caption too, or it would go on showing an option that no longer
  // exists.
  dropdown->ClearOptions();
  EXPECT_EQ(dropdown->Value(), 0);
  EXPECT_EQ(caption->GetText(), "");
}

TEST_F(WidgetTest, InputFieldContentTypes) {
  // The typed text and what the content type lets through. A rejected character is dropped and the
  // rest is still taken.
  struct Case {
    ContentType type;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {ContentType::Standard, "Hi there!\n", "Hi there!"},
      {ContentType::IntegerNumber, "-12-3a4", "-1234"},
      {ContentType::DecimalNumber, "-1.5.2x", "-1.52"},
      {ContentType::Alphanumeric, "ab c_9\u00e9", "abc9"},
      {ContentType::Name, "jOHN  o'neil's", "John O'neils"},
      {ContentType::Name, " 'x", "X"},
      {ContentType::EmailAddress, "a..b@c@d.e f", "a.b@cd.ef"},
      {ContentType::Password, "s3cr3t", "s3cr3t"},
      {ContentType::Pin, "12a34", "1234"},
  };
  for (const auto& c : cases) {
    auto* field = Make<RichTextInputField>("Field");
    field->SetContentType(c.type);
    // The whole string goes in at once here, while the second field gets it piece by piece, as
    // from a keyboard. Both ways must end in the same text, so the filter has to judge each
    // character against what was already accepted.
    field->SetText(c.typed);
    EXPECT_EQ(field->GetText(), c.expected) << "type " << static_cast<int>(c.type) << " typed '" << c.typed << "'";
    auto* other = Make<RichTextInputField>("Typed");
    other->SetContentType(c.type);
    for (char ch : std::string(c.typed)) other->AppendText(std::string(1, ch));
    if (c.type != ContentType::Alphanumeric) {  // typed byte by byte, é is not one character
      EXPECT_EQ(other->GetText(), c.expected) << "typed one by one";
    }
  }
}

TEST_F(WidgetTest, InputFieldLimitCallbacksMaskAndPlaceholder) {
  auto* field = Make<RichTextInputField>("Field");
  auto* label = MakeRect("Text", field->GetSceneObject(), 0, 0, 10, 10)->AddComponent<RichTextLabel>();
  auto* placeholder = MakeRect("Hint", field->GetSceneObject(), 0, 0, 10, 10)->AddComponent<RichTextLabel>();
  // The label shows the text and the placeholder shows only while the text is empty, so both are
  // attached before the first edit.
  field->SetTextComponent(label);
  field->SetPlaceholder(placeholder);
  EXPECT_TRUE(placeholder->IsEnabled());
  std::vector<std::string> changed, ended;
  field->OnValueChanged().AddListener([&](const std::string& t) { changed.push_back(t); });
  field->OnEndEdit().AddListener([&](const std::string& t) { ended.push_back(t); });
  field->SetCharacterLimit(4);
  field->SetText("h\u00e9llo");  // limit counts characters, not bytes
  // The input has 5 characters in 6 bytes, as é takes two. Four characters are kept, which is 5
  // bytes; counting bytes would have cut it to "hél".
  EXPECT_EQ(field->GetText(), "h\u00e9ll");
  EXPECT_EQ(label->GetText(), "h\u00e9ll");
  EXPECT_FALSE(placeholder->IsEnabled());
  field->AppendText("x");  // full
  // The append above met a full field and sent no event, so the second entry in the list comes
  // from this deletion.
  field->DeleteLastCharacter();
  EXPECT_EQ(changed, (std::vector<std::string>{"h\u00e9ll", "h\u00e9l"}));
  field->SetContentType(ContentType::Password);
  // The mask has one star per character: "hél" is 4 bytes long but shows 3 stars. Switching the
  // type redraws the label without a new edit.
  EXPECT_EQ(label->GetText(), "***");
  field->ActivateInputField();
  EXPECT_TRUE(field->IsFocused());
  field->DeactivateInputField();
  field->DeactivateInputField();  // once only
  // The event carries the real text although the label shows stars.
  EXPECT_EQ(ended, (std::vector<std::string>{"h\u00e9l"}));
  field->SetText("");
  EXPECT_TRUE(placeholder->IsEnabled());
}

TEST_F(WidgetTest, ImageNativeSizeFromSpriteAndCanvasScale) {
  auto texture = std::make_shared<Texture2D>("atlas", 256, 128, std::vector<std::uint8_t>(256 * 128 * 4, 0));
  // The sprite is a 48 x 32 part of the 256 x 128 texture, at 100 pixels per unit. Native size
  // must come from this part, not from the texture.
  auto sprite = std::make_shared<Sprite>("Close", texture, Rect{10, 20, 48, 32}, glm::vec2(0.5f), 100.0f);
  auto* image = Make<Image>("Close", 5, 5);
  image->SetSprite(sprite);
  image->SetNativeSize();
  EXPECT_EQ(image->GetRectTransform()->GetRect().Size(), glm::vec2(48, 32));
  canvas->SetReferencePixelsPerUnit(200);  // sprites authored at half the canvas density look half as big
  // The size is the sprite's pixels times the canvas density over the sprite's: 200 / 100 = 2, so
  // 48 x 32 becomes 96 x 64. Changing the canvas value alone is not relied on to resize the image,
  // so the call is repeated.
  image->SetNativeSize();
  EXPECT_EQ(image->GetRectTransform()->GetRect().Size(), glm::vec2(96, 64));
  // Preserve aspect fits the 3:2 sprite into a square around the pivot.
  image->GetRectTransform()->SetSizeDelta({90, 90});
  image->GetRectTransform()->SetPivot({0.5f, 0.5f});
  image->SetPreserveAspect(true);
  // The width is the limiting side: 90 / 1.5 = 60 high. DrawRect gives the drawn area, while the
  // rect itself stays 90 x 90.
  Rect drawn = image->DrawRect();
  EXPECT_FLOAT_EQ(drawn.width, 90);
  EXPECT_FLOAT_EQ(drawn.height, 60);
  EXPECT_FLOAT_EQ(drawn.y, -30);  // rect -45..45, the 60 high part centred on the pivot
  // Switched off so that the fill below is measured on the full 90 wide rect.
  image->SetPreserveAspect(false);
  image->SetType(ImageType::Filled);
  image->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
  image->SetFillAmount(0.25f);
  // A quarter of the width is drawn, 90 * 0.25 = 22.5, so the default fill runs horizontally.
  EXPECT_FLOAT_EQ(image->DrawRect().width, 22.5f);
  image->SetSprite(nullptr);
  image->SetNativeSize();  // nothing without a sprite
  EXPECT_EQ(image->GetRectTransform()->GetRect().Size(), glm::vec2(90, 90));

  auto* raw = Make<RawImage>("Raw");
  raw->SetTexture(texture);
  // The UV rect takes half the width and the full height of the texture, so the native size is 256
  // * 0.5 by 128 * 1.
  raw->SetUvRect({0, 0, 0.5f, 1});
  raw->SetNativeSize();
  EXPECT_EQ(raw->GetRectTransform()->GetRect().Size(), glm::vec2(128, 128));
}

TEST_F(WidgetTest, ContentSizeFitterAppliesTheLabelsPreferredSize) {
  // The starting height of 10 is too small for the text, so the height checked below can only come
  // from the fitter.
  SceneObject* box = MakeRect("Box", canvas->GetSceneObject(), 0, 0, 200, 10);
  auto* label = box->AddComponent<RichTextLabel>();
  label->SetFont(test::DejaVu());
  label->SetFontSize(20);
  label->SetText("a fairly long sentence that must wrap inside two hundred pixels");
  auto* fitter = box->AddComponent<ContentSizeFitter>();
  fitter->SetVerticalFit(FitMode::PreferredSize);
  // The rebuild starts at the canvas and has to reach the box below it. The wrapped height depends
  // on the width, here the 200 that no fit mode touches.
  LayoutRebuilder::ForceRebuildLayoutImmediate(canvas->GetSceneObject()->GetRectTransform());
  Rect rect = box->GetRectTransform()->GetRect();
  EXPECT_FLOAT_EQ(rect.width, 200) << "horizontal is unconstrained";
  EXPECT_GT(label->GetTextInfo().lines.size(), 1u);
  EXPECT_NEAR(rect.height, label->GetTextInfo().height, 0.01f);

  // With the width free to grow to the preferred width, the sentence no longer has to wrap and
  // ends up on one line.
  fitter->SetHorizontalFit(FitMode::PreferredSize);
  world.Step(0.016);  // fitters also run after each frame's updates
  EXPECT_NEAR(box->GetRectTransform()->GetRect().width, label->PreferredWidth(), 0.01f);
  EXPECT_EQ(label->GetTextInfo().lines.size(), 1u);
  fitter->SetVerticalFit(FitMode::MinSize);
  // Called directly, without a rebuild or a frame, to show that the vertical pass applies its mode
  // by itself. The label's minimum height is 0.
  fitter->SetLayoutVertical();
  EXPECT_FLOAT_EQ(box->GetRectTransform()->GetRect().height, 0.0f);
}

TEST_F(WidgetTest, ClipAnimationPlaysWithTheFrameClock) {
  // Each curve is a list of time and value keys. Alpha ends at 0.5 s, earlier than the clip, so it
  // has to hold its last value for the second half.
  std::vector<ClipCurve> curves{
      {ClipProperty::Scale, {{0.0f, glm::vec3(0.5f)}, {1.0f, glm::vec3(1.0f)}}},
      {ClipProperty::Alpha, {{0.0f, glm::vec3(0.0f)}, {0.5f, glm::vec3(1.0f)}}},
      {ClipProperty::Position, {{0.0f, {0, 0, 0}}, {1.0f, {100, 50, 0}}}},
  };
  auto pop = std::make_shared<AnimationClip>("Pop", curves, 1.0f);
  auto* image = Make<Image>("Animated");
  auto* animation = image->GetSceneObject()->AddComponent<ClipAnimation>();
  // Play reports failure through its result and does not throw when there is nothing to play.
  EXPECT_FALSE(animation->Play()) << "no default clip yet";
  animation->SetDefaultClip(pop);
  ASSERT_TRUE(animation->Play());
  EXPECT_TRUE(animation->IsPlaying("Pop"));
  EXPECT_FLOAT_EQ(image->GetColor().a, 0.0f);  // sampled at 0 at once
  world.GetTime().SetTimeScale(0.5);
  world.Step(0.5);  // 0.25 s of game time
  Transform* t = image->GetTransform();
  // At 0.25 s the scale is 0.5 + 0.5 * 0.25 = 0.625, alpha is halfway to its key at 0.5 s, and x
  // is a quarter of 100.
  EXPECT_NEAR(t->LocalScale().x, 0.625f, 1e-5f);
  EXPECT_NEAR(image->GetColor().a, 0.5f, 1e-5f);
  EXPECT_NEAR(image->GetRectTransform()->AnchoredPosition().x, 25.0f, 1e-4f);
  // The switch in mid-play keeps the position in the clip: the next step adds the full 0.5 s to
  // the 0.25 s already played.
  animation->SetUseUnscaledTime(true);
  world.Step(0.5);  // 0.75 s
  // At 0.75 s the scale is 0.5 + 0.5 * 0.75 = 0.875. Alpha is past its last key and stays at 1.
  EXPECT_NEAR(t->LocalScale().x, 0.875f, 1e-5f);
  EXPECT_FLOAT_EQ(image->GetColor().a, 1.0f);
  world.Step(0.5);  // past the end: the last keys exactly, then stopped
  EXPECT_FALSE(animation->IsPlaying());
  EXPECT_FLOAT_EQ(t->LocalScale().x, 1.0f);

  // The new clip reuses only the scale curve of the first one, and it loops.
  auto spin = std::make_shared<AnimationClip>("Spin", std::vector<ClipCurve>{curves[0]}, 1.0f, ClipWrapMode::Loop);
  animation->AddClip(spin, "Spin");
  // The default clip counts too, although it was not added through AddClip.
  EXPECT_EQ(animation->ClipCount(), 2);
  ASSERT_TRUE(animation->Play("Spin"));
  world.Step(1.25);  // unscaled: 1.25 s wraps to 0.25
  EXPECT_TRUE(animation->IsPlaying());
  EXPECT_NEAR(t->LocalScale().x, 0.625f, 1e-5f);
  animation->Stop();
  EXPECT_FALSE(animation->IsPlaying());
  EXPECT_FALSE(animation->Play("Missing"));
}

TEST_F(WidgetTest, TemplatesCreateAndConfigureWidgets) {
  auto types = world.TypesPtr();
  MemoryAssetSource assets(types);
  // The label names its font as a string, so the font has to be in the source before the template
  // is loaded.
  assets.AddAsset(test::DejaVu());
  // Several values need the finished object to come out right: the dropdown's 5 is beyond its two
  // options, the slider's value stands before its larger max, and the caption refers to a
  // component on a sibling object.
  assets.AddText("Form.template", R"({
    "name": "Form", "rect": {"sizeDelta": [800, 600]},
    "components": [{"type": "Canvas", "sortingOrder": 4, "overrideSorting": true}, {"type": "GraphicRaycaster"},
                   {"type": "CanvasGroup", "alpha": 0.5}],
    "children": [
      {"name": "Title", "rect": {}, "components": [
        {"type": "RichTextLabel", "text": "<b>Hi</b>", "font": "DejaVuSans", "fontSize": 24, "alignment": "Center",
         "color": "#FF000080"}]},
      {"name": "Quality", "rect": {}, "components": [
        {"type": "RichTextDropdown", "options": ["Low", "High"], "value": 5, "captionText": {"ref": "Title#RichTextLabel"}}]},
      {"name": "Volume", "rect": {}, "components": [
        {"type": "Slider", "value": 20, "maxValue": 10, "wholeNumbers": true, "interactable": false}]},
      {"name": "Icon", "rect": {}, "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0.5}]}
    ]})");
  auto form = std::dynamic_pointer_cast<TemplateAsset>(assets.LoadAssetNow("Form.template"));
  ASSERT_TRUE(form);
  SceneObject* root = Instantiate(*form, world);
  EXPECT_EQ(root->GetComponent<Canvas>()->GetSortingOrder(), 4);
  auto* title = root->GetTransform()->Find("Title")->GetSceneObject()->GetComponent<RichTextLabel>();
  // The value 5 clamps to index 1, and its text "High" replaces the "<b>Hi</b>" the label was
  // given.
  EXPECT_EQ(title->GetText(), "High") << "the dropdown clamped its value and refreshed its caption in Awake";
  EXPECT_EQ(title->GetFont(), test::DejaVu());
  EXPECT_EQ(title->Alignment(), TextAlignment::Center);
  // The colour's alpha byte 80 is 128 in decimal, and the canvas group on the root halves it:
  // about 0.251.
  EXPECT_FLOAT_EQ(title->EffectiveColor().a, 128.0f / 255.0f * 0.5f);
  auto* slider = root->GetTransform()->Find("Volume")->GetSceneObject()->GetComponent<Slider>();
  // The 20 is clamped to the template's max of 10. Clamping it on reading, against the default max
  // of 1, would have left 1.
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
  EXPECT_FALSE(slider->Interactable());
  auto* icon = root->GetTransform()->Find("Icon")->GetSceneObject()->GetComponent<Image>();
  EXPECT_EQ(icon->Type(), ImageType::Filled);

  // Live instantiation copies the configured fields.
  SceneObject* copy = Instantiate(*root);
  // The copy is made from the live object, not from the template, so the option list has to be
  // carried over with it.
  EXPECT_EQ(copy->GetTransform()->Find("Quality")->GetSceneObject()->GetComponent<RichTextDropdown>()->Options().size(), 2u);
}


// A sprite field takes one sprite of an atlas as "atlas name#sprite name";
// a name the atlas lacks is refused with the template's place.
TEST_F(WidgetTest, TemplatesReferToOneSpriteOfAnAtlas) {
  auto types = world.TypesPtr();
  MemoryAssetSource assets(types);
  // The texture is 4 x 2 pixels of 4 bytes, room for two 2 x 2 sprites side by side.
  auto texture = std::make_shared<Texture2D>("Icons.png", 4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 255));
  auto atlas = std::make_shared<SpriteAtlas>("Icons_scriptable.asset", texture);
  atlas->Add(std::make_shared<Sprite>("Close", texture, Rect{0, 0, 2, 2}));
  atlas->Add(std::make_shared<Sprite>("Ok", texture, Rect{2, 0, 2, 2}));
  // The atlas is looked up by its own name, the part before the # in the templates below, and not
  // by the texture's name.
  assets.AddAsset(atlas);
  assets.AddText("Icon.template", R"({"name": "Icon", "rect": {}, "components": [
    {"type": "Image", "sprite": "Icons_scriptable.asset#Ok"}]})");
  assets.AddText("Bad.template", R"({"name": "Bad", "rect": {}, "components": [
    {"type": "Image", "sprite": "Icons_scriptable.asset#Missing"}]})");
  auto icon = std::dynamic_pointer_cast<TemplateAsset>(assets.LoadAssetNow("Icon.template"));
  ASSERT_TRUE(icon);
  SceneObject* root = Instantiate(*icon, world);
  // The image must hold the atlas's own sprite object, not an equal copy.
  EXPECT_EQ(root->GetComponent<Image>()->GetSprite(), atlas->Find("Ok"));
  // The bad name has to fail while the template loads, before anything is instantiated. The
  // exception is caught by hand because its message is checked too.
  try {
    assets.LoadAssetNow("Bad.template");
    ADD_FAILURE() << "a missing sprite was accepted";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("SpriteAtlas 'Icons_scriptable.asset' has no part named 'Missing'"),
              std::string::npos)
        << e.what();
    // The path leads to the field at fault: the sprite of the first component.
    EXPECT_NE(std::string(e.what()).find("/components/0/sprite"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace engine
