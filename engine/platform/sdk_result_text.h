// Builds the JSON result texts of the desktop SDK: {"type":N,"code":C,...}
// with fields in the order they are added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/platform/sdk_methods.h"

namespace engine {

// Result codes shared by every result text.
enum class SdkResultCode : std::int32_t { Success = 0, Fail = 1, Cancel = 2 };

class SdkResultText {
 public:
  SdkResultText(SdkFunctionType type, SdkResultCode code);

  SdkResultText& Add(std::string_view key, std::string_view value);
  SdkResultText& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
  SdkResultText& Add(std::string_view key, std::int64_t value);
  SdkResultText& Add(std::string_view key, std::int32_t value) { return Add(key, static_cast<std::int64_t>(value)); }
  SdkResultText& Add(std::string_view key, bool value);

  // The finished text; the builder is spent afterwards.
  std::string Take();

 private:
  rapidjson::StringBuffer m_Buffer;
  rapidjson::Writer<rapidjson::StringBuffer> m_Writer;
};

}  // namespace engine
