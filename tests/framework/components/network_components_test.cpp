// The network, web-request and download components built from a scene.
#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/components/download_component.h"
#include "framework/components/event_component.h"
#include "framework/components/network_component.h"
#include "framework/components/register_framework_components.h"
#include "framework/components/web_request_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"

namespace framework {
namespace {

class NetworkComponentsTest : public ::testing::Test {
 protected:
  // The fatal error, the component registry and the helper types are shared by the whole process,
  // so they are reset before each test. The component types must be registered before Boot, which
  // looks them up by the "type" names in the JSON.
  NetworkComponentsTest() {
    AppEnvironment::ClearFatalError();
    ComponentRegistry::ResetForTests();
    WebRequestComponent::ResetAgentHelperTypesForTests();
    RegisterFrameworkComponentTypes(m_World.Types());
  }
  ~NetworkComponentsTest() override {
    AppEnvironment::ClearFatalError();
    WebRequestComponent::ResetAgentHelperTypesForTests();
  }
  void Boot(const std::string& components) {
    // `components` follows a comma, so it must hold at least one entry; an empty string would
    // leave a trailing comma in the list.
    const std::string json = R"({ "name": "Root", "components": [ { "type": "EventComponent" }, )" + components + "] }";
    auto scene = engine::TemplateAsset::Parse("Boot.scene", json, m_World.TypesPtr(), &m_Assets);
    engine::LoadScene(*scene, m_World);
    // One frame is run before the caller checks anything.
    m_World.Step(0.02);
  }

  // Must stay above m_Assets, whose initializer takes the type registry from this world.
  engine::World m_World;
  engine::MemoryAssetSource m_Assets{m_World.TypesPtr()};
};

TEST_F(NetworkComponentsTest, FieldsConfigureTheManagersAndTheyFindTheEventComponent) {
  int made = 0;
  // The name has to be registered before Boot, because the scene refers to it. The factory refers
  // to the local counter, which ends with the test body; the reset in the destructor drops the
  // factory.
  WebRequestComponent::RegisterAgentHelperType("CountingHelper", [&made] {
    ++made;
    return std::make_unique<WebRequestAgentHelper>();
  });
  Boot(R"({ "type": "NetworkComponent" },
          { "type": "WebRequestComponent", "webRequestAgentHelperTypeName": "CountingHelper",
            "webRequestAgentHelperCount": 2, "timeout": 5.0 },
          { "type": "DownloadComponent", "downloadAgentHelperCount": 4, "timeout": 12.0 })");
  // The message after << is evaluated only when the assertion fails, so the optional is
  // dereferenced only when it holds a value.
  ASSERT_FALSE(AppEnvironment::FatalError().has_value()) << *AppEnvironment::FatalError();
  auto web = ComponentRegistry::Get<WebRequestComponent>();
  auto download = ComponentRegistry::Get<DownloadComponent>();
  ASSERT_TRUE(web && download && ComponentRegistry::Get<NetworkComponent>());
  // The factory runs once for each agent, so webRequestAgentHelperCount 2 gives two calls.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(web->TotalAgentCount(), 2);
  EXPECT_EQ(web->Timeout(), 5.0F);
  EXPECT_EQ(web->Authorization(), "");
  EXPECT_EQ(download->TotalAgentCount(), 4);
  EXPECT_EQ(download->Timeout(), 12.0F);
}

TEST_F(NetworkComponentsTest, DefaultsAreOneWebAgentAndThreeDownloadAgents) {
  Boot(R"({ "type": "WebRequestComponent" }, { "type": "DownloadComponent" })");
  EXPECT_EQ(ComponentRegistry::Get<WebRequestComponent>()->TotalAgentCount(), 1);
  EXPECT_EQ(ComponentRegistry::Get<WebRequestComponent>()->Timeout(), 30.0F);
  EXPECT_EQ(ComponentRegistry::Get<DownloadComponent>()->TotalAgentCount(), 3);
}

TEST_F(NetworkComponentsTest, BadSettingsAreFatalAndNamed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({ "type": "WebRequestComponent", "webRequestAgentHelperTypeName": "Nope" })", "'Nope' is not registered"},
      {R"({ "type": "WebRequestComponent", "webRequestAgentHelperCount": 0 })", "agent helper count 0"},
      {R"({ "type": "DownloadComponent", "timeout": -1.0 })", "download timeout -1"},
  };
  for (const auto& [components, fragment] : cases) {
    // All cases share one world. Without clearing, the fatal error of the previous case would
    // still be set and could hide that this one raised none.
    AppEnvironment::ClearFatalError();
    ComponentRegistry::ResetForTests();
    Boot(components);
    // Stops the test here if there is no error, since the next line dereferences it.
    ASSERT_TRUE(AppEnvironment::FatalError().has_value()) << components;
    EXPECT_NE(AppEnvironment::FatalError()->find(fragment), std::string::npos) << *AppEnvironment::FatalError();
  }
}

}  // namespace
}  // namespace framework
