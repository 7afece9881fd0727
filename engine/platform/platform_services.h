// Small services the host asks of the operating system: opening URLs,
// composing e-mail, and where persistent data lives.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/activity_bridge.h"
#include "engine/platform/platform_message_queue.h"
#include "engine/platform/process_launcher.h"

namespace engine {

// True for the URLs the host hands to the system: "http://..." and
// "https://..." with something after the "//", and "mailto:..."; schemes are
// case-insensitive. Control bytes (below 0x20, 0x7f) are never allowed.
bool IsOpenableUrl(std::string_view url);

// Percent-encodes every byte of `text` except A-Z a-z 0-9 - . _ ~ and the
// bytes in `keep` (as %XX, upper-case hex). Spaces become %20.
std::string PercentEncode(std::string_view text, std::string_view keep = {});

// "mailto:<to>?subject=<subject>&body=<body>", every part percent-encoded so
// no text can add headers or recipients ('@', '+' and ',' stay in `to`). Line
// breaks in the body are sent as CR LF.
std::string BuildMailtoUrl(std::string_view to, std::string_view subject, std::string_view body);

// The user's data folder for the game: $XDG_DATA_HOME/Brackenly, else
// $HOME/.local/share/Brackenly, else ./PersistentData.
std::filesystem::path DefaultPersistentDataPath();

class PlatformServices {
 public:
  // Uses a SpawnLauncher unless another launcher is given.
  explicit PlatformServices(std::unique_ptr<ProcessLauncher> launcher = nullptr);

  // Asks the system to open `url` by launching the opener program with the
  // URL as its only argument. Throws PlatformException for a URL that
  // IsOpenableUrl refuses, or when the opener cannot be started.
  void OpenURL(std::string_view url);

  // Opens the mail program with a new message (BuildMailtoUrl, then OpenURL).
  void ComposeEmail(std::string_view to, std::string_view subject, std::string_view body);

  // The folder for saves and settings; set by the runner at start-up.
  void SetPersistentDataPath(std::filesystem::path path) { m_PersistentDataPath = std::move(path); }
  const std::filesystem::path& PersistentDataPath() const { return m_PersistentDataPath; }

  // The device's battery charge, 0 (empty) to 1 (full). Desktop systems
  // report a full battery; tests and the runner may set another level.
  float BatteryLevel() const { return m_BatteryLevel; }
  // Throws PlatformException unless level is within 0..1.
  void SetBatteryLevel(float level);

  // How the device reaches the internet: 0 not at all, 1 over a mobile data
  // network, 2 over a local network (the desktop default). Tests and the
  // runner may set another value.
  int InternetReachability() const { return m_InternetReachability; }
  void SetInternetReachability(int reachability) { m_InternetReachability = reachability; }

  // The program that opens URLs (default "xdg-open").
  void SetOpenCommand(std::string program) { m_OpenCommand = std::move(program); }
  const std::string& OpenCommand() const { return m_OpenCommand; }

  // The native activity the SDK bridge calls (a DesktopSdk on desktop
  // systems); nullptr until the runner sets one.
  void SetActivity(std::shared_ptr<ActivityBridge> activity) { m_Activity = std::move(activity); }
  ActivityBridge* Activity() const { return m_Activity.get(); }

  // Native-to-scene messages; the frame loop calls DeliverPending() on it
  // once per frame, before components update.
  PlatformMessageQueue& Messages() { return m_Messages; }

  // Replaces the launcher (a RecordingLauncher in tests and test-mode runs).
  void SetLauncher(std::unique_ptr<ProcessLauncher> launcher);
  ProcessLauncher& Launcher() { return *m_Launcher; }

 private:
  std::unique_ptr<ProcessLauncher> m_Launcher;
  std::filesystem::path m_PersistentDataPath;
  std::string m_OpenCommand = "xdg-open";
  float m_BatteryLevel = 1.0f;
  int m_InternetReachability = 2;
  PlatformMessageQueue m_Messages;         // declared before the activity,
  std::shared_ptr<ActivityBridge> m_Activity;  // which may post to it until destroyed
};

// The process's platform services, used by the host's static utilities. The
// runner sets the persistent data path; tests set a RecordingLauncher.
PlatformServices& Platform();

}  // namespace engine
