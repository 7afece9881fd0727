// The "luaprotobuf" extras: hooks, states, pack/unpack, typefmt and the byte
// helpers, and the pb.slice, pb.buffer, pb.conv and pb.io submodules.
#include <gmock/gmock.h>

#include <filesystem>

#include "tests/lua/modules/module_fixture.h"

namespace moduletest {
namespace {

using ::testing::HasSubstr;

// Needs the base constructor to have run, since it sets pb and schema. The submodules are assigned
// without local so that the chunks of each test find them as globals.
class PbExtrasTest : public ModuleTest {
 protected:
  PbExtrasTest() {
    Run(R"lua(
      assert(pb.load(schema))
      slice = require "pb.slice"
      buffer = require "pb.buffer"
      conv = require "pb.conv"
      pbio = require "pb.io"
    )lua");
  }
};

// The child's hook runs before its parent's, so seen is "inner", then "outer". A hook that returns
// nothing keeps the decoded value, with any change made to it in place; a returned value replaces
// it. Enum hooks receive the name, so palette {1} arrives as "GREEN" and becomes "color:GREEN".
// Setting a hook returns the previous one, and passing nil removes it.
TEST_F(PbExtrasTest, DecodeHooksRunInnerFirstAfterEnabling) {
  Run(R"lua(
    local seen = {}
    assert(pb.hook("brk.test3.Node", function(t) seen[#seen + 1] = t.name; t.seen = true end) == nil)
    pb.hook("brk.test3.Color", function(v) return "color:" .. v end)
    local bytes = pb.encode("brk.test3.Node", {name = "outer", child = {name = "inner"}})
    local n = pb.decode("brk.test3.Node", bytes)
    assert(#seen == 0 and n.seen == nil)      -- off until enable_hooks
    pb.option("enable_hooks")
    n = pb.decode("brk.test3.Node", bytes)
    assert(seen[1] == "inner" and seen[2] == "outer" and n.seen and n.child.seen)
    local s = pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {color = "BLUE", palette = {1}}))
    assert(s.color == "color:BLUE" and s.palette[1] == "color:GREEN")
    pb.hook("brk.test3.Node", function(t) return {replaced = t.name} end)
    assert(pb.decode("brk.test3.Node", bytes).replaced == "outer")
    local old = pb.hook("brk.test3.Node", nil)
    assert(type(old) == "function" and pb.hook("brk.test3.Node") == nil)
    pb.option("disable_hooks")
    assert(pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {color = "BLUE"})).color == "BLUE")
  )lua");
  EXPECT_THAT(RunError("pb.hook('brk.test3.Node', 5)"), HasSubstr("function expected"));
  EXPECT_THAT(RunError("pb.hook('brk.none', print)"), HasSubstr("type 'brk.none' does not exists"));
  // A failing hook is a Lua error of decode; the state stays usable.
  EXPECT_THAT(RunError("pb.option('enable_hooks'); pb.hook('brk.test3.Node', function() error('hook fails') end);"
                       "pb.decode('brk.test3.Node', '')"),
              HasSubstr("hook fails"));
  // Hooks are still enabled here, so the failing hook must be removed before the same decode can
  // succeed.
  Run("pb.hook('brk.test3.Node', nil); assert(pb.decode('brk.test3.Node', '').name == '')");
}

// Types are not changed under a running decode: a hook that tries raises.
TEST_F(PbExtrasTest, HooksCannotChangeTypesMidway) {
  // The one entry in nodes makes the Node hook run while the Scene decode is still in progress,
  // which is when pb.clear is refused.
  EXPECT_THAT(RunError("pb.option('enable_hooks'); pb.hook('brk.test3.Node', function() pb.clear() end);"
                       "pb.decode('brk.test3.Scene', pb.encode('brk.test3.Scene', {nodes = {{name = 'x'}}}))"),
              HasSubstr("cannot change loaded types while an encode or decode runs"));
  // Node survived the refused clear. With no decode running the same call succeeds, and the schema
  // has to be loaded again afterwards.
  Run("pb.hook('brk.test3.Node', nil); assert(pb.type('brk.test3.Node')); pb.clear(); assert(pb.load(schema))");
}

// Encode hooks see the value as the script gave it, parent before child: order is "a", then "b".
// The string "b" is no valid Node until the hook turns it into {name = "b"}, so the same shorthand
// fails once hooks are disabled. Returning nothing keeps the value, as for "BLUE". The nested
// encode writes a Scene without nodes, so the hook does not call itself again; its bytes are tag
// 10, length 2 and "in".
TEST_F(PbExtrasTest, EncodeHooksRunOuterFirstOnTheGivenValue) {
  Run(R"lua(
    local order = {}
    pb.encode_hook("brk.test3.Node", function(v)
      order[#order + 1] = type(v) == "table" and v.name or v
      if type(v) == "string" then return {name = v} end
    end)
    pb.encode_hook("brk.test3.Color", function(v) if v == "rouge" then return "RED" end end)
    pb.option("enable_enchooks")
    local bytes = pb.encode("brk.test3.Scene", {nodes = {{name = "a", child = "b"}}, palette = {"rouge", "BLUE"}})
    assert(order[1] == "a" and order[2] == "b")
    local s = pb.decode("brk.test3.Scene", bytes)
    assert(s.nodes[1].child.name == "b" and s.palette[1] == "RED" and s.palette[2] == "BLUE")
    pb.option("disable_enchooks")
    assert(not pcall(pb.encode, "brk.test3.Scene", {nodes = {{child = "b"}}}))
    assert(type(pb.encode_hook("brk.test3.Node")) == "function")
    -- An encode inside an encode (from a hook) gets its own output bytes.
    local inner
    pb.encode_hook("brk.test3.Node", function(v) inner = pb.encode("brk.test3.Scene", {title = "in"}) end)
    pb.option("enable_enchooks")
    local outer = pb.encode("brk.test3.Scene", {title = "t", nodes = {{name = "n"}}})
    assert(inner == "\10\2in" and pb.decode("brk.test3.Scene", outer).nodes[1].name == "n")
  )lua");
}

// pb.state() gives the current state, while pb.state(nil) puts an empty one in its place and
// returns the old one. The option enum_as_value was set on first, so BLUE decodes to its name
// under second and to 2 after switching back. Both pb.state(s) and s:setdefault() return the state
// they replace.
TEST_F(PbExtrasTest, StatesKeepTypesOptionsAndHooksApart) {
  Run(R"lua(
    local first = pb.state()
    assert(tostring(first):find("pb.State", 1, true) and pb.state() == first)
    pb.option("enum_as_value")
    assert(pb.state(nil) == first)
    assert(pb.type("brk.test3.Scene") == nil)    -- a fresh state, empty
    local second = pb.state()
    assert(second ~= first)
    assert(pb.load(schema))
    assert(pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {color = "BLUE"})).color == "BLUE")
    assert(pb.state(first) == second)
    assert(pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {color = "BLUE"})).color == 2)
    assert(second:setdefault() == first and pb.state() == second)
    first:setdefault()
  )lua");
}

// Values are matched to fields in number order: for Node, name then child. A nil skips its field,
// so (nil, 5) sets count and not title. A buffer in front of the values is appended to and
// returned. Unpacking gives one result per field, 20 for Scene, absent ones included; owner is
// field 13, hence the twelve placeholders before it.
TEST_F(PbExtrasTest, PackAndUnpackByFieldNumber) {
  Run(R"lua(
    local bytes = pb.pack("brk.test3.Node", "n", {name = "c"})
    local n = pb.decode("brk.test3.Node", bytes)
    assert(n.name == "n" and n.child.name == "c")
    assert(pb.pack("brk.test3.Scene", nil, 5) == pb.encode("brk.test3.Scene", {count = 5}))
    local b = buffer.new("x")
    assert(pb.pack("brk.test3.Node", b, "y") == b and b:result() == "x\10\1y")
    local name, child = pb.unpack("brk.test3.Node", bytes)
    assert(name == "n" and child.name == "c")
    local title, count, nodes, scores = pb.unpack("brk.test3.Scene", pb.encode("brk.test3.Scene", {count = 2}))
    assert(title == "" and count == 2 and type(nodes) == "table" and type(scores) == "table")
    pb.option("no_default_values")
    title, count, nodes = pb.unpack("brk.test3.Scene", "")
    assert(title == nil and count == nil and nodes == nil)
    pb.option("use_default_values")
    local _, _, _, _, _, _, _, _, _, _, _, _, owner = pb.unpack("brk.test3.Scene", "")
    assert(type(owner) == "table")
    assert(select("#", pb.unpack("brk.test3.Scene", "")) == 20)
    -- Hooks run for nested values only.
    pb.option("enable_hooks")
    pb.hook("brk.test3.Node", function(t) t.hooked = true end)
    local _, inner = pb.unpack("brk.test3.Node", bytes)
    assert(inner.hooked)
  )lua");
}

// typefmt translates both ways between type names and format letters, gives the kind of a loaded
// type, and "!" for an unknown name. Ranges are inclusive and count from 1, with negative
// positions taken from the end: 2 to -2 of "abcdef" is "bcde".
TEST_F(PbExtrasTest, TypeFmtAndByteHelpers) {
  Run(R"lua(
    assert(pb.typefmt("S") == "message" and pb.typefmt("sint32") == "j" and pb.typefmt("varint") == "v")
    assert(pb.typefmt("v") == "varint" and pb.typefmt("I") == "int64" and pb.typefmt("bytes") == "s")
    assert(pb.typefmt("brk.test3.Scene") == "message" and pb.typefmt("nothing") == "!")
    assert(pb.tohex("\10\3\1") == "0A 03 01" and pb.tohex("\1\2\3\4", 2, 3) == "02 03")
    assert(pb.tohex("\1\2\3\4", -2) == "03 04" and pb.tohex("") == "")
    assert(pb.fromhex("0A 03 01") == "\10\3\1" and pb.fromhex("ff00") == "\255\0")
    assert(pb.result("abcdef", 2, -2) == "bcde" and pb.result(buffer.new("xyz"), 3) == "z")
    assert(pb.result(slice.new("abc", 2)) == "bc")
  )lua");
}

// Varints carry seven bits per byte, low bits first: 300 becomes AC 02. A negative "i" is
// sign-extended to 64 bits and takes ten bytes, while "j" zigzags, so -1 is the single byte 1.
// Parentheses put a length before their contents: "(v(v))" with 1 and 2 gives 3, 1, 1, 2. "#" does
// so afterwards for the bytes past an offset: with 4, the three bytes behind "head" get the prefix
// 3.
TEST_F(PbExtrasTest, BufferPacksFormats) {
  Run(R"lua(
    local b = buffer.new("a", "b")
    assert(#b == 2 and tostring(b):find("^pb.Buffer: "))
    assert(b:pack("v", 300) == b and b:tohex() == "61 62 AC 02")
    b:reset()
    b:pack("i", -1)
    assert(#b == 10)
    b:reset("z")
    assert(b:result() == "z")
    assert(buffer.pack("bfFujxyIUJXYts", true, 1.5, 2.5, 7, -1, 1, -2, "#-3", "#18446744073709551615", -4,
                       5, -6, "str", buffer.new("sub")) ==
           "\1" .. string.pack("<f", 1.5) .. string.pack("<d", 2.5) .. "\7\1" .. string.pack("<I4", 1) ..
           string.pack("<i4", -2) .. "\253\255\255\255\255\255\255\255\255\1" ..
           "\255\255\255\255\255\255\255\255\255\1\7" .. string.pack("<I8", 5) .. string.pack("<i8", -6) ..
           "\3str\3sub")
    assert(buffer.pack("dqc", 1, 2, "raw") == "\1\0\0\0\2\0\0\0\0\0\0\0raw")
    assert(buffer.pack("(v(v))", 1, 2) == "\3\1\1\2")
    local h = buffer.new("head")
    h:pack("vvv", 1, 2, 3)
    h:pack("#", 4)
    assert(h:result() == "head\3\1\2\3", h:tohex())
    assert(buffer.tohex("\1\2") == "01 02")
    b = buffer("x")
    b:delete()
    assert(#b == 0)
    assert(pb.decode("brk.test3.Node", buffer.new("\10\1q")).name == "q")
    local out = buffer.new()
    assert(pb.encode("brk.test3.Node", {name = "e"}, out) == out and out:result() == "\10\1e")
  )lua");
  // Unknown letters, parentheses unbalanced on either side, values that are no integers, and a "#"
  // offset beyond the two bytes in the buffer.
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"buffer.pack('!', 1)", "invalid formater: '!'"},
      {"buffer.pack('g', 1)", "invalid formater: 'g'"},
      {"buffer.pack('(v', 1)", "unmatch '(' in format"},
      {"buffer.pack('v)', 1)", "unexpected ')' in format"},
      {"buffer.pack('v', 'foo')", "integer format error: 'foo'"},
      {"buffer.pack('v', true)", "number/string expected, got boolean"},
      {"buffer.new('ab'):pack('#', 5)", "encode bytes failed"},
  };
  for (const auto& c : cases) EXPECT_THAT(RunError(c.code), HasSubstr(c.message)) << c.code;
}

// The 12 bytes hold title, count, then nodes. After tag 26 has been read at byte 7, enter() takes
// the length 4 at byte 8, so the new level covers bytes 9 to 12. level(-1) reports positions in
// the whole data, whereas "@" counts from 1 within the entered view. Reading stops at the first
// value that does not fit: "vvv" on one byte returns 1 and a single nil. "+" moves relative to the
// current position and "*" to an absolute one, -1 being the last byte.
TEST_F(PbExtrasTest, SliceReadsAndEntersValues) {
  Run(R"lua(
    local data = pb.encode("brk.test3.Scene", {title = "t", nodes = {{name = "ab"}}, count = 300})
    local s = slice.new(data)
    assert(tostring(s):find("^pb.Slice: ") and #s == #data and s:level() == 1)
    local tag, title = s:unpack("vs")
    assert(tag == 10 and title == "t")
    assert(s:unpack("v") == 16 and s:unpack("v") == 300)
    assert(s:unpack("v") == 26)
    assert(s:enter() == s and s:level() == 2 and #s == 4)
    local pos, start, stop = s:level(-1)
    assert(start == 9 and stop == 12 and pos == 9, start .. " " .. stop .. " " .. pos)
    assert(s:unpack("@vs@") == 1 and select(3, s:unpack("@")) == nil)
    s:unpack("*", 1)
    assert(select(2, s:unpack("vs")) == "ab" and #s == 0)
    local again, level = s:leave()
    assert(again == s and level == 1 and #s == 0)
    assert(select(2, s:leave(5)) == 1)      -- stops at the base
    -- Past the end: nil, and the last value.
    local a, b, c = slice.new("\1"):unpack("vvv")
    assert(a == 1 and b == nil and c == nil)
    assert(select("#", slice.new("\1"):unpack("vvv")) == 2)
    assert(slice.unpack("\5\0\0\0", "d") == 5)
    assert(select(2, slice.unpack("\1\2\3", "+v", 1)) == nil and slice.unpack("\1\2\3", "+v", 1) == 2)
    assert(slice.unpack("\1\2\3", "*v", -1) == 3)
    assert(slice.unpack("abc", "c", 2) == "ab")
    -- Views of a range; enter(i, j) of the view.
    local r = slice("hello", 2, 4)
    assert(r:result() == "ell" and r:tohex() == "65 6C 6C")
    assert(r:enter(2, 3):result() == "ll" and r:level() == 2)
    assert(r:reset("xyz") == r and r:result() == "xyz" and r:level() == 1)
    r:delete()
    assert(#r == 0 and r:unpack("v") == nil)
    -- int64_as_string applies to what slices read.
    pb.option("int64_as_string")
    assert(slice.unpack(buffer.pack("U", -1), "U") == "#18446744073709551615")
    pb.option("int64_as_number")
  )lua");
  // Taken as a length, 8 asks for more than the one byte that follows it.
  EXPECT_THAT(RunError("slice.new('\\8\\1'):enter()"), HasSubstr("bytes wireformat expected at offset 1"));
  EXPECT_THAT(RunError("slice.new('\\1'):level(3)"), HasSubstr("level (3) exceed max level 1"));
  EXPECT_THAT(RunError("slice.new('\\1'):unpack('!')"), HasSubstr("invalid formater: '!'"));
}

// The 32-bit conversions keep the low 32 bits: 0x1FFFFFFFF becomes -1 as int32, and 0x100000005
// becomes 5 as uint32. Zigzag maps 0, -1, 1 to 0, 1, 2, and math.mininteger survives the round
// trip. The float functions exchange a number for its bit pattern. Under int64_as_string a decoded
// -1 appears as unsigned 64-bit text.
TEST_F(PbExtrasTest, ConvConvertsIntegersAndFloats) {
  Run(R"lua(
    assert(conv.encode_int32(0xFFFFFFFF) == -1 and conv.decode_int32(0x1FFFFFFFF) == -1)
    assert(conv.encode_uint32(-1) == 0xFFFFFFFF and conv.decode_uint32("#0x100000005") == 5)
    assert(conv.encode_sint32(0) == 0 and conv.encode_sint32(-1) == 1 and conv.encode_sint32(1) == 2)
    assert(conv.decode_sint32(0) == 0 and conv.decode_sint32(1) == -1 and conv.decode_sint32(2) == 1)
    assert(conv.encode_sint64(-1) == 1 and conv.decode_sint64(2) == 1 and conv.decode_sint64(1) == -1)
    assert(conv.decode_sint64(conv.encode_sint64(math.mininteger)) == math.mininteger)
    assert(conv.encode_float(1.0) == 0x3F800000 and conv.decode_float(0x3F800000) == 1.0)
    assert(conv.decode_double(conv.encode_double(-2.5)) == -2.5)
    pb.option("int64_as_string")
    assert(conv.decode_int32(0xFFFFFFFF) == "#18446744073709551615")
    pb.option("int64_as_number")
  )lua");
  EXPECT_THAT(RunError("conv.encode_int32(true)"), HasSubstr("number/string expected, got boolean"));
  EXPECT_THAT(RunError("conv.encode_int32('@xyz')"), HasSubstr("integer format error: '@xyz'"));
}

TEST_F(PbExtrasTest, IoReadsAndDumpsFiles) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("brk_pbio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  env.Global().Set("path", (dir / "out.bin").string());
  // The directory "no" is never created, so both reading and writing this path fail.
  env.Global().Set("missing", (dir / "no" / "out.bin").string());
  // dump joins its arguments, strings and buffers alike, and keeps zero bytes. File errors come
  // back as nil and a message holding the path; they are not raised.
  Run(R"lua(
    assert(pbio.dump(path, "a\0", buffer.new("b")) == true)
    assert(pbio.read(path) == "a\0b")
    local none, err = pbio.read(missing)
    assert(none == nil and err:find(missing .. ": ", 1, true), err)
    none, err = pbio.dump(missing, "x")
    assert(none == nil and err:find(missing, 1, true), err)
    assert(pbio.write("") == true)
  )lua");
  // Reached even when the chunk raises, because Run records the Lua error as a test failure and
  // returns.
  std::filesystem::remove_all(dir);
}

// Raw pointers handed over by native code.
TEST_F(PbExtrasTest, UnsafeTakesPointerAndLength) {
  // Tag 10, length 2 and "hi": four bytes, not counting the terminating zero of the literal.
  static const char kNode[] = "\x0a\x02hi";
  // A light userdata is a bare address, so each call on ptr must pass the length itself.
  lua_pushlightuserdata(env.State(), const_cast<char*>(kNode));
  lua_setglobal(env.State(), "ptr");
  Run(R"lua(
    local unsafe = require "pb.unsafe"
    assert(unsafe.decode("brk.test3.Node", ptr, 4).name == "hi")
    assert(unsafe.slice(ptr, 4):unpack("v") == 10)
    assert(unsafe.load(ptr, 0) == true)
  )lua");
  // A negative length has to be refused before it can serve as a byte count.
  EXPECT_THAT(RunError("require('pb.unsafe').decode('brk.test3.Node', ptr, -1)"), HasSubstr("invalid length"));
}

}  // namespace
}  // namespace moduletest
