// The development server's JSON script: what it reads, and errors that name
// the file and the key.
#include <gmock/gmock.h>

#include "apps/brk-echo-server/server_script.h"

namespace brkecho {
namespace {

using ::testing::HasSubstr;

// Feeds JSON text to ServerScript::Parse and checks both outcomes: the settings and reply rules
// read from a good script, and the ScriptError raised for a bad one. The good script sets
// top-level values, then looks its rules up by message id through Find, which gives null for an id
// without a rule. The bad scripts run through one table of input and expected message. The name
// "s.json" is just a label passed to Parse, so that the messages can be checked for it.
TEST(ServerScriptTest, ReadsRepliesHeartbeatsAndFaults) {
  const ServerScript script = ServerScript::Parse(R"({
    "echo": false, "maxPacketLength": 100, "heartbeat": { "id": 1, "replyId": 2 },
    "replies": [ { "on": 10, "id": 11, "bodyHex": "0a 03 61 62 63", "delayMs": 5, "repeat": 2 },
                 { "on": 12, "bodySize": 4 }, { "on": 13, "echo": true }, { "on": 14, "fault": "close-mid-frame" },
                 { "on": 10, "body": "shadowed" } ] })", "s.json");
  EXPECT_FALSE(script.EchoUnmatched);
  EXPECT_EQ(script.MaxPacketLength, 100);
  EXPECT_EQ(script.HeartbeatId, 1);
  EXPECT_EQ(script.HeartbeatReplyId, 2);
  const ReplyRule* rule = script.Find(10);  // the first rule for an id wins
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->ReplyId, 11);
  // The literal is in two parts because a hex escape takes in as many hex digits as follow, so
  // "\x03abc" would be read as one oversized character.
  EXPECT_EQ(rule->Body, std::string("\x0a\x03" "abc"));
  EXPECT_EQ(rule->DelayMs, 5);
  EXPECT_EQ(rule->Repeat, 2);
  // A bodySize body is a pattern rising by 31 per byte: 0, 31, 62, 93 for size 4. The explicit
  // length is needed because the first byte is zero and would otherwise end the string at once.
  EXPECT_EQ(script.Find(12)->Body, std::string("\x00\x1f\x3e\x5d", 4));
  EXPECT_TRUE(script.Find(13)->Echo);
  EXPECT_EQ(script.Find(14)->FaultKind, Fault::CloseMidFrame);
  EXPECT_EQ(script.Find(99), nullptr);
}

TEST(ServerScriptTest, ErrorsNameTheFileAndTheKey) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[1]", "s.json: the script must be a JSON object"},
      {"{ \"replies\": [ { \"on\": 5, \"fault\": \"crash\" } ] }", "s.json: 'replies[0].fault' names no fault: 'crash'"},
      {"{ \"replies\": [ { \"id\": 5 } ] }", "s.json: 'replies[0].on' is missing"},
      {"{ \"replies\": [ { \"on\": 40000 } ] }", "s.json: 'replies[0].on' must be from -32768 to 32767"},
      {"{ \"replies\": [ { \"on\": 1, \"body\": \"a\", \"echo\": true } ] }", "may give only one of body"},
      {"{ \"replies\": [ { \"on\": 1, \"bodyHex\": \"abc\" } ] }", "'replies[0].bodyHex' must hold an even number"},
      {"{ \"maxPacketLength\": 4, \"replies\": [ { \"on\": 1, \"body\": \"hello\" } ] }", "is longer than maxPacketLength"},
      {"{ \"heartbeat\": { \"replyId\": 3 } }", "s.json: 'heartbeat.id' is missing"},
      {"{ \"heartbat\": { \"id\": 3 } }", "s.json: 'heartbat' is not a known key"},
      {"{ \"echo\": ", "s.json: not valid JSON at offset"},
  };
  // Some entries hold the message from the file name on, others just a telling part of it, hence
  // the substring match.
  for (const auto& [json, message] : cases) {
    try {
      ServerScript::Parse(json, "s.json");
      ADD_FAILURE() << "accepted " << json;
    } catch (const ScriptError& error) {
      EXPECT_THAT(error.what(), HasSubstr(message)) << json;
    }
  }
  EXPECT_THROW(ServerScript::Load("/nonexistent/script.json"), ScriptError);
}

}  // namespace
}  // namespace brkecho
