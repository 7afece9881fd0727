/*
 * Checks the reader that fills a localization manager from binary records, each made of a length,
 * an integer key and a string value. Small builders produce both well-formed and broken records,
 * and a case table runs them through the byte form of ParseData, comparing the result, the entries
 * kept and the warning logged. Loading stops at the first bad record, but entries added before it
 * stay. Further tests cover sub-ranges, out-of-range arguments, single record bodies and the route
 * through the manager.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/core/binary_reader.h"
#include "game/localization/csv_localization_helper.h"
#include "tests/game/localization/test_support.h"

namespace Brackenly {
namespace {

using framework::BinaryWriter;
using framework::LocalizationManager;
using testing::AsBytes;
using testing::Entries;
using testing::LogCapture;

// Entries looks up just these texts, so a key used in the case table must be listed here to show
// up in the comparison.
const std::vector<std::string> kKeys = {"0", "1", "2", "3", "-5", "1001", "2147483647", "-2147483648"};

// One record: L, key, value, then `surplus` extra bytes counted in L.
std::string Record(std::int32_t key, std::string_view value, std::string_view surplus = "") {
  // The body is built first because the length prefix counts its bytes. Record(1, "one") has a
  // body of 1 key byte, 1 string length byte and 3 characters, so it is 5 bytes long and takes 6
  // with its prefix.
  BinaryWriter body;
  body.Write7BitEncodedInt(key);
  body.WriteString(value);
  body.WriteBytes(surplus);
  BinaryWriter out;
  out.Write7BitEncodedInt(static_cast<std::int32_t>(body.Buffer().size()));
  out.WriteBytes(body.Buffer());
  return out.Buffer();
}

// A record with an explicit length prefix and raw body.
std::string RawRecord(std::int32_t length, std::string_view body) {
  // The length is written as given, without a check against the body, which lets a case claim 50
  // bytes and supply 3.
  BinaryWriter out;
  out.Write7BitEncodedInt(length);
  out.WriteBytes(body);
  return out.Buffer();
}

// Taking ints allows values such as 0xFF without a narrowing error, and zero bytes are kept, where
// a plain C string would end at them.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

struct RecordCase {
  const char* name;
  std::string bytes;
  bool ok;
  std::map<std::string, std::string> entries;
  // Part of the single warning a failing case must log; it stays empty for cases that succeed.
  const char* logged = "";
};

TEST(RecordReader, Cases) {
  // Offsets in the expected warnings count from the start of the input, and record numbers start
  // at 0. In the duplicate case, key 1001 needs two bytes, so the first record takes 5 bytes and
  // the second 4, which puts record 2 at offset 9. In the case too short for its value, the record
  // claims a 5-byte string but holds one character; the reader must not borrow bytes from the
  // record behind it.
  const RecordCase cases[] = {
      {"empty input", "", true, {}},
      {"records in order", Record(1, "one") + Record(2, "two"), true, {{"1", "one"}, {"2", "two"}}},
      {"key texts", Record(-5, "neg") + Record(0, "zero") + Record(2147483647, "max") + Record(-2147483647 - 1, "min"),
       true, {{"-5", "neg"}, {"0", "zero"}, {"2147483647", "max"}, {"-2147483648", "min"}}},
      {"UTF-8 and empty values", Record(1, "\xE7\xA1\xAE\xE5\xAE\x9A") + Record(2, ""), true,
       {{"1", "\xE7\xA1\xAE\xE5\xAE\x9A"}, {"2", ""}}},
      {"surplus record bytes skipped", Record(1, "one", "\x05\xFF\xFFjunk") + Record(2, "two"), true,
       {{"1", "one"}, {"2", "two"}}},

      {"record longer than the input", Record(1, "one") + RawRecord(50, Bytes({0x02, 0x01, 'x'})), false, {{"1", "one"}},
       "record 1 (offset 6): record of 50 bytes ends early, 3 bytes left"},
      {"record too short for its value", Record(1, "one") + RawRecord(3, Bytes({0x02, 0x05, 'a'})) + Record(3, "three"),
       false, {{"1", "one"}}, "record 1 (offset 6, key '2'): Unable to read beyond the end"},
      {"record too short for its key", RawRecord(1, Bytes({0x80})), false, {}, "Unable to read beyond the end"},
      {"empty record", RawRecord(0, ""), false, {}, "record 0 (offset 0)"},
      {"length prefix too long", Record(1, "one") + Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), false, {{"1", "one"}},
       "7 bit encoded int is invalid."},
      {"length prefix cut off", Record(1, "one") + Bytes({0x80}), false, {{"1", "one"}}, "record 1"},
      {"negative record length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), false, {}, "record length -1 is negative"},
      {"key too long", RawRecord(8, Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00})), false, {},
       "7 bit encoded int is invalid."},
      {"negative value length", RawRecord(6, Bytes({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})), false, {},
       "key '1'): Invalid string length -1"},
      {"duplicate key", Record(1001, "a") + Record(2, "b") + Record(1001, "c") + Record(3, "d"), false,
       {{"1001", "a"}, {"2", "b"}}, "record 2 (offset 9, key '1001'): the key already exists"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh manager for each case keeps keys of earlier cases from counting as duplicates.
    LocalizationManager manager;
    LogCapture log;
    auto bytes = AsBytes(c.bytes);
    EXPECT_EQ(CSVLocalizationHelper().ParseData(manager, bytes, 0, static_cast<int>(bytes.size()), {}), c.ok);
    EXPECT_EQ(Entries(manager, kKeys), c.entries);
    // The count catches entries stored under a key missing from kKeys, which the map comparison
    // can't see.
    EXPECT_EQ(manager.Count(), c.entries.size());
    if (c.ok) {
      EXPECT_TRUE(log.Lines().empty()) << log.All();
    } else {
      // This must be an ASSERT, since the next line indexes the first warning.
      ASSERT_EQ(log.Lines().size(), 1u) << log.All();
      EXPECT_NE(log.Lines()[0].find(c.logged), std::string::npos) << log.Lines()[0];
    }
  }
}

TEST(RecordReader, ReadsOnlyTheGivenRange) {
  std::string records = Record(1, "one") + Record(2, "two");
  // The seven characters in front match the start index 7. The 0x80 behind would be a cut-off
  // length prefix, so reading past the range would make the call fail.
  std::string bytes = "garbage" + records + "\x80";
  LocalizationManager manager;
  EXPECT_TRUE(CSVLocalizationHelper().ParseData(manager, AsBytes(bytes), 7, static_cast<int>(records.size()), {}));
  EXPECT_EQ(manager.Count(), 2u);
  EXPECT_EQ(manager.GetString("2"), "two");
}

TEST(RecordReader, RangeOutsideTheBytesFails) {
  std::string bytes = Record(1, "one");
  const int size = static_cast<int>(bytes.size());
  struct Range {
    int start, length;
  } ranges[] = {{-1, 1}, {0, -1}, {0, size + 1}, {size + 1, 0}, {1, size}, {2147483647, 2147483647}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::to_string(r.start) + "," + std::to_string(r.length));
    LocalizationManager manager;
    LogCapture log;
    EXPECT_FALSE(CSVLocalizationHelper().ParseData(manager, AsBytes(bytes), r.start, r.length, {}));
    EXPECT_FALSE(CSVLocalizationHelper().ParseDataRow(manager, AsBytes(bytes), r.start, r.length));
    EXPECT_EQ(manager.Count(), 0u);
    // One warning from each of the two calls.
    EXPECT_EQ(log.Lines().size(), 2u);
  }
}

TEST(RecordReader, ParseDataRowReadsOneBody) {
  // The body has 2 key bytes, 1 string length byte, 5 characters and 7 surplus bytes, 15 in all,
  // so its length fits in one byte.
  std::string body = Record(1001, "Hello", "surplus").substr(1);  // drop the 1-byte length
  LocalizationManager manager;
  EXPECT_TRUE(CSVLocalizationHelper().ParseDataRow(manager, AsBytes(body), 0, static_cast<int>(body.size())));
  EXPECT_EQ(manager.GetString("1001"), "Hello");
  LogCapture log;
  // The key was added by the first call, so the same body now fails as a duplicate.
  EXPECT_FALSE(CSVLocalizationHelper().ParseDataRow(manager, AsBytes(body), 0, static_cast<int>(body.size())));
  // Three bytes cover the two-byte key and the string length, but nothing of "Hello".
  EXPECT_FALSE(CSVLocalizationHelper().ParseDataRow(manager, AsBytes(body), 0, 3));  // value cut off
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_NE(log.Lines()[0].find("key '1001'"), std::string::npos) << log.Lines()[0];
}

TEST(RecordReader, ThroughTheManagerBySuffix) {
  std::string records = Record(1001, "Confirm");
  LocalizationManager manager;
  manager.SetLocalizationReader(std::make_unique<CSVLocalizationHelper>());
  EXPECT_TRUE(manager.ParseAsset("Assets/GameMain/Localization/English/Dictionaries/Default.bytes", AsBytes(records)));
  EXPECT_EQ(manager.GetString("1001"), "Confirm");
  // The temporary string lives until the end of the full expression, so the view into it stays
  // valid during the call.
  EXPECT_TRUE(manager.ParseData(AsBytes(Record(1002, "Cancel"))));
  EXPECT_EQ(manager.GetString("1002"), "Cancel");
}

}  // namespace
}  // namespace Brackenly
