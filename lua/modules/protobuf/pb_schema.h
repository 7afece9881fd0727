// The loaded protobuf types of one module state: our own lenient model,
// read from FileDescriptorSets (a strict descriptor pool would refuse whole
// files that scripts rely on: missing imports, undefined types, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lua::pb {

// Field types, numbered as in descriptor.proto.
enum FieldType : int {
  kTypeNone = 0, kDouble = 1, kFloat, kInt64, kUInt64, kInt32, kFixed64, kFixed32, kBool, kString, kGroup,
  kMessage, kBytes, kUInt32, kEnum, kSFixed32, kSFixed64, kSInt32, kSInt64
};

// The type name scripts see ("int32", "message", ...); "" for none.
const char* TypeName(int type);

struct Type;

struct Field {
  std::string name;
  int32_t number = 0;
  int type = kTypeNone;
  std::string typeName;     // message or enum full name, no leading dot
  std::string defaultText;  // as written in the schema
  bool hasDefault = false;
  bool repeated = false;
  bool packed = false;
  bool presence = false;     // proto3 `optional`
  int oneof = -1;            // index into Type::oneofs
  // The message or enum type, looked up again whenever types were removed.
  mutable const Type* sub = nullptr;
  mutable uint64_t subGeneration = 0;
  // Its slot in the state's table of name strings (0: none yet).
  mutable int nameId = 0;
};

struct EnumValue {
  std::string name;
  int32_t number;
};

struct Type {
  std::string name;  // full name, no leading dot
  std::string base;  // the last part of it
  bool isEnum = false;
  bool isMap = false;
  bool proto3 = false;
  std::vector<Field> fields;  // in declaration order
  std::vector<size_t> byNumber;  // indexes of `fields` in ascending number
  std::vector<std::string> oneofs;
  std::vector<EnumValue> values;  // in declaration order

  const Field* FindField(std::string_view name) const;
  const Field* FindField(int32_t number) const;
  // Adds a field, replacing one with the same name or number.
  void SetField(Field field);
  void RemoveField(const Field* field);
  const EnumValue* FindValue(std::string_view name) const;
  // For an aliased number the last declared name.
  const EnumValue* FindValue(int32_t number) const;
  void Reindex();

 private:
  std::unordered_map<std::string, size_t> m_FieldByName;
  std::unordered_map<int32_t, size_t> m_FieldByNumber;
  std::vector<uint16_t> m_Dense;  // index + 1 by number, for small numbers (0: none)
};

class Schema {
 public:
  // Reads a FileDescriptorSet; returns false on malformed bytes or a
  // descriptor missing what decoding needs. `position` is 1-based: where
  // reading stopped, #data + 1 when all was read. A failed load changes
  // nothing.
  bool Load(std::string_view data, size_t& position);
  void Clear();
  // Forgets one type; fields using it are skipped until it comes back.
  void Remove(std::string_view name);

  // By full name, with or without the leading dot.
  const Type* Find(std::string_view name) const;
  Type* FindMutable(std::string_view name);
  // Types in load order.
  const std::vector<Type*>& Order() const { return m_Order; }
  // The message or enum type of a field (nullptr when not loaded).
  const Type* Sub(const Field& field) const;
  int NextNameId() const { return ++m_NameIds; }

 private:
  Type& Make(const std::string& name, bool isEnum);

  std::unordered_map<std::string, std::unique_ptr<Type>> m_Types;
  std::vector<Type*> m_Order;
  uint64_t m_Generation = 1;
  // The last name looked up (scripts name the same type call after call).
  mutable std::string m_LastName;
  mutable const Type* m_LastType = nullptr;
  mutable uint64_t m_LastGeneration = 0;
  mutable int m_NameIds = 0;
};

}  // namespace lua::pb
