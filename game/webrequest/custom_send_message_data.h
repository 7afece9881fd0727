// What the game attaches to every web request it makes: the request kind
// (which picks the HTTP method), the caller's message id and a JSON body,
// and the reply shape of the game's web service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "game/utility/json_helper.h"

namespace Brackenly {

enum class WebRequestMessageType : std::uint8_t {
  FrameSystem = 1,   // requests of the start-up (sent as GET)
  GameBusiness = 2,  // requests of the scripts (PUT or POST)
};

// The user data of every web request the game adds.
struct CustomSendMessageData {
  WebRequestMessageType webRequestMessageType = WebRequestMessageType::GameBusiness;
  std::int32_t handleMessageID = 0;
  std::string jsonContent;  // POST body; empty: a PUT without body
};

// The web service's reply: `code` 0 is success, `data` the payload in Base64.
struct PostCallbackMassage {
  std::int32_t code = 0;
  std::string data;
  static constexpr auto JsonFields() {
    return std::make_tuple(JsonMember("code", &PostCallbackMassage::code), JsonMember("data", &PostCallbackMassage::data));
  }
};

// Parses a reply. Throws JsonError when the text is not a JSON object with
// an integer "code" (and, when present, a string "data").
PostCallbackMassage ParsePostCallbackMassage(std::string_view text);

// Standard Base64 (RFC 4648, '=' padding required); nothing when `text` is
// not valid Base64. Whitespace is not allowed.
std::optional<std::string> DecodeBase64(std::string_view text);
// The standard Base64 form of `bytes`, padded.
std::string EncodeBase64(std::string_view bytes);

}  // namespace Brackenly
