// How the game's agent turns a request description into method, body and
// headers (the wire itself is tested through the Lua helper).
#include "game/webrequest/brk_web_request_agent_helper.h"

#include <gtest/gtest.h>

#include "framework/core/exception.h"
#include "game/webrequest/custom_send_message_data.h"

namespace Brackenly {
namespace {

using framework::HttpMethod;

std::string HeaderOf(const framework::HttpTransferRequest& t, const std::string& name) {
  // The marker tells a missing header from one that is present but empty. The name must match
  // exactly, including case, and if it occurs twice the later value is returned.
  std::string found = "<none>";
  for (const auto& h : t.Headers)
    if (h.Name == name) found = h.Value;
  return found;
}

// One request description and the transfer expected from it. The type and the JSON text choose the
// method: FrameSystem gives a GET even with JSON, other messages give a POST with JSON and a PUT
// without.
struct Case {
  const char* what;
  WebRequestMessageType type;
  const char* json;
  bool postData;
  // An empty string means that no authorization header may appear in the transfer.
  const char* authorization;
  HttpMethod method;
  const char* body;
  const char* contentType;  // the transfer's own content type
  // Checked apart from the content type above, because an authorised JSON post carries both: JSON
  // as the transfer's type and octet-stream as an explicit header.
  const char* contentTypeHeader;
};

TEST(BRKWebRequestAgentHelperTest, ChoosesMethodBodyAndHeaders) {
  const Case cases[] = {
      {"version check", WebRequestMessageType::FrameSystem, "", false, "", HttpMethod::Get, "", "", "<none>"},
      {"frame system even with json", WebRequestMessageType::FrameSystem, "{}", false, "", HttpMethod::Get, "", "", "<none>"},
      {"json post", WebRequestMessageType::GameBusiness, R"({"a":1})", false, "", HttpMethod::Post, R"({"a":1})",
       "application/json;charset=utf-8", "<none>"},
      {"empty json is an empty put", WebRequestMessageType::GameBusiness, "", false, "", HttpMethod::Put, "", "", "<none>"},
      {"binary put", WebRequestMessageType::GameBusiness, "", true, "", HttpMethod::Put, "bin", "", "<none>"},
      {"authorised post", WebRequestMessageType::GameBusiness, "{}", false, "secret", HttpMethod::Post, "{}",
       "application/json;charset=utf-8", "application/octet-stream"},
      {"authorised put", WebRequestMessageType::GameBusiness, "", true, "secret", HttpMethod::Put, "bin", "",
       "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string authorization = c.authorization;
    // The helper receives a callback, not the text itself. The lambda refers to the local string,
    // which is declared first and so outlives the helper.
    BRKWebRequestAgentHelper helper([&] { return authorization; });
    framework::WebRequestParams params;
    params.WebRequestUri = "http://127.0.0.1:1/x";
    // PostData stays unset in the other rows, so "bin" can appear as a body just where the row
    // asks for it.
    if (c.postData) params.PostData = std::string("bin");
    params.UserData = CustomSendMessageData{c.type, 5, c.json};
    const framework::HttpTransferRequest t = helper.PrepareTransfer(params, 12.0F);
    EXPECT_EQ(t.Method, c.method);
    EXPECT_EQ(t.Body, c.body);
    EXPECT_EQ(t.ContentType, c.contentType);
    EXPECT_EQ(HeaderOf(t, "Content-Type"), c.contentTypeHeader);
    EXPECT_EQ(HeaderOf(t, "authorization"), *c.authorization ? c.authorization : "<none>");
    EXPECT_FLOAT_EQ(t.TimeoutSeconds, 12.0F);
  }
}

TEST(BRKWebRequestAgentHelperTest, RefusesARequestWithoutTheGamesUserData) {
  BRKWebRequestAgentHelper helper([] { return std::string(); });
  framework::WebRequestParams params;
  params.WebRequestUri = "http://127.0.0.1:1/x";
  // An int is present but has the wrong type, so the helper must check what the user data holds
  // and not merely that there is some.
  params.UserData = 5;
  try {
    helper.PrepareTransfer(params, 1.0F);
    FAIL() << "expected an exception";
  } catch (const framework::FrameworkException& e) {
    EXPECT_NE(std::string(e.what()).find("http://127.0.0.1:1/x"), std::string::npos) << e.what();
  }
}

TEST(PostCallbackMassageTest, Base64RoundTripsAndRefusesBadText) {
  // The literal is split after \xff because "abc" would otherwise be read as more hex digits. The
  // explicit length of 6 keeps the leading zero byte.
  const std::string bytes("\0\x01\xff" "abc", 6);
  EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
  EXPECT_EQ(DecodeBase64(""), std::string());
  // Four times "A" is 24 zero bits, so three zero bytes come out. Empty text above is a valid
  // result too, not a failure.
  EXPECT_EQ(DecodeBase64("AAAA"), std::string(3, '\0'));
  // In order: a wrong length, data after padding, characters outside the alphabet, padding before
  // the last group, and a space.
  for (const char* bad : {"A", "AA=A", "@@@@", "AAA=AAAA", "AA A"}) EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

}  // namespace
}  // namespace Brackenly
