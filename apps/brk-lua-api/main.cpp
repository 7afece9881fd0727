// brk-lua-api: writes the host's Lua API as language-server annotation
// files (for editors) or as the Markdown reference.
//   brk-lua-api annotations DIR   one <Root>.lua file per root table
//   brk-lua-api markdown FILE     the text of docs/lua-api.md ("-": stdout)
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/luahost/host_lua_registry.h"

namespace {

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  // Written beside the target and renamed: an editor never reads half a file.
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << "brk-lua-api: Failed to write '" << temp.string() << "'.\n";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::cerr << "brk-lua-api: Failed to replace '" << path.string() << "': " << ec.message() << ".\n";
    return false;
  }
  return true;
}

int Usage() {
  std::cerr << "usage: brk-lua-api annotations DIR | brk-lua-api markdown FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string command = argv[1];
  const std::filesystem::path target = argv[2];
  try {
    if (command == "annotations") {
      std::error_code ec;
      std::filesystem::create_directories(target, ec);
      if (ec) {
        std::cerr << "brk-lua-api: Failed to create '" << target.string() << "': " << ec.message() << ".\n";
        return 1;
      }
      for (const auto& [name, text] : Brackenly::HostLuaAnnotationFiles()) {
        if (!WriteText(target / name, text)) return 1;
      }
      return 0;
    }
    if (command == "markdown") {
      std::ostringstream text;
      Brackenly::WriteHostLuaApi(text);
      if (target == "-") {
        std::cout << text.str();
        return std::cout.flush() ? 0 : 1;
      }
      return WriteText(target, text.str()) ? 0 : 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "brk-lua-api: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
