// The game scripts' sandbox: no way to run programs or native code, files
// only inside the persistent data folder (read and write) and the asset root
// (read only), a clean exit instead of killing the process, and a debug
// library that cannot take host objects or host functions apart.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace Brackenly {

struct LuaSandboxRoots {
  std::filesystem::path PersistentDataPath;  // read and write
  std::filesystem::path AssetRoot;           // read only; empty: none
};

// The absolute path a script's `path` names, or empty with `why` set. A
// relative path is an asset-style name ('/'-separated, no "." or ".."
// segments) below the persistent data folder; an absolute path must lie in
// the persistent data folder or, for reading, in the asset root. Links are
// followed before the check, so none can lead outside.
std::optional<std::filesystem::path> ResolveSandboxPath(const LuaSandboxRoots& roots, std::string_view path,
                                                        bool write, std::string& why);

// Installs the sandbox into the environment: removes os.execute, io.popen
// and package.loadlib; confines io.open, io.lines, io.input, io.output,
// loadfile, dofile, os.remove, os.rename and the file functions of the
// built-in modules "rapidjson" (load, dump), "luaprotobuf" (loadfile) and
// "pb.io" (read, dump); leaves out "pb.unsafe";
// replaces os.exit with `exit` (called with the status; the script goes on
// until it returns); guards debug.setmetatable, debug.setuservalue,
// debug.setupvalue and debug.setlocal. Call after the built-in modules are
// registered.
void InstallLuaSandbox(lua_State* L, LuaSandboxRoots roots, std::function<void(int)> exit);

}  // namespace Brackenly
