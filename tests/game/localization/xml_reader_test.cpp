/*
 * Checks that XML dictionaries give the same result whether they arrive as text through the record
 * reader's helper, as text through the XML helper, or as bytes through the XML helper. A shared
 * case table runs over all three routes, comparing the return value, the entries held afterwards
 * and the warning. Entries are taken from dictionaries whose Language attribute matches the
 * manager's current language, so the language has to be set before parsing. Separate tests cover
 * duplicates across assets, the ignored byte range, encodings and the choice of reader by asset
 * suffix.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/localization/csv_localization_helper.h"
#include "game/localization/xml_localization_helper.h"
#include "tests/game/localization/test_support.h"

namespace Brackenly {
namespace {

using framework::Language;
using framework::LocalizationManager;
using testing::AsBytes;
using testing::Entries;
using testing::LogCapture;

// Includes keys that should never be loaded, such as "2002", so that a wrongly added entry shows
// up by name in the comparison.
const std::vector<std::string> kKeys = {"1", "2", "3", "4", "1001", "1002", "2001", "2002", "a", ""};

// The three ways an XML dictionary reaches a reader.
enum class Route { CsvText, XmlText, XmlBytes };

// Sends one document through the chosen route, so that a single table of expectations can serve
// all of them.
bool Parse(Route route, LocalizationManager& manager, std::string_view xml) {
  switch (route) {
    case Route::CsvText: return CSVLocalizationHelper().ParseData(manager, xml, {});
    case Route::XmlText: return XmlLocalizationHelper().ParseData(manager, xml, {});
    // The range 0, 0 would be empty if it were used; this reader takes the whole span instead.
    case Route::XmlBytes: return XmlLocalizationHelper().ParseData(manager, AsBytes(xml), 0, 0, {});
  }
  return false;
}

struct XmlCase {
  const char* name;
  std::string xml;
  bool ok;
  std::map<std::string, std::string> entries;  // what the manager holds afterwards
  const char* logged = "";                     // part of the warning, for failures
};

std::string Doc(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionaries>\n" + body + "</Dictionaries>\n"; }

// Key 1001 appears under both languages without clashing, because dictionaries in other languages
// are skipped. Keys 1002 and 2001 each exist in one language, which shows whether the wrong one
// was read.
const std::string kEnglishAndChinese = Doc(
    "  <Dictionary Language=\"English\">\n"
    "    <String Key=\"1001\" Value=\"Confirm\" />\n"
    "    <String Key=\"1002\" Value=\"Cancel\" />\n"
    "  </Dictionary>\n"
    "  <Dictionary Language=\"ChineseSimplified\">\n"
    "    <String Key=\"1001\" Value=\"\xE7\xA1\xAE\xE5\xAE\x9A\" />\n"
    "    <String Key=\"2001\" Value=\"only Chinese\" />\n"
    "  </Dictionary>\n");

// Two kinds of failure differ in what they leave behind. Malformed XML, a wrong document element
// or a second one adds nothing at all. A bad Dictionary or String, or a duplicate key, stops the
// load at that point, and the entries before it in document order stay: in the duplicate case keys
// 1 and 2 are kept and key 3 is never reached. Faults inside a dictionary of another language do
// not count, since its entries are not read.
std::vector<XmlCase> Cases() {
  return {
      {"only the current language", kEnglishAndChinese, true, {{"1001", "Confirm"}, {"1002", "Cancel"}}},
      {"byte-order mark", "\xEF\xBB\xBF" + kEnglishAndChinese, true, {{"1001", "Confirm"}, {"1002", "Cancel"}}},
      {"no declaration", "<Dictionaries><Dictionary Language=\"English\"><String Key=\"1\" Value=\"x\"/></Dictionary></Dictionaries>",
       true, {{"1", "x"}}},
      {"several matching dictionaries, document order",
       Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/></Dictionary>"
           "<Dictionary Language=\"German\"><String Key=\"2\" Value=\"b\"/></Dictionary>"
           "<Dictionary Language=\"English\"><String Key=\"3\" Value=\"c\"/></Dictionary>"),
       true, {{"1", "a"}, {"3", "c"}}},
      {"other children and comments skipped",
       Doc("<!-- note --><Meta/><Dictionary Language=\"English\"><!-- c --><Text Key=\"9\" Value=\"no\"/>"
           "<String Key=\"1\" Value=\"a\"/><?pi x?></Dictionary>"),
       true, {{"1", "a"}}},
      {"language match is case-sensitive", Doc("<Dictionary Language=\"english\"><String Key=\"1\" Value=\"a\"/></Dictionary>"),
       true, {}},
      {"escapes", Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"&quot;a&amp;b&lt;c&gt;&apos;&#10;d&#x3A9;\"/>"
                      "<String Key=\"2\" Value=\"back\\nslash\"/></Dictionary>"),
       true, {{"1", "\"a&b<c>'\nd\xCE\xA9"}, {"2", "back\\nslash"}}},
      {"empty value", Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"\"/></Dictionary>"), true, {{"1", ""}}},
      {"bad entries in skipped dictionaries are not read",
       Doc("<Dictionary Language=\"German\"><String Value=\"x\"/><String Key=\"\"/></Dictionary>"
           "<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/></Dictionary>"),
       true, {{"1", "a"}}},
      {"empty document", Doc(""), true, {}},

      {"malformed XML", Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"></Dictionary>"), false, {},
       "malformed XML"},
      {"empty input", "", false, {}, "No document element"},
      {"wrong document element", "<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/></Dictionary>", false, {},
       "expected 'Dictionaries'"},
      {"two document elements", "<Dictionaries/><Dictionaries/>", false, {}, "more than one document element"},
      {"Dictionary without Language",
       Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/></Dictionary>\n"
           "<Dictionary><String Key=\"2\" Value=\"b\"/></Dictionary>"),
       false, {{"1", "a"}}, "line 4: Dictionary without a 'Language' attribute"},
      {"String without Key",
       Doc("<Dictionary Language=\"English\">\n<String Key=\"1\" Value=\"a\"/>\n<String Value=\"b\"/>\n"
           "<String Key=\"3\" Value=\"c\"/></Dictionary>"),
       false, {{"1", "a"}}, "line 5: String without a 'Key' attribute"},
      {"String without Value",
       Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/><String Key=\"2\"/></Dictionary>"), false,
       {{"1", "a"}}, "key '2': String without a 'Value' attribute"},
      {"empty Key",
       Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/><String Key=\"\" Value=\"b\"/>"
           "<String Key=\"3\" Value=\"c\"/></Dictionary>"),
       false, {{"1", "a"}}, "Key is invalid."},
      {"duplicate key in one asset",
       Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/><String Key=\"2\" Value=\"b\"/>"
           "<String Key=\"1\" Value=\"again\"/><String Key=\"3\" Value=\"c\"/></Dictionary>"),
       false, {{"1", "a"}, {"2", "b"}}, "key '1': the key already exists"},
      {"duplicate across two matching dictionaries",
       Doc("<Dictionary Language=\"English\"><String Key=\"1\" Value=\"a\"/></Dictionary>"
           "<Dictionary Language=\"English\"><String Key=\"1\" Value=\"b\"/></Dictionary>"),
       false, {{"1", "a"}}, "the key already exists"},
  };
}

class XmlReaderTest : public ::testing::TestWithParam<Route> {};

TEST_P(XmlReaderTest, Cases) {
  // The table is built anew for each route, and each case gets its own manager, so no key carries
  // over from one case to the next.
  for (const XmlCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    LocalizationManager manager;
    // Without a current language of English, the dictionaries in the table would not match and
    // their entries would be skipped.
    manager.SetLanguage(Language::English);
    LogCapture log;
    EXPECT_EQ(Parse(GetParam(), manager, c.xml), c.ok);
    EXPECT_EQ(Entries(manager, kKeys), c.entries);
    // Guards against extra entries under keys that kKeys does not list.
    EXPECT_EQ(manager.Count(), c.entries.size());
    if (c.ok) {
      EXPECT_TRUE(log.Lines().empty()) << log.All();
    } else {
      // A failed load logs exactly one warning, even when more bad entries follow the first.
      ASSERT_EQ(log.Lines().size(), 1u) << log.All();
      EXPECT_NE(log.Lines()[0].find(c.logged), std::string::npos) << log.Lines()[0];
    }
  }
}

// The generator gives each route a readable test name, so the first shows up as
// AllRoutes/XmlReaderTest.Cases/CsvText rather than with an index. GoogleTest needs these names to
// be unique.
INSTANTIATE_TEST_SUITE_P(AllRoutes, XmlReaderTest, ::testing::Values(Route::CsvText, Route::XmlText, Route::XmlBytes),
                         [](const auto& info) {
                           switch (info.param) {
                             case Route::CsvText: return std::string("CsvText");
                             case Route::XmlText: return std::string("XmlText");
                             case Route::XmlBytes: return std::string("XmlBytes");
                           }
                           return std::string("?");
                         });

// Key 1002 exists just in the English part and stays absent: a key missing from the current
// language is not filled in from another.
TEST(XmlReader, ChineseSelectedWhenCurrent) {
  LocalizationManager manager;
  manager.SetLanguage(Language::ChineseSimplified);
  EXPECT_TRUE(Parse(Route::XmlText, manager, kEnglishAndChinese));
  EXPECT_EQ(Entries(manager, kKeys),
            (std::map<std::string, std::string>{{"1001", "\xE7\xA1\xAE\xE5\xAE\x9A"}, {"2001", "only Chinese"}}));
}

// Keys must be unique across all assets loaded into one manager, not just within one document. The
// second load adds 2001, fails on 1001 and stops before 2002; the value "first" is not
// overwritten.
TEST(XmlReader, DuplicateKeyAcrossTwoAssets) {
  const std::string first = Doc("<Dictionary Language=\"English\"><String Key=\"1001\" Value=\"first\"/>"
                                "<String Key=\"1002\" Value=\"x\"/></Dictionary>");
  const std::string second = Doc("<Dictionary Language=\"English\"><String Key=\"2001\" Value=\"kept\"/>"
                                 "<String Key=\"1001\" Value=\"second\"/><String Key=\"2002\" Value=\"never\"/></Dictionary>");
  for (Route route : {Route::CsvText, Route::XmlText, Route::XmlBytes}) {
    // Each route needs an empty manager, or the first document would already fail on keys left by
    // the route before.
    LocalizationManager manager;
    manager.SetLanguage(Language::English);
    LogCapture log;
    EXPECT_TRUE(Parse(route, manager, first));
    EXPECT_FALSE(Parse(route, manager, second));
    EXPECT_EQ(Entries(manager, kKeys), (std::map<std::string, std::string>{
                                           {"1001", "first"}, {"1002", "x"}, {"2001", "kept"}}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("key '1001'"), std::string::npos) << log.Lines()[0];
  }
}

TEST(XmlReader, ByteFormIgnoresStartIndexAndLength) {
  LocalizationManager manager;
  manager.SetLanguage(Language::English);
  auto bytes = AsBytes(kEnglishAndChinese);
  // a range that would cut the document, and one outside the bytes
  EXPECT_TRUE(XmlLocalizationHelper().ParseData(manager, bytes, 10, 5, {}));
  EXPECT_EQ(manager.Count(), 2u);
  // Without clearing the manager, the second load would fail on duplicate keys, whatever range it
  // was given.
  manager.RemoveAllRawStrings();
  // The start lies before the bytes and the length goes far beyond them, yet the whole document is
  // read again.
  EXPECT_TRUE(XmlLocalizationHelper().ParseData(manager, bytes, -4, 1 << 30, {}));
  EXPECT_EQ(manager.Count(), 2u);
}

TEST(XmlReader, ByteFormDetectsAndConvertsEncodings) {
  // UTF-16LE with a byte-order mark, as some editors save XML
  std::string utf8 = "<Dictionaries><Dictionary Language=\"English\"><String Key=\"1\" Value=\"ok\"/></Dictionary></Dictionaries>";
  // The bytes FF FE are the little-endian byte-order mark, from which the parser can tell the
  // encoding without a declaration.
  std::string utf16 = "\xFF\xFE";
  // Appending a zero byte after each character gives valid UTF-16LE here because the document is
  // pure ASCII.
  for (char c : utf8) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  LocalizationManager manager;
  manager.SetLanguage(Language::English);
  EXPECT_TRUE(XmlLocalizationHelper().ParseData(manager, AsBytes(utf16), 0, static_cast<int>(utf16.size()), {}));
  EXPECT_EQ(manager.GetString("1"), "ok");

  // a declared single-byte encoding is converted to UTF-8
  std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Dictionaries><Dictionary Language=\"English\">"
                       "<String Key=\"2\" Value=\"caf\xE9\"/></Dictionary></Dictionaries>";
  // Loads into the same manager as the first document, which works because it uses key 2 instead
  // of key 1.
  EXPECT_TRUE(XmlLocalizationHelper().ParseData(manager, AsBytes(latin1), 0, 0, {}));
  // The single byte E9 becomes the two UTF-8 bytes C3 A9.
  EXPECT_EQ(manager.GetString("2"), "caf\xC3\xA9");
}

TEST(XmlReader, ThroughTheManagerBySuffix) {
  // "X.BYTES" is not the byte form, so the record reader parses it as XML.
  LocalizationManager manager;
  manager.SetLanguage(Language::English);
  manager.SetLocalizationReader(std::make_unique<CSVLocalizationHelper>());
  // The suffix match is case-sensitive, so the upper-case name takes the text route, where the
  // byte-order mark in front is accepted.
  EXPECT_TRUE(manager.ParseAsset("Default.BYTES", AsBytes("\xEF\xBB\xBF" + kEnglishAndChinese)));
  EXPECT_EQ(manager.GetString("1001"), "Confirm");
  LogCapture log;
  // Read as a record, '<' is a length of 60, '?' is key 63 and 'x' announces a string of 120
  // bytes. That does not fit into the 58 bytes left in the record, so the load fails.
  EXPECT_FALSE(manager.ParseAsset("Other.bytes", AsBytes(kEnglishAndChinese)));  // XML is not records
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace Brackenly
