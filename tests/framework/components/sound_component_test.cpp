// The sound manager component: groups from its fields, sounds loaded
// through the resource component, outcomes as events.
#include "framework/components/sound_component.h"

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/components/event_component.h"
#include "framework/components/register_framework_components.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "framework/sound/sound_events.h"
#include "tests/engine/audio/test_tones.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

// What one event reported. On success ErrorCode is just value-initialized and carries no meaning,
// so check Success first.
struct Outcome {
  bool Success;
  int SerialId;
  PlaySoundErrorCode ErrorCode;
  std::string ErrorMessage;
  std::any UserData;
};

class SoundComponentTest : public ::testing::Test {
 protected:
  // Component types are registered with the world before Load parses a scene that names them.
  void SetUp() override {
    AppEnvironment::Current().AssetRoot = m_Root.Path();
    AppEnvironment::ClearFatalError();
    ComponentRegistry::ResetForTests();
    RegisterFrameworkComponentTypes(m_World.Types());
  }
  void TearDown() override {
    m_Subscriptions.clear();
    AppEnvironment::ClearFatalError();
    ComponentRegistry::ResetForTests();
  }

  // Loads a root object with `components` (JSON list entries) and runs a frame.
  void Load(const std::string& components) {
    // The asset source lives only for this call, while the world keeps the loaded objects.
    engine::MemoryAssetSource assets(m_World.TypesPtr());
    auto scene = engine::TemplateAsset::Parse("Boot.scene", R"({"name": "Root", "components": [)" + components + "]}",
                                              m_World.TypesPtr(), &assets);
    engine::LoadScene(*scene, m_World);
    m_World.Step(0.02);
    // Looked up after the scene is loaded, since the component comes from its JSON. A scene
    // without an EventComponent gets no subscriptions, and m_Outcomes then stays empty whatever
    // happens.
    if (auto events = ComponentRegistry::Get<EventComponent>()) {
      m_Subscriptions.emplace_back(*events, PlaySoundSuccessEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
        const auto& s = static_cast<const PlaySoundSuccessEventArgs&>(e);
        m_Outcomes.push_back({true, s.SerialId, {}, {}, s.UserData});
      });
      m_Subscriptions.emplace_back(*events, PlaySoundFailureEventArgs::EventId, [this](const void*, const GameEventArgs& e) {
        const auto& f = static_cast<const PlaySoundFailureEventArgs&>(e);
        m_Outcomes.push_back({false, f.SerialId, f.ErrorCode, f.ErrorMessage, f.UserData});
      });
    }
  }
  // Looked up on each call and not cached, so it gives null once the component has been destroyed.
  SoundComponent* Sound() { return ComponentRegistry::Get<SoundComponent>().get(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_World.Step(0.02);
  }

  test::TempDir m_Root;
  engine::World m_World;
  std::vector<EventSubscription> m_Subscriptions;
  std::vector<Outcome> m_Outcomes;
};

// The lists are parallel: entry i of each belongs to name i. "Sound" at index 1 therefore gets 8
// voices, no protection against the same priority, muted, volume 1.0. The switches are written as
// 0 or 1.
TEST_F(SoundComponentTest, GroupsComeFromTheParallelFields) {
  Load(R"({ "type": "SoundComponent", "soundGroupNames": ["Music", "Sound", "UISound"],
            "soundGroupVoiceLimits": [1, 8, 0], "soundGroupAvoidBeingReplacedBySamePriority": [1, 0, 0],
            "soundGroupMutes": [0, 1, 0], "soundGroupVolumes": [0.8, 1.0, 0.25] })");
  ASSERT_NE(Sound(), nullptr);
  ASSERT_EQ(Sound()->SoundGroupCount(), 3);
  struct Expected {
    const char* name;
    int voices;
    bool avoid;
    bool mute;
    float volume;
  } expected[] = {{"Music", 1, true, false, 0.8F}, {"Sound", 8, false, true, 1.0F}, {"UISound", 0, false, false, 0.25F}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    SoundGroup* group = Sound()->GetSoundGroup(e.name);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetVoiceLimit(), e.voices);
    EXPECT_EQ(group->GetAvoidBeingReplacedBySamePriority(), e.avoid);
    EXPECT_EQ(group->GetMute(), e.mute);
    // Compared with a tolerance, because 0.8 has no exact binary form and has passed through the
    // JSON text.
    EXPECT_FLOAT_EQ(group->GetVolume(), e.volume);
  }
}

TEST_F(SoundComponentTest, OmittedListsGiveDefaults) {
  // No list but the names is given, so each group gets one voice, unmuted, at full volume. The
  // repeated name must not keep the group after it from being created.
  Load(R"({ "type": "SoundComponent", "soundGroupNames": ["Music", "Music", "UISound"] })");
  ASSERT_NE(Sound(), nullptr);
  EXPECT_EQ(Sound()->SoundGroupCount(), 2);  // the second "Music" is dropped with a warning
  SoundGroup* group = Sound()->GetSoundGroup("UISound");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetVoiceLimit(), 1);
  EXPECT_FALSE(group->GetMute());
  EXPECT_FLOAT_EQ(group->GetVolume(), 1.0F);
}

TEST_F(SoundComponentTest, BadFieldsAreFatalAndNameTheFieldOrGroup) {
  // All fragments of a case must appear in the one fatal message. A list of the wrong length is
  // reported with both counts, as in "1 values for 2", while a bad value is reported with the
  // group it belongs to.
  struct Case {
    const char* fields;
    std::vector<std::string> fragments;
  } cases[] = {
      {R"("soundGroupNames": ["A", "B"], "soundGroupVoiceLimits": [1])", {"soundGroupVoiceLimits", "1 values for 2"}},
      {R"("soundGroupNames": ["A"], "soundGroupVolumes": [1, 1])", {"soundGroupVolumes"}},
      {R"("soundGroupNames": ["A"], "soundGroupVoiceLimits": [-1])", {"voice limit -1", "'A'"}},
      {R"("soundGroupNames": ["A"], "soundGroupMutes": [2])", {"soundGroupMutes", "'A'", "0 or 1"}},
      {R"("soundGroupNames": ["A"], "soundGroupVolumes": [1.5])", {"volume 1.5", "'A'"}},
      {R"("soundGroupNames": ["A", ""])", {"index 1", "empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The cases share the process-wide error and registry, so both are emptied first; otherwise
    // the message of the previous case would be checked. These scenes have no EventComponent, so
    // repeated loads add no subscriptions.
    AppEnvironment::ClearFatalError();
    ComponentRegistry::ResetForTests();
    Load(std::string(R"({ "type": "SoundComponent", )") + c.fields + " }");
    ASSERT_TRUE(AppEnvironment::FatalError().has_value());
    for (const auto& fragment : c.fragments)
      EXPECT_NE(AppEnvironment::FatalError()->find(fragment), std::string::npos) << *AppEnvironment::FatalError();
  }
}

TEST_F(SoundComponentTest, SoundsLoadThroughTheResourceComponentAndEndInEvents) {
  test::WriteFile(m_Root.Path() / "Sounds/Tone.wav", engine::test::SineWav(440.0, 0.5));
  // This file exists but can't be decoded, which separates DecodeAssetFailure from the
  // LoadAssetFailure of a file that is not there.
  test::WriteFile(m_Root.Path() / "Sounds/Junk.wav", "not audio at all");
  Load(R"({ "type": "EventComponent" }, { "type": "ResourceComponent" },
          { "type": "SoundComponent", "soundGroupNames": ["Sound", "Silent"], "soundGroupVoiceLimits": [4, 0] })");
  ASSERT_NE(Sound(), nullptr);
  auto& mixer = Sound()->GetMixer();
  // Capturing begins before the first request, so time 0 of the capture lies before any sound has
  // started.
  mixer.StartCapture();
  // PlaySound returns a serial id for requests that can't succeed too, even for an unknown group
  // or one with 0 voices. Their failures arrive as events, matched by that id.
  const int tone = Sound()->PlaySound("Sounds/Tone.wav", "Sound", 0, {}, {}, std::string("tone"));
  const int missing = Sound()->PlaySound("Sounds/Missing.wav", "Sound");
  const int junk = Sound()->PlaySound("Sounds/Junk.wav", "Sound");
  const int noGroup = Sound()->PlaySound("Sounds/Tone.wav", "Nope");
  const int noVoice = Sound()->PlaySound("Sounds/Tone.wav", "Silent");
  // No frame has run yet, so the load is still pending.
  EXPECT_TRUE(Sound()->IsLoadingSound(tone));
  // Three frames of 0.02 s make up the 0.06 s window measured below. The bound of 0.1 is low
  // enough to allow for some silence while the load is under way.
  Frames(3);
  EXPECT_GT(engine::test::Rms(mixer.TakeCapture(), 0.0, 0.06), 0.1) << "the tone is mixed by the frames";

  ASSERT_EQ(m_Outcomes.size(), 5u);
  // Failures can arrive in a different order from the requests, so outcomes are looked up by
  // serial id. Five events, with at() finding each of the five ids, mean one outcome per request;
  // at() throws for an id without an event.
  std::map<int, Outcome> bySerial;
  for (const Outcome& o : m_Outcomes) bySerial.emplace(o.SerialId, o);
  EXPECT_TRUE(bySerial.at(tone).Success);
  EXPECT_EQ(std::any_cast<std::string>(bySerial.at(tone).UserData), "tone");
  // One row for each stage at which a request can end: loading, decoding, finding the group,
  // finding a voice. The fragment is the asset name for the first two and the quoted group name
  // for the others.
  struct Failure {
    int serialId;
    PlaySoundErrorCode code;
    const char* fragment;
  } failures[] = {
      {missing, PlaySoundErrorCode::LoadAssetFailure, "Sounds/Missing.wav"},
      {junk, PlaySoundErrorCode::DecodeAssetFailure, "Sounds/Junk.wav"},
      {noGroup, PlaySoundErrorCode::SoundGroupNotExist, "'Nope'"},
      {noVoice, PlaySoundErrorCode::SoundGroupHasNoVoice, "'Silent'"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.fragment);
    const Outcome& o = bySerial.at(f.serialId);
    EXPECT_FALSE(o.Success);
    EXPECT_EQ(o.ErrorCode, f.code);
    EXPECT_NE(o.ErrorMessage.find(f.fragment), std::string::npos) << o.ErrorMessage;
  }
  // The resource manager's references are given back at once.
  EXPECT_EQ(ComponentRegistry::Get<ResourceComponent>()->LoadedAssetCount(), 0);
}

TEST_F(SoundComponentTest, WithoutResourceOrEventComponentsFailuresAreStillLogged) {
  test::LogCapture log;
  Load(R"({ "type": "SoundComponent", "soundGroupNames": ["Sound"] })");
  ASSERT_NE(Sound(), nullptr);
  // The file is never written, but the request fails earlier, for want of a resource manager. With
  // no event component to report to, the log has to carry the asset, the reason and the error
  // code.
  Sound()->PlaySound("Sounds/Tone.wav", "Sound");
  Frames(2);
  EXPECT_TRUE(log.Contains({"Sounds/Tone.wav", "no resource manager", "LoadAssetFailure"}));
}

TEST_F(SoundComponentTest, DestroyingTheComponentStopsItsSoundsAndLateLoadsAreDropped) {
  test::WriteFile(m_Root.Path() / "Sounds/Tone.wav", engine::test::SineWav(440.0, 0.5));
  Load(R"({ "type": "EventComponent" }, { "type": "ResourceComponent" },
          { "type": "SoundComponent", "soundGroupNames": ["Sound"] })");
  Sound()->PlaySound("Sounds/Tone.wav", "Sound");
  // Destroyed before any frame has run, so the load is still in flight. The event component
  // remains subscribed, so an outcome delivered late would land in m_Outcomes.
  m_World.DestroyImmediate(Sound());
  Frames(3);
  EXPECT_TRUE(m_Outcomes.empty());
  EXPECT_EQ(Sound(), nullptr);
}

}  // namespace
}  // namespace framework
