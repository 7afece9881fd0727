// Internals of the "luaprotobuf" module: loaded schemas and options.
#pragma once

#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

namespace lua::pb {

// Deepest message nesting accepted either way.
inline constexpr int kMaxDepth = 100;

struct Options {
  enum class Int64 { Number, String, HexString };
  enum class Defaults { Auto, None, Use, Metatable };
  bool enumAsValue = false;
  Int64 int64 = Int64::Number;
  Defaults defaults = Defaults::Auto;
  bool encodeDefaults = false;
  bool decodeDefaultArray = false;
  bool decodeDefaultMessage = false;
  bool encodeOrder = false;
};

// Everything loaded into one Lua state. Lives in a userdata (upvalue 1 of
// every module function); its user value is the table of cached defaults.
class State {
 public:
  State();

  // Adds the files of a FileDescriptorSet; on failure nothing changes and
  // `failOffset` is where the offending entry starts.
  bool Load(std::string_view data, size_t& failOffset, std::string& error);
  // Forgets every type.
  void Clear();
  // Forgets one type (by full name, with or without the leading dot).
  void Clear(std::string_view name);

  const google::protobuf::Descriptor* FindMessage(std::string_view name) const;
  const google::protobuf::EnumDescriptor* FindEnum(std::string_view name) const;
  const google::protobuf::DescriptorPool& Pool() const { return *m_Pool; }
  const std::map<std::string, google::protobuf::FileDescriptorProto>& Files() const { return m_Files; }
  bool IsCleared(const std::string& fullName) const { return m_Cleared.count(fullName) != 0; }

  Options options;

 private:
  std::map<std::string, google::protobuf::FileDescriptorProto> m_Files;
  std::unique_ptr<google::protobuf::DescriptorPool> m_Pool;
  std::set<std::string> m_Cleared;
};

// The module state from upvalue 1.
State& StateOf(lua_State* L);

// A type name as scripts write it (".pkg.Msg" or "pkg.Msg") as a full name.
std::string_view StripDot(std::string_view name);

// Decodes `data` as `type` into the table at `table` (merging).
void Decode(lua_State* L, State& state, const google::protobuf::Descriptor* type, std::string_view data, int table);
// Applies the default-value options to the decoded table at `table`;
// `cache` is the stack index of the table of cached defaults tables.
void ApplyDefaults(lua_State* L, State& state, const google::protobuf::Descriptor* type, int table, int cache);
// Pushes the (cached) table of default values of `type`.
void PushDefaultsTable(lua_State* L, State& state, const google::protobuf::Descriptor* type, int cache);
// Fills `table` with the default values of `type`'s singular scalar fields.
void FillDefaults(lua_State* L, const State& state, const google::protobuf::Descriptor* type, int table, bool all);
// Encodes the table at `table` as `type`, appending to `out`.
void Encode(lua_State* L, State& state, const google::protobuf::Descriptor* type, int table, std::string& out);
// Pushes the default value of a singular field (nil for messages).
void PushDefault(lua_State* L, const State& state, const google::protobuf::FieldDescriptor* field);

}  // namespace lua::pb
