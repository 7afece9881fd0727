// The "rapidjson" module: decoding, encoding with options, files and errors.
#include <gmock/gmock.h>

#include <filesystem>

#include "tests/lua/modules/module_fixture.h"

namespace moduletest {
namespace {

using ::testing::HasSubstr;
using JsonTest = ModuleTest;

TEST_F(JsonTest, DecodesValuesWithIntegerAndFloatNumbers) {
  // The sixth number is 2^64, too large for any 64-bit integer, so it falls back to a float. Lua
  // turns the double backslash into one, so the decoder sees the JSON escape and must yield a real
  // zero byte without cutting the string there. json.null differs from nil, which would leave a
  // hole in the array.
  Run(R"lua(
    local v = json.decode('{"a": [1, 1.5, 1e2, -0, 9223372036854775807, 18446744073709551616, true, null, "x\\u0000y"]}')
    local a = v.a
    assert(math.type(a[1]) == "integer" and a[1] == 1)
    assert(math.type(a[2]) == "float" and a[2] == 1.5)
    assert(math.type(a[3]) == "float" and a[3] == 100)  -- only integer literals are integers
    assert(math.type(a[5]) == "integer" and a[5] == math.maxinteger)
    assert(math.type(a[6]) == "float")
    assert(a[7] == true and a[8] == json.null and a[9] == "x\0y")
    assert(json.decode("3") == 3 and json.decode('"s"') == "s")
    assert(json.null ~= nil)
  )lua");
}

// Found by fuzzing: long mantissas with large exponents crashed RapidJSON's
// own full-precision conversion.
TEST_F(JsonTest, LongNumbersConvertSafely) {
  // The value is about 3.3e-332, below the smallest double of about 4.9e-324, so zero is the
  // correct result.
  env.Global().Set("long", " 33318330.2333233366661166333661666666613360" + std::string(171, '0') +
                               "3333333339993999E-339");
  // Too large and too small are treated differently: a 1 with 400 zeros exceeds the double range
  // and returns an error, not infinity. The 21-digit integer fits a double but no 64-bit integer,
  // so it becomes a float.
  Run(R"lua(
    local v = json.decode(long)
    assert(v == 0.0, v)
    local big, err = json.decode("1" .. string.rep("0", 400))
    assert(big == nil and err:find("too big", 1, true), err)
    assert(json.decode("0.1") == 0.1 and json.decode("-12") == -12)
    assert(math.type(json.decode("123456789012345678901")) == "float")
  )lua");
}

// Containers of every length: short ones are made once with their size,
// long ones grow from the first batch of values on.
TEST_F(JsonTest, DecodesContainersOfAnyLength) {
  // The lengths sit on and beside 32 and 64 to catch errors where a batch ends. Every third item
  // is a container, such as {"k":3,"l":[3]}, so inner ones open and close while the outer one
  // still has values pending. Members pair "m3" with 3, which lets pairs check them in any order,
  // and the count catches lost keys. In the later nested case, 40 repeats of two containers plus
  // the last one make 81 elements.
  Run(R"lua(
    local function kind(t) local m = getmetatable(t) return m and m.__jsontype end
    for _, n in ipairs({0, 1, 31, 32, 33, 63, 64, 65, 200, 1000}) do
      local items, members = {}, {}
      for i = 1, n do
        items[i] = (i % 3 == 0) and ('{"k":' .. i .. ',"l":[' .. i .. ']}') or tostring(i)
        members[i] = '"m' .. i .. '":' .. i
      end
      local a = json.decode("[" .. table.concat(items, ",") .. "]")
      assert(#a == n and kind(a) == "array", n)
      for i = 1, n do
        local v = a[i]
        if i % 3 == 0 then
          assert(v.k == i and v.l[1] == i and kind(v) == "object" and kind(v.l) == "array", i)
        else
          assert(v == i, i)
        end
      end
      local o = json.decode("{" .. table.concat(members, ",") .. "}")
      assert(kind(o) == "object")
      local count = 0
      for k, v in pairs(o) do
        count = count + 1
        assert(k == "m" .. v)
      end
      assert(count == n, n)
    end
    -- A repeated key keeps its last value, early in an object and late in a long one.
    assert(json.decode('{"a":1,"b":2,"a":3}').a == 3)
    local long = {}
    for i = 1, 100 do long[i] = '"k' .. i .. '":' .. i end
    long[#long + 1] = '"k1":"again"'
    long[#long + 1] = '"k99":"last"'
    local o = json.decode("{" .. table.concat(long, ",") .. "}")
    assert(o.k1 == "again" and o.k99 == "last" and o.k50 == 50)
    -- Inside a long array, nested containers of their own.
    local v = json.decode('[' .. string.rep('[],{},', 40) .. '[[1,[2,{"x":[3]}]]]]')
    assert(#v == 81 and kind(v[1]) == "array" and kind(v[2]) == "object" and v[81][1][2][2].x[1] == 3)
    -- Doubles, including the extremes and one too small to hold.
    local d = json.decode('[0.5, -2.25e-3, 1.7976931348623157e308, 5e-324, 1e-400, -1e-400]')
    assert(d[1] == 0.5 and d[2] == -2.25e-3 and d[3] == 1.7976931348623157e308 and d[4] == 5e-324)
    assert(d[5] == 0.0 and d[6] == 0.0, tostring(d[5]))
  )lua");
}

TEST_F(JsonTest, InvalidTextReturnsNilAndMessage) {
  // Each entry is a Lua expression that yields the text, not the JSON itself; the last one builds
  // its long string at run time.
  const char* cases[] = {"'{'", "'[1,]'", "'{\"a\" 1}'", "'nul'", "'1 2'", "''", "string.rep('[', 100000)"};
  for (const char* text : cases) {
    env.Global().Set("code", std::string(text));
    // The expression is spliced into the chunk and evaluated there. Only the form of the failure
    // is checked, nil and a non-empty message; exact wording is pinned below.
    Run(std::string("local v, err = json.decode(") + text + ")\n" +
        "assert(v == nil and type(err) == 'string' and #err > 0, tostring(err))");
  }
  // Offsets count from 0, so the brace in "[1, }" is at 4. The message ends in "(4)", where a
  // Document's parse writes "(at Offset 4)". A byte order mark is refused here at offset 0,
  // although json.load skips one.
  Run(R"lua(
    local v, err = json.decode(string.rep("[", 100000))
    assert(v == nil and err:find("nesting deeper than", 1, true), err)
    v, err = json.decode("[1, }")
    assert(err == "Invalid value. (4)", err)
    v, err = json.decode("")
    assert(err == "The document is empty. (0)", err)
    v, err = json.decode("\xEF\xBB\xBF[1]")  -- a BOM is no JSON
    assert(v == nil and err:find("(0)", 1, true), err)
  )lua");
  // A wrong argument type raises, while bad JSON text only returns nil and a message.
  EXPECT_THAT(RunError("json.decode(12)"), HasSubstr("bad argument #1 to 'decode' (string expected, got number)"));
}

TEST_F(JsonTest, EncodesArraysObjectsAndMarkedTables) {
  // A mark decides over the contents: json.array({a = 1}) gives "[]" and drops the key. Without a
  // mark, a table with elements from 1 on is an array and loses its string keys, as x = 1 does,
  // while {[5] = 1, k = 2} has no element 1 and becomes an object. Objects with several keys are
  // compared only under sort_keys, since Lua's own order is unspecified.
  Run(R"lua(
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
  )lua");
}

TEST_F(JsonTest, RoundTripKeepsEmptyContainersAndValues) {
  // Without the container marks both empty values would encode alike, and a null decoded to nil
  // would remove the key "n" altogether.
  Run(R"lua(
    local text = '{"list":[],"map":{},"n":null,"deep":[[1,[2,{"k":"v"}]]],"f":0.25}'
    local v = json.decode(text)
    local again = json.decode(json.encode(v))
    assert(json.encode(again.list) == "[]" and json.encode(again.map) == "{}")
    assert(again.n == json.null and again.deep[1][2][2].k == "v" and again.f == 0.25)
    assert(json.encode(v, {sort_keys = true}) == '{"deep":[[1,[2,{"k":"v"}]]],"f":0.25,"list":[],"map":{},"n":null}')
  )lua");
}

TEST_F(JsonTest, EncodeFailuresRaise) {
  const struct {
    const char* code;
    // Matched as a substring, so the full error text may hold more.
    const char* message;
  } cases[] = {
      {"json.encode({f = print})", "cannot encode a function value"},
      {"local t = {}; t.self = t; json.encode(t)", "cycle"},
      {"json.encode({0/0})", "NaN"},
      {"json.encode(1/0)", "infinity"},
      {"json.encode({io.stdout})", "userdata"},
      {"json.encode({{{}}}, {max_depth = 2})", "max_depth (2)"},
      {"local t = {}; for i = 1, 200 do t = {t} end; json.encode(t)", "max_depth (128)"},
      {"json.encode({}, 5)", "bad argument #2 to 'encode' (table expected, got number)"},
      {"json.dump({print}, 'x.json')", "cannot encode a function value"},
  };
  for (const auto& c : cases) EXPECT_THAT(RunError(c.code), HasSubstr(c.message)) << c.code;
  // Only a table met again inside itself is a cycle; one that appears twice side by side is
  // written twice. The loop wraps an empty table 127 times, which gives 128 levels with two
  // brackets each, 256 characters in all.
  Run(R"lua(
    local shared = {1}
    assert(json.encode({shared, shared}) == "[[1],[1]]")  -- repeated, not a cycle
    assert(json.encode({{{}}}, {max_depth = 3}) == "[[{}]]")
    local t = {}
    for i = 1, 127 do t = {t} end
    assert(#json.encode(t) == 2 * 128)  -- 128 levels pass by default
  )lua");
}

TEST_F(JsonTest, IntegralFloatsAreWrittenAsIntegers) {
  // Integral floats lose their type on a round trip: 1.0 is written as 1 and decodes as an
  // integer, and -0.0 loses its sign. -2^63 still fits a 64-bit integer, but 1e20 does not and
  // keeps its ".0".
  Run(R"lua(
    assert(json.encode(1.99e3) == "1990", json.encode(1.99e3))
    assert(json.encode(-0.0) == "0" and json.encode(2^53) == "9007199254740992")
    assert(json.encode(1e20) == "100000000000000000000.0", json.encode(1e20))
    assert(json.encode(0.5) == "0.5" and json.encode(-2^63) == "-9223372036854775808")
    assert(json.encode({1.0, 2.5}) == "[1,2.5]")
  )lua");
}

// Native code may hand a buffer over as a light userdata and a length.
TEST_F(JsonTest, DecodesACBuffer) {
  // Static storage keeps the address valid for as long as the Lua global may be used.
  static const char kText[] = "{\"k\": [1, 2]} trailing";
  lua_pushlightuserdata(env.State(), const_cast<char*>(kText));
  lua_setglobal(env.State(), "buffer");
  // The object takes exactly 13 bytes, so decoding must stop before " trailing", which would
  // otherwise be an error after the value. A length of 0 behaves like an empty text.
  Run(R"lua(
    local v = json.decode(buffer, 13)
    assert(v.k[2] == 2)
    local none, err = json.decode(buffer, 0)
    assert(none == nil and err == "The document is empty. (0)", err)
  )lua");
  EXPECT_THAT(RunError("json.decode(buffer, -1)"), HasSubstr("invalid buffer length"));
  // A bare address says nothing about its size, so the length is required with a buffer.
  EXPECT_THAT(RunError("json.decode(buffer)"), HasSubstr("bad argument #2 to 'decode'"));
  EXPECT_THAT(RunError("json.decode({})"), HasSubstr("string expected, got table"));
}

// Gives each test a fresh directory and hands its paths to Lua as globals.
class JsonFileTest : public JsonTest {
 protected:
  JsonFileTest() {
    std::filesystem::create_directories(dir);
    env.Global().Set("dir", dir.string());
    env.Global().Set("path", (dir / "data.json").string());
    // The "no" directory is not created, so opening this path fails for reading and writing.
    env.Global().Set("missing", (dir / "no" / "data.json").string());
  }
  // The destructor also runs after a failed assertion, so no files stay behind.
  ~JsonFileTest() override { std::filesystem::remove_all(dir); }

  // Declared below the constructor, but members are initialised before its body runs, so the path
  // is ready for use there.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brk_json_" + std::to_string(::getpid()));
};

TEST_F(JsonFileTest, LoadAndDumpFiles) {
  // Failing to write the file returns false and a message, whereas a value that cannot be encoded
  // raises. The second dump must replace the first text, not append to it.
  Run(R"lua(
    assert(json.dump({a = {1, 2}}, path) == true)
    local v = json.load(path)
    assert(v.a[2] == 2)
    local ok, err = json.dump({1}, missing)
    assert(ok == false and err:find(missing, 1, true), err)
    assert(json.dump({b = 1}, path, {pretty = true}))
    local f = io.open(path, "rb"); local text = f:read("a"); f:close()
    assert(text == '{\n    "b": 1\n}', text)
    assert(json._NAME == "rapidjson" and type(json._VERSION) == "string")
  )lua");
  // A file that cannot be opened raises, unlike malformed content, for which load returns nil and
  // a message.
  EXPECT_THAT(RunError("json.load(missing)"), HasSubstr(GlobalString("missing")));
  EXPECT_THAT(RunError("json.dump({})"), HasSubstr("bad argument #2 to 'dump' (string expected, got no value)"));
  EXPECT_THAT(RunError("json.dump({}, nil)"), HasSubstr("bad argument #2 to 'dump' (string expected, got nil)"));
}

TEST_F(JsonFileTest, LoadSkipsAUtf8Bom) {
  // Only the complete three-byte mark is skipped. Two of its bytes alone stay part of the text and
  // fail at offset 0.
  Run(R"lua(
    local f = io.open(path, "wb"); f:write("\xEF\xBB\xBF{\"a\": 1}"); f:close()
    assert(json.load(path).a == 1)
    f = io.open(path, "wb"); f:write("\xEF\xBB"); f:close()
    local v, err = json.load(path)
    assert(v == nil and err:find("(0)", 1, true), err)
  )lua");
}

}  // namespace
}  // namespace moduletest
