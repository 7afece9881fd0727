/*
 * Boots a scene from JSON holding event, resource and UI components, then checks what the UI
 * component builds from its settings. Each test passes its own group lists to `Boot`; the tests
 * cover the object tree, the events and updates of an opened form, and the fatal error for lists
 * of unequal length. The component registry and the fatal error are static state, so the fixture
 * resets them before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "framework/components/event_component.h"
#include "framework/components/ui_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "tests/framework/ui/ui_test_fixture.h"

namespace framework::test {
namespace {

class UIComponentTest : public ::testing::Test {
 protected:
  UIComponentTest() {
    ComponentRegistry::ResetForTests();
    AppEnvironment::ClearFatalError();
    // Set before `Boot` loads the scene, so that form paths are looked up in the temp folder.
    AppEnvironment::Current().AssetRoot = m_Root.Path();
    RegisterTestTypes(m_World.Types());
    WriteFile(m_Root.Path() / "Forms/A.template", FormTemplate("A"));
  }
  ~UIComponentTest() override {
    // The scene goes first, while the registry its components were booted with is still in place.
    m_World.DestroyImmediate(m_Scene);
    ComponentRegistry::ResetForTests();
    AppEnvironment::ClearFatalError();
  }

  // `uiFields` is pasted in after the last field of the UIComponent object, so it must begin with
  // a comma.
  UIComponent* Boot(const std::string& uiFields) {
    std::string json = R"({"name": "Framework", "components": [ { "type": "EventComponent" },
        { "type": "ResourceComponent" },
        { "type": "UIComponent", "uiFormHelperTypeName": "TestFormHelper", "uiGroupHelperTypeName": "TestGroupHelper")" +
                       uiFields + "} ] }";
    auto scene = engine::TemplateAsset::Parse("Boot.scene", json, m_World.TypesPtr(), nullptr);
    m_Scene = engine::LoadScene(*scene, m_World);
    return m_Scene->GetComponent<UIComponent>();
  }

  TempDir m_Root;
  engine::World m_World;
  engine::SceneObject* m_Scene = nullptr;
};

TEST_F(UIComponentTest, BuildsTheInstanceRootAndTheConfiguredGroups) {
  UIComponent* ui = Boot(R"(, "uiGroupNames": ["Default", "Dialog"], "uiGroupDepths": [0, 3])");
  ASSERT_NE(ui, nullptr);
  EXPECT_FALSE(AppEnvironment::FatalError().has_value());
  engine::Transform* root = m_Scene->GetTransform()->Find("UI Form Instances");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ui->InstanceRoot(), root);
  EXPECT_NE(root->GetSceneObject()->GetComponent<engine::Canvas>(), nullptr);
  EXPECT_EQ(ui->UIGroupCount(), 2);
  engine::Transform* dialog = root->Find("UI Group - Dialog");
  ASSERT_NE(dialog, nullptr);
  // Names and depths pair up by position: "Dialog" is second, so it gets 3, set once.
  EXPECT_EQ(dialog->GetSceneObject()->GetComponent<TestGroupHelper>()->DepthsSet, std::vector<int>{3});
  EXPECT_EQ(ui->GetUIGroup("Dialog")->Helper()->GetTransform(), dialog);
}

TEST_F(UIComponentTest, OpenedFormsFireEventsOnTheEventComponentAndUpdateWithTheWorld) {
  UIComponent* ui = Boot(R"(, "uiGroupNames": ["Default"], "uiGroupDepths": [1])");
  auto* events = m_Scene->GetComponent<EventComponent>();
  std::vector<std::string> seen;
  EventSubscription success(*events, OpenUIFormSuccessEventArgs::EventId, [&](const void* sender, const GameEventArgs& e) {
    const auto& args = static_cast<const OpenUIFormSuccessEventArgs&>(e);
    EXPECT_EQ(sender, ui);
    seen.push_back(args.UIFormAssetName + " " + std::any_cast<std::string>(args.UserData));
  });
  // Passed as a std::string because the handler casts to exactly that type; a plain literal would
  // be stored as a pointer and the cast would throw.
  const int serialId = ui->OpenUIForm("Forms/A.template", "Default", 0, false, std::string("hello"));
  m_World.RunFrames(3, 0.1);
  EXPECT_EQ(seen, std::vector<std::string>{"Forms/A.template hello"});
  ASSERT_TRUE(ui->HasUIForm(serialId));
  auto* logic = dynamic_cast<RecordingLogic*>(ui->GetUIForm(serialId)->Logic());
  // The form opens within the first of the three frames and is already updated in it.
  EXPECT_EQ(logic->Updates, 3);
}

TEST_F(UIComponentTest, MismatchedGroupListsAreFatal) {
  // Two names but one depth, so "Dialog" has no partner.
  Boot(R"(, "uiGroupNames": ["Default", "Dialog"], "uiGroupDepths": [0])");
  ASSERT_TRUE(AppEnvironment::FatalError().has_value());
  EXPECT_NE(AppEnvironment::FatalError()->find("uiGroupDepths"), std::string::npos);
}

}  // namespace
}  // namespace framework::test
