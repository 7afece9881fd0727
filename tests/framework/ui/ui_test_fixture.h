// A world with a resource manager over a temp asset root, a minimal form
// helper and group helper, and a form logic that records its hooks.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "engine/ui/ui_types.h"
#include "framework/components/register_framework_components.h"
#include "framework/components/resource_component.h"
#include "framework/core/exception.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_form_logic.h"
#include "framework/ui/ui_group.h"
#include "framework/ui/ui_manager.h"
#include "tests/framework/support/test_support.h"

namespace framework::test {

// Every hook as "<object name>:<hook>", in call order, for all forms.
inline std::vector<std::string>& HookLog() {
  // A function-local static inside an inline function is one object for the whole test binary, so
  // hooks of different forms land in one ordered list. It outlives each test, which is why the
  // UIManagerFixture constructor clears it.
  static std::vector<std::string> log;
  return log;
}

// Writes the log entry before calling the base hook, so anything the base call triggers is logged
// after it. OnRecycle, OnCover, OnReveal and OnRefocus only log. OnUpdate and OnDepthChanged go to
// their own fields instead, so running more frames doesn't alter the expected hook list.
class RecordingLogic final : public UIFormLogic {
 public:
  const char* TypeName() const override { return "RecordingLogic"; }
  static engine::ComponentTypeInfo TypeInfo() {
    // The type name has to match the "type" string that FormTemplate writes.
    return engine::DescribeComponent<RecordingLogic>("RecordingLogic", {}, "UIFormLogic");
  }
  int Updates = 0;
  std::vector<std::pair<int, int>> Depths;

  void OnInit(const std::any& u, bool isItem) override { Log("OnInit"); UIFormLogic::OnInit(u, isItem); }
  void OnRecycle() override { Log("OnRecycle"); }
  void OnOpen(const std::any& u) override { Log("OnOpen"); UIFormLogic::OnOpen(u); }
  // The shutdown flag gets its own entry: an object named A gives "A:OnClose(shutdown)" instead of
  // "A:OnClose".
  void OnClose(bool s, const std::any& u) override { Log(s ? "OnClose(shutdown)" : "OnClose"); UIFormLogic::OnClose(s, u); }
  void OnPause() override { Log("OnPause"); UIFormLogic::OnPause(); }
  void OnResume() override { Log("OnResume"); UIFormLogic::OnResume(); }
  void OnCover() override { Log("OnCover"); }
  void OnReveal() override { Log("OnReveal"); }
  void OnRefocus(const std::any&) override { Log("OnRefocus"); }
  void OnUpdate(float, float) override { ++Updates; }
  void OnDepthChanged(int g, int d) override { Depths.emplace_back(g, d); }

 private:
  void Log(const char* hook) { HookLog().push_back(GetSceneObject()->GetName() + ":" + hook); }
};

class TestGroupHelper final : public UIGroupHelperBase {
 public:
  const char* TypeName() const override { return "TestGroupHelper"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<TestGroupHelper>("TestGroupHelper", {}); }
  void SetDepth(int depth) override { DepthsSet.push_back(depth); }
  std::vector<int> DepthsSet;
};

// Takes a form from asset to object and back: InstantiateUIForm builds the tree, CreateUIForm
// places it under its group and finds its UIForm, and ReleaseUIForm undoes both.
class TestFormHelper final : public UIFormHelperBase {
 public:
  const char* TypeName() const override { return "TestFormHelper"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<TestFormHelper>("TestFormHelper", {}); }
  // Not owned. While it is null, ReleaseUIForm skips the unload and still destroys the object.
  ResourceManager* Resources = nullptr;
  int Released = 0;

  std::shared_ptr<engine::Object> InstantiateUIForm(const std::shared_ptr<engine::Asset>& asset) override {
    auto tree = std::dynamic_pointer_cast<engine::TemplateAsset>(asset);
    if (!tree) throw FrameworkException("not a template: " + asset->GetName());
    // Instantiate builds the tree inside the helper's own world, and shared_from_this hands the
    // caller shared ownership of the root.
    return engine::Instantiate(*tree, GetWorld())->shared_from_this();
  }
  UIForm* CreateUIForm(const std::shared_ptr<engine::Object>& instance, UIGroup& group, const std::any&) override {
    auto object = std::dynamic_pointer_cast<engine::SceneObject>(instance);
    if (!object) return nullptr;
    // Parenting to the group helper's transform keeps the forms of a group together in the scene
    // tree.
    object->GetTransform()->SetParent(group.Helper()->GetTransform());
    auto* form = object->GetComponent<UIForm>();
    // An instance that already carries a UIForm keeps it; adding one unconditionally would put a
    // second form on the same object.
    return form != nullptr ? form : object->AddComponent<UIForm>();
  }
  void ReleaseUIForm(const std::shared_ptr<engine::Asset>& asset, const std::shared_ptr<engine::Object>& instance) override {
    ++Released;
    if (Resources != nullptr) Resources->UnloadAsset(asset);
    // The cast is unchecked, so the instance must be a SceneObject, as CreateUIForm requires of
    // the ones it accepts.
    GetWorld().DestroyImmediate(static_cast<engine::SceneObject*>(instance.get()));
  }
};

// Has to run on a world's registry before test components are added or form templates are built
// there.
inline void RegisterTestTypes(engine::ComponentTypeRegistry& types) {
  engine::RegisterUiTypes(types);
  RegisterFrameworkComponentTypes(types);
  types.Register(RecordingLogic::TypeInfo());
  types.Register(TestGroupHelper::TypeInfo());
  types.Register(TestFormHelper::TypeInfo());
}

// A form template: "<Name>.template" whose root is named <Name>.
inline std::string FormTemplate(const std::string& name) {
  // The name is pasted in without JSON escaping, so it must not hold quotes or backslashes. For
  // "A" the text is {"name": "A", "components": [ { "type": "RecordingLogic" } ]}.
  return R"({"name": ")" + name + R"(", "components": [ { "type": "RecordingLogic" } ]})";
}

class UIManagerFixture : public ::testing::Test {
 protected:
  UIManagerFixture() : m_Resources(m_Root.Path()) {
    HookLog().clear();
    RegisterTestTypes(m_World.Types());
    RegisterTemplateDecoders(m_Resources, m_World.TypesPtr(), nullptr);
    // Leaves A.template, B.template and C.template in the temp root, the names that Open() can ask
    // for.
    for (const char* name : {"A", "B", "C"}) WriteFile(m_Root.Path() / (std::string(name) + ".template"), FormTemplate(name));
    engine::SceneObject* holder = m_World.CreateObject("UI");
    m_FormHelper = holder->AddComponent<TestFormHelper>();
    m_FormHelper->Resources = &m_Resources;
    m_Manager.SetResourceManager(&m_Resources);
    m_Manager.SetUIFormHelper(m_FormHelper);
    m_GroupHelper = m_World.CreateObject("Group - Default", holder->GetTransform())->AddComponent<TestGroupHelper>();
    m_Manager.AddUIGroup("Default", 2, m_GroupHelper);
  }

  // Delivers loads (the resource manager's frame), then the manager's frame.
  void Frame(float dt = 0.1F) {
    m_Resources.Update(dt, dt);
    m_Manager.Update(dt, dt);
  }
  // Returns the serial id that Logic() takes. Run Frame() in between, since that is where loads
  // are delivered.
  int Open(const std::string& name, bool pauseCovered = false, std::any userData = {}) {
    return m_Manager.OpenUIForm(name + ".template", "Default", 0, pauseCovered, std::move(userData));
  }
  RecordingLogic* Logic(int serialId) {
    UIForm* form = m_Manager.GetUIForm(serialId);
    // Null both when the manager has no form for the id and when the form's logic is not a
    // RecordingLogic.
    return form != nullptr ? dynamic_cast<RecordingLogic*>(form->Logic()) : nullptr;
  }

  // Declaration order matters: m_Resources is constructed from m_Root's path, and destruction runs
  // backwards, so the manager goes first and the temp folder last.
  TempDir m_Root;
  engine::World m_World;
  ResourceManager m_Resources;
  UIManager m_Manager;
  TestFormHelper* m_FormHelper = nullptr;
  TestGroupHelper* m_GroupHelper = nullptr;
};

}  // namespace framework::test
