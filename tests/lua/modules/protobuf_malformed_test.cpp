// Malformed wire data: a known field with the wrong wire type or a bad value
// raises; the rest ends quietly as scripts expect; never a crash.
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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

TEST_F(PbMalformedTest, KnownFieldsWithBadDataRaise) {
  const struct {
    std::string bytes;
    const char* problem;
  } cases[] = {
      {std::string("\x10", 1), "invalid varint value at offset 2"},
      {std::string("\x10") + std::string(11, '\xff'), "invalid varint value at offset 2"},
      {std::string("\x0a\x05" "ab", 4), "unfinished bytes (len 5 at offset 3)"},
      {std::string("\x0a\xff", 2), "invalid bytes length: 0 (at offset 2)"},
      {std::string("\x08\x01", 2), "type mismatch for field 'title' at offset 2, bytes expected for type string, got varint"},
      {std::string("\x18\x01", 2), "type mismatch for repeated field 'nodes' at offset 2, bytes expected for type message, got varint"},
      {std::string("\x75\x01\x00", 3), "invalid fixed32 value at offset 2"},
      {std::string("\x22\x02\x0a\x05", 4), "unfinished bytes (len 5 at offset 5)"},
      {"\x1a" + Varint(DeepNode(150).size()) + DeepNode(150), "message nesting too deep"},
  };
  Run("assert(pb.load(schema))");
  for (const auto& c : cases) {
    env.Global().Set("data", c.bytes);
    EXPECT_THAT(RunError("pb.decode('brk.test3.Scene', data)"), HasSubstr(c.problem)) << c.problem;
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
  // Inside an entry only the key and value count; a missing one is its zero.
  env.Global().Set("data", std::string("\x22\x05\x18\x07\x0a\x01y", 7) + std::string("\x22\x02\x10\x03", 4));
  Run("local s = pb.decode('brk.test3.Scene', data); assert(s.scores.y == 0 and s.scores[''] == 3)");
}

TEST_F(PbMalformedTest, WhatCannotBeReadOtherwiseEndsQuietly) {
  const struct {
    std::string bytes;
    const char* check;
  } cases[] = {
      // A tag that is no varint ends the message with what was read.
      {std::string("\x0a\x01" "a\xff\xff\xff", 5), "s.title == 'a'"},
      // Unknown fields are skipped; ones that cannot be count as empty.
      {std::string("\xa8\x1f\x05\x0a\x01" "b", 6), "s.title == 'b'"},
      {std::string("\xb1\x1f\x01\x02", 4), "s.title == ''"},
      {std::string("\xa3\x1f\x08\x01\xa4\x1f\x0a\x01" "c", 9), "s.title == 'c'"},
      {std::string("\xa3\x1f\x0a\x01" "d", 5), "s.title == 'd'"},
      {std::string("\xa6\x1f\x0a\x01" "e", 5), "s.title == 'e'"},
      {std::string("\x0c\x0a\x01" "f", 4), "s.title == 'f'"},
  };
  Run("assert(pb.load(schema))");
  for (const auto& c : cases) {
    env.Global().Set("data", c.bytes);
    Run(std::string("local s = pb.decode('brk.test3.Scene', data); assert(") + c.check + ", s.title)");
  }
}

// A schema whose type names hold zero bytes, and names listed twice, once
// made pb.types() walk in a circle (found by fuzzing): the walk must end
// having listed each type once.
TEST_F(PbMalformedTest, TheTypeWalkEndsOnNamesWithZeroBytes) {
  const char* source = std::getenv("BRK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/fuzz/lua/corpus/pb_load/types-loop.pb", std::ios::binary);
  const std::string schema((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(schema.empty());
  env.Global().Set("schema", schema);
  Run(R"lua(
    local pb = require("luaprotobuf")
    assert(pb.load(schema))
    local seen, n = {}, 0
    for name in pb.types() do
      n = n + 1
      assert(n < 1000, "the walk does not end")
      assert(not seen[name], "listed twice: " .. name)
      seen[name] = true
    end
    assert(n > 0)
  )lua");
}

}  // namespace
}  // namespace moduletest
