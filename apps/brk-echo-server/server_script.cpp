/*
 * Turns the text of a JSON server script into a ServerScript and looks up reply rules and fault
 * names in the result. Load reads a file and hands its text to Parse, which walks the top-level
 * keys and passes each entry of "replies" to ParseRule. The small helpers check one value each and
 * throw through Fail, so a script is either accepted whole or ends in a ScriptError naming the
 * source and the key. Unknown keys are errors too, which catches misspellings.
 */
#include "apps/brk-echo-server/server_script.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace brkecho {
namespace {

// Pairs a script's fault name with its enum value; ParseRule searches by name and FaultName by
// value.
struct FaultEntry {
  const char* name;
  Fault fault;
};

// Fault::None has no entry, so a script can not write "none": a rule without a fault leaves the
// key out. A new Fault value needs a row here before scripts can use it and before FaultName can
// print it.
constexpr FaultEntry kFaults[] = {
    {"close", Fault::Close},
    {"close-mid-frame", Fault::CloseMidFrame},
    {"garbage-header", Fault::GarbageHeader},
    {"oversized-header", Fault::OversizedHeader},
    {"zero-id", Fault::ZeroId},
    {"stall", Fault::Stall},
    {"ignore-heartbeats", Fault::IgnoreHeartbeats},
    {"split", Fault::Split},
};

// Being noreturn lets callers go on after a failed check without an else branch. A message reads
// like "s.json: 'replies[0].repeat' must be an integer".
[[noreturn]] void Fail(const std::string& source, const std::string& key, const std::string& why) {
  throw ScriptError(source + ": '" + key + "' " + why);
}

std::int64_t Integer(const rapidjson::Value& value, const std::string& source, const std::string& key,
                     std::int64_t lo, std::int64_t hi) {
  // A number written with a fraction or exponent, such as 5.0, is stored as a double and refused
  // here.
  if (!value.IsInt64()) Fail(source, key, "must be an integer");
  const std::int64_t v = value.GetInt64();
  if (v < lo || v > hi) Fail(source, key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

// Ids are kept in 32 bits but must fit a signed 16-bit integer, for received and reply ids alike.
std::int32_t MessageId(const rapidjson::Value& value, const std::string& source, const std::string& key) {
  return static_cast<std::int32_t>(Integer(value, source, key, -32768, 32767));
}

// Decodes two digits to a byte, holding the first in `high` until the second comes. "0a FF" gives
// 0 and 10, so byte 10, then 15 and 15, so byte 255. Spaces may stand anywhere, even inside a
// pair, and an empty string gives an empty body.
std::string FromHex(const std::string& hex, const std::string& source, const std::string& key) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) Fail(source, key, "must hold hexadecimal digits only");
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  // A digit is still waiting for its partner, as the "c" in "abc".
  if (high >= 0) Fail(source, key, "must hold an even number of hexadecimal digits");
  return out;
}

// Reads the keys in whatever order they come, so checks that involve more than one key wait until
// after the loop. `at` is the rule's place in the script, such as "replies[2]", and prefixes the
// key in errors.
ReplyRule ParseRule(const rapidjson::Value& value, const std::string& source, const std::string& at,
                    std::int32_t maxPacketLength) {
  if (!value.IsObject()) Fail(source, at, "must be an object");
  ReplyRule rule;
  bool hasOn = false;
  int bodies = 0;
  for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
    const std::string name = it->name.GetString();
    const std::string key = at + "." + name;
    const rapidjson::Value& v = it->value;
    if (name == "on") {
      rule.On = MessageId(v, source, key);
      hasOn = true;
    } else if (name == "id") {
      rule.ReplyId = MessageId(v, source, key);
    } else if (name == "echo") {
      if (!v.IsBool()) Fail(source, key, "must be true or false");
      rule.Echo = v.GetBool();
    } else if (name == "body") {
      if (!v.IsString()) Fail(source, key, "must be a string");
      rule.Body.assign(v.GetString(), v.GetStringLength());
      ++bodies;
    } else if (name == "bodyHex") {
      if (!v.IsString()) Fail(source, key, "must be a string");
      rule.Body = FromHex(v.GetString(), source, key);
      ++bodies;
    } else if (name == "bodySize") {
      // The range check comes before the resize, so a huge bodySize is refused without allocating
      // it.
      const auto size = static_cast<std::size_t>(Integer(v, source, key, 0, maxPacketLength));
      rule.Body.resize(size);
      // A fixed pattern makes shifted or lost bytes visible: 0, 31, 62 and so on up to 248 at
      // index 8, then 279 % 251 = 28. It repeats after 251 bytes.
      for (std::size_t i = 0; i < size; ++i) rule.Body[i] = static_cast<char>(i * 31 % 251);
      ++bodies;
    } else if (name == "delayMs") {
      rule.DelayMs = static_cast<int>(Integer(v, source, key, 0, 3600000));
    } else if (name == "repeat") {
      rule.Repeat = static_cast<int>(Integer(v, source, key, 1, 100000));
    } else if (name == "fault") {
      if (!v.IsString()) Fail(source, key, "must be a string");
      const std::string text = v.GetString();
      bool known = false;
      for (const FaultEntry& entry : kFaults) {
        if (text == entry.name) {
          rule.FaultKind = entry.fault;
          known = true;
        }
      }
      if (!known) Fail(source, key, "names no fault: '" + text + "'");
    } else {
      Fail(source, key, "is not a known key");
    }
  }
  if (!hasOn) Fail(source, at + ".on", "is missing");
  // "echo": false beside a body is accepted, since only a true Echo competes with it.
  if (bodies > 1 || (bodies == 1 && rule.Echo)) Fail(source, at, "may give only one of body, bodyHex, bodySize, echo");
  // Matters for "body" and "bodyHex"; a bodySize has already been held to this limit.
  if (rule.Body.size() > static_cast<std::size_t>(maxPacketLength)) Fail(source, at + ".body", "is longer than maxPacketLength");
  return rule;
}

}  // namespace

// Returns string literals, so the pointer stays valid for the whole run and the caller frees
// nothing.
const char* FaultName(Fault fault) {
  for (const FaultEntry& entry : kFaults)
    if (entry.fault == fault) return entry.name;
  return "none";
}

// Rules are tried in script order, so a later rule with the same "on" is never reached. The
// pointer goes into Replies and is valid only while that vector is unchanged.
const ReplyRule* ServerScript::Find(std::int32_t id) const {
  for (const ReplyRule& rule : Replies)
    if (rule.On == id) return &rule;
  return nullptr;
}

ServerScript ServerScript::Parse(const std::string& json, const std::string& source) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  if (doc.HasParseError()) {
    throw ScriptError(source + ": not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " +
                      rapidjson::GetParseError_En(doc.GetParseError()));
  }
  if (!doc.IsObject()) throw ScriptError(source + ": the script must be a JSON object");
  ServerScript script;
  // maxPacketLength first: body sizes are checked against it.
  if (doc.HasMember("maxPacketLength")) {
    script.MaxPacketLength = static_cast<std::int32_t>(
        Integer(doc["maxPacketLength"], source, "maxPacketLength", 0, std::numeric_limits<std::int32_t>::max()));
  }
  for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
    const std::string name = it->name.GetString();
    const rapidjson::Value& v = it->value;
    // Already read above; without this skip it would fall through to the unknown-key error.
    if (name == "maxPacketLength") continue;
    if (name == "echo") {
      if (!v.IsBool()) Fail(source, name, "must be true or false");
      script.EchoUnmatched = v.GetBool();
    } else if (name == "heartbeat") {
      if (!v.IsObject()) Fail(source, name, "must be an object");
      // A heartbeat object holding just a replyId would have no id to trigger on, so it is
      // refused.
      if (!v.HasMember("id")) Fail(source, "heartbeat.id", "is missing");
      for (auto h = v.MemberBegin(); h != v.MemberEnd(); ++h) {
        const std::string key = std::string("heartbeat.") + h->name.GetString();
        if (key == "heartbeat.id") {
          script.HeartbeatId = MessageId(h->value, source, key);
        } else if (key == "heartbeat.replyId") {
          script.HeartbeatReplyId = MessageId(h->value, source, key);
        } else {
          Fail(source, key, "is not a known key");
        }
      }
    } else if (name == "replies") {
      if (!v.IsArray()) Fail(source, name, "must be an array");
      for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        script.Replies.push_back(
            ParseRule(v[i], source, "replies[" + std::to_string(i) + "]", script.MaxPacketLength));
      }
    } else {
      Fail(source, name, "is not a known key");
    }
  }
  return script;
}

// The path doubles as the source name in errors. An empty file is not valid JSON and so fails in
// Parse.
ServerScript ServerScript::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(path + ": cannot open the script");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

}  // namespace brkecho
