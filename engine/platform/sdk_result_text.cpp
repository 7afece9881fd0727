/*
 * Writes one flat JSON object piece by piece into m_Buffer. The constructor opens it with type and
 * code, Add appends fields, and Take closes it, so Take must come last and only once.
 */
#include "engine/platform/sdk_result_text.h"

namespace engine {

namespace {
// Lengths are passed explicitly, so views need no terminating null.
rapidjson::SizeType Size(std::string_view text) { return static_cast<rapidjson::SizeType>(text.size()); }
}  // namespace

SdkResultText::SdkResultText(SdkFunctionType type, SdkResultCode code) : m_Writer(m_Buffer) {
  m_Writer.StartObject();
  // The cast picks the int64 overload; a scoped enum converts to none by itself.
  Add("type", static_cast<std::int64_t>(type));
  Add("code", static_cast<std::int64_t>(code));
}

SdkResultText& SdkResultText::Add(std::string_view key, std::string_view value) {
  m_Writer.Key(key.data(), Size(key));
  m_Writer.String(value.data(), Size(value));
  return *this;
}

SdkResultText& SdkResultText::Add(std::string_view key, std::int64_t value) {
  m_Writer.Key(key.data(), Size(key));
  m_Writer.Int64(value);
  return *this;
}

SdkResultText& SdkResultText::Add(std::string_view key, bool value) {
  m_Writer.Key(key.data(), Size(key));
  m_Writer.Bool(value);
  return *this;
}

std::string SdkResultText::Take() {
  m_Writer.EndObject();
  return std::string(m_Buffer.GetString(), m_Buffer.GetSize());
}

}  // namespace engine
