// Pack files, version lists and their signatures, and the resource manager
// reading a packed asset root.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "framework/core/exception.h"
#include "framework/resource/digest.h"
#include "framework/resource/pack_file.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/version_list.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

// Runs `f` and hands back the message of its FrameworkException, so that callers can search the
// text. If nothing is thrown it records a failure and returns an empty string, in which the
// caller's search then fails as well. An exception of another type passes through to gtest, which
// fails the test.
std::string ExpectThrows(const std::function<void()>& f) {
  try {
    f();
  } catch (const FrameworkException& e) {
    return e.what();
  }
  ADD_FAILURE() << "expected a FrameworkException";
  return {};
}

TEST(PackFileTest, WritesAndReadsBackEveryAsset) {
  test::TempDir dir;
  // Besides ordinary names, this covers content of no bytes and content with NUL bytes; the
  // explicit length 3 keeps the string from ending at its first NUL.
  const std::map<std::string, std::string> assets = {
      {"Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes", "return {}"}, {"Boot.scene", "{}"}, {"empty", ""},
      {"zeros", std::string("\0\0\1", 3)}};
  const std::string bytes = WritePack(assets);
  // Equal assets have to give equal bytes: pack files are named by their checksum, so a pack that
  // varied from run to run would look like a new one each time.
  EXPECT_EQ(bytes, WritePack(assets)) << "deterministic";
  test::WriteFile(dir.Path() / "a.pack", bytes);
  PackReader reader(dir.Path() / "a.pack");
  ASSERT_EQ(reader.Entries().size(), 4U);
  for (const auto& [name, content] : assets) {
    const PackEntry* entry = reader.Find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(reader.Read(*entry), content);
  }
  // Only a full name matches; the beginning of "Boot.scene" finds nothing.
  EXPECT_EQ(reader.Find("Boot"), nullptr);
}

TEST(PackFileTest, RefusesDamagedIndexes) {
  const std::string good = WritePack({{"a", "1"}, {"b", "22"}});
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Overwrites bytes in place and keeps the total length, so each case damages one spot and the
  // other positions stay valid.
  auto patched = [&](std::size_t at, const std::string& with) {
    std::string s = good;
    s.replace(at, with.size(), with);
    return s;
  };
  // The positions follow the layout of `good`: version at 8, entry count at 12, first name at 26.
  // Numbers are stored low byte first, so "\2" at 8 reads as version 2 and ff ff 00 00 at 12 as
  // 65535 entries. Turning "a" into "c" puts it after "b". The last case steps back over the 3
  // content bytes and the 23-byte second entry, then forward over 2 bytes, the one-letter name and
  // 8 more, where 0x7f makes the entry reach past the end.
  const Case cases[] = {
      {"short", good.substr(0, 10), "shorter than its header"},
      {"magic", patched(0, "BRKPACX"), "does not start with BRKPACK"},
      {"version", patched(8, std::string("\2", 1)), "format version 2"},
      {"count too large", patched(12, std::string("\xff\xff\0\0", 4)), "entries do not fit"},
      {"name escapes", patched(26, ".."), nullptr},  // "a" -> "..": cut short or refused, never accepted
      {"order", patched(26, "c"), "out of order"},
      {"outside", patched(good.size() - 3 - 23 + 2 + 1 + 8, std::string("\x7f", 1)), "outside the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = ExpectThrows([&] { ParsePackIndex(c.bytes, c.bytes.size(), "t.pack"); });
    EXPECT_NE(message.find("Pack 't.pack' is damaged"), std::string::npos) << message;
    // A case without a message may fail in more than one way, so only the common prefix is
    // required of it.
    if (c.message) {
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
  }
  const std::string traversal = WritePack({{"x", "1"}});
  std::string bad = traversal;
  bad[26] = '/';  // "x" -> "/": an absolute name
  EXPECT_NE(ExpectThrows([&] { ParsePackIndex(bad, bad.size(), "t.pack"); }).find("is refused"), std::string::npos);
}

// The resources are added out of order on purpose, "ui" before "base", so that the round trip can
// show the sorting. The numbers in each are length, zipped length, CRC32 and zipped CRC32,
// followed by the SHA-256 in hex.
VersionList SampleList() {
  VersionList list;
  list.GameVersion = "1.4.2";
  list.InternalGameVersion = 10;
  list.InternalResourceVersion = 37;
  list.Resources.push_back({"ui", "", 10, 8, 0xdeadbeef, 1, std::string(64, 'b')});
  list.Resources.push_back({"base", "Base", 100, 60, 2, 3, std::string(64, 'a')});
  return list;
}

TEST(VersionListTest, RoundTripsSortedAndSigned) {
  const std::string text = WriteVersionList(SampleList());
  const VersionList list = ParseVersionList(text, "v");
  ASSERT_EQ(list.Resources.size(), 2U);
  EXPECT_EQ(list.Resources[0].Name, "base");
  EXPECT_EQ(list.Resources[1].Group, "");
  EXPECT_EQ(list.Resources[1].HashCode, 0xdeadbeefU);
  // The CRC32 is part of the file name, so changed content gets a new file beside the old one
  // instead of overwriting it.
  EXPECT_EQ(list.Resources[1].FileName(), "ui.deadbeef.pack");
  EXPECT_FALSE(list.Signed);

  auto [pem, publicHex] = GenerateSigningKey();
  const std::string key = ParsePublicKeyHex(publicHex, "k");
  const std::string signedText = WriteVersionList(SampleList(), pem);
  EXPECT_TRUE(ParseVersionList(signedText, "v", key).Signed);
  EXPECT_EQ(PublicKeyHexOfPrivatePem(pem), publicHex);

  // Once a key is passed, a list without a signature is an error and not merely a list with Signed
  // false.
  EXPECT_NE(ExpectThrows([&] { ParseVersionList(text, "v", key); }).find("not signed"), std::string::npos);
  std::string tampered = signedText;
  // Changes the length of "base" from 100 to 101 with text of equal size: the line is still well
  // formed, so the signature is what has to catch it.
  tampered.replace(tampered.find("100 60"), 6, "101 60");
  EXPECT_NE(ExpectThrows([&] { ParseVersionList(tampered, "v", key); }).find("signature does not verify"),
            std::string::npos);
  auto [otherPem, otherHex] = GenerateSigningKey();
  EXPECT_NE(ExpectThrows([&] { ParseVersionList(signedText, "v", ParsePublicKeyHex(otherHex, "k")); })
                .find("signature does not verify"),
            std::string::npos);
}

TEST(VersionListTest, RefusesMalformedLines) {
  const std::string good = WriteVersionList(SampleList());
  // The lines appended to `good` follow its last resource, "ui". "zz" sorts after it, so those
  // cases fail on the field they spoil, while "aaa" sorts before it and fails on the order. The
  // "-" stands in the place of the group.
  const std::pair<std::string, const char*> cases[] = {
      {"", "it is empty"},
      {"BRKVERSIONLIST 2\n", "does not start"},
      {good.substr(0, good.size() - 1), "does not end with a line feed"},
      {good + "Resource ../x - 1 1 00000000 00000000 " + std::string(64, 'a') + "\n", "bad resource name"},
      {good + "Resource zz - -1 1 00000000 00000000 " + std::string(64, 'a') + "\n", "bad length"},
      {good + "Resource zz - 060 1 00000000 00000000 " + std::string(64, 'a') + "\n", "bad length"},  // one spelling
      {good + "Resource zz - 1 1 0000000g 00000000 " + std::string(64, 'a') + "\n", "bad CRC32"},
      {good + "Resource aaa - 1 1 00000000 00000000 " + std::string(64, 'a') + "\n", "out of order"},
      {good + "InternalResourceVersion 3\n", "unknown or repeated"},
      {"BRKVERSIONLIST 1\nGameVersion 1\n", "is missing"},
      // One list has one text: the header lines come first, in their order.
      {"BRKVERSIONLIST 1\nGameVersion 1\nResource zz - 1 1 00000000 00000000 " + std::string(64, 'a') +
           "\nInternalGameVersion 1\nInternalResourceVersion 1\n",
       "a resource before"},
      {"BRKVERSIONLIST 1\nInternalGameVersion 1\nGameVersion 1\nInternalResourceVersion 1\n", "unknown or repeated"},
  };
  for (const auto& [text, message] : cases) {
    const std::string got = ExpectThrows([&] { ParseVersionList(text, "v.list"); });
    // Each refusal has to name the list as well as its reason.
    EXPECT_NE(got.find("Version list 'v.list' is refused"), std::string::npos) << got;
    EXPECT_NE(got.find(message), std::string::npos) << got;
  }
}

TEST(DigestTest, KnownValuesAndZlibRoundTrip) {
  // The published check values of CRC-32 and SHA-256, which tie the functions to the standards and
  // not only to each other.
  EXPECT_EQ(Crc32("123456789"), 0xcbf43926U);
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string text(5000, 'x');
  EXPECT_EQ(InflateBytes(DeflateBytes(text), text.size(), "t"), text);
  // The expected size is also a ceiling: 5000 bytes do not fit into 100, and the surplus is an
  // error instead of being cut off.
  EXPECT_NE(ExpectThrows([&] { InflateBytes(DeflateBytes(text), 100, "t"); }).find("more than the 100 bytes"),
            std::string::npos);
  EXPECT_NE(ExpectThrows([&] { InflateBytes(DeflateBytes(text).substr(0, 8), text.size(), "t"); })
                .find("not a complete zlib stream"),
            std::string::npos);
}

TEST(PackedResourceManagerTest, APackedRootServesItsPacksAndConfinesNames) {
  test::TempDir dir;
  VersionList list;
  list.GameVersion = "0.1.0";
  list.InternalGameVersion = 1;
  list.InternalResourceVersion = 1;
  const std::string pack = WritePack({{"Assets/GameMain/a.bytes", "alpha"}});
  // The zipped length and CRC32 may stay 0 here, because the manager reads the plain pack and no
  // zipped copy is written.
  list.Resources.push_back({"main", "", static_cast<std::int64_t>(pack.size()), 0, Crc32(pack), 0, Sha256Hex(pack)});
  test::WriteFile(dir.Path() / list.Resources[0].FileName(), pack);
  // The version list in the root is what makes it a packed one; from then on it decides which
  // assets exist.
  test::WriteFile(dir.Path() / "version.list", WriteVersionList(list));
  test::WriteFile(dir.Path() / "Assets/GameMain/loose.bytes", "loose files are not assets of a packed root");

  ResourceManager resources(dir.Path());
  EXPECT_TRUE(resources.IsPacked());
  EXPECT_TRUE(resources.HasAsset("Assets/GameMain/a.bytes"));
  EXPECT_FALSE(resources.HasAsset("Assets/GameMain/loose.bytes"));
  EXPECT_EQ(resources.ReadAllBytes("Assets/GameMain/a.bytes"), "alpha");
  EXPECT_EQ(resources.GetBinaryLength("Assets/GameMain/a.bytes"), 5);
  // An asset inside a pack has no file of its own, so its path is empty although the asset exists.
  EXPECT_EQ(resources.GetBinaryPath("Assets/GameMain/a.bytes"), "");
  std::vector<std::uint8_t> buffer(8);
  // Three bytes are asked for at buffer index 1, so "alp" lands at indexes 1 to 3 and the rest of
  // "alpha" is left out.
  EXPECT_EQ(resources.LoadBinaryFromFileSystem("Assets/GameMain/a.bytes", buffer, 1, 3), 3);
  EXPECT_EQ(std::string(buffer.begin() + 1, buffer.begin() + 4), "alp");
  EXPECT_NE(ExpectThrows([&] { resources.ReadAllBytes("../version.list"); }).find("refused"), std::string::npos);
  EXPECT_NE(ExpectThrows([&] { resources.LoadAssetNow("Assets/GameMain/loose.bytes"); }).find("none of the packs"),
            std::string::npos);
  auto asset = resources.LoadAssetNow("Assets/GameMain/a.bytes");
  ASSERT_NE(asset, nullptr);

  // A pack whose bytes were changed after packing fails its CRC on read.
  std::string damaged = pack;
  // The last byte belongs to the content "alpha", not to the index, so the pack still opens and
  // the damage shows only when the asset is read.
  damaged.back() = 'X';
  test::WriteFile(dir.Path() / list.Resources[0].FileName(), damaged);
  ResourceManager again(dir.Path());
  EXPECT_NE(ExpectThrows([&] { again.ReadAllBytes("Assets/GameMain/a.bytes"); }).find("fails its CRC32 check"),
            std::string::npos);
}

}  // namespace
}  // namespace framework
