/*
 * Runs the game's scripts from first require to final teardown. StartUpLuaFramework builds the
 * environment and goes through DoString, whose require call comes back into CustomLoader for the
 * script bytes; ReloadModule uses the same loader later for changed scripts. Both read paths fill
 * m_CachedBytes, so a script's bytes hold only until the next script is read. m_LuaLoader keeps
 * the table through which the launch module's InitLuaFramework, OnReload and DestroyLuaFramework
 * are found. Update restarts the time limit each frame, and Shutdown ends the helpers before the
 * environment they serve.
 */
#include "game/luahost/lua_component.h"

#include "game/sdk/sdk_bridge.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "framework/components/base_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/core/text_format.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"
#include "game/luahost/host_lua_registry.h"
#include "game/luahost/lua_limits.h"
#include "game/luahost/lua_sandbox.h"
#include "lua/binding/callback_errors.h"
#include "lua/modules/protobuf/pb_module.h"
#include "lua/modules/rapidjson/rapidjson_module.h"

namespace Brackenly {
namespace {

// The module name as the body of a single-quoted Lua string: a quote or a
// line break in a name can never end the literal and become code.
std::string QuotedBody(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, count as
    // below 0x20 and be escaped instead of copied.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      // Always three digits, so that a digit following in the name is not read as part of the
      // escape: a line break before "1" becomes \0101, which Lua reads as byte 10 and then "1".
      // The text needs five chars with its terminator.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03u", static_cast<unsigned>(byte));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Shared by both read paths, so a short read gives the same message in packed and in editor mode.
std::string LoadBinaryError(const std::string& assetName) {
  return framework::FormatText("Load binary  '{0}' from file system with internal error.", {assetName});
}

}  // namespace

// Defined here and not in the header, because the unique_ptr to LuaLimits needs the complete type,
// which the header only declares.
LuaComponent::LuaComponent() = default;

LuaComponent::~LuaComponent() = default;

engine::ComponentTypeInfo LuaComponent::TypeInfo() { return engine::DescribeComponent<LuaComponent>("LuaComponent", {}); }

void LuaComponent::StartUpLuaFramework() {
  // The first flag stops a second start after a completed one, the second a nested start while the
  // launch module is still running. Shutdown does not clear the first, so a component that was
  // shut down does not start again.
  if (mIsStartLuaFramework || m_Starting) return;
  m_Starting = true;
  m_StartUpError.clear();
  // Clears m_Starting on every way out, the early return and exceptions included; otherwise one
  // failed start would block all later ones.
  struct StartingReset {
    bool& flag;
    ~StartingReset() { flag = false; }
  } reset{m_Starting};

  m_LuaEnv = std::make_unique<lua::LuaEnv>();
  disposeLuaEnv = true;
  RegisterHostLuaClasses(m_LuaEnv->State());
  m_LuaEnv->AddBuiltin("rapidjson", &luaopen_rapidjson);
  lua::pb::AddProtobufModules(*m_LuaEnv);  // "luaprotobuf" and "pb.slice", "pb.buffer", ...
  const auto& environment = framework::AppEnvironment::Current();
  // Zero switches a limit off, and with both off no LuaLimits exists, hence the null checks
  // elsewhere. Installed before the first script runs; the memory already taken by the
  // registrations above counts towards the limit.
  if (environment.LuaMemoryLimitBytes != 0 || environment.LuaWatchdogSeconds > 0) {
    m_Limits = std::make_unique<LuaLimits>(m_LuaEnv->State(), environment.LuaMemoryLimitBytes,
                                           environment.LuaWatchdogSeconds);
  }
  InstallLuaSandbox(m_LuaEnv->State(), {environment.PersistentDataPath, environment.AssetRoot}, [](int status) {
    // A clean end: the run stops after this frame, every manager shuts down.
    engine::LogInfo("A script asked to exit with status {}.", status);
    framework::AppEnvironment::RequestExit(status);
    if (auto* base = GameEntry::Base()) base->Shutdown(framework::ShutdownType::Quit);
  });
  // The returned view points into m_CachedBytes without a copy, and length cuts off the unused
  // rest of the buffer. Null from CustomLoader becomes nullopt, which means not found rather than
  // failed.
  m_LuaEnv->AddLoader([this](const std::string& moduleName) -> std::optional<std::string_view> {
    std::string fileName = moduleName;
    int length = 0;
    const std::vector<std::uint8_t>* bytes = CustomLoader(fileName, length);
    if (!bytes) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes->data()), static_cast<std::size_t>(length));
  }, [](const std::string& moduleName) { return AssetUtility::GetLuaScriptAsset(moduleName); });

  const std::string launchAsset = AssetUtility::GetLuaScriptAsset(LaunchModule);
  engine::LogInfo("Handing over to Lua: requiring '{}' ('{}').", LaunchModule, launchAsset);
  try {
    m_LuaLoader = DoString(LaunchModule, "chunk");
  } catch (const lua::LuaError& e) {
    m_StartUpError = framework::FormatText("the launch module '{0}' ('{1}') failed to load: {2}",
                                           {LaunchModule, launchAsset, e.what()});
    engine::LogError("Failed to start the Lua framework: {}", m_StartUpError);
    // Nothing of the failed start stays callable: callbacks that the module
    // registered before failing become inert with the environment.
    m_LuaEnv.reset();
    disposeLuaEnv = false;
    return;
  }
  // Like an error inside InitLuaFramework (logged by the call), a field that
  // is not a function is logged and the start completes.
  try {
    // The lookup goes through the __index set in DoString, so a global function InitLuaFramework
    // is found although the table itself is empty.
    lua::LuaFunction init = m_LuaLoader.GetFunction("InitLuaFramework");
    if (!init) {
      engine::LogInfo("The launch module '{}' has no InitLuaFramework function.", launchAsset);
    } else {
      lua::CallbackRole role("InitLuaFramework of the launch module");
      // A false result means the error was already logged, so only m_StartUpError is filled here.
      // The started flag is still set below: callers tell a clean start from this one by
      // StartUpError, not by IsStartLuaFramework.
      if (init.Call()) {
        engine::LogInfo("Lua framework started: InitLuaFramework of '{}' returned.", launchAsset);
      } else {
        m_StartUpError = "InitLuaFramework of the launch module '" + launchAsset + "' raised an error (logged above)";
      }
    }
  } catch (const lua::LuaError& e) {
    m_StartUpError = std::string("InitLuaFramework of the launch module can not be called: ") + e.what();
    engine::LogError("Failed to call InitLuaFramework of the launch module: {}", e.what());
  }
  mIsStartLuaFramework = true;
}

// For "Base/LuaLaunch" the chunk is require'Base/LuaLaunch', run with the new table as its
// environment; require itself is found through __index. Since require caches modules, a second
// call with the same path returns another table but does not run the module again. The module's
// return value is dropped.
lua::LuaTable LuaComponent::DoString(const std::string& filePath, const std::string& chunkName) {
  lua::LuaEnv& env = RequireEnv("DoString");
  lua::LuaTable table = env.NewTable();
  {
    lua::LuaTable meta = env.NewTable();
    meta.Set("__index", env.Global());
    table.SetMetatable(meta);
  }  // the host's reference to `meta` is released here
  const std::string source = framework::FormatText("require'{0}'", {QuotedBody(filePath)});
  env.DoString(source, chunkName, &table);
  return table;
}

// A missing function is skipped silently and the result of the call is ignored. A field of another
// type throws lua::LuaError, which Shutdown catches around its call.
void LuaComponent::CallFunction(const lua::LuaTable& lt, const std::string& funcName) {
  lua::LuaFunction function = lt.GetFunction(funcName);
  if (function) function.Call();
}

// Without a base component this is false, so scripts are then read the packed way.
bool LuaComponent::EditorResourceMode() const {
  const framework::BaseComponent* base = GameEntry::Base();
  return base && base->EditorResourceMode();
}

// Null means missing or empty; a missing resource manager or a failed read throws instead. Use
// length only when the result is not null.
const std::vector<std::uint8_t>* LuaComponent::CustomLoader(std::string& fileName, int& length) {
  const std::string assetName = AssetUtility::GetLuaScriptAsset(fileName);
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) {
    throw framework::FrameworkException("Failed to load the Lua script '" + assetName +
                                        "': no resource manager is registered.");
  }
  if (EditorResourceMode()) {
    const std::string path = resources->GetBinaryPath(assetName);
    if (path.empty()) return nullptr;
    return ReadEditorFile(assetName, path, length);
  }

  const int binaryLength = resources->GetBinaryLength(assetName);
  if (binaryLength < 1) return nullptr;
  // A script of 5000 bytes sets length to 5000 while the buffer grows to 8192; bytes past length
  // may be left over from an earlier, longer script.
  length = binaryLength;
  EnsureCachedBytesSize(length);
  const int read = resources->LoadBinaryFromFileSystem(assetName, m_CachedBytes, 0, length);
  if (read != length) throw framework::FrameworkException(LoadBinaryError(assetName));
  return &m_CachedBytes;
}

// Editor resource mode reads the file behind the asset name as a whole, into
// the same buffer as every other script; an empty file counts as missing.
const std::vector<std::uint8_t>* LuaComponent::ReadEditorFile(const std::string& assetName, const std::string& path,
                                                             int& length) {
  // The error_code overload keeps std::filesystem from throwing its own type, so a failure leaves
  // here as a FrameworkException. The upper bound exists because length is an int.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > static_cast<std::uintmax_t>(INT32_MAX)) {
    throw framework::FrameworkException("Failed to read the Lua script '" + path + "': " +
                                        (error ? error.message() : std::string("the file is too large")) + ".");
  }
  const int fileLength = static_cast<int>(size);
  if (fileLength < 1) return nullptr;  // an empty script is missing, as in packed mode
  EnsureCachedBytesSize(fileLength);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(m_CachedBytes.data()), fileLength);
  // Catches a file that could not be opened or that became shorter after its size was taken.
  if (!in || in.gcount() != fileLength) throw framework::FrameworkException(LoadBinaryError(assetName));
  length = fileLength;
  engine::LogDebug("Lua script '{}' read from '{}' ({} bytes).", assetName, path, fileLength);
  return &m_CachedBytes;
}

ModuleReloadResult LuaComponent::ReloadModule(const std::string& moduleName) {
  using Outcome = ModuleReloadResult::Outcome;
  ModuleReloadResult result;
  if (!m_LuaEnv || m_LuaEnv->IsDisposed()) return result;
  const std::string assetName = AssetUtility::GetLuaScriptAsset(moduleName);
  lua_State* L = m_LuaEnv->State();
  // Looks in the table where require keeps loaded modules, without running anything. Two values
  // are pushed and two popped, which leaves the Lua stack as it was.
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_getfield(L, -1, moduleName.c_str());
  const bool required = !lua_isnil(L, -1);
  lua_pop(L, 2);
  if (!required) {
    engine::LogDebug("Hot reload: module '{}' ('{}') changed; no script has required it yet.", moduleName, assetName);
    return result;
  }
  // Gives the reload its own watchdog time, not what is left from scripts that ran earlier in the
  // frame.
  if (m_Limits) m_Limits->Restart();
  try {
    std::string fileName = moduleName;
    int length = 0;
    const std::vector<std::uint8_t>* bytes = CustomLoader(fileName, length);
    if (!bytes) {
      result.outcome = Outcome::Failed;
      result.message = "the script is gone (no asset '" + assetName + "')";
    } else {
      // A copy is needed here: the new version may require further modules while it runs, and
      // their loading overwrites or replaces m_CachedBytes.
      const std::string source(reinterpret_cast<const char*>(bytes->data()), static_cast<std::size_t>(length));
      result = ReloadLuaModule(L, moduleName, source, "@" + assetName);
    }
  } catch (const std::exception& e) {
    // Turns exceptions from loading or reloading into a Failed result, so one bad script does not
    // stop the caller.
    result.outcome = Outcome::Failed;
    result.message = e.what();
  }
  // Only Patched and Replaced go on to OnReload. A Patched result can still carry a message, which
  // is logged as an error without holding back the notification.
  switch (result.outcome) {
    case Outcome::Failed:
      engine::LogError("Hot reload of module '{}' failed; the old code stays: {}", moduleName, result.message);
      return result;
    case Outcome::Patched:
      engine::LogInfo("Hot reload: module '{}' ('{}') reloaded, {} functions replaced in its table, its state kept.",
                      moduleName, assetName, result.functions);
      if (!result.message.empty()) engine::LogError("Hot reload of module '{}': {}", moduleName, result.message);
      break;
    case Outcome::Replaced:
      engine::LogWarning("Hot reload: module '{}' ('{}') ran again, but {}.", moduleName, assetName, result.message);
      break;
    case Outcome::NotLoaded:
      return result;
  }
  // Empty before the launch module has loaded and after Shutdown, when there is nobody to notify.
  if (m_LuaLoader) {
    try {
      lua::LuaFunction onReload = m_LuaLoader.GetFunction("OnReload");
      lua::CallbackRole role("OnReload of the launch module");
      if (onReload) onReload.Call(moduleName);
    } catch (const lua::LuaError& e) {
      engine::LogError("Failed to read OnReload of the launch module: {}", e.what());
    }
  }
  return result;
}

void LuaComponent::EnsureCachedBytesSize(int ensureSize) {
  if (ensureSize < 0) throw framework::FrameworkException("LuaScriptAsset Ensure size is invalid.");
  if (m_CachedBytes.size() >= static_cast<std::size_t>(ensureSize)) return;
  // Rounds up to whole blocks: 4096 gives one block, 4097 gives two, 8192 bytes. The 64-bit sum
  // can not overflow for sizes near the int maximum.
  const std::int64_t blocks = (static_cast<std::int64_t>(ensureSize) + m_BlockSize - 1) / m_BlockSize;
  // A new vector, not a resize: old content is dropped and pointers into the old buffer become
  // invalid.
  m_CachedBytes = std::vector<std::uint8_t>(static_cast<std::size_t>(blocks * m_BlockSize), 0);
}

void LuaComponent::Update() {
  if (!m_LuaEnv) return;
  // Done every frame, so the watchdog measures one frame's script time and not the time since the
  // start.
  if (m_Limits) m_Limits->Restart();
  const auto now = static_cast<float>(GetWorld().GetTime().GameTime());
  // Strictly greater: with the last step at 0, a frame at exactly 60 seconds does nothing and the
  // next one runs it. The interval then counts from that frame.
  if (now - _LastGCTime > _GCInterval) {
    m_LuaEnv->Tick();
    _LastGCTime = now;
  }
}

void LuaComponent::StartLuaSceneHelper() {
  if (mIsStartLuaScene) return;
  // The getter throws when the child or its helper is missing. The guard is set only afterwards,
  // so a later call tries again.
  GetLuaSceneHelper()->Initialize();
  mIsStartLuaScene = true;
}

void LuaComponent::StartUpLuaDataTableHelper() {
  if (mIsStartLuaDataTable) return;
  GetLuaDataTableHelper()->Initialize();
  mIsStartLuaDataTable = true;
}

// May run twice, by an explicit call and again from OnDestroy. The second run reaches the bridge
// and live helpers again but finds no launch table and no environment. Lua is still usable while
// the helpers shut down and DestroyLuaFramework runs.
void LuaComponent::Shutdown() {
  if (auto* sdkBridge = GameEntry::SdkBridge()) sdkBridge->Shutdown();
  // The comma fold visits the slots from left to right, in the order of CachedHelpers. Helpers
  // that were never requested are not looked up just to be shut down.
  std::apply([](auto&... slot) { (slot.ShutdownCached(), ...); }, CachedHelpers());
  if (m_LuaLoader) {
    try {
      lua::CallbackRole role("DestroyLuaFramework of the launch module");
      CallFunction(m_LuaLoader, "DestroyLuaFramework");
    } catch (const lua::LuaError& e) {
      engine::LogError("Failed to read DestroyLuaFramework of the launch module: {}", e.what());
    }
    // Releases the host's reference into Lua while the environment still exists.
    m_LuaLoader = lua::LuaTable();
  }
  if (disposeLuaEnv && m_LuaEnv) {
    m_LuaEnv->Dispose();
    disposeLuaEnv = false;
  }
  m_LuaEnv.reset();
}

void LuaComponent::OnDestroy() {
  Shutdown();
  FrameworkComponent::OnDestroy();
}

// Gives callers a named error instead of a null dereference; operation is the method name shown in
// the message.
lua::LuaEnv& LuaComponent::RequireEnv(const char* operation) const {
  if (!m_LuaEnv || m_LuaEnv->IsDisposed()) {
    throw framework::FrameworkException(std::string("LuaComponent.") + operation +
                                        " needs the Lua environment: StartUpLuaFramework has not run or the host is "
                                        "shut down.");
  }
  return *m_LuaEnv;
}

}  // namespace Brackenly
