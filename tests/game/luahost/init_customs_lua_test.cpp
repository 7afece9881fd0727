// GameEntry.InitCustomsLuaComponents: building the Lua host from its template.
#include <gmock/gmock.h>

#include "engine/scene/transform.h"
#include "framework/registry/component_registry.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

using InitCustomsLuaTest = LuaHostTest;

// Takes InitCustomsLuaComponents through a normal build, repeated calls, two loads at once, a
// failed load, an unfit template and a rebuild after destruction. The call only starts loading the
// template; the host exists, and LuaMgr names it, after a later Step, so the order of call, check
// and step matters in these tests. This helper collects the hosts among the direct children of the
// customs object, in child order. That way the tests can also count a host that LuaMgr does not
// name.
std::vector<LuaComponent*> HostsUnderCustoms() {
  std::vector<LuaComponent*> hosts;
  engine::Transform* customs = GameEntry::CustomsObject()->GetTransform();
  for (int i = 0; i < customs->ChildCount(); ++i) {
    if (auto* host = customs->GetChild(i)->GetSceneObject()->GetComponent<LuaComponent>()) hosts.push_back(host);
  }
  return hosts;
}

TEST_F(InitCustomsLuaTest, HostIsBuiltUnderCustomsAsLuaComponentWhateverTheTemplateRootIsCalled) {
  Boot();
  // The root has another name on purpose: the object built from it must still be called
  // LuaComponent.
  WriteHostTemplate(R"({ "name": "SomeOtherName", "components": [ { "type": "LuaComponent" } ],
                         "children": [ { "name": "LuaLooperHelper", "components": [ { "type": "LuaLooperHelper" } ] } ] })");
  GameEntry::InitCustomsLuaComponents();
  EXPECT_EQ(GameEntry::LuaMgr(), nullptr) << "the load completes in a later frame";
  Step();
  LuaComponent* host = GameEntry::LuaMgr();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetSceneObject()->GetName(), "LuaComponent");
  EXPECT_EQ(host->GetTransform()->GetParent(), GameEntry::CustomsObject()->GetTransform());
  EXPECT_EQ(framework::ComponentRegistry::Get<LuaComponent>().get(), host);
  EXPECT_EQ(host->GetLuaEnv(), nullptr) << "the environment waits for StartUpLuaFramework";
  EXPECT_EQ(GameEntry::Resource()->LoadedAssetCount(), 0) << "the template is given back once built";
}

TEST_F(InitCustomsLuaTest, CallsAfterTheHostExistsCreateNoSecondHost) {
  Boot();
  LuaComponent* host = CreateHost();
  ASSERT_NE(host, nullptr);
  GameEntry::InitCustomsLuaComponents();
  GameEntry::InitCustomsLuaComponents();
  // Read before the next Step: the calls return without starting a load at all, rather than
  // throwing its result away later.
  EXPECT_EQ(GameEntry::Resource()->LoadingAssetCount(), 0);
  Step();
  EXPECT_EQ(GameEntry::LuaMgr(), host);
  EXPECT_EQ(HostsUnderCustoms().size(), 1u);
}

// No guard covers a load under way: both loads complete and build a host.
// LuaMgr names the later one; the earlier stays an idle, registered host.
// Neither dangles when destroyed.
TEST_F(InitCustomsLuaTest, TwoCallsBeforeTheLoadCompletesBuildTwoHosts) {
  Boot();
  WriteHostTemplate();
  GameEntry::InitCustomsLuaComponents();
  GameEntry::InitCustomsLuaComponents();
  EXPECT_EQ(GameEntry::Resource()->LoadingAssetCount(), 2);
  framework::test::LogCapture log;
  Step();
  const std::vector<LuaComponent*> hosts = HostsUnderCustoms();
  ASSERT_EQ(hosts.size(), 2u);
  // The two lookups part here. Each finished build sets LuaMgr, so the last one wins, while the
  // registry keeps its first entry and logs the second.
  EXPECT_EQ(GameEntry::LuaMgr(), hosts[1]);
  EXPECT_EQ(framework::ComponentRegistry::Get<LuaComponent>().get(), hosts[0]);
  EXPECT_TRUE(log.Contains({"LuaComponent", "already registered"}));
  EXPECT_EQ(GameEntry::Resource()->LoadedAssetCount(), 0);

  // The setting outlives the Lua environment, so DestroyLuaFramework can leave proof there that it
  // ran. A Lua global would be gone with its environment.
  WriteScript("Base/LuaLaunch", R"(
    function InitLuaFramework() started = (started or 0) + 1 end
    function DestroyLuaFramework() Brackenly.GameEntry.Setting:SetBool("destroyed", true) end
  )");
  GameEntry::LuaMgr()->StartUpLuaFramework();
  EXPECT_EQ(*Global<int>("started"), 1);
  // Starting one host leaves the other without an environment; they share no start state.
  EXPECT_EQ(hosts[0]->GetLuaEnv(), nullptr);

  World().DestroyImmediate(hosts[1]->GetSceneObject());
  EXPECT_TRUE(GameEntry::Setting()->GetBool("destroyed")) << "the later host shuts down like any other";
  // LuaMgr does not fall back to the earlier host, although that one is still alive and
  // registered.
  EXPECT_EQ(GameEntry::LuaMgr(), nullptr);
  World().DestroyImmediate(hosts[0]->GetSceneObject());
  EXPECT_EQ(framework::ComponentRegistry::Get<LuaComponent>(), nullptr);
  // One more frame with both hosts gone must run without reaching for either.
  Step();
}

TEST_F(InitCustomsLuaTest, FailedTemplateLoadLeavesLuaMgrEmptyAndSaysWhy) {
  Boot();
  framework::test::LogCapture log;
  // No template has been written, so the load itself fails; the call reports nothing, and the log
  // line comes by the next frame.
  GameEntry::InitCustomsLuaComponents();
  Step();
  EXPECT_EQ(GameEntry::LuaMgr(), nullptr);
  EXPECT_TRUE(HostsUnderCustoms().empty());
  EXPECT_TRUE(log.Contains({"Failed to load the Lua host template",
                            "Assets/GameMain/Templates/Component/LuaComponent.template"}));
}

TEST_F(InitCustomsLuaTest, TemplateWithoutLuaComponentLeavesLuaMgrEmpty) {
  Boot();
  // The matching root name does not count; the template needs the LuaComponent component itself.
  WriteHostTemplate(R"({ "name": "LuaComponent", "components": [ { "type": "LuaLooperHelper" } ] })");
  framework::test::LogCapture log;
  EXPECT_EQ(CreateHost(), nullptr);
  EXPECT_TRUE(log.Contains({"has no LuaComponent", "LuaComponent.template"}));
}

TEST_F(InitCustomsLuaTest, DestroyedHostIsBuiltAgainOnRequest) {
  Boot();
  LuaComponent* first = CreateHost();
  ASSERT_NE(first, nullptr);
  World().DestroyImmediate(first->GetSceneObject());
  // LuaMgr is empty again as soon as the object is destroyed, and that is what lets the next
  // request build a host.
  EXPECT_EQ(GameEntry::LuaMgr(), nullptr);
  LuaComponent* second = CreateHost();
  ASSERT_NE(second, nullptr);
  // One, not two: the destroyed host has already left the children of the customs object.
  EXPECT_EQ(HostsUnderCustoms().size(), 1u);
}

}  // namespace
}  // namespace Brackenly::test
