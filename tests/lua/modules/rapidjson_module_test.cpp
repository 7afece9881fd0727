// The "rapidjson" module: decoding, encoding with options, files and errors.
#include <gmock/gmock.h>

#include <filesystem>

#include "tests/lua/modules/module_fixture.h"

namespace moduletest {
namespace {

using ::testing::HasSubstr;
using JsonTest = ModuleTest;

TEST_F(JsonTest, DecodesValuesWithIntegerAndFloatNumbers) {
  Run(R"(
    local v = json.decode('{"a": [1, 1.5, 1e2, -0, 9223372036854775807, 18446744073709551616, true, null, "x\\u0000y"]}')
    local a = v.a
    assert(math.type(a[1]) == "integer" and a[1] == 1)
    assert(math.type(a[2]) == "float" and a[2] == 1.5)
    assert(math.type(a[3]) == "integer" and a[3] == 100)
    assert(math.type(a[5]) == "integer" and a[5] == math.maxinteger)
    assert(math.type(a[6]) == "float")
    assert(a[7] == true and a[8] == json.null and a[9] == "x\0y")
    assert(json.decode("3") == 3 and json.decode('"s"') == "s")
    assert(json.null ~= nil)
  )");
}

// Found by fuzzing: long mantissas with large exponents crashed RapidJSON's
// own full-precision conversion.
TEST_F(JsonTest, LongNumbersConvertSafely) {
  env.Global().Set("long", " 33318330.2333233366661166333661666666613360" + std::string(171, '0') +
                               "3333333339993999E-339");
  Run(R"(
    local v = json.decode(long)
    assert(v == 0.0, v)
    local big, err = json.decode("1" .. string.rep("0", 400))
    assert(big == nil and err:find("too big", 1, true), err)
    assert(json.decode("0.1") == 0.1 and json.decode("-12") == -12)
    assert(math.type(json.decode("123456789012345678901")) == "float")
  )");
}

TEST_F(JsonTest, InvalidTextReturnsNilAndMessage) {
  const char* cases[] = {"'{'", "'[1,]'", "'{\"a\" 1}'", "'nul'", "'1 2'", "''", "string.rep('[', 100000)"};
  for (const char* text : cases) {
    env.Global().Set("code", std::string(text));
    Run(std::string("local v, err = json.decode(") + text + ")\n" +
        "assert(v == nil and type(err) == 'string' and #err > 0, tostring(err))");
  }
  Run(R"(
    local v, err = json.decode(string.rep("[", 100000))
    assert(v == nil and err:find("nesting deeper than", 1, true), err)
    v, err = json.decode("[1, }")
    assert(err:find("offset 4", 1, true), err)
  )");
  EXPECT_THAT(RunError("json.decode(12)"), HasSubstr("bad argument #1 to 'decode' (string expected, got number)"));
}

TEST_F(JsonTest, EncodesArraysObjectsAndMarkedTables) {
  Run(R"(
    assert(json.encode({1, 2, "x"}) == '[1,2,"x"]')
    assert(json.encode({a = 1}) == '{"a":1}')
    assert(json.encode({}) == '{}')
    assert(json.encode({}, {empty_table_as_array = true}) == '[]')
    assert(json.encode(json.array()) == '[]')
    assert(json.encode(json.object({})) == '{}')
    assert(json.encode(json.array({a = 1})) == '[]')
    assert(json.encode({[1] = "a", [2] = "b", x = 1}) == '["a","b"]')
    assert(json.encode({[5] = 1, k = 2}) == '{"k":2}')       -- non-string keys skipped
    assert(json.encode({json.null, true, 1.5}) == '[null,true,1.5]')
    assert(json.encode("a\0b\n") == '"a\\u0000b\\n"')
    assert(json.encode(math.mininteger) == "-9223372036854775808")
    assert(json.encode({b = 1, a = {d = 1, c = 2}}, {sort_keys = true}) == '{"a":{"c":2,"d":1},"b":1}')
    local pretty = json.encode({a = {1}}, {pretty = true})
    assert(pretty:find("\n", 1, true) and pretty:find('    "a"', 1, true), pretty)
  )");
}

TEST_F(JsonTest, RoundTripKeepsEmptyContainersAndValues) {
  Run(R"(
    local text = '{"list":[],"map":{},"n":null,"deep":[[1,[2,{"k":"v"}]]],"f":0.25}'
    local v = json.decode(text)
    local again = json.decode(json.encode(v))
    assert(json.encode(again.list) == "[]" and json.encode(again.map) == "{}")
    assert(again.n == json.null and again.deep[1][2][2].k == "v" and again.f == 0.25)
    assert(json.encode(v, {sort_keys = true}) == '{"deep":[[1,[2,{"k":"v"}]]],"f":0.25,"list":[],"map":{},"n":null}')
  )");
}

TEST_F(JsonTest, EncodeFailuresReturnNilAndMessage) {
  Run(R"(
    local v, err = json.encode({f = print})
    assert(v == nil and err:find("function", 1, true), err)
    local t = {}
    t.self = t
    v, err = json.encode(t)
    assert(v == nil and err:find("cycle", 1, true), err)
    v, err = json.encode({0/0})
    assert(v == nil and err:find("NaN", 1, true), err)
    local shared = {1}
    assert(json.encode({shared, shared}) == "[[1],[1]]")  -- repeated, not a cycle
  )");
  EXPECT_THAT(RunError("json.encode({}, 5)"), HasSubstr("bad argument #2 to 'encode' (table expected, got number)"));
}

TEST_F(JsonTest, LoadAndDumpFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("brk_json_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  env.Global().Set("path", (dir / "data.json").string());
  env.Global().Set("missing", (dir / "no" / "data.json").string());
  Run(R"(
    assert(json.dump({a = {1, 2}}, path) == true)
    local v = json.load(path)
    assert(v.a[2] == 2)
    local ok, err = json.dump({1}, missing)
    assert(ok == false and err:find("Failed to write", 1, true), err)
    local none, lerr = json.load(missing)
    assert(none == nil and lerr:find("Failed to open", 1, true), lerr)
    assert(json._NAME == "rapidjson" and type(json._VERSION) == "string")
  )");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace moduletest
