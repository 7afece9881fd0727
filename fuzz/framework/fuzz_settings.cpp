// Fuzzes the settings file reader: a file that fails to load leaves an empty
// store; one that loads saves and reloads to the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "framework/setting/setting_store.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("brk-fuzz-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::SetLogLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));  // silence: failures are expected
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = Folder() / framework::SettingStore::kFileName;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  framework::SettingStore store(Folder());
  if (!store.Load()) {
    if (store.Count() != 0) std::abort();
    return 0;
  }
  const auto names = store.GetAllSettingNames();
  if (!store.Save()) std::abort();
  framework::SettingStore again(Folder());
  if (!again.Load() || again.GetAllSettingNames() != names) std::abort();
  return 0;
}
