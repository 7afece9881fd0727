/*
 * Resolves asset names to loose files or pack entries, reads and decodes them, and hands the
 * assets out by reference count. Resolve is the gate for loads, size queries and binary reads
 * alike. Load records an asset by name in m_Loaded and by address in m_NameOf, and UnloadAsset
 * needs both. LoadAsset only queues a request; Update later takes the queue as a batch, sorts it
 * by priority and passes each request to Deliver, which loads it and calls back. LoadAssetNow goes
 * through the same Load without the queue.
 */
#include "framework/resource/resource_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <system_error>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/resource/asset_name.h"
#include "framework/resource/version_list.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

// Reads up to `length` bytes from the start of the file into `out`; returns
// the count, or -1 with `error` set.
long long ReadPrefix(const fs::path& path, char* out, std::size_t length, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return -1;
  }
  // A file shorter than `length` sets the eof and fail bits but not bad, so it is no error; gcount
  // tells how much arrived.
  in.read(out, static_cast<std::streamsize>(length));
  if (in.bad()) {
    error = "read error";
    return -1;
  }
  return static_cast<long long>(in.gcount());
}

constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;

// Per-kind limits, by suffix; anything else (tables, dictionaries, scripts,
// sounds) gets the default. A raw texture may hold the largest image.
struct SizeLimit {
  std::string_view suffix;
  std::uintmax_t bytes;
};
// The ".rawtex" limit comes to 1 GiB plus 12 bytes, the only one here above the 512 MiB default.
constexpr SizeLimit kSizeLimits[] = {
    {".template", 16 * kMiB}, {".scene", 16 * kMiB}, {".json", 16 * kMiB}, {".mat", 16 * kMiB},
    {".font", 16 * kMiB},     {".clip", 16 * kMiB},  {".asset", 16 * kMiB}, {".png", 256 * kMiB},
    {".rawtex", 12 + std::uintmax_t{16384} * 16384 * 4},
};
constexpr std::uintmax_t kDefaultSizeLimit = 512 * kMiB;

std::string TooLarge(const std::string& assetName, std::uintmax_t size, std::uintmax_t limit) {
  return "Can not read asset '" + PrintableAssetName(assetName) + "': it is " + std::to_string(size) +
         " bytes, more than the " + std::to_string(limit) + " bytes an asset of its kind may have.";
}

}  // namespace

// No suffix in the table is the ending of another, so the order of the table doesn't matter. The
// match is case-sensitive: "a.png" may have 256 MiB, while "a.PNG" gets the default.
std::uintmax_t ResourceManager::MaxAssetBytes(std::string_view assetName) {
  for (const auto& limit : kSizeLimits) {
    if (assetName.size() >= limit.suffix.size() &&
        assetName.compare(assetName.size() - limit.suffix.size(), limit.suffix.size(), limit.suffix) == 0) {
      return limit.bytes;
    }
  }
  return kDefaultSizeLimit;
}

const char* LoadResourceStatusName(LoadResourceStatus status) {
  switch (status) {
    case LoadResourceStatus::Success:
      return "Success";
    case LoadResourceStatus::NotExist:
      return "NotExist";
    case LoadResourceStatus::NotReady:
      return "NotReady";
    case LoadResourceStatus::TypeError:
      return "TypeError";
    case LoadResourceStatus::AssetError:
      return "AssetError";
  }
  // Leaving out a default label lets the compiler warn about a status without a name; this line
  // covers values outside the enumerators.
  return "Unknown";
}

ResourceManager::ResourceManager(const fs::path& assetRoot) {
  std::error_code ec;
  // Made canonical once here because IsWithin compares paths element by element and needs both
  // sides in that form.
  m_Root = fs::canonical(assetRoot, ec);
  if (ec || !fs::is_directory(m_Root)) {
    throw FrameworkException("Asset root '" + assetRoot.string() + "' is not an existing folder.");
  }
  m_Links = ReadLinks(m_Root);
  const fs::path listPath = m_Root / kVersionListFileName;
  // A version list in the root makes the manager open the packs it names, and a missing or damaged
  // one fails the construction.
  if (fs::is_regular_file(listPath, ec)) {
    std::ifstream in(listPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_ShippedList = ParseVersionList(text, listPath.string());
    std::vector<fs::path> packs;
    for (const auto& resource : m_ShippedList->Resources) packs.push_back(m_Root / resource.FileName());
    UsePacks(packs);
  }
}

// Builds the readers and the name map aside and installs them only at the end, so a pack that
// can't be opened or a name found twice leaves the previous packs in use. A successful call frees
// the old readers, and with them whatever an earlier Resolution pointed to.
void ResourceManager::UsePacks(const std::vector<fs::path>& packFiles) {
  std::vector<std::unique_ptr<PackReader>> packs;
  std::unordered_map<std::string, std::pair<const PackReader*, const PackEntry*>> assets;
  for (const auto& file : packFiles) {
    // The map keeps raw pointers to readers and their entries. Owning each reader through
    // unique_ptr keeps its address fixed while the vector grows and when it is moved into m_Packs.
    packs.push_back(std::make_unique<PackReader>(file));
    const PackReader* pack = packs.back().get();
    for (const auto& entry : pack->Entries()) {
      auto [it, added] = assets.emplace(entry.Name, std::make_pair(pack, &entry));
      if (!added) {
        throw FrameworkException("Asset '" + PrintableAssetName(entry.Name) + "' is in both pack '" +
                                 it->second.first->Path().string() + "' and pack '" + file.string() + "'.");
      }
    }
  }
  m_Packs = std::move(packs);
  m_PackedAssets = std::move(assets);
}

// A line "Assets/Lua = /work/lua" becomes the prefix "Assets/Lua/" and the canonical form of the
// folder. Blank lines and lines starting with '#' are skipped, a root without a link file gives an
// empty list, and the first bad line throws with its number.
std::vector<ResourceManager::Link> ResourceManager::ReadLinks(const fs::path& root) {
  std::vector<Link> links;
  const fs::path file = root / kAssetLinksName;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return links;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    auto trim = [](std::string text) {
      // Trimming '\r' lets a file with Windows line ends read the same.
      const auto first = text.find_first_not_of(" \t\r");
      if (first == std::string::npos) return std::string();
      return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    };
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "'" + file.string() + "' line " + std::to_string(number);
    // The first '=' splits the line, so the target folder may contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string::npos) throw FrameworkException(where + ": expected '<asset folder> = <folder>'.");
    std::string prefix = trim(line.substr(0, equals));
    const fs::path target = trim(line.substr(equals + 1));
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    if (std::string problem = AssetNameProblem(prefix); !problem.empty() || prefix.empty()) {
      throw FrameworkException(where + ": the asset folder '" + PrintableAssetName(prefix) + "' is refused: " +
                               (prefix.empty() ? std::string("it is empty") : problem) + ".");
    }
    // An empty target is not absolute either and ends here.
    if (!target.is_absolute()) throw FrameworkException(where + ": '" + target.string() + "' is not an absolute path.");
    fs::path folder = fs::canonical(target, ec);
    if (ec || !fs::is_directory(folder, ec)) {
      throw FrameworkException(where + ": the folder '" + target.string() + "' does not exist.");
    }
    // The '/' put back makes Resolve match whole folder names: "Assets/Lua/" is no prefix of
    // "Assets/LuaOld/x".
    links.push_back(Link{prefix + "/", std::move(folder)});
  }
  return links;
}

ResourceManager::~ResourceManager() = default;

std::string ResourceManager::MissingMessage(const std::string& assetName) const {
  return "Asset '" + PrintableAssetName(assetName) + "' does not exist in asset root '" + m_Root.string() + "'.";
}

// Reports a bad or absent name in its result instead of throwing, with a message ready for the
// caller. A pack hit fills `pack` and `entry` and leaves the path empty, so callers test `entry`
// to tell the two sources apart.
ResourceManager::Resolution ResourceManager::Resolve(const std::string& assetName) const {
  if (std::string problem = AssetNameProblem(assetName); !problem.empty()) {
    return {Found::Refused, {}, "Asset name '" + PrintableAssetName(assetName) + "' is refused: " + problem + "."};
  }
  // In packed mode a name absent from the packs is missing, even if a loose file of that name
  // exists.
  if (IsPacked()) {
    auto it = m_PackedAssets.find(assetName);
    if (it == m_PackedAssets.end()) {
      return {Found::Missing, {}, "Asset '" + PrintableAssetName(assetName) + "' is in none of the packs of '" +
                                      m_Root.string() + "'."};
    }
    return {Found::File, {}, {}, it->second.first, it->second.second};
  }
  std::error_code ec;
  const fs::path* base = &m_Root;
  std::string_view rest = assetName;
  // The first matching link in file order wins, and the root isn't tried afterwards. With
  // "Assets/Lua/" linked to /work/lua, "Assets/Lua/a.lua" is looked up as /work/lua/a.lua.
  for (const Link& link : m_Links) {
    if (assetName.starts_with(link.prefix)) {
      base = &link.folder;
      rest.remove_prefix(link.prefix.size());
      break;
    }
  }
  // weakly_canonical follows every symlink that exists, dangling ones
  // included, so a link out of the root is caught before anything is opened.
  const fs::path resolved = fs::weakly_canonical(*base / rest, ec);
  if (ec) {
    return {Found::Missing, {}, MissingMessage(assetName)};
  }
  // Checked against the chosen base, not always the root: a linked folder may lie elsewhere, but a
  // symlink inside it can't lead out of it.
  if (!IsWithin(*base, resolved)) {
    return {Found::Refused,
            {},
            "Asset name '" + PrintableAssetName(assetName) + "' is refused: it resolves outside the asset root."};
  }
  if (!fs::is_regular_file(resolved, ec)) {
    return {Found::Missing, {}, MissingMessage(assetName)};
  }
  return {Found::File, resolved, {}};
}

// For callers that have no status to return: the message from Resolve becomes the exception.
ResourceManager::Resolution ResourceManager::RequireFile(const std::string& assetName) const {
  Resolution resolution = Resolve(assetName);
  if (resolution.found != Found::File) throw FrameworkException(resolution.message);
  return resolution;
}

// Callers size their buffer by this result, so a file over the limit for its kind is refused
// before memory is taken for it.
std::uint64_t ResourceManager::SizeOf(const std::string& assetName, const Resolution& resolution) const {
  std::uintmax_t size = 0;
  if (resolution.entry) {
    size = resolution.entry->Length;
  } else {
    std::error_code ec;
    size = fs::file_size(resolution.path, ec);
    if (ec) {
      throw FrameworkException("Can not read asset '" + PrintableAssetName(assetName) + "': " + ec.message() + ".");
    }
  }
  if (size > MaxAssetBytes(assetName)) throw FrameworkException(TooLarge(assetName, size, MaxAssetBytes(assetName)));
  return size;
}

// Returns at most `length` bytes. A pack entry is read whole and then cut, because its CRC covers
// all of it; a loose file that has shrunk since it was measured gives a shorter string.
std::string ResourceManager::ReadResolved(const std::string& assetName, const Resolution& resolution,
                                          std::size_t length) const {
  if (resolution.entry) {
    std::string bytes = resolution.pack->Read(*resolution.entry);
    if (bytes.size() > length) bytes.resize(length);
    return bytes;
  }
  std::string bytes;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    // Turned into the exception type that Load catches, so running out of memory here fails one
    // asset and not the whole batch.
    throw FrameworkException("Can not read asset '" + PrintableAssetName(assetName) + "': not enough memory for " +
                             std::to_string(length) + " bytes.");
  }
  std::string error;
  const long long read = ReadPrefix(resolution.path, bytes.data(), bytes.size(), error);
  if (read < 0) throw FrameworkException("Can not read asset '" + PrintableAssetName(assetName) + "': " + error + ".");
  bytes.resize(static_cast<std::size_t>(read));
  return bytes;
}

bool ResourceManager::HasAsset(const std::string& assetName) const { return Resolve(assetName).found == Found::File; }

// Neither the name nor the file is checked here; such failures reach the callbacks during Update.
// A missing success callback throws at once. The time is taken now, so the reported duration
// includes the wait in the queue.
void ResourceManager::LoadAsset(const std::string& assetName, int priority, LoadAssetCallbacks callbacks,
                                UserData userData) {
  if (!callbacks.LoadAssetSuccess) {
    throw FrameworkException("Load asset callbacks of asset '" + PrintableAssetName(assetName) + "' are invalid.");
  }
  m_Pending.push_back(Request{assetName, priority, std::move(callbacks), std::move(userData),
                              std::chrono::steady_clock::now()});
}

// The longest matching suffix wins, whatever the order of registration: with ".json" and
// ".scene.json" registered, "a.scene.json" gets the second. The result points into m_Decoders, so
// a later registration can invalidate it.
const AssetDecoder* ResourceManager::FindDecoder(const std::string& assetName) const {
  const AssetDecoder* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [suffix, decoder] : m_Decoders) {
    if (assetName.ends_with(suffix) && (best == nullptr || suffix.size() > bestLength)) {
      best = &decoder;
      bestLength = suffix.size();
    }
  }
  return best;
}

// A suffix registered before gets its decoder replaced. Assets already loaded stay as they were
// decoded.
void ResourceManager::RegisterAssetDecoder(const std::string& suffix, AssetDecoder decoder) {
  if (!decoder) throw FrameworkException("Asset decoder for suffix '" + suffix + "' is invalid.");
  for (auto& [existing, current] : m_Decoders) {
    if (existing == suffix) {
      current = std::move(decoder);
      return;
    }
  }
  m_Decoders.emplace_back(suffix, std::move(decoder));
}

// Each success adds one reference and has to be matched by one UnloadAsset. A repeated load
// returns the same object without touching the disk. A failure records nothing, so the next
// request for the name tries again from the start.
ResourceManager::Outcome ResourceManager::Load(const std::string& assetName) {
  if (auto it = m_Loaded.find(assetName); it != m_Loaded.end()) {
    it->second.referenceCount++;
    return {it->second.asset, LoadResourceStatus::Success, {}};
  }
  Resolution resolution = Resolve(assetName);
  if (resolution.found != Found::File) engine::LogDebug("Asset load failed: {}", resolution.message);
  if (resolution.found == Found::Refused) return {nullptr, LoadResourceStatus::AssetError, resolution.message};
  if (resolution.found == Found::Missing) return {nullptr, LoadResourceStatus::NotExist, resolution.message};

  std::string bytes;
  try {
    bytes = ReadResolved(assetName, resolution, static_cast<std::size_t>(SizeOf(assetName, resolution)));
  } catch (const FrameworkException& error) {
    return {nullptr, LoadResourceStatus::AssetError, error.what()};
  }

  std::shared_ptr<engine::Asset> asset;
  // Taken before `bytes` is moved away, for the log line at the end.
  const std::size_t byteCount = bytes.size();
  if (const AssetDecoder* decoder = FindDecoder(assetName)) {
    try {
      // Only a std::exception becomes a status; anything else thrown by the decoder leaves Load.
      asset = (*decoder)(assetName, std::move(bytes));
    } catch (const std::exception& exception) {
      return {nullptr, LoadResourceStatus::AssetError,
              "Can not decode asset '" + PrintableAssetName(assetName) + "': " + exception.what()};
    }
    if (!asset) {
      return {nullptr, LoadResourceStatus::TypeError,
              "Can not decode asset '" + PrintableAssetName(assetName) + "': the decoder returned no asset."};
    }
  } else {
    // A name without a decoder still loads, as its raw bytes.
    asset = std::make_shared<engine::BytesAsset>(assetName, std::move(bytes));
  }
  engine::LogDebug("Asset '{}' loaded from '{}' ({} bytes).", PrintableAssetName(assetName),
                   resolution.entry ? resolution.pack->Path().string() : resolution.path.string(), byteCount);
  // The address is a usable key because m_Loaded keeps the asset alive. A decoder has to return a
  // separate object for each name, or the later name would replace the earlier one here.
  m_NameOf[asset.get()] = assetName;
  m_Loaded[assetName] = LoadedAsset{asset, 1};
  return {std::move(asset), LoadResourceStatus::Success, {}};
}

std::shared_ptr<engine::Asset> ResourceManager::LoadAssetNow(const std::string& assetName) {
  Outcome outcome = Load(assetName);
  if (!outcome.asset) throw FrameworkException(outcome.message);
  return outcome.asset;
}

// Gives back one reference. After two loads the first call leaves a count of 1 and the second
// drops both records. Callers who still hold the pointer keep the object, but the next load of its
// name reads the file again.
void ResourceManager::UnloadAsset(const std::shared_ptr<engine::Asset>& asset) {
  if (!asset) throw FrameworkException("Asset to unload is invalid.");
  auto name = m_NameOf.find(asset.get());
  if (name == m_NameOf.end()) {
    throw FrameworkException("Can not unload asset '" + asset->GetName() +
                             "': it was not loaded by the resource manager.");
  }
  // Not compared with end(): this relies on Load having filled both maps for the asset.
  auto loaded = m_Loaded.find(name->second);
  if (--loaded->second.referenceCount <= 0) {
    m_Loaded.erase(loaded);
    m_NameOf.erase(name);
  }
}

void ResourceManager::Deliver(Request& request) {
  // `outcome` holds its own shared pointer, so the asset survives a callback that unloads it or
  // shuts the manager down.
  Outcome outcome = Load(request.assetName);
  const float duration = std::chrono::duration<float>(std::chrono::steady_clock::now() - request.requestTime).count();
  // A throwing callback is logged and the batch goes on; only std exceptions
  // are caught, so Lua errors keep their way to their protected call.
  try {
    if (outcome.asset) {
      request.callbacks.LoadAssetSuccess(request.assetName, outcome.asset, duration, request.userData);
    } else if (request.callbacks.LoadAssetFailure) {
      request.callbacks.LoadAssetFailure(request.assetName, outcome.status, outcome.message, request.userData);
    } else {
      engine::LogError("{}", outcome.message);
    }
  } catch (const std::exception& exception) {
    engine::LogError("Load asset callback of asset '{}' failed: {}", PrintableAssetName(request.assetName),
                     exception.what());
  }
}

// Delivers one batch. An exception that Deliver lets through ends the call with m_BatchIndex past
// the failing request. If the third of five does that, the index is 3 and the next Update delivers
// the last two; m_Pending is taken by the Update after that.
void ResourceManager::Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {
  if (m_Updating) return;  // a callback calling Update must not re-enter the batch
  m_Updating = true;
  // Clears the flag on every way out, exceptions included; left set, it would make each later
  // Update return at once.
  struct UpdatingFlag {
    bool& flag;
    ~UpdatingFlag() { flag = false; }
  } updating{m_Updating};
  if (m_BatchIndex >= m_Batch.size()) {
    m_Batch.clear();
    m_BatchIndex = 0;
    m_Batch.swap(m_Pending);  // loads requested by callbacks wait for the next Update
    // Stable: equal priorities keep their request order.
    std::stable_sort(m_Batch.begin(), m_Batch.end(),
                     [](const Request& a, const Request& b) { return a.priority > b.priority; });
  }
  while (m_BatchIndex < m_Batch.size()) {
    // The request is moved out and the index advanced before the callback runs. The callback may
    // call Shutdown, which resizes m_Batch, and a request that throws must not be delivered twice.
    Request request = std::move(m_Batch[m_BatchIndex++]);
    Deliver(request);
  }
  m_Batch.clear();
  m_BatchIndex = 0;
}

// Requests not yet delivered are dropped without a callback.
void ResourceManager::Shutdown() {
  m_Pending.clear();
  if (m_Updating) {
    // The index already stands past the running request, so cutting here removes the rest and ends
    // the loop in Update. Clearing the batch and index is left to Update.
    m_Batch.resize(m_BatchIndex);  // the current callback is the last one
  } else {
    m_Batch.clear();
    m_BatchIndex = 0;
  }
  // Assets held elsewhere live on, but passing them to UnloadAsset now throws.
  m_Loaded.clear();
  m_NameOf.clear();
}

// The request being delivered is no longer counted, since the index has moved past it.
int ResourceManager::LoadingAssetCount() const {
  return static_cast<int>(m_Pending.size() + (m_Batch.size() - m_BatchIndex));
}

int ResourceManager::GetAssetReferenceCount(const std::string& assetName) const {
  auto it = m_Loaded.find(assetName);
  return it == m_Loaded.end() ? 0 : it->second.referenceCount;
}

// Gives an empty string for a missing asset and also for a packed one, which has no file of its
// own. Only a refused name throws.
std::string ResourceManager::GetBinaryPath(const std::string& binaryAssetName) const {
  Resolution resolution = Resolve(binaryAssetName);
  if (resolution.found == Found::Refused) throw FrameworkException(resolution.message);
  return resolution.found == Found::File && !resolution.entry ? resolution.path.string() : std::string();
}

// Gives -1 for a missing asset or a loose file whose size can't be read. The limit per kind isn't
// applied, only the range of int.
int ResourceManager::GetBinaryLength(const std::string& binaryAssetName) const {
  Resolution resolution = Resolve(binaryAssetName);
  if (resolution.found == Found::Refused) throw FrameworkException(resolution.message);
  if (resolution.found == Found::Missing) return -1;
  std::uintmax_t size = 0;
  if (resolution.entry) {
    size = resolution.entry->Length;
  } else {
    std::error_code ec;
    size = fs::file_size(resolution.path, ec);
    if (ec) return -1;
  }
  if (size > static_cast<std::uintmax_t>(std::numeric_limits<int>::max())) {
    throw FrameworkException("Binary asset '" + PrintableAssetName(binaryAssetName) + "' is too large (" +
                             std::to_string(size) + " bytes).");
  }
  return static_cast<int>(size);
}

int ResourceManager::LoadBinaryFromFileSystem(const std::string& binaryAssetName, std::span<std::uint8_t> buffer,
                                              int startIndex, int length) const {
  // The signs are checked first because a negative value would turn huge in the cast. Start 10
  // with length 20 needs a buffer of at least 30 bytes.
  if (startIndex < 0 || length < 0 ||
      static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(length) > buffer.size()) {
    throw FrameworkException("Invalid range start " + std::to_string(startIndex) + " length " + std::to_string(length) +
                             " for binary asset '" + PrintableAssetName(binaryAssetName) +
                             "'; expected it inside a buffer of " + std::to_string(buffer.size()) + " bytes.");
  }
  const Resolution resolution = RequireFile(binaryAssetName);
  if (resolution.entry) {
    // At most `length` bytes come back, so the copy stays within the range checked above.
    const std::string bytes = ReadResolved(binaryAssetName, resolution, static_cast<std::size_t>(length));
    std::memcpy(buffer.data() + startIndex, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
  }
  std::string error;
  // A loose file is read straight into the caller's buffer; one shorter than `length` gives a
  // smaller count.
  const long long read = ReadPrefix(resolution.path, reinterpret_cast<char*>(buffer.data() + startIndex),
                                    static_cast<std::size_t>(length), error);
  if (read < 0)
    throw FrameworkException("Can not read binary asset '" + PrintableAssetName(binaryAssetName) + "': " + error + ".");
  return static_cast<int>(read);
}

// Subject to the same size limit as a load, but nothing is cached or counted, so each call reads
// again.
std::string ResourceManager::ReadAllBytes(const std::string& binaryAssetName) const {
  const Resolution resolution = RequireFile(binaryAssetName);
  return ReadResolved(binaryAssetName, resolution, static_cast<std::size_t>(SizeOf(binaryAssetName, resolution)));
}

}  // namespace framework
