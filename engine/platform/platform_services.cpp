/*
 * Opens links and mail drafts through a replaceable launcher, and keeps the data path and battery
 * level that the program reads. ComposeEmail() builds a mailto URL and goes through OpenURL(), so
 * both share one check before anything is launched. Platform() gives the shared instance.
 */
#include "engine/platform/platform_services.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/platform/activity_bridge.h"

namespace engine {
namespace {

// Only `text` is folded to lower case, so `prefix` must be passed in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Shows a refused URL on one line.
std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  // The unsigned type matters: as negative chars, UTF-8 bytes would count as below 0x20 and be
  // refused.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  if (StartsWithNoCase(url, "http://")) return url.size() > 7;
  if (StartsWithNoCase(url, "https://")) return url.size() > 8;
  return StartsWithNoCase(url, "mailto:");
}

// Works byte by byte: a space becomes %20, and a two-byte UTF-8 character becomes two escapes. A
// zero byte is escaped even if `keep` contains one.
std::string PercentEncode(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (IsUnreserved(c) || (c != '\0' && keep.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

std::string BuildMailtoUrl(std::string_view to, std::string_view subject, std::string_view body) {
  // Mail clients expect CR LF line breaks in a mailto body.
  std::string lines;
  lines.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Drops the CR of an existing CR LF, since the LF branch writes both; otherwise the pair would
    // become CR CR LF. A lone CR is kept.
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    if (body[i] == '\n') {
      lines += "\r\n";
    } else {
      lines += body[i];
    }
  }
  return fmt::format("mailto:{}?subject={}&body={}", PercentEncode(to, "@+,"), PercentEncode(subject),
                     PercentEncode(lines));
}

std::filesystem::path DefaultPersistentDataPath() {
  // The leading slash test skips empty and relative values, which would make the location depend
  // on the working directory.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    return std::filesystem::path(data) / "Brackenly";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "Brackenly";
  }
  return std::filesystem::current_path() / "PersistentData";
}

PlatformServices::PlatformServices(std::unique_ptr<ProcessLauncher> launcher)
    : m_Launcher(launcher ? std::move(launcher) : std::make_unique<SpawnLauncher>()),
      m_PersistentDataPath(DefaultPersistentDataPath()) {}

void PlatformServices::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    throw PlatformException(fmt::format("Refused to open URL '{}'; expected an http, https or mailto URL without control characters",
                                        Printable(url)));
  }
  m_Launcher->Launch({m_OpenCommand, std::string(url)});
}

void PlatformServices::ComposeEmail(std::string_view to, std::string_view subject, std::string_view body) {
  OpenURL(BuildMailtoUrl(to, subject, body));
}

void PlatformServices::SetBatteryLevel(float level) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(level >= 0.0f && level <= 1.0f)) {
    throw PlatformException(fmt::format("Invalid battery level {}; expected 0..1", level));
  }
  m_BatteryLevel = level;
}

// Unlike the constructor, which replaces null with a SpawnLauncher, this refuses null and keeps
// the current launcher.
void PlatformServices::SetLauncher(std::unique_ptr<ProcessLauncher> launcher) {
  if (!launcher) throw PlatformException("Invalid launcher; expected a launcher object");
  m_Launcher = std::move(launcher);
}

PlatformServices& Platform() {
  // Built on the first call, which is when the environment is read for the default data path.
  static PlatformServices services;
  return services;
}

}  // namespace engine
