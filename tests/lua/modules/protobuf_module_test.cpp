// The "luaprotobuf" module against schemas made by protoc, cross-checked
// with libprotobuf's own parser and serializer.
#include <gmock/gmock.h>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include "tests/lua/modules/module_fixture.h"

namespace moduletest {
namespace {

namespace gp = google::protobuf;
using ::testing::HasSubstr;

class PbTest : public ModuleTest {
 protected:
  PbTest() {
    gp::FileDescriptorSet set;
    EXPECT_TRUE(set.ParseFromString(TestSchema()));
    for (const auto& file : set.file()) EXPECT_NE(pool.BuildFile(file), nullptr) << file.name();
    Run("assert(pb.load(schema))");
  }

  // Text form of `bytes` parsed by libprotobuf as `type`.
  std::string Parsed(const std::string& type, const std::string& bytes) {
    std::unique_ptr<gp::Message> msg(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
    EXPECT_TRUE(msg->ParseFromString(bytes)) << "libprotobuf refused the bytes";
    return msg->ShortDebugString();
  }
  // Bytes libprotobuf writes for a message in text form.
  std::string Serialized(const std::string& type, const std::string& text) {
    std::unique_ptr<gp::Message> msg(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
    EXPECT_TRUE(gp::TextFormat::ParseFromString(text, msg.get())) << text;
    return msg->SerializeAsString();
  }

  gp::DescriptorPool pool;
  gp::DynamicMessageFactory factory{&pool};
};

TEST_F(PbTest, LoadReportsSizeOrFailureOffset) {
  env.Global().Set("bad", std::string("\x0a\x03\xff\xff\xff", 5));
  Run(R"(
    local ok, n = pb.load(schema)
    assert(ok == true and n == #schema)
    ok, n = pb.load(bad)
    assert(ok == false and n == 0)
    ok, n = pb.load("\x0a\x09")       -- length beyond the end
    assert(ok == false and n == 0)
    assert(pb.type(".brk.test3.Scene"))  -- failed loads change nothing
  )");
}

TEST_F(PbTest, Proto2MessagesMatchLibprotobuf) {
  Run(R"(
    bytes = pb.encode("brk.test2.Person", {
      name = "Ann", id = 42,
      phones = {{number = "555", kind = "HOME"}, {number = "556", kind = 1}},
      packed_ids = {1, 2, 300}, loose_ids = {-1, 5},
      big = math.mininteger, sbig = -3, ubig = "#18446744073709551615", fbig = "#0x10",
      blob = "a\0b\0c", extra = {level = 9}, delta = -7, score = 2.5,
    })
  )");
  EXPECT_EQ(Parsed("brk.test2.Person", GlobalString("bytes")),
            "name: \"Ann\" id: 42 phones { number: \"555\" kind: HOME } phones { number: \"556\" kind: WORK } "
            "packed_ids: 1 packed_ids: 2 packed_ids: 300 loose_ids: -1 loose_ids: 5 big: -9223372036854775808 "
            "sbig: -3 ubig: 18446744073709551615 fbig: 16 blob: \"a\\000b\\000c\" Extra { level: 9 } delta: -7 "
            "score: 2.5");
  Run(R"(
    local p = pb.decode("brk.test2.Person", bytes)
    assert(p.name == "Ann" and p.id == 42 and #p.phones == 2)
    assert(p.phones[1].kind == "HOME" and p.phones[2].kind == "WORK")
    assert(p.packed_ids[3] == 300 and p.loose_ids[1] == -1)
    assert(p.big == math.mininteger and p.sbig == -3 and p.ubig == -1 and p.fbig == 16)
    assert(p.blob == "a\0b\0c" and p.extra.level == 9 and p.delta == -7 and p.score == 2.5)
    assert(p.email == nil)  -- proto2: no defaults filled by default
    pb.option("int64_as_string")
    local s = pb.decode("brk.test2.Person", bytes)
    assert(s.big == "#-9223372036854775808" and s.ubig == "#18446744073709551615", s.ubig)
    pb.option("int64_as_hexstring")
    assert(pb.decode("brk.test2.Person", bytes).fbig == "#0x10")
    pb.option("int64_as_number")
  )");
}

TEST_F(PbTest, Proto3MapsOneofsEnumsAndPackedFields) {
  Run(R"(
    bytes = pb.encode(".brk.test3.Scene", {
      title = "s", count = 0, nodes = {{name = "a", child = {name = "b"}}},
      scores = {x = 1, y = 2}, by_id = {[7] = {name = "seven"}},
      node = {name = "payload"}, color = "BLUE", weights = {0.5, 1.5},
      flag = false, maybe = 0, owner = {name = "Bo"}, sf = -5, ratio = 0.25,
      palette = {"GREEN", 2}, raw = "\0\1",
    })
  )");
  const std::string text = Parsed("brk.test3.Scene", GlobalString("bytes"));
  for (const char* part : {"title: \"s\"", "nodes { name: \"a\" child { name: \"b\" } }", "scores { key: \"x\" value: 1 }",
                           "by_id { key: 7 value { name: \"seven\" } }", "node { name: \"payload\" }", "color: BLUE",
                           "weights: 0.5 weights: 1.5", "maybe: 0", "owner { name: \"Bo\" }", "sf: -5", "ratio: 0.25",
                           "palette: GREEN palette: BLUE", "raw: \"\\000\\001\""}) {
    EXPECT_THAT(text, HasSubstr(part));
  }
  EXPECT_THAT(text, Not(HasSubstr("count")));  // proto3 zero values are not written
  EXPECT_THAT(text, Not(HasSubstr("flag")));
  Run(R"(
    local s = pb.decode("brk.test3.Scene", bytes)
    assert(s.scores.x == 1 and s.scores.y == 2 and s.by_id[7].name == "seven")
    assert(s.node.name == "payload" and s.text == nil and s.number == nil)
    assert(s.color == "BLUE" and s.palette[1] == "GREEN" and s.palette[2] == "BLUE")
    assert(s.weights[2] == 1.5 and s.nodes[1].child.name == "b")
    assert(s.count == 0 and s.flag == false)   -- proto3 defaults filled
    assert(s.maybe == 0)                       -- present on the wire
    assert(s.owner.email == nil)               -- proto2 sub-message keeps absence
    pb.option("enum_as_value")
    assert(pb.decode("brk.test3.Scene", bytes).color == 2)
    pb.option("enum_as_name")
    local empty = pb.decode("brk.test3.Scene", "")
    assert(empty.title == "" and empty.color == "RED" and empty.maybe == nil and empty.nodes == nil)
    pb.option("decode_default_array")
    pb.option("decode_default_message")
    local filled = pb.decode("brk.test3.Scene", "")
    assert(type(filled.nodes) == "table" and #filled.nodes == 0 and filled.owner.name == nil)
    pb.option("no_decode_default_array")
    pb.option("no_decode_default_message")
  )");
}

TEST_F(PbTest, DecodesWhatLibprotobufWrites) {
  // Two members of one oneof on the wire: concatenated messages merge.
  env.Global().Set("wire", Serialized("brk.test3.Scene", "text: 'first'") +
                               Serialized("brk.test3.Scene",
                                          "number: 12 weights: [1, 2, 3] scores { key: 'k' value: -4 } "
                                          "owner { name: 'Cy' id: 3 phones { number: '1' } } color: GREEN"));
  Run(R"(
    local s = pb.decode("brk.test3.Scene", wire)
    assert(s.number == 12 and s.text == nil)    -- the last oneof member wins
    assert(#s.weights == 3 and s.weights[3] == 3)
    assert(s.scores.k == -4 and s.owner.phones[1].number == "1" and s.owner.id == 3)
    assert(s.color == "GREEN")
    local into = {title = "kept"}
    assert(pb.decode("brk.test3.Scene", wire, into) == into and into.title == "kept")
  )");
}

TEST_F(PbTest, EncodeDefaultValuesAndOrderOptions) {
  Run(R"(
    assert(pb.encode("brk.test3.Scene", {count = 0, title = ""}) == "")
    pb.option("encode_default_values")
    assert(pb.tohex(pb.encode("brk.test3.Scene", {count = 0})) == "10 00")
    pb.option("no_encode_default_values")
    pb.option("encode_order")
    assert(pb.tohex(pb.encode("brk.test3.Scene", {sf = 1, title = "a"})) == "0A 01 61 75 01 00 00 00")
  )");
}

struct EncodeCase {
  const char* code;
  const char* message;
};

TEST_F(PbTest, EncodeRefusesBadValuesNamingTheField) {
  const EncodeCase cases[] = {
      {"pb.encode('brk.test3.Scene', {count = 'x'})", "bad value for field 'brk.test3.Scene.count' (integer expected, got string)"},
      {"pb.encode('brk.test3.Scene', {count = 2^40})", "bad value for field 'brk.test3.Scene.count' (integer out of range)"},
      {"pb.encode('brk.test3.Scene', {count = 1.5})", "(number has no integer representation)"},
      {"pb.encode('brk.test3.Scene', {color = 'PINK'})", "(unknown enum name 'PINK')"},
      {"pb.encode('brk.test3.Scene', {flag = 1})", "(boolean expected, got number)"},
      {"pb.encode('brk.test3.Scene', {nodes = {5}})", "bad value for field 'brk.test3.Scene.nodes' (table expected, got number)"},
      {"pb.encode('brk.test3.Scene', {title = {}})", "(string expected, got table)"},
      {"pb.encode('brk.test2.Person', {big = '#12x'})", "(invalid 64-bit integer text)"},
      {"pb.encode('brk.test2.Person', {big = '#9223372036854775808'})", "(integer out of range)"},
      {"pb.encode('Nope', {})", "pb.encode: unknown message type 'Nope'"},
      {"local t = {} t.child = t pb.encode('brk.test3.Node', t)", "nested deeper than 100 levels"},
  };
  for (const EncodeCase& c : cases) EXPECT_THAT(RunError(c.code), HasSubstr(c.message)) << c.code;
}

TEST_F(PbTest, ReflectionFunctions) {
  Run(R"(
    local name, base, kind = pb.type("brk.test3.Scene")
    assert(name == ".brk.test3.Scene" and base == "Scene" and kind == "message")
    assert(select(3, pb.type(".brk.test3.Color")) == "enum")
    assert(pb.type("brk.none") == nil)
    local seen = {}
    for n, b, k in pb.types() do seen[n] = k end
    assert(seen[".brk.test3.Scene.ScoresEntry"] == "map" and seen[".brk.test2.Person.Kind"] == "enum")
    assert(seen[".brk.test2.Person.Phone"] == "message")
    local fname, number, ftype, default, label, oneof, index = pb.field("brk.test3.Scene", "node")
    assert(fname == "node" and number == 7 and ftype == ".brk.test3.Node" and label == "optional")
    assert(oneof == "payload" and index == 2)
    assert(select(5, pb.field("brk.test2.Person", "packed_ids")) == "packed")
    assert(select(5, pb.field("brk.test2.Person", "loose_ids")) == "repeated")
    assert(select(5, pb.field("brk.test2.Person", "name")) == "required")
    assert(select(3, pb.field("brk.test2.Person", 7)) == "int64")
    assert(pb.field("brk.test2.Person", "nope") == nil)
    local count = 0
    for n in pb.fields("brk.test2.Person") do count = count + 1 end
    assert(count == 14)
    assert(pb.enum("brk.test3.Color", "BLUE") == 2 and pb.enum("brk.test3.Color", 1) == "GREEN")
    assert(pb.enum("brk.test3.Color", 9) == nil)
    local d = pb.defaults("brk.test2.Person")
    assert(d.id == 7 and d.email == "none" and d.name == "")
    assert(pb.defaults("brk.test2.Person.Phone").kind == "WORK")
    assert(pb.tohex("\0\255") == "00 FF")
  )");
}

TEST_F(PbTest, DefaultsOptionsAndClear) {
  Run(R"(
    pb.option("use_default_values")
    local p = pb.decode("brk.test2.Person", "")
    assert(p.id == 7 and p.email == "none")
    pb.option("use_default_metatable")
    p = pb.decode("brk.test2.Person", "")
    assert(rawget(p, "id") == nil and p.id == 7)
    pb.option("no_default_values")
    assert(pb.decode("brk.test3.Scene", "").title == nil)
    pb.option("auto_default_values")
    pb.clear("brk.test3.Node")
    assert(pb.type("brk.test3.Node") == nil)
    local ok = pcall(pb.encode, "brk.test3.Node", {})
    assert(not ok)
    assert(pb.load(schema))
    assert(pb.type("brk.test3.Node"))
    pb.clear()
    assert(pb.type("brk.test3.Scene") == nil)
  )");
  EXPECT_THAT(RunError("pb.option('fast')"), HasSubstr("pb.option: unknown option 'fast'"));
}

}  // namespace
}  // namespace moduletest
