// Objects to JSON text and back, on RapidJSON. Supported: bool, integers,
// float/double, std::string, std::vector<T>, std::map<std::string, T>,
// std::optional<T> (null when empty), and structs that list their members:
//
//   struct Reward {
//     std::string id; int count = 0;
//     static constexpr auto JsonFields() {
//       return std::make_tuple(JsonMember("id", &Reward::id), JsonMember("count", &Reward::count));
//     }
//   };
//
// Reading is lenient about members (missing ones keep their defaults,
// unknown ones are ignored) and strict about types (a wrong type fails,
// naming the member's path).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Brackenly {

class JsonError : public std::runtime_error {
 public:
  explicit JsonError(const std::string& message) : std::runtime_error(message) {}
};

template <class C, class M>
struct JsonMemberOf {
  const char* name;
  M C::*member;
};
// One member of a struct's JsonFields() list.
template <class C, class M>
constexpr JsonMemberOf<C, M> JsonMember(const char* name, M C::*member) {
  return {name, member};
}

namespace json_detail {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

[[noreturn]] void ThrowType(const std::string& path, const char* expected);
[[noreturn]] void ThrowWrite(const std::string& path, const char* problem);
std::string MemberPath(const std::string& path, const char* name);
std::string ElementPath(const std::string& path, std::size_t index);
// Parses `json` into `doc`; throws JsonError with the reason and offset.
void Parse(rapidjson::Document& doc, std::string_view json);

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class T>
struct IsMap<std::map<std::string, T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
concept HasFields = requires { T::JsonFields(); };

template <class T>
void Write(Writer& w, const T& value, const std::string& path);
template <class T>
void Read(const rapidjson::Value& v, T& out, const std::string& path);

template <class T>
void Write(Writer& w, const T& value, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    w.Bool(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    w.Int64(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    w.Uint64(static_cast<std::uint64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!w.Double(static_cast<double>(value))) ThrowWrite(path, "NaN and infinity have no JSON form");
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  } else if constexpr (IsOptional<T>::value) {
    if (value) Write(w, *value, path); else w.Null();
  } else if constexpr (IsVector<T>::value) {
    w.StartArray();
    for (std::size_t i = 0; i < value.size(); ++i) {
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        w.Bool(value[i]);
      } else {
        Write(w, value[i], path);
      }
    }
    w.EndArray();
  } else if constexpr (IsMap<T>::value) {
    w.StartObject();
    for (const auto& [key, item] : value) {
      w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
      Write(w, item, MemberPath(path, key.c_str()));
    }
    w.EndObject();
  } else {
    static_assert(HasFields<T>, "JsonHelper: give the type a static JsonFields() list");
    w.StartObject();
    std::apply([&](const auto&... m) {
      ((w.Key(m.name), Write(w, value.*(m.member), MemberPath(path, m.name))), ...);
    }, T::JsonFields());
    w.EndObject();
  }
}

template <class T>
void Read(const rapidjson::Value& v, T& out, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.IsBool()) ThrowType(path, "a boolean");
    out = v.GetBool();
  } else if constexpr (std::is_integral_v<T>) {
    if (v.IsInt64() && std::is_signed_v<T>) {
      const std::int64_t n = v.GetInt64();
      if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          n > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        ThrowType(path, "an integer in range");
      }
      out = static_cast<T>(n);
    } else if (v.IsUint64()) {
      const std::uint64_t n = v.GetUint64();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) ThrowType(path, "an integer in range");
      out = static_cast<T>(n);
    } else {
      ThrowType(path, std::is_signed_v<T> ? "an integer" : "a non-negative integer");
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.IsNumber()) ThrowType(path, "a number");
    out = static_cast<T>(v.GetDouble());
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.IsString()) ThrowType(path, "a string");
    out.assign(v.GetString(), v.GetStringLength());
  } else if constexpr (IsOptional<T>::value) {
    if (v.IsNull()) {
      out.reset();
    } else {
      Read(v, out.emplace(), path);
    }
  } else if constexpr (IsVector<T>::value) {
    if (!v.IsArray()) ThrowType(path, "an array");
    out.clear();
    out.reserve(v.Size());
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
      typename T::value_type item{};
      Read(v[i], item, ElementPath(path, i));
      out.push_back(std::move(item));
    }
  } else if constexpr (IsMap<T>::value) {
    if (!v.IsObject()) ThrowType(path, "an object");
    out.clear();
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
      std::string key(it->name.GetString(), it->name.GetStringLength());
      Read(it->value, out[key], MemberPath(path, key.c_str()));
    }
  } else {
    static_assert(HasFields<T>, "JsonHelper: give the type a static JsonFields() list");
    if (!v.IsObject()) ThrowType(path, "an object");
    std::apply([&](const auto&... m) {
      ((v.HasMember(m.name) ? Read(v[m.name], out.*(m.member), MemberPath(path, m.name)) : void()), ...);
    }, T::JsonFields());
  }
}

}  // namespace json_detail

class JsonHelper {
 public:
  // `obj` as compact JSON text. Throws JsonError for NaN or infinity.
  template <class T>
  static std::string ToJson(const T& obj) {
    rapidjson::StringBuffer buffer;
    json_detail::Writer writer(buffer);
    json_detail::Write(writer, obj, "$");
    return std::string(buffer.GetString(), buffer.GetSize());
  }

  // A T read from `json`. Throws JsonError naming the problem: invalid JSON
  // (reason and offset) or a value of the wrong type (its path, "$.a[2]").
  template <class T>
  static T ToObject(std::string_view json) {
    rapidjson::Document doc;
    json_detail::Parse(doc, json);
    T out{};
    json_detail::Read(doc, out, "$");
    return out;
  }

  // Reading into a type known only at run time is not supported; always
  // throws JsonError("ToObject(Type objectType, string json)").
  [[noreturn]] static void ToObject(const std::type_info& objectType, std::string_view json);
};

}  // namespace Brackenly
