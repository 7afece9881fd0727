/*
 * Runs a SceneManager on top of a real ResourceManager that reads small files from a temp folder,
 * with a fake engine building and destroying the scenes. A load takes two steps: the resource
 * manager's Update reads the asset and has the scene built, then the scene manager's Update
 * delivers the reports queued so far. Unloads are only marked by UnloadScene and carried out in
 * the scene manager's Update. The fixture's callbacks write each report as text into shared
 * vectors, so the tests compare whole sequences and not just final states.
 */
#include "framework/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/pool/reference_pool.h"
#include "framework/scene/scene_events.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

// Serves both as the file's path under the temp folder and as the scene name, so loading by name
// finds the file the fixture wrote.
constexpr const char* kFamily = "Assets/GameMain/Scenes/Family.scene";
constexpr const char* kInvest = "Assets/GameMain/Scenes/Invest.scene";

// What the fake engine built for a scene.
struct FakeScene {
  std::string name;
  // Content of the asset the scene was built from, or "?" if the asset was not a BytesAsset.
  std::string bytes;
};

class SceneManagerTest : public ::testing::Test {
 protected:
  // Wires the managers, the fake engine and the recording callbacks together. The lambdas capture
  // this, so the managers must not outlive the fixture's vectors and sets.
  SceneManagerTest() {
    // The pool is static and shared by the tests in this process. Without a reset, counts left by
    // an earlier test would reach the reference count checks.
    ReferencePool::ResetForTests();
    test::WriteFile(dir.Path() / kFamily, "family-tree");
    test::WriteFile(dir.Path() / kInvest, "invest-tree");
    resources = std::make_unique<ResourceManager>(dir.Path());
    scenes = std::make_unique<SceneManager>(*resources);
    SceneInstantiator instantiator;
    instantiator.Instantiate = [this](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                                      const UserData&) -> SceneHandle {
      // A throw is checked before a null result, and both come before the hook, so a scene made to
      // fail leaves no entry in built.
      if (failInstantiate.count(name) != 0) throw std::runtime_error("template is broken");
      if (nullInstantiate.count(name) != 0) return nullptr;
      // Runs while the manager is still in the middle of the load, which lets a test call back
      // into it at that moment.
      if (onInstantiate) onInstantiate(name);
      auto bytes = std::dynamic_pointer_cast<engine::BytesAsset>(asset);
      auto scene = std::make_shared<FakeScene>(FakeScene{name, bytes ? bytes->Bytes() : "?"});
      built.push_back(scene->name + "=" + scene->bytes);
      return scene;
    };
    // Throws before recording, so destroyed lists only scenes that were really torn down.
    instantiator.Destroy = [this](const std::string& name, const SceneHandle& handle, const UserData&) {
      if (failDestroy.count(name) != 0) throw std::runtime_error("objects are locked");
      // The cast is unchecked. It holds because the instantiator above hands out nothing but
      // FakeScene objects.
      destroyed.push_back(static_cast<FakeScene*>(handle.get())->name);
    };
    scenes->SetSceneInstantiator(std::move(instantiator));
    SceneCallbacks callbacks;
    callbacks.LoadSceneSuccess = [this](const std::string& name, float duration, const UserData& data) {
      // The duration depends on the run, so only its lower bound is checked.
      EXPECT_GE(duration, 0.0F);
      seen.push_back("load-success " + name + Id(data));
    };
    callbacks.LoadSceneFailure = [this](const std::string& name, const std::string& message, const UserData& data) {
      seen.push_back("load-failure " + name + Id(data));
      // Load and unload failures share this list, so its entries follow the order of the failure
      // lines in seen.
      messages.push_back(message);
    };
    callbacks.LoadSceneUpdate = [this](const std::string& name, float progress, const UserData&) {
      // std::to_string(1.0F) gives "1.000000", and the first three characters leave "1.0".
      seen.push_back("load-update " + name + " " + std::to_string(progress).substr(0, 3));
    };
    callbacks.LoadSceneDependencyAsset = [this](const std::string& name, const std::string& dependency, int loaded,
                                                int total, const UserData&) {
      seen.push_back("load-dependency " + name + " " + dependency + " " + std::to_string(loaded) + "/" +
                     std::to_string(total));
    };
    callbacks.UnloadSceneSuccess = [this](const std::string& name, const UserData& data) {
      seen.push_back("unload-success " + name + Id(data));
    };
    callbacks.UnloadSceneFailure = [this](const std::string& name, const std::string& message, const UserData& data) {
      seen.push_back("unload-failure " + name + Id(data));
      messages.push_back(message);
    };
    scenes->SetSceneCallbacks(std::move(callbacks));
  }
  // The scene manager was built on a reference to the resource manager, so it has to go first. The
  // event pool is shut down before the reference pool that its event arguments are counted in is
  // reset.
  ~SceneManagerTest() override {
    scenes.reset();
    resources.reset();
    events.Shutdown();
    ReferencePool::ResetForTests();
  }

  // Turns an int payload such as 7 into " #7". The pointer form of any_cast gives null for an
  // empty or differently typed value, so those add nothing instead of throwing.
  static std::string Id(const UserData& data) {
    const int* id = std::any_cast<int>(&data);
    return id != nullptr ? " #" + std::to_string(*id) : "";
  }
  // One frame in the framework's order: resources, then scenes.
  void Frame() {
    // With this order a load whose asset is read now is also reported now. The other way round,
    // its report would wait for the next frame.
    resources->Update(0.016F, 0.016F);
    scenes->Update(0.016F, 0.016F);
  }

  test::TempDir dir;
  std::unique_ptr<ResourceManager> resources;
  std::unique_ptr<SceneManager> scenes;
  EventPool events;
  // Scene names that should throw on build, build to null or throw on destroy. A name stays in
  // force until the test clears the set.
  std::set<std::string> failInstantiate, nullInstantiate, failDestroy;
  std::function<void(const std::string&)> onInstantiate;
  std::vector<std::string> built, destroyed, seen, messages;
};

// Steps the two managers by hand instead of calling Frame, so that the state between reading the
// asset and reporting it can be checked.
TEST_F(SceneManagerTest, LoadReadsTheAssetBuildsTheSceneAndReportsLater) {
  scenes->LoadScene(kFamily, 10, 1001);
  EXPECT_TRUE(scenes->SceneIsLoading(kFamily));
  EXPECT_EQ(scenes->GetLoadingSceneAssetNames(), (std::vector<std::string>{kFamily}));
  scenes->Update(0.016F, 0.016F);
  EXPECT_TRUE(seen.empty());  // the asset has not been read yet

  resources->Update(0.016F, 0.016F);
  // The state changes as soon as the asset is read and the scene built, one step before any
  // callback hears of it.
  EXPECT_TRUE(scenes->SceneIsLoaded(kFamily));
  EXPECT_FALSE(scenes->SceneIsLoading(kFamily));
  EXPECT_EQ(built, (std::vector<std::string>{std::string(kFamily) + "=family-tree"}));
  EXPECT_TRUE(seen.empty());  // notifications wait for the scene manager's Update
  EXPECT_EQ(resources->GetAssetReferenceCount(kFamily), 1);  // held while loaded

  scenes->Update(0.016F, 0.016F);
  EXPECT_EQ(seen, (std::vector<std::string>{std::string("load-update ") + kFamily + " 1.0",
                                            std::string("load-success ") + kFamily + " #1001"}));
  EXPECT_EQ(scenes->GetLoadedSceneAssetNames(), (std::vector<std::string>{kFamily}));
}

// Requests that clash with the scene's state do not throw. Each is queued as a failure carrying
// its own user data, and the request already under way goes on undisturbed.
TEST_F(SceneManagerTest, RefusedRequestsAreFailureNotificationsNamingTheScene) {
  scenes->LoadScene(kFamily, 10, 1);
  scenes->LoadScene(kFamily, 10, 2);  // the same id twice: two requests, two reports
  scenes->UnloadScene(kFamily, 3);    // still loading
  scenes->UnloadScene(kInvest, 4);    // never loaded
  Frame();
  scenes->LoadScene(kFamily, 10, 5);  // loaded
  // Only marks the scene. It is destroyed in the next scene manager Update, so requests 7 and 8
  // still find it being unloaded.
  scenes->UnloadScene(kFamily, 6);
  scenes->UnloadScene(kFamily, 7);  // already being unloaded
  scenes->LoadScene(kFamily, 10, 8);  // being unloaded
  Frame();
  const std::string f = kFamily;
  const std::string i = kInvest;
  // Reports come in the order their outcomes were settled, not the order of the calls. Requests 2,
  // 3 and 4 are refused at once and precede the success of 1, and unload 6 comes after 7 and 8
  // because it is carried out during Update.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "load-failure " + f + " #2", "unload-failure " + f + " #3", "unload-failure " + i + " #4",
                      "load-update " + f + " 1.0", "load-success " + f + " #1", "load-failure " + f + " #5",
                      "unload-failure " + f + " #7", "load-failure " + f + " #8", "unload-success " + f + " #6"}));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Failed to load scene '" + f + "': it is already being loaded.",
                          "Failed to unload scene '" + f + "': it is being loaded.",
                          "Failed to unload scene '" + i + "': it is not loaded.",
                          "Failed to load scene '" + f + "': it is already loaded.",
                          "Failed to unload scene '" + f + "': it is already being unloaded.",
                          "Failed to load scene '" + f + "': it is being unloaded.",
                      }));
  EXPECT_EQ(built.size(), 1U);
  EXPECT_EQ(destroyed, (std::vector<std::string>{f}));
  EXPECT_FALSE(scenes->SceneIsLoaded(kFamily));
  EXPECT_EQ(resources->GetAssetReferenceCount(kFamily), 0);
}

// Covers a throwing instantiator, one returning null, a missing file and a path that climbs out of
// the resource folder. The first two fail after the asset was read, so they must also release it.
TEST_F(SceneManagerTest, FailedLoadsReportWhyAndHoldNothing) {
  failInstantiate.insert(kFamily);
  nullInstantiate.insert(kInvest);
  scenes->LoadScene(kFamily, 0, 1);
  scenes->LoadScene(kInvest, 0, 2);
  scenes->LoadScene("Assets/GameMain/Scenes/Missing.scene", 0, 3);
  scenes->LoadScene("../outside.scene", 0, 4);
  Frame();
  // An assertion that stops the test, because the lines below index messages up to 3.
  ASSERT_EQ(messages.size(), 4U);
  EXPECT_EQ(messages[0], std::string("Failed to load scene '") + kFamily +
                             "': the scene instantiator failed: template is broken.");
  EXPECT_EQ(messages[1], std::string("Failed to load scene '") + kInvest + "': the scene instantiator returned no scene.");
  EXPECT_NE(messages[2].find("Failed to load scene 'Assets/GameMain/Scenes/Missing.scene' (NotExist)"),
            std::string::npos)
      << messages[2];
  EXPECT_NE(messages[3].find("(AssetError)"), std::string::npos) << messages[3];
  EXPECT_TRUE(scenes->GetLoadedSceneAssetNames().empty());
  EXPECT_TRUE(scenes->GetLoadingSceneAssetNames().empty());
  EXPECT_EQ(resources->LoadedAssetCount(), 0);  // failed scenes gave their assets back

  // A failed scene can be loaded again once fixed.
  failInstantiate.clear();
  scenes->LoadScene(kFamily, 0, 5);
  Frame();
  EXPECT_TRUE(scenes->SceneIsLoaded(kFamily));
}

// When the destroyer throws, the exception becomes a failure report and the scene returns to the
// loaded state, so a later unload can succeed.
TEST_F(SceneManagerTest, AFailedUnloadKeepsTheSceneLoaded) {
  scenes->LoadScene(kFamily);
  Frame();
  failDestroy.insert(kFamily);
  scenes->UnloadScene(kFamily, 9);
  EXPECT_TRUE(scenes->SceneIsUnloading(kFamily));
  // Unloading needs no resource manager step, so this Update alone carries it out.
  scenes->Update(0.016F, 0.016F);
  EXPECT_EQ(seen.back(), std::string("unload-failure ") + kFamily + " #9");
  EXPECT_EQ(messages.back(),
            std::string("Failed to unload scene '") + kFamily + "': the scene destroyer failed: objects are locked.");
  EXPECT_TRUE(scenes->SceneIsLoaded(kFamily));
  EXPECT_FALSE(scenes->SceneIsUnloading(kFamily));
  failDestroy.clear();
  scenes->UnloadScene(kFamily);
  scenes->Update(0.016F, 0.016F);
  EXPECT_FALSE(scenes->SceneIsLoaded(kFamily));
}

TEST_F(SceneManagerTest, NotificationsAreFiredOnTheEventPool) {
  scenes->SetEventPool(&events);
  struct Seen {
    int id;
    std::string name;
    std::string message;
    // Stays -1 when the event carries no int.
    int userData;
  };
  std::vector<Seen> received;
  // Copies what it needs out of the arguments, since they are returned to the reference pool after
  // delivery, as the counts at the end show.
  auto record = [&](const void* sender, const GameEventArgs& e) {
    EXPECT_EQ(sender, scenes.get());
    Seen s{e.Id(), "", "", -1};
    // Generic because the same two fields are read from five separate argument types.
    auto grab = [&s](const auto& args) {
      s.name = args.SceneAssetName;
      if (const int* id = std::any_cast<int>(&args.UserData)) s.userData = *id;
    };
    // The id tells the concrete type, so each static_cast is valid only behind its matching
    // comparison.
    if (e.Id() == LoadSceneSuccessEventArgs::EventId) {
      grab(static_cast<const LoadSceneSuccessEventArgs&>(e));
    } else if (e.Id() == LoadSceneUpdateEventArgs::EventId) {
      grab(static_cast<const LoadSceneUpdateEventArgs&>(e));
    } else if (e.Id() == LoadSceneFailureEventArgs::EventId) {
      grab(static_cast<const LoadSceneFailureEventArgs&>(e));
      s.message = static_cast<const LoadSceneFailureEventArgs&>(e).ErrorMessage;
    } else if (e.Id() == UnloadSceneSuccessEventArgs::EventId) {
      grab(static_cast<const UnloadSceneSuccessEventArgs&>(e));
    } else if (e.Id() == UnloadSceneFailureEventArgs::EventId) {
      grab(static_cast<const UnloadSceneFailureEventArgs&>(e));
      s.message = static_cast<const UnloadSceneFailureEventArgs&>(e).ErrorMessage;
    }
    received.push_back(s);
  };
  for (int id : {LoadSceneSuccessEventArgs::EventId, LoadSceneFailureEventArgs::EventId,
                 LoadSceneUpdateEventArgs::EventId, UnloadSceneSuccessEventArgs::EventId,
                 UnloadSceneFailureEventArgs::EventId}) {
    events.Subscribe(id, record);
  }
  scenes->LoadScene(kFamily, 10, 1);
  scenes->LoadScene(kFamily, 10, 2);
  Frame();
  // Request 3 is valid and waits for Update, while request 4 is refused at once. That is why 4
  // arrives before 3 below.
  scenes->UnloadScene(kFamily, 3);
  scenes->UnloadScene(kInvest, 4);
  scenes->Update(0.016F, 0.016F);
  EXPECT_TRUE(received.empty());  // fired, delivered by the event pool's own Update
  events.Update(0.016F, 0.016F);
  ASSERT_EQ(received.size(), 5U);
  EXPECT_EQ(received[0].id, LoadSceneFailureEventArgs::EventId);
  EXPECT_EQ(received[0].userData, 2);
  EXPECT_EQ(received[0].message, std::string("Failed to load scene '") + kFamily + "': it is already being loaded.");
  EXPECT_EQ(received[1].id, LoadSceneUpdateEventArgs::EventId);
  EXPECT_EQ(received[2].id, LoadSceneSuccessEventArgs::EventId);
  EXPECT_EQ(received[2].name, kFamily);
  EXPECT_EQ(received[2].userData, 1);
  EXPECT_EQ(received[3].id, UnloadSceneFailureEventArgs::EventId);
  EXPECT_EQ(received[3].userData, 4);
  EXPECT_EQ(received[4].id, UnloadSceneSuccessEventArgs::EventId);
  EXPECT_EQ(received[4].userData, 3);
  // After delivery no success arguments are still in use, and the one unload failure object is
  // counted as released.
  EXPECT_EQ(ReferencePool::GetInfo<LoadSceneSuccessEventArgs>().UsingReferenceCount, 0);
  EXPECT_EQ(ReferencePool::GetInfo<UnloadSceneFailureEventArgs>().ReleaseReferenceCount, 1);
  // Hooks ran as well.
  EXPECT_EQ(seen.size(), 5U);
}

// Dependencies may be reported only for a scene that is being built right then. Another scene's
// name, or the same name after the load has finished, throws.
TEST_F(SceneManagerTest, TheInstantiatorCanReportDependencies) {
  onInstantiate = [this](const std::string& name) {
    scenes->ReportLoadDependencyAsset(name, "Assets/GameMain/UI/Atlas.png", 1, 2);
    scenes->ReportLoadDependencyAsset(name, "Assets/GameMain/UI/Font.ttf", 2, 2);
    // The exception is caught here inside the hook, so the build carries on and the load still
    // succeeds.
    EXPECT_THROW(scenes->ReportLoadDependencyAsset(kInvest, "x", 1, 1), FrameworkException);
  };
  scenes->LoadScene(kFamily);
  Frame();
  const std::string f = kFamily;
  // Dependency reports are queued like the others and come before the final progress. There is no
  // " #" suffix because the load passed no user data.
  EXPECT_EQ(seen, (std::vector<std::string>{"load-dependency " + f + " Assets/GameMain/UI/Atlas.png 1/2",
                                            "load-dependency " + f + " Assets/GameMain/UI/Font.ttf 2/2",
                                            "load-update " + f + " 1.0", "load-success " + f}));
  EXPECT_THROW(scenes->ReportLoadDependencyAsset(kFamily, "late", 1, 1), FrameworkException);
}

TEST_F(SceneManagerTest, ShutdownTearsScenesDownAndLateLoadsGiveTheirAssetBack) {
  scenes->LoadScene(kFamily);
  Frame();
  scenes->LoadScene(kInvest);  // in flight at shutdown
  scenes->UnloadScene(kFamily);
  // Destroys the loaded scene at once without waiting for an Update. The pending unload neither
  // destroys it a second time nor produces a report.
  scenes->Shutdown();
  EXPECT_EQ(destroyed, (std::vector<std::string>{kFamily}));
  EXPECT_TRUE(scenes->GetLoadedSceneAssetNames().empty());
  Frame();
  // The resource manager still completes the read, but the scene manager drops the result and
  // releases the asset.
  EXPECT_EQ(built.size(), 1U);  // the late load was not built
  EXPECT_EQ(resources->LoadedAssetCount(), 0);
  EXPECT_TRUE(seen.size() == 2U) << "only the first load's reports";

  // The manager goes away with a load still queued in the resource manager.
  scenes->LoadScene(kInvest);
  // The queued request outlives the manager that made it. Its completion must neither touch the
  // destroyed manager nor keep the asset loaded.
  scenes.reset();
  resources->Update(0.016F, 0.016F);
  EXPECT_EQ(resources->LoadedAssetCount(), 0);
}

// Empty names and an unusable instantiator are caller errors and throw on the spot, unlike refused
// requests, which are reported through callbacks.
TEST_F(SceneManagerTest, MisuseThrows) {
  EXPECT_THROW(scenes->LoadScene(""), FrameworkException);
  EXPECT_THROW(scenes->UnloadScene(""), FrameworkException);
  EXPECT_THROW(scenes->SetSceneInstantiator(SceneInstantiator{}), FrameworkException);
  SceneManager bare(*resources);
  // Uses try and catch because the exact message is checked, which EXPECT_THROW does not give
  // access to.
  try {
    bare.LoadScene(kFamily);
    ADD_FAILURE() << "loaded without an instantiator";
  } catch (const FrameworkException& e) {
    EXPECT_EQ(std::string(e.what()), std::string("Failed to load scene '") + kFamily + "': no scene instantiator is set.");
  }
}

}  // namespace
}  // namespace framework
