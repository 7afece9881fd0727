// Reading FileDescriptorSets into our type model. Only the wire format and
// what encoding and decoding need are checked; no proto2/proto3 rule is.
#include "lua/modules/protobuf/pb_schema.h"

#include <algorithm>
#include <functional>
#include <map>

#include <google/protobuf/descriptor.pb.h>

namespace lua::pb {
namespace {

namespace gp = google::protobuf;

// Descriptors write resolved type names as ".pkg.Msg" while the schema's keys carry no leading
// dot. The result views the caller's bytes, so it must not outlive them.
std::string_view StripDot(std::string_view name) {
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return name;
}

std::string Join(const std::string& scope, const std::string& name) {
  return scope.empty() ? name : scope + "." + name;
}

// Adds seven bits per byte, lowest group first: AC 02 gives 0x2c + (2 << 7) = 300. Returns false
// when the input ends inside a varint or a tenth byte still has its continuation bit; `p` has
// moved by then.
bool ReadVarint(const unsigned char*& p, const unsigned char* end, uint64_t& out) {
  out = 0;
  for (int shift = 0; shift < 64 && p < end; shift += 7) {
    const unsigned char b = *p++;
    out |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

// The parsed file descriptors of one load, checked before any type changes.
bool CheckField(const gp::FieldDescriptorProto& f, bool extension) {
  if (!f.has_name()) return false;
  // An unset type reads as TYPE_DOUBLE here and passes; MakeField settles such fields later from
  // has_type().
  if ((f.type() == gp::FieldDescriptorProto::TYPE_MESSAGE || f.type() == gp::FieldDescriptorProto::TYPE_ENUM) &&
      f.type_name().empty()) {
    return false;
  }
  return !extension || !f.extendee().empty();
}

bool CheckEnum(const gp::EnumDescriptorProto& e) {
  if (!e.has_name()) return false;
  for (const auto& v : e.value()) {
    if (!v.has_name()) return false;
  }
  return true;
}

// Recurses through nested types, so one unnamed field, enum or enum value at any depth makes the
// whole load fail before the schema is touched.
bool CheckMessage(const gp::DescriptorProto& m) {
  if (!m.has_name()) return false;
  for (const auto& f : m.field()) {
    if (!CheckField(f, false)) return false;
  }
  for (const auto& f : m.extension()) {
    if (!CheckField(f, true)) return false;
  }
  for (const auto& n : m.nested_type()) {
    if (!CheckMessage(n)) return false;
  }
  for (const auto& e : m.enum_type()) {
    if (!CheckEnum(e)) return false;
  }
  return true;
}

bool CheckFile(const gp::FileDescriptorProto& file) {
  for (const auto& m : file.message_type()) {
    if (!CheckMessage(m)) return false;
  }
  for (const auto& e : file.enum_type()) {
    if (!CheckEnum(e)) return false;
  }
  for (const auto& f : file.extension()) {
    if (!CheckField(f, true)) return false;
  }
  return true;
}

// Length-delimited and group values can't be packed, since a packed run holds bare scalars with no
// tag between them.
bool IsPackableType(int type) {
  return type != kString && type != kBytes && type != kMessage && type != kGroup && type != kTypeNone;
}

}  // namespace

const char* TypeName(int type) {
  static const char* const kNames[] = {"",       "double", "float",  "int64",    "uint64",   "int32",  "fixed64",
                                       "fixed32", "bool",  "string", "group",    "message",  "bytes",  "uint32",
                                       "enum",   "sfixed32", "sfixed64", "sint32", "sint64"};
  return type >= 0 && type <= kSInt64 ? kNames[type] : "";
}

const Field* Type::FindField(std::string_view name) const {
  const auto it = m_FieldByName.find(std::string(name));
  return it == m_FieldByName.end() ? nullptr : &fields[it->second];
}

const Field* Type::FindField(int32_t number) const {
  if (number >= 0 && static_cast<size_t>(number) < m_Dense.size()) {
    // Slots hold index + 1, so a field at index 2 is stored as 3 and 0 means no field.
    const uint16_t i = m_Dense[static_cast<size_t>(number)];
    return i ? &fields[i - 1] : nullptr;
  }
  const auto it = m_FieldByNumber.find(number);
  return it == m_FieldByNumber.end() ? nullptr : &fields[it->second];
}

// Keeps names and numbers unique within the type. With a=1 and b=2 present, setting b=1 matches
// two fields: a is removed, then b is overwritten, leaving only b=1. Pointers to fields obtained
// earlier must not be used after this call.
void Type::SetField(Field field) {
  const Field* byName = FindField(field.name);
  const Field* byNumber = FindField(field.number);
  if (byName && byNumber && byName != byNumber) {
    RemoveField(byNumber);
    // The removal shifted later elements down, so the earlier pointer may now refer to a different
    // field.
    byName = FindField(field.name);
  }
  const Field* old = byName ? byName : byNumber;
  if (old) {
    // Overwriting in place keeps the field's position in declaration order.
    fields[static_cast<size_t>(old - fields.data())] = std::move(field);
  } else {
    fields.push_back(std::move(field));
  }
  Reindex();
}

// `field` must point into this type's own `fields`, because its index comes from pointer
// subtraction.
void Type::RemoveField(const Field* field) {
  fields.erase(fields.begin() + (field - fields.data()));
  Reindex();
}

const EnumValue* Type::FindValue(std::string_view name) const {
  for (const EnumValue& v : values) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

const EnumValue* Type::FindValue(int32_t number) const {
  // Searching backwards makes the last declared alias win, which is why the order of `values`
  // matters to Builder::Enum.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (it->number == number) return &*it;
  }
  return nullptr;
}

// Rebuilds every lookup table from `fields`. It must run after any change to a field's name,
// number or position, since the tables store indexes.
void Type::Reindex() {
  m_FieldByName.clear();
  m_FieldByNumber.clear();
  byNumber.clear();
  m_Dense.assign(64, 0);
  for (size_t i = 0; i < fields.size(); ++i) {
    m_FieldByName[fields[i].name] = i;
    m_FieldByNumber[fields[i].number] = i;
    byNumber.push_back(i);
    if (fields[i].number >= 0 && fields[i].number < 64 && i < 0xffff) {
      m_Dense[static_cast<size_t>(fields[i].number)] = static_cast<uint16_t>(i + 1);
    }
  }
  std::sort(byNumber.begin(), byNumber.end(),
            [this](size_t a, size_t b) { return fields[a].number < fields[b].number; });
}

// Finds or creates. `isEnum` only applies to a new type; an existing one is returned unchanged, so
// a second load merges into it. Types are held by unique_ptr, so the reference stays valid while
// further types are added.
Type& Schema::Make(const std::string& name, bool isEnum) {
  auto& slot = m_Types[name];
  if (!slot) {
    slot = std::make_unique<Type>();
    slot->name = name;
    const size_t dot = name.rfind('.');
    slot->base = dot == std::string::npos ? name : name.substr(dot + 1);
    slot->isEnum = isEnum;
    m_Order.push_back(slot.get());
  }
  return *slot;
}

const Type* Schema::Find(std::string_view name) const {
  name = StripDot(name);
  // Misses are cached as well as hits. The generation is compared first because the cached pointer
  // may belong to a type that has since been removed.
  if (m_LastGeneration == m_Generation && name == m_LastName) return m_LastType;
  m_LastName.assign(name.data(), name.size());
  const auto it = m_Types.find(m_LastName);
  m_LastType = it == m_Types.end() ? nullptr : it->second.get();
  m_LastGeneration = m_Generation;
  return m_LastType;
}

Type* Schema::FindMutable(std::string_view name) {
  const auto it = m_Types.find(std::string(StripDot(name)));
  return it == m_Types.end() ? nullptr : it->second.get();
}

const Type* Schema::Sub(const Field& field) const {
  // Each field caches its lookup, including a null result, until a load, removal or clear changes
  // the generation. This avoids a name lookup per use.
  if (field.subGeneration != m_Generation) {
    field.sub = Find(field.typeName);
    field.subGeneration = m_Generation;
  }
  return field.sub;
}

void Schema::Clear() {
  m_Types.clear();
  m_Order.clear();
  // Cached type pointers in Find and Sub now dangle; the new generation keeps them from being
  // returned.
  ++m_Generation;
}

void Schema::Remove(std::string_view name) {
  const auto it = m_Types.find(std::string(StripDot(name)));
  if (it == m_Types.end()) return;
  // The order list holds plain pointers, so the entry has to go while the map still owns the type.
  m_Order.erase(std::find(m_Order.begin(), m_Order.end(), it->second.get()));
  m_Types.erase(it);
  ++m_Generation;
}

namespace {

// Adds the types of checked descriptors to a schema.
class Builder {
 public:
  Builder(Schema& schema, const std::function<Type&(const std::string&, bool)>& make)
      : m_Schema(schema), m_Make(make) {}

  void File(const gp::FileDescriptorProto& file) {
    const bool proto3 = file.syntax() == "proto3";
    const std::string& scope = file.package();
    for (const auto& e : file.enum_type()) Enum(e, scope);
    for (const auto& m : file.message_type()) Message(m, scope, proto3);
    for (const auto& f : file.extension()) Extension(f, scope, proto3);
  }

  // Makes an empty type for every type name no loaded type answers.
  void Placeholders() {
    // Runs after all files are built, so a reference to a type defined in a later file finds the
    // real one and gets no placeholder.
    for (const auto& [name, isEnum] : m_Referenced) {
      if (!m_Schema.Find(name)) m_Make(name, isEnum);
    }
  }

 private:
  void Enum(const gp::EnumDescriptorProto& e, const std::string& scope) {
    Type& t = m_Make(Join(scope, e.name()), true);
    t.isEnum = true;
    for (const auto& v : e.value()) {
      auto same = std::find_if(t.values.begin(), t.values.end(), [&](const EnumValue& x) { return x.name == v.name(); });
      // A value loaded again moves to the end, so it counts as the last declared when its number
      // is aliased.
      if (same != t.values.end()) t.values.erase(same);
      t.values.push_back({v.name(), v.number()});
    }
  }

  void Message(const gp::DescriptorProto& m, const std::string& scope, bool proto3) {
    const std::string name = Join(scope, m.name());
    Type& t = m_Make(name, false);
    t.isEnum = false;
    t.proto3 = proto3;
    t.isMap = m.options().map_entry();
    // Existing oneofs keep their indexes because fields already refer to them. If the type has {a,
    // b} and the descriptor lists {b, c}, the map is {1, 2} and the type ends with {a, b, c}.
    std::vector<int> oneofMap;  // descriptor oneof index to ours
    for (const auto& o : m.oneof_decl()) {
      auto it = std::find(t.oneofs.begin(), t.oneofs.end(), o.name());
      if (it == t.oneofs.end()) it = t.oneofs.insert(t.oneofs.end(), o.name());
      oneofMap.push_back(static_cast<int>(it - t.oneofs.begin()));
    }
    for (const auto& f : m.field()) {
      Field field = MakeField(f, proto3);
      // A proto3 `optional` field sits in a synthetic oneof of its own; it is left out here and
      // marked by `presence` instead.
      if (f.has_oneof_index() && !f.proto3_optional() && f.oneof_index() >= 0 &&
          f.oneof_index() < static_cast<int>(oneofMap.size())) {
        field.oneof = oneofMap[static_cast<size_t>(f.oneof_index())];
      }
      t.SetField(std::move(field));
    }
    for (const auto& e : m.enum_type()) Enum(e, name);
    for (const auto& n : m.nested_type()) Message(n, name, proto3);
    for (const auto& f : m.extension()) Extension(f, name, proto3);
  }

  void Extension(const gp::FieldDescriptorProto& f, const std::string&, bool proto3) {
    // Creates the extendee when it is not loaded yet. A later definition of that message then adds
    // its fields to the same type.
    Type& extendee = m_Make(std::string(StripDot(f.extendee())), false);
    extendee.SetField(MakeField(f, proto3));
  }

  Field MakeField(const gp::FieldDescriptorProto& f, bool proto3) {
    Field field;
    field.name = f.name();
    field.number = f.number();
    field.type = f.has_type() ? static_cast<int>(f.type()) : kTypeNone;
    field.typeName = std::string(StripDot(f.type_name()));
    if (!field.typeName.empty()) {
      if (field.type == kTypeNone) field.type = kMessage;  // a name without a type: a message
      // Remembers whether the name was used as an enum, so that a placeholder gets the right kind.
      // The first reference decides.
      m_Referenced.emplace(field.typeName, field.type == kEnum);
    }
    field.repeated = f.label() == gp::FieldDescriptorProto::LABEL_REPEATED;
    field.hasDefault = f.has_default_value();
    field.defaultText = f.default_value();
    field.presence = proto3 && f.proto3_optional();
    if (field.repeated && IsPackableType(field.type)) {
      // An explicit option wins; otherwise repeated scalars are packed in proto3 and unpacked in
      // proto2.
      field.packed = f.options().has_packed() ? f.options().packed() : proto3;
    }
    return field;
  }

  Schema& m_Schema;
  // Held by reference, so the function object must outlive the builder; Load keeps it in a named
  // local.
  const std::function<Type&(const std::string&, bool)>& m_Make;
  std::map<std::string, bool> m_Referenced;
};

}  // namespace

bool Schema::Load(std::string_view data, size_t& position) {
  const auto* begin = reinterpret_cast<const unsigned char*>(data.data());
  const auto* end = begin + data.size();
  const auto* p = begin;
  std::vector<gp::FileDescriptorProto> files;
  while (p < end) {
    // Set at the start of each record, so a failure reports the record and not the exact byte. If
    // the first record takes 7 bytes and the second is bad, the position is 8.
    position = static_cast<size_t>(p - begin) + 1;
    uint64_t tag = 0;
    uint64_t len = 0;
    if (!ReadVarint(p, end, tag)) return false;
    switch (tag & 7) {
      // Wire type 0 is a varint, 1 is eight bytes, 5 is four bytes and 2 is length-prefixed. Group
      // markers (3 and 4) fail the load.
      case 0:
        if (!ReadVarint(p, end, len)) return false;
        break;
      case 1:
      case 5: {
        const size_t n = (tag & 7) == 1 ? 8 : 4;
        if (static_cast<size_t>(end - p) < n) return false;
        p += n;
        break;
      }
      case 2:
        // The length is read first, which advances `p`, so the comparison is against the bytes
        // left after the prefix.
        if (!ReadVarint(p, end, len) || len > static_cast<uint64_t>(end - p)) return false;
        // Field 1 of a FileDescriptorSet is `file`; other fields are skipped.
        if ((tag >> 3) == 1) {
          files.emplace_back();
          if (!files.back().ParsePartialFromArray(p, static_cast<int>(len)) || !CheckFile(files.back())) return false;
        }
        p += len;
        break;
      default: return false;
    }
  }
  position = data.size() + 1;
  // Make is private to Schema, and the lambda lends the builder access to it.
  std::function<Type&(const std::string&, bool)> make = [this](const std::string& name, bool isEnum) -> Type& {
    return Make(name, isEnum);
  };
  Builder builder(*this, make);
  // Building starts only once every record has been parsed and checked, as nothing here can undo a
  // partly built schema.
  for (const auto& file : files) builder.File(file);
  builder.Placeholders();
  // Lookups cached as missing, including those made by Placeholders, must be retried now that the
  // types exist.
  ++m_Generation;
  return true;
}

}  // namespace lua::pb
