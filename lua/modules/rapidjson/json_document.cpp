// The Document, SchemaDocument and SchemaValidator userdata of the
// "rapidjson" module: RapidJSON's DOM, JSON pointers and schema validator.
//
// Functions that raise keep no C++ object with a destructor on their frame:
// Lua errors unwind with longjmp.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/json_bounds.h"
#include "lua/modules/rapidjson/json_codec.h"
#include "lua/modules/rapidjson/json_files.h"
#include "lua/modules/rapidjson/json_pattern.h"

namespace lua::json {
namespace {

constexpr const char* kDocumentMeta = "rapidjson.Document";
constexpr const char* kSchemaMeta = "rapidjson.SchemaDocument";
constexpr const char* kValidatorMeta = "rapidjson.SchemaValidator";

// The validator asks its state allocator for zero bytes when a schema has
// "dependencies" or "required" but no "properties", then memsets the result;
// the C allocator answers null for zero bytes, which memset may not take.
struct ValidatorStateAllocator : rapidjson::CrtAllocator {
  void* Malloc(size_t size) { return std::malloc(size != 0 ? size : 1); }
};
using Validator = rapidjson::GenericSchemaValidator<rapidjson::SchemaDocument,
                                                    rapidjson::BaseReaderHandler<rapidjson::UTF8<>, void>,
                                                    ValidatorStateAllocator>;

// A schema keeps its own copy of the document it was made from.
struct SchemaHolder {
  explicit SchemaHolder(const rapidjson::Value& source) {
    m_Source.CopyFrom(source, m_Source.GetAllocator());
    schema = new rapidjson::SchemaDocument(m_Source);
  }
  ~SchemaHolder() { delete schema; }
  SchemaHolder(const SchemaHolder&) = delete;
  SchemaHolder& operator=(const SchemaHolder&) = delete;

  rapidjson::SchemaDocument* schema;

 private:
  rapidjson::Document m_Source;
};

rapidjson::Document& CheckDocument(lua_State* L, int idx) {
  return *static_cast<rapidjson::Document*>(luaL_checkudata(L, idx, kDocumentMeta));
}

rapidjson::Document* NewDocument(lua_State* L) {
  void* mem = lua_newuserdatauv(L, sizeof(rapidjson::Document), 0);
  auto* doc = new (mem) rapidjson::Document();
  luaL_setmetatable(L, kDocumentMeta);
  return doc;
}

template <class T>
int Destroy(lua_State* L) {
  static_cast<T*>(lua_touserdata(L, 1))->~T();
  return 0;
}

// Parses `text` into `doc`; on failure pushes "<message> (at Offset N)".
bool ParseInto(lua_State* L, rapidjson::Document& doc, std::string_view text) {
  std::string error;
  if (ParseDocument(doc, text, error)) return true;
  lua_pushlstring(L, error.data(), error.size());
  return false;
}

// Builds `doc` from the Lua value at idx by encode's rules, `maxDepth`
// levels at most; on failure pushes the reason.
bool BuildFromLua(lua_State* L, int idx, rapidjson::Document& doc, int maxDepth) {
  EncodeOptions options;
  options.maxDepth = maxDepth;
  std::string text;
  std::string error;
  if (!TryEncode(L, idx, options, text, error) || !ParseDocument(doc, text, error)) {
    lua_pushlstring(L, error.data(), error.size());
    return false;
  }
  return true;
}

// Pushes a file's content without a leading UTF-8 BOM; on failure pushes
// the reason.
bool PushFile(lua_State* L, const char* path) {
  std::string text;
  std::string error;
  if (!ReadFile(path, text, error)) {
    lua_pushlstring(L, error.data(), error.size());
    return false;
  }
  const size_t skip = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  lua_pushlstring(L, text.data() + skip, text.size() - skip);
  return true;
}

std::string_view ToView(lua_State* L, int idx) {
  size_t len = 0;
  const char* s = lua_tolstring(L, idx, &len);
  return {s, len};
}

// pretty is the only option a Document's writers read.
bool PrettyOption(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return false;
  luaL_checktype(L, idx, LUA_TTABLE);
  lua_getfield(L, idx, "pretty");
  const bool pretty = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return pretty;
}

void PushStringified(lua_State* L, const rapidjson::Value& value, bool pretty) {
  rapidjson::StringBuffer buffer;
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
  }
  lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
}

// --- Document ---------------------------------------------------------------

int LDocument(lua_State* L) {
  const int type = lua_type(L, 1);
  if (type != LUA_TNONE && type != LUA_TTABLE && type != LUA_TSTRING) return luaL_typeerror(L, 1, "table or string");
  rapidjson::Document& doc = *NewDocument(L);
  const int self = lua_gettop(L);
  if (type == LUA_TTABLE) {
    if (!BuildFromLua(L, 1, doc, kDefaultEncodeDepth)) return lua_error(L);
  } else if (type == LUA_TSTRING) {
    if (!ParseInto(L, doc, ToView(L, 1))) doc.SetNull();  // a bad text leaves a null document
  }
  lua_settop(L, self);
  return 1;
}

int DocParse(lua_State* L) {
  rapidjson::Document& doc = CheckDocument(L, 1);
  luaL_checkstring(L, 2);
  if (!ParseInto(L, doc, ToView(L, 2))) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

int DocParseFile(lua_State* L) {
  rapidjson::Document& doc = CheckDocument(L, 1);
  const char* path = luaL_checkstring(L, 2);
  if (!PushFile(L, path) || !ParseInto(L, doc, ToView(L, -1))) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

int DocGet(lua_State* L) {
  rapidjson::Document& doc = CheckDocument(L, 1);
  size_t len = 0;
  const char* text = luaL_checklstring(L, 2, &len);
  const rapidjson::Value* value = nullptr;
  {
    const rapidjson::Pointer pointer(text, len);
    if (pointer.IsValid()) value = pointer.Get(doc);
  }
  if (!value) {
    lua_settop(L, 3);  // the default, or nil
    return 1;
  }
  PushValue(L, *value);
  return 1;
}

// Checks that setting `pointer` adds no array elements beyond one past the
// end (RapidJSON would fill the gap with nulls: "/9999999999" would try to
// allocate billions of them).
bool IndexesInRange(const rapidjson::Pointer& pointer, const rapidjson::Value& root) {
  const rapidjson::Value* v = &root;  // null once below a part that does not exist yet
  for (size_t i = 0; i < pointer.GetTokenCount(); ++i) {
    const rapidjson::Pointer::Token& t = pointer.GetTokens()[i];
    if (v && v->IsArray() && t.length == 1 && t.name[0] == '-') {
      v = nullptr;
      continue;
    }
    if (v && v->IsObject()) {
      const auto m = v->FindMember(rapidjson::StringRef(t.name, t.length));
      v = m == v->MemberEnd() ? nullptr : &m->value;
      continue;
    }
    if (t.index == rapidjson::kPointerInvalidIndex) {  // a name: an object is made
      v = nullptr;
      continue;
    }
    const rapidjson::SizeType size = v && v->IsArray() ? v->Size() : 0;
    if (t.index > size) return false;
    v = t.index < size ? &(*v)[t.index] : nullptr;
  }
  return true;
}

int DocSet(lua_State* L) {
  rapidjson::Document& doc = CheckDocument(L, 1);
  size_t len = 0;
  const char* text = luaL_checklstring(L, 2, &len);
  luaL_checkany(L, 3);
  const char* problem = nullptr;
  {
    const rapidjson::Pointer pointer(text, len);
    const int depth = static_cast<int>(pointer.GetTokenCount());
    if (!pointer.IsValid()) {
      problem = "invalid JSON pointer";
    } else if (depth >= kMaxDecodeDepth) {
      problem = "JSON pointer too deep";
    } else if (!IndexesInRange(pointer, doc)) {
      problem = "array index beyond the end of the array";
    } else {
      rapidjson::Document value;
      if (!BuildFromLua(L, 3, value, std::min(kDefaultEncodeDepth, kMaxDecodeDepth - depth))) {
        problem = "";  // the reason is on the stack
      } else {
        rapidjson::Value copy(value, doc.GetAllocator());
        pointer.Set(doc, copy, doc.GetAllocator());
      }
    }
  }
  if (problem && *problem) return luaL_error(L, "%s: '%s'", problem, text);
  if (problem) return lua_error(L);
  return 0;
}

int DocStringify(lua_State* L) {
  rapidjson::Document& doc = CheckDocument(L, 1);
  PushStringified(L, doc, PrettyOption(L, 2));
  return 1;
}

int DocSave(lua_State* L) {
  rapidjson::Document& doc = CheckDocument(L, 1);
  const char* path = luaL_checkstring(L, 2);
  PushStringified(L, doc, PrettyOption(L, 3));
  bool ok = false;
  {
    std::string error;
    ok = WriteFile(path, std::string(ToView(L, -1)), error);
    if (!ok) {
      lua_pushboolean(L, 0);
      lua_pushlstring(L, error.data(), error.size());
    }
  }
  if (!ok) return 2;
  lua_pushboolean(L, 1);
  return 1;
}

// --- SchemaDocument and SchemaValidator ---------------------------------------

// RapidJSON 1.1 trusts the shape of some keywords: a sub-schema that is not
// an object leaves a null schema that validation dereferences, a "$ref" loop
// recurses without end, a non-object "$ref" target trips an assertion, a
// zero "multipleOf" divides by zero and some malformed patterns make its
// regex compiler read out of bounds (all found by the fuzz target). Every object
// of the document is built as a schema, so every one is checked. Returns the
// problem, or nullptr.
const char* SchemaProblem(const rapidjson::Value& v, const rapidjson::Value& root) {
  if (v.IsArray()) {
    for (const auto& item : v.GetArray()) {
      if (const char* problem = SchemaProblem(item, root)) return problem;
    }
    return nullptr;
  }
  if (!v.IsObject()) return nullptr;
  // RapidJSON's schema builder crashes on a repeated key (in "dependencies",
  // for one); a repeated key means nothing clear in a schema anyway.
  if (engine::JsonDuplicateKey(v)) return "an object repeats a key";
  auto allObjects = [](const rapidjson::Value& list) {
    for (const auto& item : list.GetArray()) {
      if (!item.IsObject()) return false;
    }
    return true;
  };
  for (const char* key : {"allOf", "anyOf", "oneOf", "items"}) {
    const auto m = v.FindMember(key);
    if (m != v.MemberEnd() && m->value.IsArray() && !allObjects(m->value)) return "a list of schemas holds a non-object";
  }
  const auto notSchema = v.FindMember("not");
  if (notSchema != v.MemberEnd() && !notSchema->value.IsObject()) return "\"not\" is not a schema object";
  const auto patterns = v.FindMember("patternProperties");
  if (patterns != v.MemberEnd()) {
    if (!patterns->value.IsObject()) return "\"patternProperties\" is not an object";
    for (const auto& m : patterns->value.GetObject()) {
      if (!m.value.IsObject()) return "a \"patternProperties\" schema is not an object";
    }
  }
  const auto pattern = v.FindMember("pattern");
  if (pattern != v.MemberEnd() && pattern->value.IsString() &&
      !SafePattern(std::string_view(pattern->value.GetString(), pattern->value.GetStringLength()))) {
    return "a \"pattern\" outside the supported regular expressions";
  }
  if (patterns != v.MemberEnd()) {
    for (const auto& m : patterns->value.GetObject()) {
      if (!SafePattern(std::string_view(m.name.GetString(), m.name.GetStringLength()))) {
        return "a \"patternProperties\" pattern outside the supported regular expressions";
      }
    }
  }
  const auto multiple = v.FindMember("multipleOf");
  if (multiple != v.MemberEnd() && multiple->value.IsNumber() && !(multiple->value.GetDouble() > 0)) {
    return "\"multipleOf\" is not above 0";
  }
  // A local "$ref" chain must end at an object schema, within a few steps.
  const rapidjson::Value* at = &v;
  for (int steps = 0;; ++steps) {
    const auto ref = at->FindMember("$ref");
    if (ref == at->MemberEnd() || !ref->value.IsString() || ref->value.GetStringLength() == 0 ||
        ref->value.GetString()[0] != '#') {
      break;
    }
    if (steps == 32) return "\"$ref\" chain too long or circular";
    const rapidjson::Pointer pointer(ref->value.GetString(), ref->value.GetStringLength());
    const rapidjson::Value* target = pointer.IsValid() ? pointer.Get(root) : nullptr;
    if (!target || !target->IsObject()) return "\"$ref\" does not lead to a schema object";
    at = target;
  }
  for (const auto& m : v.GetObject()) {
    if (const char* problem = SchemaProblem(m.value, root)) return problem;
  }
  return nullptr;
}

int LSchemaDocument(lua_State* L) {
  const int type = lua_type(L, 1);
  const bool isDocument = luaL_testudata(L, 1, kDocumentMeta) != nullptr;
  if (type != LUA_TNONE && type != LUA_TTABLE && type != LUA_TSTRING && !isDocument) {
    return luaL_typeerror(L, 1, "rapidjson.Document, table or string");
  }
  // The source document: an empty object (the schema accepting all) unless
  // given one.
  rapidjson::Document& source = *NewDocument(L);
  const int sourceIdx = lua_gettop(L);
  source.SetObject();
  if (isDocument) {
    source.CopyFrom(CheckDocument(L, 1), source.GetAllocator());
  } else if (type == LUA_TTABLE) {
    if (!BuildFromLua(L, 1, source, kDefaultEncodeDepth)) return lua_error(L);
  } else if (type == LUA_TSTRING) {
    if (!ParseInto(L, source, ToView(L, 1))) source.SetObject();
  }
  lua_settop(L, sourceIdx);
  if (const char* problem = SchemaProblem(source, source)) return luaL_error(L, "invalid schema: %s", problem);
  void* mem = lua_newuserdatauv(L, sizeof(SchemaHolder), 0);
  new (mem) SchemaHolder(source);
  luaL_setmetatable(L, kSchemaMeta);
  return 1;
}

int LSchemaValidator(lua_State* L) {
  auto* holder = static_cast<SchemaHolder*>(luaL_checkudata(L, 1, kSchemaMeta));
  void* mem = lua_newuserdatauv(L, sizeof(Validator), 1);
  new (mem) Validator(*holder->schema);
  luaL_setmetatable(L, kValidatorMeta);
  lua_pushvalue(L, 1);  // keeps the schema alive as long as the validator
  lua_setiuservalue(L, -2, 1);
  return 1;
}

// A JSON pointer as a URI fragment ("#/a/0"). RapidJSON's own writer
// validates each name as UTF-8 and reads past the end of a name cut inside
// a multi-byte sequence; documents are parsed without UTF-8 validation, so
// names are written byte by byte here, every byte outside the unreserved set
// percent-encoded.
std::string UriFragment(const rapidjson::Pointer& pointer) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (size_t i = 0; i < pointer.GetTokenCount(); ++i) {
    const rapidjson::Pointer::Token& token = pointer.GetTokens()[i];
    out += '/';
    for (rapidjson::SizeType j = 0; j < token.length; ++j) {
      const auto c = static_cast<unsigned char>(token.name[j]);
      if (c == '~') {
        out += "~0";
      } else if (c == '/') {
        out += "~1";
      } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                 c == '.' || c == '_') {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  }
  return out;
}

int ValidatorValidate(lua_State* L) {
  auto& validator = *static_cast<Validator*>(luaL_checkudata(L, 1, kValidatorMeta));
  rapidjson::Document& doc = CheckDocument(L, 2);
  validator.Reset();
  if (doc.Accept(validator)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  {
    const std::string message = std::string("invalid \"") + validator.GetInvalidSchemaKeyword() +
                                "\" in document at pointer \"" +
                                UriFragment(validator.GetInvalidDocumentPointer()) + "\"";
    lua_pushlstring(L, message.data(), message.size());
  }
  validator.Reset();
  return 2;
}

// Makes a metatable whose __index holds `methods` (with the module
// upvalues, which sit just below it) and whose __gc runs `gc`.
void NewClass(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction gc, int objectMeta) {
  luaL_newmetatable(L, name);
  lua_newtable(L);
  lua_pushvalue(L, objectMeta);
  lua_pushvalue(L, objectMeta + 1);
  luaL_setfuncs(L, methods, 2);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, gc);
  lua_setfield(L, -2, "__gc");
  lua_pushstring(L, name);
  lua_setfield(L, -2, "__name");
  lua_pop(L, 1);
}

}  // namespace

void RegisterDocument(lua_State* L) {
  const int objectMeta = lua_gettop(L) - 1;
  const int module = objectMeta - 1;
  static const luaL_Reg documentMethods[] = {{"parse", DocParse},         {"parseFile", DocParseFile},
                                             {"get", DocGet},             {"set", DocSet},
                                             {"stringify", DocStringify}, {"save", DocSave},
                                             {nullptr, nullptr}};
  static const luaL_Reg validatorMethods[] = {{"validate", ValidatorValidate}, {nullptr, nullptr}};
  static const luaL_Reg none[] = {{nullptr, nullptr}};
  NewClass(L, kDocumentMeta, documentMethods, &Destroy<rapidjson::Document>, objectMeta);
  NewClass(L, kSchemaMeta, none, &Destroy<SchemaHolder>, objectMeta);
  NewClass(L, kValidatorMeta, validatorMethods, &Destroy<Validator>, objectMeta);
  static const luaL_Reg functions[] = {{"Document", LDocument},
                                       {"SchemaDocument", LSchemaDocument},
                                       {"SchemaValidator", LSchemaValidator},
                                       {nullptr, nullptr}};
  lua_pushvalue(L, module);
  lua_pushvalue(L, objectMeta);
  lua_pushvalue(L, objectMeta + 1);
  luaL_setfuncs(L, functions, 2);
  lua_pop(L, 1);
}

}  // namespace lua::json
