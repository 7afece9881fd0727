// The "rapidjson" module's Document, SchemaDocument and SchemaValidator.
#include <gmock/gmock.h>

#include <filesystem>

#include "tests/lua/modules/module_fixture.h"

namespace moduletest {
namespace {

using ::testing::HasSubstr;
using JsonDocumentTest = ModuleTest;

TEST_F(JsonDocumentTest, MadeFromNothingATableOrAText) {
  // Paths count array slots from 0, while the Lua tables they yield count from 1: "/a/1" on {1, 2}
  // gives 2, and get("").x.y[1] is the value that "/x/y/0" names. In a path "~1" stands for a
  // slash and "~0" for a tilde. The array mark must survive the trip through the document, or the
  // empty "/b" would encode as "{}".
  Run(R"lua(
    assert(json.Document():stringify() == "null")
    local d = json.Document({a = {1, 2}, b = json.array()})
    assert(d:get("/a/1") == 2 and d:get("/b")[1] == nil)
    assert(json.encode(d:get("/b")) == "[]")
    d = json.Document('{"x": {"y": [true, null]}, "a/b": 1, "m~n": 2}')
    assert(d:get("/x/y/0") == true and d:get("/x/y/1") == json.null)
    assert(d:get("/a~1b") == 1 and d:get("/m~0n") == 2)
    assert(d:get("").x.y[1] == true)
    assert(d:get("/missing") == nil and d:get("/missing", 7) == 7 and d:get("/x/y/5", "d") == "d")
    assert(json.Document("{bad"):stringify() == "null")  -- a bad text is silent
    assert(tostring(d):find("rapidjson.Document", 1, true))
  )lua");
  // An explicit nil is an error although a call without arguments makes a null document, so the
  // two must be told apart by argument count.
  EXPECT_THAT(RunError("json.Document(nil)"), HasSubstr("table or string expected, got nil"));
  EXPECT_THAT(RunError("json.Document(5)"), HasSubstr("table or string expected, got number"));
  EXPECT_THAT(RunError("json.Document({f = print})"), HasSubstr("cannot encode a function value"));
}

TEST_F(JsonDocumentTest, ParseReportsMessageAndOffset) {
  // Parse failures are returned as nil and a message, not raised. Offsets count from 0: in '{"k":
  // }' the closing brace is the seventh character, hence 6. The long run of brackets has to stop
  // at a nesting limit instead of recursing on.
  Run(R"lua(
    local d = json.Document()
    assert(d:parse('{"k": [1, 2.5, "s"]}') == true)
    local k = d:get("/k")
    assert(math.type(k[1]) == "integer" and math.type(k[2]) == "float" and k[3] == "s")
    local ok, err = d:parse('{"k": }')
    assert(ok == nil and err == "Invalid value. (at Offset 6)", err)
    ok, err = d:parse(string.rep("[", 100000))
    assert(ok == nil and err:find("nesting deeper than", 1, true), err)
  )lua");
}

TEST_F(JsonDocumentTest, SetCreatesMissingParents) {
  // The first set turns a null root into an object. "/list/-" appends and "/list/0" replaces
  // rather than inserts, so {1, 2} becomes 1,2,3 and then "first",2,3. An empty path replaces the
  // whole document. Tables passed in have at most one string key, so the expected text does not
  // depend on Lua's table order.
  Run(R"lua(
    local d = json.Document()
    d:set("/a/b", 1)
    d:set("/a/c", {x = true})
    d:set("/list", {1, 2})
    d:set("/list/-", 3)
    d:set("/list/0", "first")
    assert(d:stringify() == '{"a":{"b":1,"c":{"x":true}},"list":["first",2,3]}', d:stringify())
    d:set("", {1})
    assert(d:stringify() == "[1]")
    local pretty = d:stringify({pretty = true})
    assert(pretty == "[\n    1\n]", pretty)
  )lua");
  // A pointer is either empty or starts with a slash. Unlike parse failures, a malformed one is
  // raised as a Lua error.
  EXPECT_THAT(RunError("json.Document():set('nope', 1)"), HasSubstr("invalid JSON pointer: 'nope'"));
  // Filling billions of array slots would exhaust memory.
  EXPECT_THAT(RunError("json.Document():set('/9999999999', 1)"), HasSubstr("array index beyond the end"));
  // Only index 0 exists here, so writing index 5 would leave slots 1 to 4 without a value.
  EXPECT_THAT(RunError("json.Document('[1]'):set('/5', 1)"), HasSubstr("array index beyond the end"));
  // Missing parents are created on the way, so 600 segments would build 600 nested objects. Depth
  // is limited for pointers as it is for parsed text.
  EXPECT_THAT(RunError("json.Document():set(string.rep('/a', 600), 1)"), HasSubstr("JSON pointer too deep"));
  EXPECT_THAT(RunError("json.Document():set('/a', {print})"), HasSubstr("cannot encode a function value"));
}

TEST_F(JsonDocumentTest, FilesRoundTrip) {
  // The process ID keeps test processes running at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("brk_jsondoc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  env.Global().Set("path", (dir / "doc.json").string());
  // The "none" directory is not created, so both reading and saving under it must fail.
  env.Global().Set("missing", (dir / "none" / "doc.json").string());
  // The failure values differ: parseFile returns nil and save returns false, each with a message
  // naming the path. The search for the path is a plain one, because characters such as "." and
  // "-" are special in Lua patterns.
  Run(R"lua(
    local d = json.Document({z = 1, a = {2}})
    assert(d:save(path, {pretty = true}) == true)
    local e = json.Document()
    assert(e:parseFile(path) == true)
    assert(e:get("/a/0") == 2 and e:get("/z") == 1)
    local ok, err = e:parseFile(missing)
    assert(ok == nil and err:find(missing, 1, true), err)
    ok, err = d:save(missing)
    assert(ok == false and err:find(missing, 1, true), err)
  )lua");
  std::filesystem::remove_all(dir);
}

TEST_F(JsonDocumentTest, SchemaValidation) {
  // One validator serves several documents, so a failed run must leave no state behind for the
  // next. Error pointers name the failing value, with arrays counted from 0: a missing "name"
  // belongs to the root, "#", and the string "two" is "#/tags/1". After the collection at the end,
  // the validator itself has to be what keeps its schema alive.
  Run(R"lua(
    local schema = json.SchemaDocument({
      type = "object",
      properties = {name = {type = "string"}, tags = {type = "array", items = {type = "integer"}}},
      required = {"name"},
    })
    local v = json.SchemaValidator(schema)
    assert(v:validate(json.Document({name = "x", tags = {1, 2}})) == true)
    local ok, err = v:validate(json.Document({tags = {1}}))
    assert(ok == false and err == 'invalid "required" in document at pointer "#"', err)
    ok, err = v:validate(json.Document('{"name": "x", "tags": [1, "two"]}'))
    assert(ok == false and err == 'invalid "type" in document at pointer "#/tags/1"', err)
    assert(v:validate(json.Document({name = "again"})) == true)  -- reusable

    -- From a Document or a text; nothing, "" or non-JSON accept everything.
    local fromDoc = json.SchemaValidator(json.SchemaDocument(json.Document('{"type": "number"}')))
    assert(fromDoc:validate(json.Document("1.5")) and not fromDoc:validate(json.Document('"s"')))
    local fromText = json.SchemaValidator(json.SchemaDocument('{"maximum": 3}'))
    assert(fromText:validate(json.Document("3")) and not fromText:validate(json.Document("4")))
    for _, any in ipairs({json.SchemaDocument(), json.SchemaDocument(""), json.SchemaDocument("{oops")}) do
      assert(json.SchemaValidator(any):validate(json.Document('[1, {"a": null}]')))
    end
    schema = nil
    collectgarbage()
    assert(v:validate(json.Document({name = "kept alive"})))
  )lua");
  // "abc-12" fits the pattern's one to three digits, while "abc-1234" has four and the closing "$"
  // rejects it. In the error pointers, bytes 195 and 169 become %C3%A9, the space %20, and the
  // lone byte 240 %F0.
  Run(R"lua(
    local ref = json.SchemaValidator(json.SchemaDocument(
      '{"$ref": "#/definitions/n", "definitions": {"n": {"type": "integer", "multipleOf": 3}}}'))
    assert(ref:validate(json.Document("9")) and not ref:validate(json.Document("4")))
    local pat = json.SchemaValidator(json.SchemaDocument({
      type = "object", properties = {id = {type = "string", pattern = "^[a-z]+(-[0-9]{1,3})?$"}},
      patternProperties = {["^x\\."] = {type = "integer"}},
    }))
    assert(pat:validate(json.Document('{"id": "abc-12", "x.a": 1}')))
    assert(not pat:validate(json.Document('{"id": "abc-1234"}')))
    assert(not pat:validate(json.Document('{"x.b": "s"}')))
    -- "dependencies" or "required" without "properties" (found by fuzzing).
    local deps = json.SchemaValidator(json.SchemaDocument('{"dependencies": {}}'))
    assert(deps:validate(json.Document('{"a": 1}')))
    local req = json.SchemaValidator(json.SchemaDocument('{"required": ["a"]}'))
    assert(req:validate(json.Document('{"a": 1}')) and not req:validate(json.Document('{}')))
    -- The failing place as a URI fragment: "~" and "/" escaped, other bytes
    -- percent-encoded, also names cut inside a UTF-8 sequence (found by fuzzing).
    local typed = json.SchemaValidator(json.SchemaDocument('{"additionalProperties": {"type": "number"}}'))
    local ok, err = typed:validate(json.Document('{"a/b~\195\169 x": "s"}'))
    assert(not ok and err == 'invalid "type" in document at pointer "#/a~1b~0%C3%A9%20x"', err)
    ok, err = typed:validate(json.Document('{"\240": "s"}'))
    assert(not ok and err == 'invalid "type" in document at pointer "#/%F0"', err)
  )lua");
  // Schemas RapidJSON would crash on (null sub-schemas, endless "$ref"
  // loops, assertions, division by zero, patterns its regex compiler
  // misreads) are refused.
  const char* bad[] = {
      R"js({"anyOf": ["a"]})js", R"js({"allOf": [{}, 1]})js", R"js({"items": [true]})js", R"js({"not": 1})js",
      R"js({"patternProperties": {"x": 1}})js", R"js({"patternProperties": 1})js", R"js({"multipleOf": 0})js",
      R"js({"$ref": "#"})js", R"js({"$ref": "#/a", "a": {"$ref": "#/b"}, "b": {"$ref": "#/a"}})js",
      R"js({"$ref": "#/missing"})js", R"js({"$ref": "#/a", "a": 5})js", R"js({"properties": {"p": {"oneOf": [[]]}}})js",
      R"js({"pattern": "(|x||t"})js", R"js({"pattern": "a**"})js", R"js({"pattern": "()"})js", R"js({"pattern": "[]"})js",
      R"js({"pattern": "a{5,2}"})js", R"js({"pattern": "\\q"})js", R"js({"patternProperties": {"(": {}}})js",
      R"js({"dependencies": {"": {}, "": {}}})js",  // a repeated key (found by fuzzing)
  };
  for (const char* schema : bad) {
    // Passing the schema as a global keeps its quotes and backslashes out of Lua source, where
    // they would need escaping again.
    env.Global().Set("bad", std::string(schema));
    // Refusal comes when the schema is built, before any validator can run it. The streamed schema
    // tells which entry failed, since they all share this line.
    EXPECT_THAT(RunError("json.SchemaDocument(bad)"), HasSubstr("invalid schema: ")) << schema;
  }
  EXPECT_THAT(RunError("json.SchemaDocument(5)"), HasSubstr("bad argument #1 to 'SchemaDocument'"));
  EXPECT_THAT(RunError("json.SchemaValidator({})"), HasSubstr("rapidjson.SchemaDocument expected"));
  // Tables are converted when making a schema, but validate takes a Document only.
  EXPECT_THAT(RunError("json.SchemaValidator(json.SchemaDocument()):validate({})"),
              HasSubstr("rapidjson.Document expected"));
}

}  // namespace
}  // namespace moduletest
