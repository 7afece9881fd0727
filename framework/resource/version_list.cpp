/*
 * Turns a version list into its line-based text and back, and signs or verifies that text with
 * Ed25519. The writer produces one canonical spelling: fixed header order, resources sorted by
 * name, padded lower-case hex. The parser refuses text that strays from that layout, throwing at
 * the first bad line. A signature, if present, is the last line and covers every byte before it,
 * so a change to the writer's format needs the matching change in the parser. The key functions at
 * the end supply the PEM private key and hex public key that the two sides use.
 */
#include "framework/resource/version_list.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include <fmt/format.h>

#include "framework/core/exception.h"

namespace framework {
namespace {

constexpr std::string_view kHeader = "BRKVERSIONLIST 1";
constexpr std::string_view kSignature = "Signature ";

// Lets unique_ptr release OpenSSL objects on every path, including the throws below.
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdDeleter>;

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}
// The name becomes part of a pack's file name and one word of a line, so separators, spaces, "."
// and ".." are refused.
bool IsName(std::string_view s) {
  return !s.empty() && s.size() <= 128 && s != "." && s != ".." && std::all_of(s.begin(), s.end(), IsNameChar);
}
// Upper-case digits are refused, so a hash has just the spelling that ToHex and the writer
// produce.
bool IsHex(std::string_view s, std::size_t length) {
  return s.size() == length &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string ToHex(const unsigned char* bytes, std::size_t length) {
  std::string hex;
  for (std::size_t i = 0; i < length; ++i) hex += fmt::format("{:02x}", bytes[i]);
  return hex;
}
// Takes two digits per byte: "0aff" gives 0x0a, 0xff. It reports no errors and drops an odd last
// digit, so callers check with IsHex first.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    unsigned value = 0;
    std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    out.push_back(static_cast<char>(value));
  }
  return out;
}

// Every single space separates, so "a  b" gives "a", "", "b" and a trailing space gives an empty
// last word. Stray spaces thus change the word count and the line is refused. At least one word
// comes back even for an empty line, which makes w[0] valid in the parser.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t space = line.find(' ', at);
    if (space == std::string_view::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

template <class T>
bool ParseNumber(std::string_view s, T& out, int base = 10) {
  // Twenty characters is just enough for the smallest 64-bit value, sign included.
  if (s.empty() || s.size() > 20) return false;
  // One spelling per number: no leading zeros, no "-0".
  if (base == 10 && ((s.size() > 1 && s[0] == '0') || (s.size() > 1 && s[0] == '-' && s[1] == '0'))) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // Overflow sets ec, and text left over such as "12x" leaves end short of the last character;
  // both are refused.
  return ec == std::errc() && end == s.data() + s.size();
}

// Expects the raw 32-byte key and 64-byte signature, not hex. A key of the wrong length yields a
// null Key and so false, not an exception.
bool Verify(std::string_view signedPart, std::string_view signature, const std::string& publicKey) {
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                      reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size()));
  MdCtx ctx(EVP_MD_CTX_new());
  // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a digest
  // named here.
  if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size()) == 1;
}

Key ReadPrivateKey(const std::string& pem) {
  // The BIO reads the caller's buffer without copying it, so pem must outlive it.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
    throw FrameworkException("The signing key is not an Ed25519 private key in PEM form.");
  }
  return key;
}

}  // namespace

// The CRC32 is padded to eight digits: name "ui" with hash 0x1a2b gives "ui.00001a2b.pack".
// Content with another CRC32 therefore gets another file.
std::string VersionListResource::FileName() const { return fmt::format("{}.{:08x}.pack", Name, HashCode); }

// A linear search, so it also works on a list that is not sorted yet. The pointer refers into
// Resources and dies when that vector reallocates or the list goes away.
const VersionListResource* VersionList::Find(std::string_view name) const {
  for (const auto& r : Resources)
    if (r.Name == name) return &r;
  return nullptr;
}

VersionList ParseVersionList(std::string_view text, const std::string& what,
                             const std::optional<std::string>& publicKey) {
  // Never returns normally; the code after each call relies on the throw and does not check again.
  auto fail = [&](std::size_t line, const std::string& problem) -> void {
    throw FrameworkException(fmt::format("Version list '{}' is refused: line {}: {}.", what, line, problem));
  };
  VersionList list;
  std::size_t at = 0;
  std::size_t lineNumber = 0;
  bool sawGame = false, sawBuild = false, sawResource = false;
  std::optional<std::string> signature;
  std::size_t signedLength = 0;
  while (at < text.size()) {
    ++lineNumber;
    std::size_t end = text.find('\n', at);
    // Catches a list cut off in the middle of a line.
    if (end == std::string_view::npos) fail(lineNumber, "the last line does not end with a line feed");
    const std::string_view line = text.substr(at, end - at);
    const std::size_t lineStart = at;
    at = end + 1;
    if (signature) fail(lineNumber, "text after the signature");
    if (lineNumber == 1) {
      if (line != kHeader) fail(1, "it does not start with \"BRKVERSIONLIST 1\"");
      continue;
    }
    const std::vector<std::string_view> w = Split(line);
    // The three saw flags force the header order and refuse repeats: a line that comes too early
    // or twice matches no branch and ends in the final else.
    if (w[0] == "GameVersion" && w.size() == 2 && !sawGame) {
      if (w[1].empty() || w[1].size() > 64) fail(lineNumber, "a bad game version");
      list.GameVersion = std::string(w[1]);
      sawGame = true;
    } else if (w[0] == "InternalGameVersion" && w.size() == 2 && sawGame && !sawBuild) {
      if (!ParseNumber(w[1], list.InternalGameVersion)) fail(lineNumber, "a bad build number");
      sawBuild = true;
    } else if (w[0] == "InternalResourceVersion" && w.size() == 2 && sawBuild && !sawResource) {
      if (!ParseNumber(w[1], list.InternalResourceVersion)) fail(lineNumber, "a bad resource version");
      sawResource = true;
    } else if (w[0] == "Resource" && w.size() == 8) {
      // The header lines come first, in the order they are written: one
      // list has one text, which is what the signature covers.
      if (!sawResource) fail(lineNumber, "a resource before the GameVersion, InternalGameVersion and InternalResourceVersion lines");
      VersionListResource r;
      r.Name = std::string(w[1]);
      // The format has no empty words, so "-" stands for a resource without a group.
      r.Group = w[2] == "-" ? std::string() : std::string(w[2]);
      if (!IsName(w[1])) fail(lineNumber, "a bad resource name");
      if (w[2] != "-" && !IsName(w[2])) fail(lineNumber, "a bad group name");
      // ParseNumber accepts a minus sign, hence the separate tests; a length of zero passes.
      if (!ParseNumber(w[3], r.Length) || r.Length < 0 || !ParseNumber(w[4], r.ZipLength) || r.ZipLength < 0) {
        fail(lineNumber, "a bad length");
      }
      // IsHex comes first because from_chars alone would also take upper-case or fewer digits.
      if (!IsHex(w[5], 8) || !IsHex(w[6], 8) || !ParseNumber(w[5], r.HashCode, 16) ||
          !ParseNumber(w[6], r.ZipHashCode, 16)) {
        fail(lineNumber, "a bad CRC32");
      }
      if (!IsHex(w[7], 64)) fail(lineNumber, "a bad SHA-256");
      r.Sha256 = std::string(w[7]);
      // Strictly ascending byte order, so comparing with the previous entry alone finds duplicates
      // too: "b" after "b" fails just as "a" after "b" does.
      if (!list.Resources.empty() && !(list.Resources.back().Name < r.Name)) {
        fail(lineNumber, "resource '" + r.Name + "' is out of order or repeated");
      }
      list.Resources.push_back(std::move(r));
    } else if (line.substr(0, kSignature.size()) == kSignature && w.size() == 2) {
      if (!IsHex(w[1], 128)) fail(lineNumber, "a bad signature");
      signature = FromHex(w[1]);
      // The signature covers everything up to the start of its own line, including the line feed
      // before it.
      signedLength = lineStart;
    } else {
      fail(lineNumber, "an unknown or repeated line");
    }
  }
  if (lineNumber == 0) fail(1, "it is empty");
  if (!sawGame || !sawBuild || !sawResource) fail(lineNumber, "GameVersion, InternalGameVersion or InternalResourceVersion is missing");
  // Signed says only that a signature line is present; it is checked only when a public key is
  // given.
  list.Signed = signature.has_value();
  if (publicKey) {
    if (!signature) fail(lineNumber, "it is not signed, and this build accepts only signed lists");
    // Verifies the received bytes themselves, not a text rebuilt from the parsed list.
    if (!Verify(text.substr(0, signedLength), *signature, *publicKey)) fail(lineNumber, "its signature does not verify");
  }
  return list;
}

// Takes the list by value, so sorting leaves the caller's order alone. An empty key gives the
// unsigned text; a key that cannot be used throws.
std::string WriteVersionList(VersionList list, const std::string& privateKeyPem) {
  // Same comparison as the parser's order check; a different order here would make it refuse the
  // result.
  std::sort(list.Resources.begin(), list.Resources.end(),
            [](const VersionListResource& a, const VersionListResource& b) { return a.Name < b.Name; });
  std::string text = std::string(kHeader) + "\n";
  text += "GameVersion " + list.GameVersion + "\n";
  text += fmt::format("InternalGameVersion {}\nInternalResourceVersion {}\n", list.InternalGameVersion,
                      list.InternalResourceVersion);
  for (const auto& r : list.Resources) {
    text += fmt::format("Resource {} {} {} {} {:08x} {:08x} {}\n", r.Name, r.Group.empty() ? "-" : r.Group, r.Length,
                        r.ZipLength, r.HashCode, r.ZipHashCode, r.Sha256);
  }
  if (privateKeyPem.empty()) return text;
  Key key = ReadPrivateKey(privateKeyPem);
  MdCtx ctx(EVP_MD_CTX_new());
  unsigned char signature[64];
  // On input the room in the buffer, on return the bytes written: 64 for Ed25519, which become the
  // 128 digits the parser expects.
  std::size_t length = sizeof(signature);
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
    throw FrameworkException("Failed to sign the version list.");
  }
  return text + std::string(kSignature) + ToHex(signature, length) + "\n";
}

// Returns the 32 raw bytes that ParseVersionList takes as its public key; `what` only names the
// source in the error.
std::string ParsePublicKeyHex(std::string_view hex, const std::string& what) {
  if (!IsHex(hex, 64)) {
    throw FrameworkException("Invalid public key in '" + what + "'; expected 64 lower-case hex digits (Ed25519).");
  }
  return FromHex(hex);
}

// Derives the public half from the private key, in the spelling ParsePublicKeyHex accepts.
std::string PublicKeyHexOfPrivatePem(const std::string& privateKeyPem) {
  Key key = ReadPrivateKey(privateKeyPem);
  unsigned char raw[32];
  std::size_t length = sizeof(raw);
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1) throw FrameworkException("Failed to read the public key.");
  return ToHex(raw, length);
}

// Returns the private key as PEM, then the public key as hex.
std::pair<std::string, std::string> GenerateSigningKey() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) throw FrameworkException("Failed to make an Ed25519 key.");
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  // No cipher or passphrase is passed, so the PEM is unencrypted and ReadPrivateKey can load it
  // without a prompt.
  PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // data points into memory the BIO owns, so it is copied before the BIO is freed.
  std::string pem(data, static_cast<std::size_t>(size));
  // Getting the public key from the PEM text also proves that the text reads back as an Ed25519
  // key.
  return {pem, PublicKeyHexOfPrivatePem(pem)};
}

}  // namespace framework
