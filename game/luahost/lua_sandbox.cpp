// The file and process side of the scripts' sandbox. The confined functions
// are our own: the standard ones they replace are dropped, not wrapped, so
// no debug trick can reach an unconfined original.
#include "game/luahost/lua_sandbox.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/core/atomic_file.h"
#include "framework/resource/asset_name.h"
#include "game/luahost/lua_sandbox_debug.h"

namespace Brackenly {

namespace fs = std::filesystem;

std::optional<fs::path> ResolveSandboxPath(const LuaSandboxRoots& roots, std::string_view path, bool write,
                                           std::string& why) {
  if (path.find('\0') != std::string_view::npos) {
    why = "it contains a NUL byte";
    return std::nullopt;
  }
  std::error_code ec;
  auto canonicalRoot = [&ec](const fs::path& root) {
    return root.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(root, ec), ec);
  };
  const fs::path persistent = canonicalRoot(roots.PersistentDataPath);
  fs::path full;
  if (!path.empty() && path.front() == '/') {
    full = fs::weakly_canonical(fs::path(path), ec);
  } else {
    if (std::string problem = framework::AssetNameProblem(path); !problem.empty()) {
      why = problem;
      return std::nullopt;
    }
    if (persistent.empty()) {
      why = "there is no persistent data folder";
      return std::nullopt;
    }
    full = fs::weakly_canonical(persistent / fs::path(path), ec);
  }
  if (ec) {
    why = "it can not be resolved: " + ec.message();
    return std::nullopt;
  }
  if (!persistent.empty() && full != persistent && framework::IsWithin(persistent, full)) return full;
  if (!write) {
    const fs::path assets = canonicalRoot(roots.AssetRoot);
    if (!assets.empty() && framework::IsWithin(assets, full)) return full;
  }
  why = write ? "it is outside the persistent data folder"
              : "it is outside the persistent data folder and the asset root";
  return std::nullopt;
}

namespace {

// What the confined functions share: the roots and the exit request.
struct Sandbox {
  LuaSandboxRoots roots;
  std::function<void(int)> exit;
};

constexpr const char* kSandboxKey = "Brackenly.Sandbox";

Sandbox& GetSandbox(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSandboxKey);
  auto* sandbox = static_cast<Sandbox*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (sandbox == nullptr) luaL_error(L, "the script sandbox is gone");
  return *sandbox;
}

int CollectSandbox(lua_State* L) {
  static_cast<Sandbox*>(lua_touserdata(L, 1))->~Sandbox();
  return 0;
}

// The resolved path of argument `arg` (a string or a number, as the standard
// functions accept), or null with the refusal pushed as a message.
std::optional<std::string> Resolve(lua_State* L, int arg, const char* function, bool write) {
  std::size_t length = 0;
  const char* name = luaL_checklstring(L, arg, &length);
  std::string why;
  auto resolved = ResolveSandboxPath(GetSandbox(L).roots, std::string_view(name, length), write, why);
  if (!resolved) {
    lua_pushfstring(L, "%s: access to '%s' is refused: %s", function, name, why.c_str());
    return std::nullopt;
  }
  return resolved->string();
}

// Fails the standard way for functions that report by their result.
int PushRefusal(lua_State* L) {
  luaL_pushfail(L);
  lua_insert(L, -2);
  return 2;
}

// --- io ---

int CloseStream(lua_State* L) {
  auto* stream = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
  const int result = std::fclose(stream->f);
  return luaL_fileresult(L, result == 0, nullptr);
}

bool ValidMode(const char* mode) {
  if (*mode == '\0' || std::strchr("rwa", *mode) == nullptr) return false;
  ++mode;
  if (*mode == '+') ++mode;
  return std::strspn(mode, "b") == std::strlen(mode);
}

bool WritingMode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// Opens `path` as a standard file handle, pushed; on failure pushes
// fail, message, errno and returns 3 (else 1).
int PushOpenedFile(lua_State* L, const std::string& path, const char* shownName, const char* mode) {
  auto* stream = static_cast<luaL_Stream*>(lua_newuserdatauv(L, sizeof(luaL_Stream), 0));
  stream->closef = nullptr;  // not yet a file: closing it does nothing
  luaL_setmetatable(L, LUA_FILEHANDLE);
  stream->f = std::fopen(path.c_str(), mode);
  if (stream->f == nullptr) return luaL_fileresult(L, 0, shownName);
  stream->closef = &CloseStream;
  return 1;
}

int IoOpen(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  luaL_argcheck(L, ValidMode(mode), 2, "invalid mode");
  auto path = Resolve(L, 1, "io.open", WritingMode(mode));
  if (!path) return PushRefusal(L);
  return PushOpenedFile(L, *path, name, mode);
}

// io.lines(name, ...): the file's lines; the file closes when they run out.
int LinesOfFileStep(lua_State* L) {
  lua_settop(L, 0);  // the generic for's state and control value
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 0, LUA_MULTRET);
  if (lua_gettop(L) == 0 || lua_isnil(L, 1)) {
    lua_getfield(L, lua_upvalueindex(2), "close");
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 1, 0);
  }
  return lua_gettop(L);
}

int IoLines(lua_State* L) {
  if (lua_gettop(L) == 0) lua_pushnil(L);
  if (lua_isnil(L, 1)) {  // the default input's lines: no file named
    lua_getfield(L, LUA_REGISTRYINDEX, "_IO_input");
    lua_getfield(L, -1, "lines");
    lua_insert(L, 1);
    lua_replace(L, 2);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
  }
  const char* name = luaL_checkstring(L, 1);
  auto path = Resolve(L, 1, "io.lines", false);
  if (!path) return lua_error(L);
  if (PushOpenedFile(L, *path, name, "r") != 1) return luaL_error(L, "%s", lua_tostring(L, -2));
  const int file = lua_gettop(L);
  lua_getfield(L, file, "lines");
  lua_pushvalue(L, file);
  for (int i = 2; i < file; ++i) lua_pushvalue(L, i);
  lua_call(L, file - 1, 1);  // file:lines(...)
  lua_pushvalue(L, file);
  lua_pushcclosure(L, &LinesOfFileStep, 2);
  lua_pushnil(L);
  lua_pushnil(L);
  lua_pushvalue(L, file);
  return 4;
}

// io.input / io.output: a name opens (confined), a handle is taken as is.
int DefaultFile(lua_State* L, const char* key, const char* function, const char* mode) {
  if (!lua_isnoneornil(L, 1)) {
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
      const char* name = lua_tostring(L, 1);
      auto path = Resolve(L, 1, function, mode[0] == 'w');
      if (!path) return lua_error(L);
      if (PushOpenedFile(L, *path, name, mode) != 1) return luaL_error(L, "%s", lua_tostring(L, -2));
    } else {
      luaL_checkudata(L, 1, LUA_FILEHANDLE);
      lua_pushvalue(L, 1);
    }
    lua_setfield(L, LUA_REGISTRYINDEX, key);
  }
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  return 1;
}

int IoInput(lua_State* L) { return DefaultFile(L, "_IO_input", "io.input", "r"); }
int IoOutput(lua_State* L) { return DefaultFile(L, "_IO_output", "io.output", "w"); }

// --- chunks: text only, from confined files ---

int LoadFileAt(lua_State* L, const char* function, bool& ok) {
  ok = false;
  const char* path = nullptr;
  std::string resolved;
  if (!lua_isnoneornil(L, 1)) {
    auto p = Resolve(L, 1, function, false);
    if (!p) return 1;  // the refusal is on the stack
    resolved = std::move(*p);
    path = resolved.c_str();
  }
  ok = luaL_loadfilex(L, path, "t") == LUA_OK;
  return 1;
}

int LoadFile(lua_State* L) {
  const int env = !lua_isnone(L, 3) ? 3 : 0;
  bool ok = false;
  LoadFileAt(L, "loadfile", ok);
  if (!ok) return PushRefusal(L);
  if (env != 0) {
    lua_pushvalue(L, env);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  return 1;
}

int DoFile(lua_State* L) {
  lua_settop(L, 1);
  bool ok = false;
  LoadFileAt(L, "dofile", ok);
  if (!ok) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// --- os ---

int OsRemove(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  auto path = Resolve(L, 1, "os.remove", true);
  if (!path) return PushRefusal(L);
  return luaL_fileresult(L, std::remove(path->c_str()) == 0, name);
}

int OsRename(lua_State* L) {
  const char* from = luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  auto source = Resolve(L, 1, "os.rename", true);
  if (!source) return PushRefusal(L);
  auto target = Resolve(L, 2, "os.rename", true);
  if (!target) return PushRefusal(L);
  return luaL_fileresult(L, std::rename(source->c_str(), target->c_str()) == 0, from);
}

int OsExit(lua_State* L) {
  int status = EXIT_SUCCESS;
  if (lua_isboolean(L, 1)) {
    status = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
  } else {
    status = static_cast<int>(luaL_optinteger(L, 1, EXIT_SUCCESS));
  }
  Sandbox& sandbox = GetSandbox(L);
  if (sandbox.exit) sandbox.exit(status);
  return 0;
}

// --- the built-in modules' file functions, on their string functions ---

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = std::move(content).str();
  return !in.bad();
}

// rapidjson.load(name): upvalue 1 is rapidjson.decode.
int JsonLoad(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  auto path = Resolve(L, 1, "rapidjson.load", false);
  if (!path) return lua_error(L);
  std::string text;
  if (!ReadFile(*path, text)) return luaL_error(L, "Failed to open '%s': %s.", name, std::strerror(errno));
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a UTF-8 byte order mark
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushlstring(L, text.data(), text.size());
  lua_call(L, 1, LUA_MULTRET);
  return lua_gettop(L);
}

// rapidjson.dump(value, name [, option]): upvalue 1 is rapidjson.encode.
int JsonDump(lua_State* L) {
  luaL_checkany(L, 1);
  const char* name = luaL_checkstring(L, 2);
  lua_settop(L, 3);
  auto path = Resolve(L, 2, "rapidjson.dump", true);
  if (!path) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_call(L, 2, 2);
  if (!lua_isstring(L, -2)) {  // encode's own failure: false and its message
    lua_pushboolean(L, 0);
    lua_replace(L, -3);
    return 2;
  }
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -2, &length);
  std::string error;
  if (!engine::ReplaceFileAtomically(*path, std::string_view(text, length), error)) {
    lua_pushboolean(L, 0);
    lua_pushfstring(L, "Failed to write '%s': %s.", name, error.c_str());
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

// pb.loadfile(name): upvalue 1 is pb.load.
int PbLoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  auto path = Resolve(L, 1, "pb.loadfile", false);
  if (!path) return PushRefusal(L);
  std::string data;
  if (!ReadFile(*path, data)) {
    luaL_pushfail(L);
    lua_pushfstring(L, "%s: %s", name, std::strerror(errno));
    return 2;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushlstring(L, data.data(), data.size());
  lua_call(L, 1, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// pb.io.read([name]): the whole file, or standard input without a name.
int PbIoRead(lua_State* L) {
  std::string data;
  if (lua_isnoneornil(L, 1)) {
    char chunk[8192];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) data.append(chunk, got);
    lua_pushlstring(L, data.data(), data.size());
    return 1;
  }
  const char* name = luaL_checkstring(L, 1);
  auto path = Resolve(L, 1, "pb.io.read", false);
  if (!path) return PushRefusal(L);
  if (!ReadFile(*path, data)) {
    luaL_pushfail(L);
    lua_pushfstring(L, "%s: %s", name, std::strerror(errno));
    return 2;
  }
  lua_pushlstring(L, data.data(), data.size());
  return 1;
}

// pb.io.dump(name, ...): the arguments' bytes, one after the other.
int PbIoDump(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  std::string data;
  for (int i = 2; i <= lua_gettop(L); ++i) {
    std::size_t length = 0;
    const char* bytes = luaL_checklstring(L, i, &length);
    data.append(bytes, length);
  }
  auto path = Resolve(L, 1, "pb.io.dump", true);
  if (!path) return PushRefusal(L);
  std::string error;
  if (!engine::ReplaceFileAtomically(*path, data, error)) {
    luaL_pushfail(L);
    lua_pushfstring(L, "%s: %s", name, error.c_str());
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

// Replaces table[field] by `confined`, closing over table[over].
void ConfineModuleFunction(lua_State* L, int table, const char* field, const char* over, lua_CFunction confined) {
  lua_getfield(L, table, over);
  lua_pushcclosure(L, confined, 1);
  lua_setfield(L, table, field);
}

// package.preload openers of the built-in modules, confining their file
// functions once the module is made (upvalue 1: the module's opener).
// The opener is called directly, not through Lua, so no hook or frame ever
// shows it to a script.
int CallOpener(lua_State* L) {
  lua_CFunction open = lua_tocfunction(L, lua_upvalueindex(1));
  const int results = open(L);
  lua_settop(L, lua_gettop(L) - results + 1);  // keep the first result
  return 1;
}

int OpenConfinedRapidjson(lua_State* L) {
  CallOpener(L);
  if (lua_istable(L, -1)) {
    const int module = lua_gettop(L);
    ConfineModuleFunction(L, module, "load", "decode", &JsonLoad);
    ConfineModuleFunction(L, module, "dump", "encode", &JsonDump);
  }
  return 1;
}

int OpenConfinedProtobuf(lua_State* L) {
  CallOpener(L);
  if (lua_istable(L, -1)) ConfineModuleFunction(L, lua_gettop(L), "loadfile", "load", &PbLoadFile);
  return 1;
}

int OpenConfinedPbIo(lua_State* L) {
  CallOpener(L);
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, &PbIoRead);
    lua_setfield(L, -2, "read");
    lua_pushcfunction(L, &PbIoDump);
    lua_setfield(L, -2, "dump");
  }
  return 1;
}

void WrapPreload(lua_State* L, const char* module, lua_CFunction opener) {
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  if (lua_getfield(L, -1, module) == LUA_TFUNCTION && lua_tocfunction(L, -1) != nullptr) {
    lua_pushcclosure(L, opener, 1);
    lua_setfield(L, -2, module);
  } else {
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void SetField(lua_State* L, const char* table, const char* field, lua_CFunction fn) {
  lua_getglobal(L, table);
  if (fn != nullptr) {
    lua_pushcfunction(L, fn);
  } else {
    lua_pushnil(L);
  }
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

}  // namespace

void InstallLuaSandbox(lua_State* L, LuaSandboxRoots roots, std::function<void(int)> exit) {
  void* memory = lua_newuserdatauv(L, sizeof(Sandbox), 0);
  new (memory) Sandbox{std::move(roots), std::move(exit)};
  lua_newtable(L);
  lua_pushcfunction(L, &CollectSandbox);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kSandboxKey);

  // No programs, no native code.
  SetField(L, "os", "execute", nullptr);
  SetField(L, "io", "popen", nullptr);
  SetField(L, "package", "loadlib", nullptr);
  // Files only inside the two roots.
  SetField(L, "io", "open", &IoOpen);
  SetField(L, "io", "lines", &IoLines);
  SetField(L, "io", "input", &IoInput);
  SetField(L, "io", "output", &IoOutput);
  SetField(L, "os", "remove", &OsRemove);
  SetField(L, "os", "rename", &OsRename);
  SetField(L, "os", "exit", &OsExit);
  lua_pushcfunction(L, &LoadFile);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, &DoFile);
  lua_setglobal(L, "dofile");
  WrapPreload(L, "rapidjson", &OpenConfinedRapidjson);
  WrapPreload(L, "luaprotobuf", &OpenConfinedProtobuf);
  WrapPreload(L, "pb.io", &OpenConfinedPbIo);
  // Raw-pointer variants read memory at any address they are given.
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  lua_pushnil(L);
  lua_setfield(L, -2, "pb.unsafe");
  lua_pop(L, 1);

  InstallDebugGuards(L);
}

}  // namespace Brackenly
