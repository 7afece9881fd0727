// Malformed wire data raises a Lua error naming the problem; never a crash.
#include <gmock/gmock.h>

#include "tests/lua/modules/module_fixture.h"

namespace moduletest {
namespace {

using ::testing::HasSubstr;
using PbMalformedTest = ModuleTest;

std::string Varint(size_t v) {
  std::string out;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}

// A Node whose `child` chain is `depth` levels deep.
std::string DeepNode(int depth) {
  std::string inner;
  for (int i = 0; i < depth; ++i) inner = "\x12" + Varint(inner.size()) + inner;
  return inner;
}

struct Case {
  std::string bytes;
  const char* problem;
};

TEST_F(PbMalformedTest, EveryMalformationIsALuaError) {
  const Case cases[] = {
      {std::string("\x10", 1), "truncated varint"},
      {std::string("\x10") + std::string(11, '\xff'), "varint too long"},
      {std::string("\x0a\x05" "ab", 4), "length beyond the end of the data"},
      {std::string("\x00\x01", 2), "invalid field number"},
      {std::string("\xa7\x06", 2), "invalid wire type"},
      {std::string("\x12\x01\x00", 3), "wire type does not match the field"},
      {std::string("\xa3\x06\xac\x06", 4), "mismatched end-group tag"},
      {std::string("\xa3\x06", 2), "missing end-group tag"},
      {std::string("\x0c", 1), "unexpected end-group tag"},
      {std::string("\x52\x03\x00\x00\x00", 5), "truncated fixed-size value"},
      {std::string("\x22\x02\x0a\x05", 4), "length beyond the end of the data"},
      {"\x1a" + Varint(DeepNode(150).size()) + DeepNode(150), "message nesting too deep"},
  };
  Run("assert(pb.load(schema))");
  for (const Case& c : cases) {
    env.Global().Set("data", c.bytes);
    const std::string error = RunError("pb.decode('brk.test3.Scene', data)");
    EXPECT_THAT(error, HasSubstr("pb.decode: malformed 'brk.test3.Scene' data: ")) << c.problem;
    EXPECT_THAT(error, HasSubstr(c.problem));
  }
  // Nesting within the limit decodes.
  env.Global().Set("data", DeepNode(90));
  Run("local n = pb.decode('brk.test3.Node', data); for i = 1, 90 do n = n.child end assert(n.child == nil and n.name == '')");
}

// A map entry must be length-delimited: a varint read as the entry's length
// would decode the following bytes as a made-up entry.
TEST_F(PbMalformedTest, MapEntryWithWrongWireTypeIsRefused) {
  Run("assert(pb.load(schema))");
  env.Global().Set("data", std::string("\x20\x02\x0a\x00", 4));
  EXPECT_THAT(RunError("pb.decode('brk.test3.Scene', data)"),
              HasSubstr("type mismatch for repeated field 'scores' at offset 2, bytes expected for type message, got varint"));
  env.Global().Set("data", std::string("\x29\x00\x00\x00\x00\x00\x00\x00\x00", 9));
  EXPECT_THAT(RunError("pb.decode('brk.test3.Scene', data)"), HasSubstr("repeated field 'by_id'"));
  env.Global().Set("data", std::string("\x22\x05\x0a\x01x\x10\x05", 7));
  Run("local s = pb.decode('brk.test3.Scene', data); assert(s.scores.x == 5)");
}

}  // namespace
}  // namespace moduletest
