// What the development game server does with the frames it receives: echo
// them, answer heartbeats, and reply or misbehave on chosen message ids, as
// read from a JSON script (docs/running.md describes the keys).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brkecho {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deliberate faults a reply rule can ask for.
enum class Fault {
  None,
  Close,             // close the connection in order
  CloseMidFrame,     // send a header and half its body, then close
  GarbageHeader,     // send a header with a negative body length
  OversizedHeader,   // send a header announcing a body of 2147483647 bytes
  ZeroId,            // send a well-formed frame whose id is 0
  Stall,             // stop reading and writing on the connection (it stays open)
  IgnoreHeartbeats,  // stop answering heartbeats on the connection
  Split,             // send the reply frame one byte per write
};

struct ReplyRule {
  std::int32_t On = 0;                  // the received message id that triggers the rule
  std::optional<std::int32_t> ReplyId;  // id of the reply (default: On)
  bool Echo = false;                    // reply with the received body
  std::string Body;                     // else this body ("body", "bodyHex" or "bodySize")
  int DelayMs = 0;                      // wait before replying
  int Repeat = 1;                       // replies sent, written in one go
  Fault FaultKind = Fault::None;
};

struct ServerScript {
  bool EchoUnmatched = true;                 // frames no rule matches come back unchanged
  std::optional<std::int32_t> HeartbeatId;   // frames with this id are heartbeats
  std::optional<std::int32_t> HeartbeatReplyId;  // id of the answer (default: HeartbeatId)
  std::int32_t MaxPacketLength = 4 * 1024 * 1024;
  std::vector<ReplyRule> Replies;

  // The first rule for `id`, or null.
  const ReplyRule* Find(std::int32_t id) const;

  // Parses a script; errors name `sourceName` and the key.
  static ServerScript Parse(const std::string& json, const std::string& sourceName);
  static ServerScript Load(const std::string& path);
};

const char* FaultName(Fault fault);

}  // namespace brkecho
