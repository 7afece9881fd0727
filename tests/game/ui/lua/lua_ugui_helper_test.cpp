// The Lua UI helper through its Lua class: a form instantiated from a
// template, widgets set by scripts and read back, the child path cache, the
// quiet no-ops, material copies and pooled handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
#include "tests/game/ui/lua/lua_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

using ::testing::HasSubstr;

// Scripts work on the global helper, and the C++ side then reads the widgets directly. The helper
// is made here without a form logic around it, so the fixture has to return it to the pool itself.
class LuaUGuiHelperTest : public LuaUiTest {
 protected:
  LuaUGuiHelperTest() {
    m_Form = InstantiateForm();
    // 1001 is the form id and 7 the serial id. They are different numbers so that a mix-up between
    // the two getters, or in the text of the stale handle error, would be noticed.
    m_Helper = LuaUGuiHelper::Create(m_Form, 1001, 7);
    // Lua gets a reference to the helper and not its ownership: m_Helper stays with the fixture,
    // and once it is released the reference raises an error on use.
    SetGlobal("helper", LuaUGuiHelperRef(*m_Helper));
    SetGlobal("sprite", m_Sprite);
    SetGlobal("texture", m_Texture);
    SetGlobal("glow", m_Glow);
    SetGlobal("form", m_Form);
  }
  // Skips the release when a test has already returned the helper, since the pool accepts each
  // object back only once.
  ~LuaUGuiHelperTest() override {
    if (m_Helper) framework::ReferencePool::Release(m_Helper);
  }

  // Ends the opening early. Clearing the pointer keeps the destructor from returning the same
  // object a second time.
  void ReleaseHelper() {
    framework::ReferencePool::Release(m_Helper);
    m_Helper = nullptr;
  }

  engine::SceneObject* m_Form = nullptr;
  LuaUGuiHelper* m_Helper = nullptr;
};

TEST_F(LuaUGuiHelperTest, ScriptsSetWidgetsAndReadThemBack) {
  // The getters come last so that they see what the setters did: the height read into h is the 60
  // set before, not the template's 40. Results are left in globals for the C++ checks below.
  Run(R"(
    assert(helper.GetFormID == 1001 and helper.GetUISerialId == 7)
    assert(rawequal(helper.GetTransform, form.Transform))
    helper:SettingChildObjectRichTextText("Title", "Hello <b>family</b>")
    helper:SettingChildObjectRichTextFontSize("Title", 28)
    helper:SettingChildObjectRichTextColor("Panel/Name", 0, 1, 0, 1)
    helper:SettingChildObjectRichTextAlpha("Panel/Name", 0.25)
    helper:SettingChildObjectImageSprite("Panel/Icon", sprite)
    helper:SettingChildObjectImageFillAmount("Panel/Icon", 0.5)
    helper:SettingChildObjectImageAlpha("Panel/Icon", 0.5)
    helper:SettingChildObjectRawImage("Panel/Photo", texture)
    helper:SettingChildObjectRawImageColor("Panel/Photo", 0.1, 0.2, 0.3, 0.4)
    helper:SettingChildObjectRawImageNativeSize("Panel/Photo")
    helper:SettingChildSpriteRenderer("Badge", sprite)
    helper:SettingChildObjectToggleIsOn("Switch", true)
    helper:SettingChildSliderMaxValue("Volume", 4)
    helper:SettingChildObjectRichTextInputText("Input", "typed")
    helper:SettingChildObjectLocalPosition("Panel", 1, 2, 3)
    helper:SettingChildObjectAnchoredPositionX("Title", 15)
    helper:SettingChildObjectRectTransformSizeToY("Title", 60)
    helper:SettingChildObjectAnimationPlay("Pulse")
    x, y, z = helper:GetChildObjectLocalPosition("Panel")
    w, h = helper:GetChildObjectRectTransformSize("Title")
    count = helper:GetRichTextCharacterCount("Title")
    panel = helper:GetChildObjectSceneObject("Panel")
    icon = helper:GetChildObjectTransform("Panel/Icon")
  )");
  auto* title = Widget<engine::RichTextLabel>(m_Form, "Title");
  EXPECT_EQ(title->GetText(), "Hello <b>family</b>");
  EXPECT_EQ(title->FontSize(), 28.0f);
  EXPECT_EQ(title->GetRectTransform()->AnchoredPosition(), glm::vec2(15, 0));  // y kept
  EXPECT_EQ(title->GetRectTransform()->SizeDelta(), glm::vec2(300, 60));       // width kept
  // The color call set green with alpha 1 and the alpha call came after it, so the green stays and
  // just the alpha drops to 0.25.
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Panel/Name")->GetColor(), (engine::Color{0, 1, 0, 0.25f}));
  auto* icon = Widget<engine::Image>(m_Form, "Panel/Icon");
  EXPECT_EQ(icon->GetSprite(), m_Sprite);
  EXPECT_EQ(icon->FillAmount(), 0.5f);
  EXPECT_EQ(icon->GetColor(), (engine::Color{1, 0, 0, 0.5f}));  // red kept, alpha 0.5
  auto* photo = Widget<engine::RawImage>(m_Form, "Panel/Photo");
  EXPECT_EQ(photo->GetTexture(), m_Texture);
  EXPECT_EQ(photo->GetColor(), (engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
  // The native size of the test texture, 8 by 4. The texture has to be set before the native size
  // call, as it is in the script.
  EXPECT_EQ(photo->GetRectTransform()->SizeDelta(), glm::vec2(8, 4));
  EXPECT_EQ(Widget<engine::SpriteRenderer>(m_Form, "Badge")->GetSprite(), m_Sprite);
  EXPECT_TRUE(Widget<engine::Toggle>(m_Form, "Switch")->IsOn());
  EXPECT_EQ(Widget<engine::Slider>(m_Form, "Volume")->MaxValue(), 4.0f);
  EXPECT_EQ(Widget<engine::RichTextInputField>(m_Form, "Input")->GetText(), "typed");
  EXPECT_EQ(Global<double>("x"), 1.0);
  EXPECT_EQ(Global<double>("y"), 2.0);
  EXPECT_EQ(Global<double>("z"), 3.0);
  EXPECT_EQ(Global<double>("w"), 300.0);
  EXPECT_EQ(Global<double>("h"), 60.0);
  EXPECT_EQ(Global<int>("count"), 12);  // "Hello family": markup stripped
  // The two getters return different kinds of object: panel is a scene object with a Name of its
  // own, while icon is a transform and reaches the name through SceneObject.
  Run(R"(assert(panel.Name == "Panel" and icon.SceneObject.Name == "Icon"))");
}

TEST_F(LuaUGuiHelperTest, RootPlacementOperations) {
  engine::SceneObject* parent = MakeRect("Other", m_Canvas->GetSceneObject(), 100, 50, 400, 300);
  SetGlobal("other", parent->GetTransform());
  // Centering puts both anchors on one point. From then on the size delta is the size itself, so
  // 120 by 80 can be compared without the parent's size.
  Run(R"(
    helper:SettingRectMiddleCenter()
    helper:SettingAnchoredPosition(5, 6)
    helper:SettingRectTransformSize(120, 80)
  )");
  engine::RectTransform* rect = m_Form->GetRectTransform();
  EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(rect->AnchorMax(), glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(5, 6));
  EXPECT_EQ(rect->SizeDelta(), glm::vec2(120, 80));

  // The arguments run left, right, top, bottom: -10 and -40 become the lower corner (-10, -40),
  // and 20 and 30 the upper corner (20, 30). They are stored as offsets without a change of sign.
  Run(R"(helper:SettingRectTransformRect(-10, 20, 30, -40))");
  EXPECT_EQ(rect->OffsetMin(), glm::vec2(-10, -40));
  EXPECT_EQ(rect->OffsetMax(), glm::vec2(20, 30));

  // The new parent is set first, because the local position that follows is measured from it.
  Run(R"(
    helper:SettingTransParent(other)
    helper:SettingLocalPosition(Engine.Vector3(1, 2, 0))
  )");
  EXPECT_EQ(m_Form->GetTransform()->GetParent(), parent->GetTransform());
  EXPECT_EQ(m_Form->GetTransform()->LocalPosition(), glm::vec3(1, 2, 0));
  // This one is a world position. The form now sits under an offset parent, so writing 7, 8, 9 as
  // a local position would give another result.
  Run(R"(helper:SettingPosition(7, 8, 9))");
  EXPECT_EQ(m_Form->GetTransform()->Position(), glm::vec3(7, 8, 9));
  Run(R"(helper:SettingLocalEulerAngles(0, 0, 90))");
  // The angle is read back from a stored rotation, so it is compared with a tolerance instead of
  // exactly.
  EXPECT_NEAR(m_Form->GetTransform()->LocalEulerAngles().z, 90.0f, 1e-3f);
  Run(R"(helper:SettingChildObjectLocalRotation("Title", 0, 0, 45))");
  EXPECT_NEAR(m_Form->GetTransform()->Find("Title")->LocalEulerAngles().z, 45.0f, 1e-3f);
}

TEST_F(LuaUGuiHelperTest, DropdownOptionsAppendClearAndSelect) {
  auto* choice = Widget<engine::RichTextDropdown>(m_Form, "Choice");
  // Both calls append: a, b, then c, d. The nil list adds nothing and clears nothing, so four
  // options remain. The index counts from zero, which makes 2 the option "c".
  Run(R"(
    helper:SettingRichTextDropDownOptions("Choice", {"a", "b"})
    helper:SettingRichTextDropDownOptionsByArray("Choice", {"c", "d"})
    helper:SettingRichTextDropDownOptions("Choice", nil)
    helper:SettingRichTextDropDownOptionsByIndex("Choice", 2)
  )");
  ASSERT_EQ(choice->Options().size(), 4u);
  EXPECT_EQ(choice->Options()[3].text, "d");
  EXPECT_EQ(choice->Value(), 2);
  Run(R"(helper:ClearRichTextDropDownOptions("Choice"))");
  EXPECT_TRUE(choice->Options().empty());
}

TEST_F(LuaUGuiHelperTest, VisibilityAndComponentsByTypeName) {
  // A type may be named with or without the Engine prefix. An unknown type is ignored, and so is
  // disabling a Transform. Adding a component that the object already has leaves the existing one
  // alone. Title is hidden before that call, so lookups must find inactive objects too.
  Run(R"(
    helper:ShowOrHiddenChildObject("Hidden", true)
    helper:ShowOrHiddenChildObject("Title", false)
    helper:SettingChildObjectImageEnabled("Panel/Icon", false)
    helper:ActiveChildObjectComponent("Switch", "Engine.Toggle", false)
    helper:ActiveChildObjectComponent("Volume", "Slider", false)
    helper:ActiveChildObjectComponent("Volume", "NoSuchType", true)
    helper:ActiveChildObjectComponent("Volume", "Transform", false)
    helper:AddChildObjectComponent("Hidden", "Image")
    helper:AddChildObjectComponent("Title", "RichTextLabel")
    helper:AddChildObjectComponent("Title", "NoSuchType")
  )");
  EXPECT_TRUE(m_Form->GetTransform()->Find("Hidden")->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(m_Form->GetTransform()->Find("Title")->GetSceneObject()->ActiveSelf());
  auto* icon = Widget<engine::Image>(m_Form, "Panel/Icon");
  EXPECT_FALSE(icon->IsEnabled());
  // Switching off the image disables that one component; the object stays active, unlike with
  // ShowOrHiddenChildObject.
  EXPECT_TRUE(icon->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(Widget<engine::Toggle>(m_Form, "Switch")->IsEnabled());
  EXPECT_FALSE(Widget<engine::Slider>(m_Form, "Volume")->IsEnabled());
  EXPECT_TRUE(m_Form->GetTransform()->Find("Volume")->IsEnabled());
  EXPECT_NE(Widget<engine::Image>(m_Form, "Hidden"), nullptr);
  EXPECT_EQ(m_Form->GetTransform()->Find("Title")->GetSceneObject()->GetComponents<engine::RichTextLabel>().size(), 1u);
}

// Every setter is a quiet no-op on a missing path or a missing widget kind;
// readers give zeros.
TEST_F(LuaUGuiHelperTest, MissingWidgetsAreQuietNoOps) {
  const engine::Color iconBefore = Widget<engine::Image>(m_Form, "Panel/Icon")->GetColor();
  // The paths cover a missing child, a missing child below an existing parent, malformed paths,
  // and Title, which exists but has none of the widgets asked for. "Panel//Icon" must not be taken
  // for "Panel/Icon", or the icon's color would change.
  for (const char* path : {"Nope", "Panel/Nope", "", "Panel//Icon", "Title"}) {
    SCOPED_TRACE(path);
    SetGlobal("path", std::string(path));
    // Where Title would be a valid target, the calls use a fixed path instead of p: Nope does not
    // exist, and Badge has neither a rect nor a label. The two nil material calls aim at the real
    // icon with "image" and "Graphic", so names must match in case and a base class name does not
    // count.
    Run(R"(
      local p = path
      helper:ShowOrHiddenChildObject("Nope", false)
      helper:SettingChildObjectImageEnabled(p, false)
      helper:ActiveChildObjectComponent(p, "Image", false)
      helper:AddChildObjectComponent("Nope", "Image")
      helper:SettingChildObjectLocalPosition("Nope", 1, 1, 1)
      helper:SettingChildObjectLocalPositionV3("Nope", Engine.Vector3(1, 1, 1))
      helper:SettingChildObjectPosition("Nope", 1, 1, 1)
      helper:SettingChildObjectLocalEulerAngles("Nope", 1, 1, 1)
      helper:SettingChildObjectLocalRotation("Badge", 1, 1, 1)
      helper:SettingChildObjectAnchoredPosition("Badge", 1, 1)
      helper:SettingChildObjectAnchoredPositionX("Badge", 1)
      helper:SettingChildObjectAnchoredPositionY("Badge", 1)
      helper:SettingChildObjectRectTransformSize("Badge", 1, 1)
      helper:SettingChildObjectRectTransformSizeToY("Badge", 1)
      helper:SettingChildObjectRectTransformBottom("Badge", 1)
      helper:SettingChildObjectRectTransformRect("Badge", 1, 1, 1, 1)
      helper:ForceChildRebuildLayoutImmediate("Badge")
      helper:SettingChildContentSizeFitterSetLayoutVertical(p)
      helper:SettingChildObjectImageSprite(p, sprite)
      helper:SettingChildObjectImageNativeSize(p)
      helper:SettingChildObjectImageFillAmount(p, 0)
      helper:SettingChildObjectImageColor(p, 0, 0, 0, 0)
      helper:SettingChildObjectImageAlpha(p, 0)
      helper:SettingChildObjectRawImage(p, texture)
      helper:SettingChildObjectRawImageNativeSize(p)
      helper:SettingChildObjectRawImageColor(p, 0, 0, 0, 0)
      helper:SettingChildSpriteRenderer(p, sprite)
      helper:SettingChildObjectImageInstanceSelfMaterial(p)
      helper:SettingChildObjectMaterial(p, "Image", glow)
      helper:SettingChildObjectMaterial("Panel/Icon", "image", nil)
      helper:SettingChildObjectMaterial("Panel/Icon", "Graphic", nil)
      helper:SettingChildObjectImageMaterialSetInt(p, "_Mode", 1)
      helper:SettingChildObjectImageMaterialSetFloat(p, "_Strength", 0)
      helper:SettingChildObjectRichTextText("Badge", "x")
      helper:SettingChildObjectRichTextFontSize("Badge", 1)
      helper:SettingChildObjectRichTextColor("Badge", 0, 0, 0, 0)
      helper:SettingChildObjectRichTextAlpha("Badge", 0)
      helper:SettingChildObjectRichTextInputText(p, "x")
      helper:SettingChildObjectToggleIsOn(p, true)
      helper:SettingChildSliderMaxValue(p, 1)
      helper:SettingRichTextDropDownOptions(p, {"x"})
      helper:ClearRichTextDropDownOptions(p)
      helper:SettingRichTextDropDownOptionsByIndex(p, 1)
      helper:SettingChildObjectAnimationPlay(p)
      assert(helper:GetChildObjectSceneObject("Nope") == nil)
      assert(helper:GetChildObjectTransform("Nope") == nil)
      assert(helper:GetChildObjectDerive("Nope", "Panel", "Copy") == nil)
      assert(helper:GetChildObjectDerive("Title", "Nope", "Copy") == nil)
      assert(helper:GetRichTextCharacterCount("Badge") == 0)
      local x, y, z = helper:GetChildObjectLocalPosition("Nope")
      assert(x == 0 and y == 0 and z == 0)
      x, y, z = helper:GetChildObjectPosition("Nope")
      assert(x == 0 and y == 0 and z == 0)
      x, y = helper:GetChildObjectRectTransformSize("Badge")
      assert(x == 0 and y == 0)
    )");
  }
  EXPECT_EQ(Widget<engine::Image>(m_Form, "Panel/Icon")->GetColor(), iconBefore);
  // Still the template's material, so neither the wrongly cased name nor the base class name let
  // the nil through.
  EXPECT_EQ(Widget<engine::Image>(m_Form, "Panel/Icon")->GetMaterial(), m_Glow);
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Title")->FontSize(), 20.0f);
  // Asking for a copy on a path without an image must not leave an entry behind, in spite of the
  // five rounds.
  EXPECT_EQ(m_Helper->MaterialCopyCount(), 0);
  EXPECT_EQ(m_Form->GetTransform()->Find("Badge")->ChildCount(), 0);
}

TEST_F(LuaUGuiHelperTest, FoundObjectsAreCachedUnderTheirFirstPath) {
  Run(R"(helper:SettingChildObjectRichTextText("Panel/Name", "first"))");
  // Taken after the first lookup, so that any further search will show as a difference.
  const auto searches = m_Helper->SearchCount();
  engine::Transform* name = m_Form->GetTransform()->Find("Panel/Name");
  name->GetSceneObject()->SetName("Renamed");
  // After the rename and the move, a search for "Panel/Name" would find nothing. The second write
  // can reach the label only through the cached entry, which still has the old path as its key.
  name->SetParent(m_Form->GetTransform());  // moved as well
  Run(R"(helper:SettingChildObjectRichTextText("Panel/Name", "second"))");
  EXPECT_EQ(name->GetSceneObject()->GetComponent<engine::RichTextLabel>()->GetText(), "second");
  EXPECT_EQ(m_Helper->SearchCount(), searches);  // no new search
  EXPECT_EQ(m_Helper->CachedPathCount(), 1);
}

TEST_F(LuaUGuiHelperTest, FailedLookupsAreNotCached) {
  Run(R"(helper:SettingChildObjectRichTextText("Late", "too early"))");
  Run(R"(helper:SettingChildObjectRichTextText("Late", "too early"))");
  // Two calls, two searches: the helper is new in each test, so the number is absolute, and the
  // first failure was not remembered.
  EXPECT_EQ(m_Helper->SearchCount(), 2u);
  EXPECT_EQ(m_Helper->CachedPathCount(), 0);
  // A form may gain children after a script has already asked for them. Had the miss been cached,
  // this object would stay out of reach for the rest of the opening.
  engine::SceneObject* late = world.CreateObject("Late", m_Form->GetTransform(), engine::TransformKind::Rect);
  auto* label = late->AddComponent<engine::RichTextLabel>();
  Run(R"(helper:SettingChildObjectRichTextText("Late", "found"))");
  EXPECT_EQ(label->GetText(), "found");
  EXPECT_EQ(m_Helper->CachedPathCount(), 1);
}

TEST_F(LuaUGuiHelperTest, DeriveCopiesUnderAParentAndCachesTheCopy) {
  Run(R"(
    copy = helper:GetChildObjectDerive("Title", "Panel", "TitleCopy")
    searches = nil
  )");
  // Searches through the engine's own Find, which leaves the helper's cache and search count
  // untouched for the check further down.
  engine::Transform* copy = m_Form->GetTransform()->Find("Panel/TitleCopy");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, m_Form->GetTransform()->Find("Title"));
  EXPECT_NE(copy->GetSceneObject()->GetComponent<engine::RichTextLabel>(), nullptr);
  EXPECT_EQ(copy->GetComponent<engine::RectTransform>()->SizeDelta(), glm::vec2(300, 40));  // local placement kept
  // Deriving stores the copy under the parent path plus the new name, here "Panel/TitleCopy". The
  // lookup that follows must therefore be answered without another search.
  const auto searches = m_Helper->SearchCount();
  Run(R"(assert(rawequal(helper:GetChildObjectSceneObject("Panel/TitleCopy"), copy)))");
  EXPECT_EQ(m_Helper->SearchCount(), searches);

  // A second copy of the same name: the first stays reachable under the key.
  Run(R"(
    second = helper:GetChildObjectDerive("Title", "Panel", "TitleCopy")
    assert(not rawequal(second, copy))
    assert(rawequal(helper:GetChildObjectSceneObject("Panel/TitleCopy"), copy))
  )");
}

TEST_F(LuaUGuiHelperTest, MaterialCopyOncePerPathAndDestroyedOnRelease) {
  auto* icon = Widget<engine::Image>(m_Form, "Panel/Icon");
  // The second request for the same path must keep the first copy. A new one would leave the
  // earlier copy behind, and the count below would be 2.
  Run(R"(
    helper:SettingChildObjectImageInstanceSelfMaterial("Panel/Icon")
    helper:SettingChildObjectImageInstanceSelfMaterial("Panel/Icon")
    helper:SettingChildObjectImageMaterialSetFloat("Panel/Icon", "_Strength", 0.25)
    helper:SettingChildObjectImageMaterialSetInt("Panel/Icon", "_Mode", 3)
  )");
  EXPECT_EQ(m_Helper->MaterialCopyCount(), 1);
  // This shared pointer keeps the C++ object in memory after the helper is gone, so that IsAlive
  // can still be asked whether the engine material was destroyed.
  std::shared_ptr<engine::Material> copy = icon->GetMaterial();
  ASSERT_NE(copy, m_Glow);
  EXPECT_EQ(copy, m_Helper->MaterialCopyAt("Panel/Icon"));
  EXPECT_EQ(copy->GetFloat("_Strength"), 0.25f);
  EXPECT_EQ(copy->GetInt("_Mode"), 3);
  EXPECT_EQ(m_Glow->GetFloat("_Strength"), 1.0f);  // the shared material is untouched
  // Setting _Mode adds the property to the material it is written to. Its absence here shows that
  // the integer, too, went to the copy alone.
  EXPECT_FALSE(m_Glow->HasProperty("_Mode"));

  ReleaseHelper();
  EXPECT_FALSE(copy->IsAlive());
  EXPECT_EQ(icon->GetMaterial(), m_Glow);  // the image draws with its own material again
}

TEST_F(LuaUGuiHelperTest, SetMaterialByComponentName) {
  auto other = std::make_shared<engine::Material>("UI/Other.mat", "UI/Other");
  SetGlobal("other", other);
  // Panel/Icon has an Image and no RawImage, so the last call finds no component to set and the
  // icon keeps other instead of going back to glow.
  Run(R"(
    helper:SettingChildObjectMaterial("Panel/Photo", "RawImage", other)
    helper:SettingChildObjectMaterial("Panel/Icon", "Image", other)
    helper:SettingChildObjectMaterial("Panel/Icon", "RawImage", glow)
  )");
  EXPECT_EQ(Widget<engine::RawImage>(m_Form, "Panel/Photo")->GetMaterial(), other);
  EXPECT_EQ(Widget<engine::Image>(m_Form, "Panel/Icon")->GetMaterial(), other);
}

TEST_F(LuaUGuiHelperTest, HandleOfAReturnedHelperRaisesAndNeverReachesTheNextOwner) {
  ReleaseHelper();
  std::string message = RunExpectingError(R"(helper:SettingChildObjectRichTextText("Title", "stale"))");
  // The ids in the message are those of the ended opening. They have to be kept by the handle,
  // because the helper itself may by now serve another form.
  EXPECT_THAT(message, HasSubstr("The LuaUGuiHelper of form 1001 (serial id 7) is no longer valid"));

  // The pool hands the same object to another form's opening.
  engine::SceneObject* next = InstantiateForm();
  // Kept in m_Helper so that the destructor returns it. The Lua global helper is left as it was
  // and still refers to the first opening.
  m_Helper = LuaUGuiHelper::Create(next, 1002, 8);
  // The handle now points at an object that is in use again, so checking that the helper is in use
  // would not be enough. The handle must recognise that this is a later opening, or the text would
  // land in form 1002.
  message = RunExpectingError(R"(helper:SettingChildObjectRichTextText("Title", "stale"))");
  EXPECT_THAT(message, HasSubstr("no longer valid"));
  // Reading a property is checked as strictly as calling a method, so a script can not pick up the
  // next owner's id by accident.
  RunExpectingError(R"(local id = helper.GetFormID)");
  EXPECT_EQ(Widget<engine::RichTextLabel>(next, "Title")->GetText(), "");
  // ReleaseHelper left one idle object in the pool. No unused object now means that the second
  // Create took that one and did not make another.
  EXPECT_EQ(framework::ReferencePool::GetInfo<LuaUGuiHelper>().AddReferenceCount +
                framework::ReferencePool::GetInfo<LuaUGuiHelper>().UnusedReferenceCount,
            0);  // one object served both openings
}

TEST_F(LuaUGuiHelperTest, CreateFromLuaAndClear) {
  // Clear empties the helper but does not end the handle: the id reads as 0, the transform as nil,
  // and setters do nothing. That differs from a helper returned to the pool, where the same calls
  // raise an error.
  Run(R"(
    local ok, err = pcall(Brackenly.LuaUGuiHelper.Create, nil, 1, 2)
    assert(not ok and err == "uGuiForm is invalid.", err)

    local own = Brackenly.LuaUGuiHelper.Create(form, 3, 4)
    assert(own.GetFormID == 3 and own.GetUISerialId == 4)
    own:SettingChildObjectRichTextText("Title", "own")
    own:Clear()
    assert(own.GetFormID == 0 and own.GetTransform == nil)
    own:SettingChildObjectRichTextText("Title", "after clear")
  )");
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Title")->GetText(), "own");
  // One helper belongs to the fixture and one to the script. Clear did not return the script's
  // helper, so both still count as in use.
  EXPECT_EQ(framework::ReferencePool::GetInfo<LuaUGuiHelper>().UsingReferenceCount, 2);
  // The variable own was local to the chunk above, so nothing refers to it any more. As a global
  // it would survive the collection and the count would stay at 2.
  Run("collectgarbage() collectgarbage()");  // the script's helper goes back to the pool
  EXPECT_EQ(framework::ReferencePool::GetInfo<LuaUGuiHelper>().UsingReferenceCount, 1);
}

TEST_F(LuaUGuiHelperTest, DestroyedFormMakesEveryOperationANoOp) {
  // Puts Title into the path cache first, so that the later calls meet a cached entry whose object
  // has been destroyed, and not just a failed search.
  Run(R"(helper:SettingChildObjectRichTextText("Title", "cached"))");
  world.DestroyImmediate(m_Form);
  // The form is gone but the helper has not been returned, so its handle is still valid. In this
  // state operations do nothing and getters give nil; an error is raised only for a helper that
  // went back to the pool.
  Run(R"(
    helper:SettingChildObjectRichTextText("Title", "gone")
    helper:SettingRectTransformSize(1, 1)
    assert(helper.GetTransform == nil)
    assert(helper:GetChildObjectSceneObject("Title") == nil)
  )");
}

}  // namespace
}  // namespace Brackenly::UI::test
