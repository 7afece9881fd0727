/*
 * Writes the files compiled into the program to disk, either as a project folder that stays or as
 * a temporary root that lives as long as its ScriptRoot. Both ways go through WriteStarterRoot and
 * WriteWhole, which report failure by throwing. NewProject turns that into a message and an exit
 * status, while ScriptRoot removes what it wrote and passes the exception on.
 */
#include "apps/brackenly/starter.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <system_error>

#include "apps/brackenly/runner.h"
#include "engine/core/embedded_file.h"

std::span<const engine::EmbeddedFile> StarterFiles();

namespace runner {
namespace {

namespace fs = std::filesystem;

void WriteWhole(const fs::path& path, std::string_view bytes) {
  // A failure here is not checked, because opening the file below then fails and throws with the
  // file's name.
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Flushing here brings out write errors that the stream's destructor would swallow.
  if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
    throw std::runtime_error("Failed to write '" + path.string() + "'.");
  }
}

}  // namespace

void WriteStarterRoot(const fs::path& root) {
  for (const engine::EmbeddedFile& file : StarterFiles()) WriteWhole(root / file.name, file.bytes);
}

int NewProject(const fs::path& dir) {
  std::error_code error;
  // A missing or empty folder passes; one that cannot be listed is refused, since is_empty returns
  // false on error.
  if (fs::exists(dir, error) && (!fs::is_directory(dir, error) || !fs::is_empty(dir, error))) {
    std::cerr << "brackenly new: '" << dir.string() << "' already exists and is not an empty folder; "
              << "name a new folder.\n";
    return kExitUsage;
  }
  try {
    WriteStarterRoot(dir);
  } catch (const std::exception& e) {
    std::cerr << "brackenly new: " << e.what() << "\n";
    return kExitStartFailed;
  }
  std::cout << "Wrote a starter asset root to '" << dir.string() << "': the launch module '" << kLaunchModuleAsset
            << "', the form 'Assets/GameMain/Templates/UI/UIPanel/HelloForm.template' (form id 100),\n"
            << "the tables under 'Assets/GameMain/DataTables/Base' and the English dictionary.\n"
            << "Run it with:  brackenly run --assets " << dir.string() << "\n";
  return kExitOk;
}

ScriptRoot::ScriptRoot(const fs::path& script) {
  std::ifstream in(script, std::ios::binary);
  if (!in) throw std::runtime_error("Failed to read the script '" + script.string() + "'.");
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Failed to read the script '" + script.string() + "'.");
  if (source.empty()) throw std::runtime_error("The script '" + script.string() + "' is empty.");
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  m_Root = fs::temp_directory_path() / ("brackenly-script-" + std::to_string(::getpid()) + "-" + std::to_string(stamp));
  try {
    WriteStarterRoot(m_Root);
    // Comes after the starter files so that the script replaces any launch module among them.
    WriteWhole(m_Root / kLaunchModuleAsset, source);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the half-written folder is
    // removed here.
    std::error_code error;
    fs::remove_all(m_Root, error);
    throw;
  }
}

ScriptRoot::~ScriptRoot() {
  std::error_code error;
  fs::remove_all(m_Root, error);
}

}  // namespace runner
