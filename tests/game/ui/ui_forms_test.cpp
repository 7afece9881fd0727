/*
 * Opens forms by numeric id in a booted game and checks their canvas order, lookup, fonts and
 * reuse. Each test starts from templates the fixture writes, opens a form through UIExtension, and
 * runs frames so that loading can finish before the form's logic is read. Opening yields an
 * optional serial id, which FormOf turns into the TestForm behind it. The ids differ in behaviour:
 * 100 refuses a second instance, 101 is an item form, and 102 can be open several times.
 */
#include <gtest/gtest.h>

#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rich_text_label.h"
#include "framework/ui/ui_form.h"
#include "game/ui/ugui_form_helper.h"
#include "game/ui/ugui_group_helper.h"
#include "tests/game/ui/game_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

// The values are chosen for the tests: the nested canvas is authored at 5 to expose lost offsets,
// and the label is inactive to show that font changes reach hidden children too.
std::string FormTemplate(const std::string& name, bool isItem = false) {
  return R"({"name": ")" + name + R"(", "rect": {}, "components": [ { "type": "Canvas", "sortingOrder": 0 },
      { "type": "TestForm", "mIsItem": )" + (isItem ? "true" : "false") + R"( } ],
    "children": [ { "name": "Nested", "components": [ { "type": "Canvas", "sortingOrder": 5, "overrideSorting": true } ] },
                  { "name": "Label", "active": false, "components": [ { "type": "RichTextLabel" } ] } ] })";
}

class UIFormsTest : public GameUIFixture {
 protected:
  void SetUp() override {
    Write("Assets/GameMain/Templates/UI/UIPanel/Main.template", FormTemplate("Main"));
    Write("Assets/GameMain/Templates/UI/UIPanel/Nested.template", FormTemplate("Nested"));
    Write("Assets/GameMain/Templates/UI/UIItem/Row.template", FormTemplate("Row", true));
    Boot();
  }
  framework::UIComponent& UI() { return *GameEntry::UI(); }
  // Gives null for an unknown serial id and for a form whose logic is not a TestForm. After a
  // first open, call Frames before this, since the form is still loading.
  TestForm* FormOf(int serialId) {
    framework::UIForm* form = UI().GetUIForm(serialId);
    return form != nullptr ? dynamic_cast<TestForm*>(form->Logic()) : nullptr;
  }
  // "." selects the form's own canvas; other names are looked up below its root. The named child
  // must exist and carry a Canvas.
  static int Order(TestForm* form, const char* child) {
    engine::Transform* object = std::string(child) == "." ? form->GetTransform() : form->GetTransform()->Find(child);
    return object->GetSceneObject()->GetComponent<engine::Canvas>()->SortingOrder();
  }
};

TEST_F(UIFormsTest, FormCanvasesFollowGroupAndStackDepthKeepingNestedOffsets) {
  const int nested = *UIExtension::OpenUIForm(UI(), 102);
  Frames();
  TestForm* form = FormOf(nested);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->OriginalDepth(), 0);
  EXPECT_EQ(form->Depth(), 210);  // group depth 2, first in the group
  // The nested canvas keeps its authored 5 on top of the form's depth: 210 + 5 = 215. The form's
  // 210 is 200 for the group plus 10 for the first place in it.
  EXPECT_EQ(Order(form, "Nested"), 215);
  EXPECT_TRUE(form->CachedCanvas()->OverrideSorting());
  EXPECT_NE(form->GetSceneObject()->GetComponent<engine::GraphicRaycaster>(), nullptr);

  const int second = *UIExtension::OpenUIForm(UI(), 102);
  const int third = *UIExtension::OpenUIForm(UI(), 102);
  Frames();
  EXPECT_EQ(FormOf(second)->Depth(), 220);
  EXPECT_EQ(FormOf(third)->Depth(), 230);
  // Refocusing moves the first form to the top at once, without a frame: it goes from 210 to 230,
  // and the third drops from 230 to 220. The nested canvas follows as 230 + 5, so the offset is
  // not lost or added twice.
  UI().RefocusUIForm(*UI().GetUIForm(nested));
  EXPECT_EQ(form->Depth(), 230);
  EXPECT_EQ(Order(form, "Nested"), 235);
  EXPECT_EQ(FormOf(third)->Depth(), 220);

  // Group canvases sit on depth x 100; the form fills its group.
  auto* groupHelper = dynamic_cast<UGuiGroupHelper*>(UI().GetUIGroup("Default")->Helper());
  EXPECT_EQ(groupHelper->CachedCanvas()->SortingOrder(), 200);
  EXPECT_EQ(UIExtension::GetUIGroupTransform(UI(), "Default"), groupHelper->GetTransform());
  EXPECT_EQ(UIExtension::GetUIGroupTransform(UI(), "Nowhere"), nullptr);
  auto* rect = form->GetSceneObject()->GetRectTransform();
  EXPECT_EQ(rect->AnchorMax(), glm::vec2(1, 1));
  EXPECT_EQ(rect->SizeDelta(), glm::vec2(0, 0));
}

TEST_F(UIFormsTest, ItemFormsLoadFromTheItemPathHaveNoCanvasAndAreNotFoundByFormPath) {
  const int row = *UIExtension::OpenUIForm(UI(), 101);
  EXPECT_TRUE(UI().IsLoadingUIForm("Assets/GameMain/Templates/UI/UIItem/Row.template"));
  Frames();
  TestForm* form = FormOf(row);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsItem());
  EXPECT_EQ(form->OriginalDepth(), 0);
  EXPECT_EQ(form->CachedCanvas(), nullptr);
  EXPECT_EQ(form->Depth(), 0);
  // Depth changes leave every canvas as authored.
  UI().GetUIGroup("Item")->SetDepth(7);
  EXPECT_EQ(Order(form, "."), 0);
  EXPECT_EQ(Order(form, "Nested"), 5);

  // Open, but looked up under the UI form path.
  EXPECT_FALSE(UIExtension::HasUIForm(UI(), 101));
  EXPECT_EQ(UIExtension::GetUIForm(UI(), 101), nullptr);
}

TEST_F(UIFormsTest, FormIdsFindRowsGroupsAndSingleInstances) {
  EXPECT_FALSE(UIExtension::OpenUIForm(UI(), 999).has_value());
  // This id allows one instance, so it is refused both before Frames, while loading, and after,
  // when open.
  const auto first = UIExtension::OpenUIForm(UI(), 100);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(UIExtension::OpenUIForm(UI(), 100).has_value());  // loading
  Frames();
  EXPECT_FALSE(UIExtension::OpenUIForm(UI(), 100).has_value());  // open
  EXPECT_TRUE(UIExtension::HasUIForm(UI(), 100));
  EXPECT_TRUE(UIExtension::HasUIForm(UI(), 100, "Default"));
  EXPECT_FALSE(UIExtension::HasUIForm(UI(), 100, "Item"));
  EXPECT_FALSE(UIExtension::HasUIForm(UI(), 100, "Nowhere"));
  EXPECT_FALSE(UIExtension::HasUIForm(UI(), 999));
  UGuiForm* form = UIExtension::GetUIForm(UI(), 100, "Default");
  ASSERT_EQ(form, FormOf(*first));

  // Closing takes effect for lookups immediately. The id can be opened again in the same frame.
  UIExtension::CloseUIForm(UI(), *form);
  EXPECT_FALSE(UIExtension::HasUIForm(UI(), 100));
  EXPECT_TRUE(UIExtension::OpenUIForm(UI(), 100).has_value());
}

TEST_F(UIFormsTest, LabelsTakeTheMainFontAtInitAfterASwitchAndOnReopeningARecycledForm) {
  auto first = Font("First.font", 20);
  auto second = Font("Second.font", 24);
  UGuiForm::SetMainRichTextFont(first);
  UGuiForm::SetMainRichTextFont(nullptr);  // ignored
  EXPECT_EQ(UGuiForm::MainRichTextFontAsset(), first);

  const int id = *UIExtension::OpenUIForm(UI(), 100);
  Frames();
  TestForm* form = FormOf(id);
  auto* label = form->GetTransform()->Find("Label")->GetSceneObject()->GetComponent<engine::RichTextLabel>();
  EXPECT_EQ(label->GetFont(), first);  // inactive labels included

  // A switch reaches an open form only through ChangeRichTextFont.
  UGuiForm::SetMainRichTextFont(second);
  EXPECT_EQ(label->GetFont(), first);
  form->ChangeRichTextFont();
  EXPECT_EQ(label->GetFont(), second);
  EXPECT_EQ(form->CurrentUserMainRichTextFontAsset(), first);  // not recorded by the switch

  // Closed, recycled, the main font changes, reopened: re-fonted.
  UIExtension::CloseUIForm(UI(), *form);
  // One frame lets the closed form be recycled, which clears the font it had recorded.
  Frames(1);
  EXPECT_EQ(form->CurrentUserMainRichTextFontAsset(), nullptr);
  UGuiForm::SetMainRichTextFont(first);
  // The pooled label is given the wrong font on purpose. Without this, it might already match the
  // main font and the test could not tell whether reopening applied it.
  label->SetFont(second);
  const int again = *UIExtension::OpenUIForm(UI(), 100);
  // No Frames call is needed here: a pooled instance is open by the time OpenUIForm returns.
  EXPECT_EQ(FormOf(again), form);  // the pooled instance
  EXPECT_EQ(label->GetFont(), first);
  EXPECT_EQ(form->CurrentUserMainRichTextFontAsset(), first);
}

TEST_F(UIFormsTest, CreateUIFormRefusesWhatIsNotASceneObject) {
  auto* helper = dynamic_cast<UGuiFormHelper*>(UI().GetUIFormHelper());
  ASSERT_NE(helper, nullptr);
  auto notAnObject = std::make_shared<engine::BytesAsset>("x", "y");
  // The two entry points answer a wrong asset type differently: creating a form returns null,
  // while instantiating one throws.
  EXPECT_EQ(helper->CreateUIForm(notAnObject, *UI().GetUIGroup("Default"), {}), nullptr);
  EXPECT_THROW(helper->InstantiateUIForm(notAnObject), framework::FrameworkException);
}

}  // namespace
}  // namespace Brackenly::UI::test
