/*
 * Builds a throwaway game world for sound tests and records what its play events report. SetUp
 * points the process-wide environment at temporary folders, resets the global registries, and
 * writes the tones and tables as files. Boot comes after it: it loads the scene, reads the tables
 * over a few frames, and then subscribes handlers that fill m_Outcomes. From there Frames moves
 * time in fixed steps, and Listen does the same while the mixer captures. TearDown clears the
 * global state again, so the next test starts from the same point.
 */
#include "tests/game/sound/sound_fixture.h"

#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/core/app_environment.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "game/datatable/rows_presentation.h"
#include "game/entry/game_entry.h"
#include "game/host/game_types.h"
#include "game/sound/sound_extension.h"
#include "tests/engine/audio/test_tones.h"

namespace Brackenly::test {
namespace {

// The two soundGroup arrays run in parallel: Music gets 2 voices, Sound and UISound 4 each. Music
// needs its second voice for a track that fades out while the next one plays.
constexpr const char* kBootScene = R"({
  "name": "Root",
  "components": [
    { "type": "GameEntry" }, { "type": "BaseComponent" }, { "type": "EventComponent" },
    { "type": "ResourceComponent" }, { "type": "SettingComponent" }, { "type": "DataTableComponent" },
    { "type": "SoundComponent", "soundGroupNames": ["Music", "Sound", "UISound"],
      "soundGroupVoiceLimits": [2, 4, 4] },
    { "type": "LocalizationComponent", "localizationHelperTypeName": "CSVLocalizationHelper" },
    { "type": "ProcedureComponent" } ],
  "children": [ { "name": "Customs" } ] })";

// Rows as the demo writes them: cell 0 unread, then Id, a note, the columns.
constexpr const char* kUISounds = "#\tId\tNote\tAssetName\tPriority\tVolume\n"
                                  "\t1\tclick\tClick\t0\t1\n"
                                  "\t2\tmissing file\tNowhere\t0\t1\n"
                                  "\t3\tnot audio\tBroken\t0\t1\n"
                                  "\t4\thalf volume\tClick\t0\t0.5\n";
constexpr const char* kMusic = "#\tId\tNote\tAssetName\n\t1\ttheme\tTheme\n\t2\tcalm\tCalm\n";
constexpr const char* kSounds = "\t1\tcoin\tCommon\tCoin\t0.5\t0\tFalse\t1\t0\t100\n";
// Its only id is 7, which kSounds lacks, so a lookup in the wrong table finds nothing.
constexpr const char* kStorySounds = "\t7\tstory coin\tCommon\tCoin\t0.5\t0\tFalse\t0.8\t0\t100\n";
constexpr const char* kSystemSounds = "\t1\talert\tCommon\tCoin\t0\tFalse\t1\t0\t100\n";

}  // namespace

void SoundSceneTest::SetUp() {
  m_AssetRoot = m_Root.Path() / "assets";
  m_PersistentPath = m_Root.Path() / "persistent";
  std::filesystem::create_directories(m_AssetRoot);
  auto& environment = framework::AppEnvironment::Current();
  environment.AssetRoot = m_AssetRoot;
  environment.PersistentDataPath = m_PersistentPath;
  environment.DeviceLanguage = "English";
  framework::AppEnvironment::ClearFatalError();
  // Static state outlives a test, so it is cleared here as well, in case something earlier in the
  // process left some of it set.
  framework::ComponentRegistry::ResetForTests();
  GameEntry::ResetForTests();
  SoundExtension::ResetForTests();
  m_World = std::make_unique<engine::World>();
  RegisterGameTypes(m_World->Types());

  // A 0.6 s tone at half scale for sounds, a lower one for music.
  WriteAsset("Assets/GameMain/Sounds/UISounds/Click.wav", engine::test::SineWav(660.0, 0.6));
  // Starts like a wave file yet holds no audio, so loading succeeds and decoding fails.
  WriteAsset("Assets/GameMain/Sounds/UISounds/Broken.wav", "RIFF but not really a wave file");
  WriteAsset("Assets/GameMain/Sounds/Common/Coin.wav", engine::test::SineWav(880.0, 0.3));
  // Music is named .mp3; decoding goes by the bytes, as in the demo.
  WriteAsset("Assets/GameMain/Music/Theme.mp3", engine::test::SineWav(220.0, 2.0));
  WriteAsset("Assets/GameMain/Music/Calm.mp3", engine::test::SineWav(330.0, 2.0));
  // These names must match the ones Boot passes to ReadData.
  WriteAsset("Assets/GameMain/DataTables/Base/UISound.txt", kUISounds);
  WriteAsset("Assets/GameMain/DataTables/Base/Music.txt", kMusic);
  WriteAsset("Assets/GameMain/DataTables/GameInternal/Sound.txt", kSounds);
  WriteAsset("Assets/GameMain/DataTables/Story1/Sound_Story1.txt", kStorySounds);
  WriteAsset("Assets/GameMain/DataTables/Base/SystemSound.txt", kSystemSounds);
}

void SoundSceneTest::TearDown() {
  // The subscriptions refer to the event pool of the scene, so they are released before the world.
  m_Subscriptions.clear();
  m_World.reset();
  GameEntry::ResetForTests();
  SoundExtension::ResetForTests();
  framework::ComponentRegistry::ResetForTests();
  framework::AppEnvironment::ClearFatalError();
}

void SoundSceneTest::WriteAsset(const std::string& assetName, const std::string& bytes) {
  framework::test::WriteFile(m_AssetRoot / assetName, bytes);
}

void SoundSceneTest::Boot() {
  engine::MemoryAssetSource assets(m_World->TypesPtr());
  auto boot = engine::TemplateAsset::Parse("Boot.scene", kBootScene, m_World->TypesPtr(), &assets);
  engine::LoadScene(*boot, *m_World);
  Frames(1);
  ASSERT_FALSE(framework::AppEnvironment::FatalError().has_value()) << *framework::AppEnvironment::FatalError();
  ASSERT_NE(GameEntry::Sound(), nullptr);
  ASSERT_NE(GameEntry::DataTable(), nullptr);

  auto* tables = GameEntry::DataTable();
  tables->ReadData(tables->CreateDataTable<DRUISound>(), "Assets/GameMain/DataTables/Base/UISound.txt");
  tables->ReadData(tables->CreateDataTable<DRMusic>(), "Assets/GameMain/DataTables/Base/Music.txt");
  tables->ReadData(tables->CreateDataTable<DRSound>(), "Assets/GameMain/DataTables/GameInternal/Sound.txt");
  tables->ReadData(tables->CreateDataTable<DRSound>("Story1"), "Assets/GameMain/DataTables/Story1/Sound_Story1.txt");
  tables->ReadData(tables->CreateDataTable<DRSystemSound>(), "Assets/GameMain/DataTables/Base/SystemSound.txt");
  // ReadData only starts the reads; the rows arrive while frames are stepped, so they are looked
  // up after this point.
  Frames(2);
  ASSERT_EQ(tables->ReadingDataCount(), 0);
  ASSERT_NE(tables->GetDataTable<DRUISound>()->GetDataRow<DRUISound>(1), nullptr);

  framework::EventPool* events = GameEntry::Event();
  m_Subscriptions.emplace_back(
      *events, framework::PlaySoundSuccessEventArgs::EventId, [this](const void*, const framework::GameEventArgs& e) {
        // The handler is registered under this event id, so the cast matches the argument type. A
        // success leaves the error code and message at their defaults.
        const auto& s = static_cast<const framework::PlaySoundSuccessEventArgs&>(e);
        m_Outcomes.push_back({true, s.SerialId, s.SoundAssetName, s.SoundGroupName, {}, {}, s.UserData});
      });
  m_Subscriptions.emplace_back(
      *events, framework::PlaySoundFailureEventArgs::EventId, [this](const void*, const framework::GameEventArgs& e) {
        const auto& f = static_cast<const framework::PlaySoundFailureEventArgs&>(e);
        m_Outcomes.push_back(
            {false, f.SerialId, f.SoundAssetName, f.SoundGroupName, f.ErrorCode, f.ErrorMessage, f.UserData});
      });
}

void SoundSceneTest::Frames(int frames) {
  for (int i = 0; i < frames; ++i) m_World->Step(kFrame);
}

std::vector<float> SoundSceneTest::Listen(double seconds, const std::filesystem::path& wavPath) {
  auto& mixer = GameEntry::Sound()->GetMixer();
  mixer.StartCapture();
  // Adding 0.5 rounds to the nearest frame, so that a quotient such as 0.2 / 0.02 landing just
  // under 10 still gives 10 frames.
  Frames(static_cast<int>(seconds / kFrame + 0.5));
  mixer.StopCapture();
  // The file is written while the mixer still holds the capture; TakeCapture then hands the
  // samples to the caller.
  if (!wavPath.empty()) mixer.WriteCaptureWav(wavPath);
  return mixer.TakeCapture();
}

}  // namespace Brackenly::test
