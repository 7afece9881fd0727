// JsonHelper: round trips of the supported types and the errors that name
// what went wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/utility/json_helper.h"

namespace Brackenly {
namespace {

using ::testing::HasSubstr;

// Writes and reads two structs through JsonHelper and checks the exact text, the restored values
// and the error messages. Each struct lists its members in JsonFields, which both directions use;
// Save nests Item in a vector, so error paths can pass through members and elements. Defaulted
// equality lets a round trip be checked with a single comparison.
struct Item {
  std::string id;
  int count = 0;
  static constexpr auto JsonFields() { return std::make_tuple(JsonMember("id", &Item::id), JsonMember("count", &Item::count)); }
  friend bool operator==(const Item&, const Item&) = default;
};

struct Save {
  std::int64_t money = 0;
  double ratio = 0;
  bool tutorial = false;
  std::vector<Item> items;
  std::map<std::string, float> stats;
  std::optional<std::string> nickname;
  std::vector<bool> flags;
  // The default is not 0, so a member missing from the input can be told apart from one that was
  // zeroed.
  std::uint8_t level = 1;
  // The order of this list is the order of the keys in the output, and the expected text below
  // depends on it. A member left out here would not take part in the conversion.
  static constexpr auto JsonFields() {
    return std::make_tuple(JsonMember("money", &Save::money), JsonMember("ratio", &Save::ratio),
                           JsonMember("tutorial", &Save::tutorial), JsonMember("items", &Save::items),
                           JsonMember("stats", &Save::stats), JsonMember("nickname", &Save::nickname),
                           JsonMember("flags", &Save::flags), JsonMember("level", &Save::level));
  }
  friend bool operator==(const Save&, const Save&) = default;
};

TEST(JsonHelperTest, RoundTripOfAStruct) {
  Save save;
  // This is 2^53 + 1; passing through a double would turn it into 9007199254740992.
  save.money = 9007199254740993;  // beyond double precision: kept as an integer
  save.ratio = 0.25;
  save.tutorial = true;
  save.items = {{"apple", 3}, {"\u82F9\u679C \"q\"", -1}};
  save.stats = {{"hp", 1.5f}, {"mp", 0}};
  save.flags = {true, false};
  save.level = 200;
  const std::string json = JsonHelper::ToJson(save);
  // Text outside ASCII is written as it is while quotes are escaped, a whole float keeps its ".0",
  // and an empty optional becomes null instead of being left out.
  EXPECT_EQ(json,
            "{\"money\":9007199254740993,\"ratio\":0.25,\"tutorial\":true,\"items\":[{\"id\":\"apple\",\"count\":3},"
            "{\"id\":\"\u82F9\u679C \\\"q\\\"\",\"count\":-1}],\"stats\":{\"hp\":1.5,\"mp\":0.0},\"nickname\":null,"
            "\"flags\":[true,false],\"level\":200}");
  EXPECT_EQ(JsonHelper::ToObject<Save>(json), save);
  // The first round trip covered the empty optional as null; this one covers it with a value.
  save.nickname = "Bee";
  EXPECT_EQ(JsonHelper::ToObject<Save>(JsonHelper::ToJson(save)), save);
}

TEST(JsonHelperTest, PlainValuesAndContainers) {
  EXPECT_EQ(JsonHelper::ToJson(42), "42");
  EXPECT_EQ(JsonHelper::ToJson(std::string("a\nb")), "\"a\\nb\"");
  EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(JsonHelper::ToObject<std::vector<int>>("[1, 2, 3]"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ((JsonHelper::ToObject<std::map<std::string, int>>("{\"a\": 1}")), (std::map<std::string, int>{{"a", 1}}));
  EXPECT_EQ(JsonHelper::ToObject<std::optional<int>>("null"), std::nullopt);
  EXPECT_DOUBLE_EQ(JsonHelper::ToObject<double>("7"), 7.0);  // integers read as numbers
}

TEST(JsonHelperTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  // The unknown member holds a nested object and array, so skipping it means skipping a whole
  // subtree.
  const Save save = JsonHelper::ToObject<Save>("{\"money\": 5, \"extra\": {\"deep\": [1]}}");
  EXPECT_EQ(save.money, 5);
  EXPECT_EQ(save.level, 1);
  EXPECT_TRUE(save.items.empty());
}

TEST(JsonHelperTest, ErrorsNameTheProblem) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Paths start at '$' for the root, add '.name' for a member or map key and '[n]' for an element
  // counted from 0, so '[1]' is the second item. For the one-byte level, 256 is one past the
  // maximum of 255, and -1 gets its own message because the type has no sign.
  const Case cases[] = {
      {"{\"money\": 5,", "Failed to parse JSON: "},
      {"", "Failed to parse JSON: The document is empty. (at offset 0)."},
      {"[]", "Invalid JSON value at '$'; expected an object."},
      {"{\"money\": \"5\"}", "Invalid JSON value at '$.money'; expected an integer."},
      {"{\"money\": 1.5}", "Invalid JSON value at '$.money'; expected an integer."},
      {"{\"items\": [{\"id\": \"a\"}, {\"count\": true}]}", "Invalid JSON value at '$.items[1].count'; expected an integer."},
      {"{\"level\": 256}", "Invalid JSON value at '$.level'; expected an integer in range."},
      {"{\"level\": -1}", "Invalid JSON value at '$.level'; expected a non-negative integer."},
      {"{\"stats\": {\"hp\": null}}", "Invalid JSON value at '$.stats.hp'; expected a number."},
      {"{\"tutorial\": 1}", "Invalid JSON value at '$.tutorial'; expected a boolean."},
  };
  for (const Case& c : cases) {
    try {
      JsonHelper::ToObject<Save>(c.json);
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const JsonError& e) {
      // A substring match is enough because the first case gives only the prefix and leaves the
      // parser's own wording open.
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.json;
    }
  }
  // A 32-bit int ends at 2147483647; the larger value must raise an error instead of wrapping
  // around.
  EXPECT_THROW(JsonHelper::ToObject<int>("3000000000"), JsonError);
}

TEST(JsonHelperTest, UnwritableNumbersAndRuntimeTypesFail) {
  Save save;
  // JSON has no notation for NaN, so writing must fail, and the path has to name the member just
  // as it does when reading.
  save.ratio = std::numeric_limits<double>::quiet_NaN();
  try {
    JsonHelper::ToJson(save);
    ADD_FAILURE() << "NaN was written";
  } catch (const JsonError& e) {
    EXPECT_STREQ(e.what(), "Failed to write JSON value at '$.ratio': NaN and infinity have no JSON form.");
  }
  try {
    // The overload taking a runtime type throws even for a plain empty object, with its own
    // signature as the message.
    JsonHelper::ToObject(typeid(Save), "{}");
    ADD_FAILURE() << "no error";
  } catch (const JsonError& e) {
    EXPECT_STREQ(e.what(), "ToObject(Type objectType, string json)");
  }
}

}  // namespace
}  // namespace Brackenly
