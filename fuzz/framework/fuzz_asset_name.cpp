// Fuzzes asset-name resolution against a small root with a link leading
// out: whatever the name, an asset found lies inside the root, and a name
// with a problem is never found.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "framework/resource/asset_name.h"
#include "framework/resource/resource_manager.h"

namespace {

namespace fs = std::filesystem;

struct Root {
  Root() {
    base = fs::temp_directory_path() / ("brk-fuzz-assets-" + std::to_string(::getpid()));
    fs::create_directories(base / "root/Assets/GameMain");
    std::ofstream(base / "root/Assets/GameMain/a.bytes") << "a";
    std::ofstream(base / "outside.txt") << "secret";
    std::error_code ec;
    fs::create_symlink(base / "outside.txt", base / "root/Assets/GameMain/out.bytes", ec);
    manager = std::make_unique<framework::ResourceManager>(base / "root");
  }
  fs::path base;
  std::unique_ptr<framework::ResourceManager> manager;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::SetLogLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));  // silence: failures are expected
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Root root;
  const std::string name(reinterpret_cast<const char*>(data), size);
  framework::PrintableAssetName(name);
  const bool wellFormed = framework::AssetNameProblem(name).empty();
  const bool found = root.manager->HasAsset(name);
  if (found && !wellFormed) std::abort();
  if (found) {
    std::string path = root.manager->GetBinaryPath(name);
    if (!framework::IsWithin(root.manager->AssetRoot(), fs::canonical(path))) std::abort();
    if (root.manager->ReadAllBytes(name) == "secret") std::abort();
  }
  return 0;
}
