// The "luaprotobuf" module against schemas made by protoc, cross-checked
// with libprotobuf's own parser and serializer: loading, encode and decode,
// reflection, defaults and options.
#include <gmock/gmock.h>

#include <filesystem>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include "tests/lua/modules/module_fixture.h"

namespace moduletest {
namespace {

namespace gp = google::protobuf;
using ::testing::HasSubstr;
using ::testing::Not;

// Holds the same schema twice, in libprotobuf's pool and in the Lua module, so that bytes written
// by one side can be read and checked by the other.
class PbTest : public ModuleTest {
 protected:
  PbTest() {
    EXPECT_TRUE(set.ParseFromString(TestSchema()));
    // BuildFile returns null when a file's imports are not in the pool yet, so the set must list
    // each import before the files that use it.
    for (const auto& file : set.file()) EXPECT_NE(pool.BuildFile(file), nullptr) << file.name();
    Run("assert(pb.load(schema))");
  }

  // Text form of `bytes` parsed by libprotobuf as `type`.
  std::string Parsed(const std::string& type, const std::string& bytes) {
    // The type must be a full name from the schema, without the leading dot that the Lua functions
    // also take; the lookup returns null for names the pool does not know.
    std::unique_ptr<gp::Message> msg(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
    // The partial form accepts messages that lack required fields, so a test may encode just the
    // fields it looks at.
    EXPECT_TRUE(msg->ParsePartialFromString(bytes)) << "libprotobuf refused the bytes";
    return msg->ShortDebugString();
  }
  // Bytes libprotobuf writes for a message in text form.
  std::string Serialized(const std::string& type, const std::string& text) {
    // An empty message is made from the type's prototype and filled from text; a text that does
    // not parse fails the test and shows the text.
    std::unique_ptr<gp::Message> msg(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
    EXPECT_TRUE(gp::TextFormat::ParseFromString(text, msg.get())) << text;
    return msg->SerializePartialAsString();
  }
  // The protoc-made descriptor of one file.
  const gp::FileDescriptorProto& File(const std::string& name) {
    // The reference points into set, so it stays valid as long as the fixture leaves set
    // unchanged.
    for (const auto& file : set.file()) {
      if (file.name() == name) return file;
    }
    ADD_FAILURE() << name;
    // A reference has to be returned even for an unknown name; the failure is already recorded,
    // and the first file stands in.
    return set.file(0);
  }
  // pb.load takes a FileDescriptorSet, so a single file is wrapped in a set of one.
  static std::string SetOf(const gp::FileDescriptorProto& file) {
    gp::FileDescriptorSet one;
    *one.add_file() = file;
    return one.SerializeAsString();
  }

  gp::FileDescriptorSet set;
  gp::DescriptorPool pool;
  // Declared after pool because it is built from it. Members are destroyed in reverse order, so
  // the factory goes before the descriptors it uses.
  gp::DynamicMessageFactory factory{&pool};
};

// The second result of pb.load is the position after the last entry that loaded: #schema + 1 for
// the whole schema, 1 when the first entry is bad, and again #schema + 1 when a lone tag byte
// follows a good schema. Types loaded earlier survive a failed load.
TEST_F(PbTest, LoadReportsPositionReached) {
  // The outer entry is well formed, tag 10 with length 3, but its three bytes are no valid file
  // descriptor: they begin a varint that never ends.
  env.Global().Set("bad", std::string("\x0a\x03\xff\xff\xff", 5));
  const auto dir = std::filesystem::temp_directory_path() / ("brk_pb_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  env.Global().Set("missing", (dir / "none.pb").string());
  env.Global().Set("path", (dir / "schema.pb").string());
  // clear() comes before loadfile so that finding Person afterwards proves the types came from the
  // file. A missing file gives nil and a message with its path.
  Run(R"lua(
    local ok, n = pb.load(schema)
    assert(ok == true and n == #schema + 1, n)
    ok, n = pb.load(bad)
    assert(ok == false and n == 1, n)
    ok, n = pb.load("\x0a\x09")       -- length beyond the end
    assert(ok == false and n == 1)
    ok, n = pb.load(schema .. "\x0a")
    assert(ok == false and n == #schema + 1, n)
    assert(pb.type(".brk.test3.Scene"))  -- failed loads change nothing
    local none, err = pb.loadfile(missing)
    assert(none == nil and err:find(missing, 1, true), err)
    local f = io.open(path, "wb"); f:write(schema); f:close()
    pb.clear()
    assert(pb.loadfile(path) == true and pb.type("brk.test2.Person"))
  )lua");
  std::filesystem::remove_all(dir);
}

// A file whose import is not loaded, then the import: the missing type is an
// empty message until its own file fills it in.
TEST_F(PbTest, LoadKeepsFilesWithMissingImports) {
  // Each file goes into a set of its own, so that scene.proto can be loaded without people.proto,
  // which defines the Person type of owner.
  env.Global().Set("scene_only", SetOf(File("scene.proto")));
  env.Global().Set("people_only", SetOf(File("people.proto")));
  // While Person has no fields, the name given for owner is dropped: 0A 01 74 is the title "t",
  // and 6A 00 is field 13 (13 * 8 + 2 = 0x6A) with length 0. Loading people.proto fills in the
  // existing type, and owner in Scene then works without loading scene.proto again.
  Run(R"lua(
    pb.clear()
    assert(pb.load(scene_only))
    local name, base, kind = pb.type("brk.test2.Person")
    assert(name == ".brk.test2.Person" and base == "Person" and kind == "message")
    assert(pb.fields("brk.test2.Person")() == nil)
    local bytes = pb.encode("brk.test3.Scene", {title = "t", owner = {name = "ignored"}})
    assert(pb.tohex(bytes) == "0A 01 74 6A 00", pb.tohex(bytes))
    local s = pb.decode("brk.test3.Scene", bytes)
    assert(s.title == "t" and next(s.owner) == nil)
    assert(pb.load(people_only))
    s = pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {owner = {name = "Ann"}}))
    assert(s.owner.name == "Ann")
  )lua");
}

// Descriptors protoc would refuse but that scripts load all the same.
TEST_F(PbTest, LoadIsLenientAboutSchemaRules) {
  // The descriptor is put together by hand because it breaks several rules at once. It is never
  // built into the libprotobuf pool; just the Lua module sees it.
  gp::FileDescriptorProto file;
  file.set_name("lenient.proto");
  file.set_package("len");
  file.set_syntax("proto3");
  // Proto3 wants the first enum value to be 0; this enum has no 0 at all.
  auto* e = file.add_enum_type();
  e->set_name("NoZero");
  auto* v = e->add_value();
  v->set_name("ONE");
  v->set_number(1);
  auto* m = file.add_message_type();
  m->set_name("Msg");
  // The range covers 100 to 199, as the end is exclusive. Proto3 does not let ordinary messages
  // declare extension ranges.
  m->add_extension_range()->set_start(100);
  m->mutable_extension_range(0)->set_end(200);
  // Returns the new field so that a caller can go on to set a type name, default or label. Each
  // field starts out optional.
  auto add = [&](const char* name, int number, gp::FieldDescriptorProto::Type type) {
    auto* f = m->add_field();
    f->set_name(name);
    f->set_number(number);
    f->set_type(type);
    f->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
    return f;
  };
  add("kind", 1, gp::FieldDescriptorProto::TYPE_ENUM)->set_type_name(".len.NoZero");
  // No type of this name is defined anywhere in the file, so loading has to create an empty
  // message for it.
  add("other", 2, gp::FieldDescriptorProto::TYPE_MESSAGE)->set_type_name(".len.Undefined");
  // Wrong twice over: "yes" is no boolean, and proto3 has no explicit defaults.
  add("flag", 3, gp::FieldDescriptorProto::TYPE_BOOL)->set_default_value("yes");
  add("dup", 4, gp::FieldDescriptorProto::TYPE_INT32);
  add("dup", 5, gp::FieldDescriptorProto::TYPE_STRING);  // same name: replaces the one above
  // This is the form a map<string, int32> takes in a descriptor: a nested message marked map_entry
  // with key as field 1 and value as field 2, which a repeated field then refers to.
  auto* entry = m->add_nested_type();
  entry->set_name("TagsEntry");
  entry->mutable_options()->set_map_entry(true);
  auto* key = entry->add_field();
  key->set_name("key");
  key->set_number(1);
  key->set_type(gp::FieldDescriptorProto::TYPE_STRING);
  auto* value = entry->add_field();
  value->set_name("value");
  value->set_number(2);
  value->set_type(gp::FieldDescriptorProto::TYPE_INT32);
  auto* tags = add("tags", 6, gp::FieldDescriptorProto::TYPE_MESSAGE);
  tags->set_type_name(".len.Msg.TagsEntry");
  tags->set_label(gp::FieldDescriptorProto::LABEL_REPEATED);
  tags->mutable_options()->set_packed(true);  // maps are never packed
  // Extends a type the file does not define. The chunk below finds the field under len.Elsewhere
  // and can encode and decode it.
  auto* ext = file.add_extension();
  ext->set_name("extra");
  ext->set_number(100);
  ext->set_type(gp::FieldDescriptorProto::TYPE_INT32);
  ext->set_extendee(".len.Elsewhere");
  env.Global().Set("lenient", SetOf(file));

  // The second "dup" takes the name over, so the default is the empty string and number 4 is gone
  // along with the first. As 0 has no name in NoZero, kind falls back to the number 0.
  Run(R"lua(
    assert(pb.load(lenient))
    local m = pb.decode("len.Msg", "")
    assert(m.kind == 0)                       -- an enum without 0 defaults to 0
    assert(m.dup == "" and pb.field("len.Msg", 4) == nil)
    assert(select(3, pb.type("len.Undefined")) == "message")
    assert(pb.field("len.Elsewhere", "extra") == "extra")
    local bytes = pb.encode("len.Msg", {tags = {a = 1}, kind = "ONE", dup = "d"})
    local back = pb.decode("len.Msg", bytes)
    assert(back.tags.a == 1 and back.kind == "ONE" and back.dup == "d")
    assert(pb.decode("len.Elsewhere", pb.encode("len.Elsewhere", {extra = 5})).extra == 5)
    assert(pb.defaults("len.Msg").flag == false)  -- proto3 ignores the (bad) default
  )lua");

  // What loading cannot do without: names and type names.
  gp::FileDescriptorProto broken = file;
  // Each variant starts from a new copy of file, so it has exactly one thing missing and a refusal
  // can be put down to that.
  broken.mutable_message_type(0)->mutable_field(0)->clear_name();
  env.Global().Set("no_name", SetOf(broken));
  broken = file;
  // Field 1 is "other", a message field, which means nothing without the name of its type.
  broken.mutable_message_type(0)->mutable_field(1)->clear_type_name();
  env.Global().Set("no_type_name", SetOf(broken));
  broken = file;
  broken.mutable_extension(0)->clear_extendee();
  env.Global().Set("no_extendee", SetOf(broken));
  broken = file;
  broken.mutable_enum_type(0)->mutable_value(0)->clear_name();
  env.Global().Set("no_value_name", SetOf(broken));
  // All four must give false as the first result, without raising a Lua error.
  Run(R"lua(
    for _, data in ipairs({no_name, no_type_name, no_extendee, no_value_name}) do
      assert(pb.load(data) == false)
    end
  )lua");
}

// Covers the proto2 field kinds in both directions: Lua encodes and libprotobuf reads the bytes,
// then Lua decodes the same bytes under each int64 option.
TEST_F(PbTest, Proto2MessagesMatchLibprotobuf) {
  // bytes is left global for GlobalString to fetch. Enums may be given by name or number, and
  // 64-bit integers as "#" strings in decimal or hex, so "#0x10" is 16.
  Run(R"lua(
    bytes = pb.encode("brk.test2.Person", {
      name = "Ann", id = 42,
      phones = {{number = "555", kind = "HOME"}, {number = "556", kind = 1}},
      packed_ids = {1, 2, 300}, loose_ids = {-1, 5},
      big = math.mininteger, sbig = -3, ubig = "#18446744073709551615", fbig = "#0x10",
      blob = "a\0b\0c", extra = {level = 9}, delta = -7, score = 2.5,
    })
  )lua");
  // The text format prints a group under its type name, which is why the Lua field extra shows up
  // here as Extra.
  EXPECT_EQ(Parsed("brk.test2.Person", GlobalString("bytes")),
            "name: \"Ann\" id: 42 phones { number: \"555\" kind: HOME } phones { number: \"556\" kind: WORK } "
            "packed_ids: 1 packed_ids: 2 packed_ids: 300 loose_ids: -1 loose_ids: 5 big: -9223372036854775808 "
            "sbig: -3 ubig: 18446744073709551615 fbig: 16 blob: \"a\\000b\\000c\" Extra { level: 9 } delta: -7 "
            "score: 2.5");
  // Lua integers are signed, so the largest unsigned value reads as -1 by default. The string
  // options restore it: decimal "#18446744073709551615", or in hex sixteen F digits. Negative
  // values are written as a sign and a magnitude, as in "#-0x8000000000000000". The last option
  // puts the default back.
  Run(R"lua(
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
    assert(s.sbig == -3 and s.fbig == 16)  -- small values stay integers
    pb.option("int64_as_hexstring")
    s = pb.decode("brk.test2.Person", bytes)
    assert(s.big == "#-0x8000000000000000" and s.ubig == "#0xFFFFFFFFFFFFFFFF", s.big)
    pb.option("int64_as_number")
  )lua");
}

// Plain numbers reach from the smallest signed to the largest unsigned 32-bit value, -2147483648
// to 4294967295, and one step beyond either end gives a string. Powers in Lua are floats, hence
// math.tointeger. The unsigned field huge shows -1 as 2^64 - 1.
TEST_F(PbTest, Int64AsStringOnlyOutsideThe32BitRange) {
  Run(R"lua(
    pb.option("int64_as_string")
    local cases = {
      {-2^31, -2147483648}, {2^32 - 1, 4294967295}, {-2^31 - 1, "#-2147483649"}, {2^32, "#4294967296"},
    }
    for _, c in ipairs(cases) do
      local v = pb.decode("brk.test2.Person", pb.encode("brk.test2.Person", {name = "", big = math.tointeger(c[1])})).big
      assert(v == c[2], tostring(v))
    end
    assert(pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {huge = -1})).huge == "#18446744073709551615")
    assert(pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {huge = "#4294967295"})).huge == 4294967295)
  )lua");
}

// The table mixes zeros that are dropped (count, flag) with one that is kept (maybe, whose
// presence is tracked). "payload" is the name of the oneof and not a field, so the string given
// for it is not encoded.
TEST_F(PbTest, Proto3MapsOneofsEnumsAndPackedFields) {
  Run(R"lua(
    bytes = pb.encode(".brk.test3.Scene", {
      title = "s", count = 0, nodes = {{name = "a", child = {name = "b"}}},
      scores = {x = 1, y = 2}, by_id = {[7] = {name = "seven"}},
      node = {name = "payload"}, color = "BLUE", weights = {0.5, 1.5},
      flag = false, maybe = 0, owner = {name = "Bo"}, sf = -5, ratio = 0.25,
      palette = {"GREEN", 2}, raw = "\0\1", payload = "ignored", tints = {k = "GREEN"},
    })
  )lua");
  const std::string text = Parsed("brk.test3.Scene", GlobalString("bytes"));
  // Looks for each part separately, so the order in which the map entries were written does not
  // matter.
  for (const char* part : {"title: \"s\"", "nodes { name: \"a\" child { name: \"b\" } }", "scores { key: \"x\" value: 1 }",
                           "by_id { key: 7 value { name: \"seven\" } }", "node { name: \"payload\" }", "color: BLUE",
                           "weights: 0.5 weights: 1.5", "maybe: 0", "owner { name: \"Bo\" }", "sf: -5", "ratio: 0.25",
                           "palette: GREEN palette: BLUE", "raw: \"\\000\\001\"", "tints { key: \"k\" value: GREEN }"}) {
    EXPECT_THAT(text, HasSubstr(part));
  }
  // Searching for the bare word works because no other name or value in this text contains it.
  EXPECT_THAT(text, Not(HasSubstr("count")));  // proto3 zero values are not written
  EXPECT_THAT(text, Not(HasSubstr("flag")));
  // Decoding fills proto3 zeros but leaves maybe and the oneof members nil when they are absent.
  // owner is a proto2 message inside a proto3 one, and follows its own syntax. In the last check,
  // 40 00 is number, field 8 as a varint (8 * 8 = 0x40), with the value 0.
  Run(R"lua(
    local s = pb.decode("brk.test3.Scene", bytes)
    assert(s.scores.x == 1 and s.scores.y == 2 and s.by_id[7].name == "seven")
    assert(s.node.name == "payload" and s.text == nil and s.number == nil)
    assert(s.payload == "node")               -- the oneof names its member
    assert(s.color == "BLUE" and s.palette[1] == "GREEN" and s.palette[2] == "BLUE")
    assert(s.weights[2] == 1.5 and s.nodes[1].child.name == "b" and s.tints.k == "GREEN")
    assert(s.count == 0 and s.flag == false)   -- proto3 defaults filled
    assert(s.maybe == 0)                       -- present on the wire
    assert(s.owner.email == nil)               -- proto2 sub-message keeps absence
    pb.option("enum_as_value")
    assert(pb.decode("brk.test3.Scene", bytes).color == 2)
    pb.option("enum_as_name")
    local empty = pb.decode("brk.test3.Scene", "")
    assert(empty.title == "" and empty.color == "RED" and empty.maybe == nil and empty.payload == nil)
    assert(type(empty.nodes) == "table" and next(empty.nodes) == nil and next(empty.scores) == nil)
    assert(empty.text == nil and empty.number == nil)  -- oneof members are never filled
    -- Zero oneof members are still written.
    assert(pb.tohex(pb.encode("brk.test3.Scene", {number = 0})) == "40 00")
  )lua");
}

// ONE and FIRST share the number 1. Either name can be looked up or encoded, but since the wire
// carries just the number, decoding cannot tell which one was used and settles on FIRST.
TEST_F(PbTest, AliasedEnumsDecodeToTheLastName) {
  Run(R"lua(
    local s = pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {alias = "ONE"}))
    assert(s.alias == "FIRST", s.alias)
    assert(pb.enum("brk.test3.Alias", 1) == "FIRST" and pb.enum("brk.test3.Alias", "ONE") == 1)
    -- A number without a name stays a number.
    s = pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {color = 7}))
    assert(s.color == 7)
  )lua");
}

TEST_F(PbTest, DecodesWhatLibprotobufWrites) {
  // Two members of one oneof on the wire: concatenated messages merge.
  env.Global().Set("wire", Serialized("brk.test3.Scene", "text: 'first'") +
                               Serialized("brk.test3.Scene",
                                          "number: 12 weights: [1, 2, 3] scores { key: 'k' value: -4 } "
                                          "owner { name: 'Cy' id: 3 phones { number: '1' } } color: GREEN"));
  // The wire data sets text first and number later, so decoding number must also remove text and
  // point payload at number. When a target table is passed, it is filled and returned itself:
  // title, absent from the wire, keeps its value, and count is not filled in.
  Run(R"lua(
    local s = pb.decode("brk.test3.Scene", wire)
    assert(s.number == 12 and s.text == nil and s.payload == "number")    -- the last oneof member wins
    assert(#s.weights == 3 and s.weights[3] == 3)
    assert(s.scores.k == -4 and s.owner.phones[1].number == "1" and s.owner.id == 3)
    assert(s.color == "GREEN")
    local into = {title = "kept"}
    assert(pb.decode("brk.test3.Scene", wire, into) == into and into.title == "kept")
    assert(into.count == nil)  -- no defaults at the level of a given table
  )lua");
}

// With encode_default_values, 10 00 is count (field 2, varint 0) and 52 00 is weights (field 10,
// an empty packed array). With encode_order, title (field 1) comes before sf (field 14) whatever
// the order of the table: 0x75 is 14 * 8 + 5, followed by 1 in four little-endian bytes. In
// integer strings, signs cancel out, so "--5" is 5. The unsigned 0xFFFFFFFF has the same 32 bits
// as -1 and decodes as that.
TEST_F(PbTest, EncodeDefaultValuesAndOrderOptions) {
  Run(R"lua(
    assert(pb.encode("brk.test3.Scene", {count = 0, title = "", weights = {}}) == "")
    pb.option("encode_default_values")
    assert(pb.tohex(pb.encode("brk.test3.Scene", {count = 0})) == "10 00")
    assert(pb.tohex(pb.encode("brk.test3.Scene", {weights = {}})) == "52 00")
    pb.option("no_encode_default_values")
    pb.option("encode_order")
    assert(pb.tohex(pb.encode("brk.test3.Scene", {sf = 1, title = "a"})) == "0A 01 61 75 01 00 00 00")
    -- Integer inputs: integral floats and sign/base strings.
    local bytes = pb.encode("brk.test2.Person", {name = "", id = 3.0, big = "-0x10", sbig = "--5", fbig = "#+12"})
    local p = pb.decode("brk.test2.Person", bytes)
    assert(p.id == 3 and p.big == -16 and p.sbig == 5 and p.fbig == 12)
    -- A 32-bit field takes both signed and unsigned 32-bit values.
    assert(pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {count = 0xFFFFFFFF})).count == -1)
  )lua");
}

TEST_F(PbTest, EncodeRefusesBadValuesNamingTheField) {
  // 2^40 and 1.5 are both floats, but they fail differently: the first is integral and too large
  // for 32 bits, the second is not an integer. The last case is a table that contains itself,
  // which has to end at the nesting limit instead of recursing without end.
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"pb.encode('brk.test3.Scene', {count = 'x'})", "integer format error: 'x' at field 'count'"},
      {"pb.encode('brk.test3.Scene', {count = 2^40})", "out of the 32-bit range at field 'count'"},
      {"pb.encode('brk.test3.Scene', {count = 1.5})", "integer format error: '1.5' at field 'count'"},
      {"pb.encode('brk.test3.Scene', {count = true})", "number/string expected at field 'count', got boolean"},
      {"pb.encode('brk.test3.Scene', {color = 'PINK'})", "can not encode unknown enum 'PINK' at field 'color'"},
      {"pb.encode('brk.test3.Scene', {flag = 'yes'})", "boolean expected at field 'flag', got string"},
      {"pb.encode('brk.test3.Scene', {nodes = {5}})", "table expected for message 'brk.test3.Node', got number"},
      {"pb.encode('brk.test3.Scene', {nodes = 5})", "table expected at field 'nodes', got number"},
      {"pb.encode('brk.test3.Scene', {title = {}})", "string expected at field 'title', got table"},
      {"pb.encode('brk.test3.Scene', {ratio = 'x'})", "number expected at field 'ratio', got string"},
      {"pb.encode('brk.test2.Person', {big = '#12x'})", "integer format error: '#12x' at field 'big'"},
      {"pb.encode('Nope', {})", "type 'Nope' does not exists"},
      {"pb.decode('Nope', '')", "type 'Nope' does not exists"},
      {"local t = {} t.child = t pb.encode('brk.test3.Node', t)", "nested deeper than 100 levels"},
  };
  // The code is printed on failure because every case reports this same line.
  for (const auto& c : cases) EXPECT_THAT(RunError(c.code), HasSubstr(c.message)) << c.code;
}

// The iterator keeps no position of its own: called with a name, it returns the type after it, and
// nil after the last one or for a name it does not know. Map entries are listed as types too, with
// the kind "map".
TEST_F(PbTest, TypesAndTypeIterate) {
  Run(R"lua(
    local name, base, kind = pb.type("brk.test3.Scene")
    assert(name == ".brk.test3.Scene" and base == "Scene" and kind == "message")
    assert(select(3, pb.type(".brk.test3.Color")) == "enum")
    assert(pb.type("brk.none") == nil)
    local seen, order = {}, {}
    for n, b, k in pb.types() do seen[n] = k; order[#order + 1] = n end
    assert(seen[".brk.test3.Scene.ScoresEntry"] == "map" and seen[".brk.test2.Person.Kind"] == "enum")
    assert(seen[".brk.test2.Person.Phone"] == "message")
    local iter = pb.types()
    assert(iter(nil, order[1]) == order[2] and iter(nil, order[#order]) == nil)
    assert(iter(nil, ".brk.unknown") == nil)   -- an unknown name ends the walk
  )lua");
}

// pb.field gives name, number, type, default, label, and for oneof members the oneof's name and
// index, counted from 0. Defaults are returned as text, so the 7 of id is a string. Fields can be
// looked up by name or number. Enum types go through the same functions, with their values in
// place of fields. Adding a field to Person means raising the 14.
TEST_F(PbTest, FieldsFieldAndEnum) {
  Run(R"lua(
    local fname, number, ftype, default, label, oneof, index = pb.field("brk.test3.Scene", "node")
    assert(fname == "node" and number == 7 and ftype == ".brk.test3.Node" and label == "optional")
    assert(default == nil and oneof == "payload" and index == 0)
    assert(select(5, pb.field("brk.test2.Person", "packed_ids")) == "packed")
    assert(select(5, pb.field("brk.test2.Person", "loose_ids")) == "repeated")
    assert(select(5, pb.field("brk.test2.Person", "name")) == "optional")
    assert(select(4, pb.field("brk.test2.Person", "id")) == "7")
    assert(select(3, pb.field("brk.test2.Person", 7)) == "int64")
    assert(select(5, pb.field("brk.test3.Scene", "weights")) == "packed")
    assert(pb.field("brk.test2.Person", "nope") == nil)
    local count = 0
    for n in pb.fields("brk.test2.Person") do count = count + 1 end
    assert(count == 14)
    local values = {}
    for n, v in pb.fields("brk.test3.Color") do values[#values + 1] = n .. "=" .. v end
    assert(table.concat(values, ",") == "RED=0,GREEN=1,BLUE=2")
    assert(pb.field("brk.test3.Color", "BLUE") == "BLUE" and select(2, pb.field("brk.test3.Color", 1)) == 1)
    assert(pb.enum("brk.test3.Color", "BLUE") == 2 and pb.enum("brk.test3.Color", 1) == "GREEN")
    assert(pb.enum("brk.test3.Color", 9) == nil and pb.enum("brk.test3.Color", "PINK") == nil)
  )lua");
  EXPECT_THAT(RunError("pb.fields('brk.none')"), HasSubstr("type 'brk.none' does not exists"));
}

// The defaults table is made on first use and then reused, so enum_as_value does not change the
// "RED" already in it. Passing a table installs it and returns the old one; passing nil returns
// the current one and drops it. The next call therefore builds a new table, now with color as 0.
// Since __index refers to the table itself, it can serve directly as a metatable.
TEST_F(PbTest, DefaultsTables) {
  Run(R"lua(
    local d = pb.defaults("brk.test2.Person")
    assert(d.id == 7 and d.email == "none" and d.name == nil)  -- proto2: explicit defaults only
    assert(d.__index == d and pb.defaults("brk.test2.Person") == d)
    assert(pb.defaults("brk.test2.Person.Phone").kind == "WORK")
    local s = pb.defaults("brk.test3.Scene")
    assert(s.title == "" and s.count == 0 and s.color == "RED" and s.flag == false)
    assert(s.maybe == nil and s.text == nil and s.nodes == nil and s.owner == nil)
    pb.option("enum_as_value")
    assert(pb.defaults("brk.test3.Scene").color == "RED")  -- made once per state
    local mine = {count = 5}
    assert(pb.defaults("brk.test3.Scene", mine) == s)
    assert(pb.defaults("brk.test3.Scene") == mine)
    assert(pb.defaults("brk.test3.Scene", nil) == mine)
    assert(pb.defaults("brk.test3.Scene").color == 0)
    pb.option("enum_as_name")
  )lua");
  // The wording differs from the other lookups, which say that the type "does not exists".
  EXPECT_THAT(RunError("pb.defaults('brk.none')"), HasSubstr("type not found"));
}

// use_default_values copies defaults into each new table, proto2 ones included.
// use_default_metatable leaves them out of the table, so rawget finds nil while a normal read
// gives 7; arrays such as nodes are still created in the table. no_default_values turns off both.
// Sub-messages filled by decode_default_message get none of their own, which ends the recursion in
// Node.
TEST_F(PbTest, DefaultModesFillNewTables) {
  // "*map" and "*array" name the metatables given to decoded maps and arrays. The first exists
  // from the start, the second is nil until one is set. "*arr" works as a short form: passing nil
  // under that name removes the table set as "*array".
  Run(R"lua(
    local empty = pb.encode("brk.test2.Person", {name = "n", phones = {{}}})
    pb.option("use_default_values")
    local p = pb.decode("brk.test2.Person", empty)
    assert(p.id == 7 and p.email == "none" and p.phones[1].kind == "WORK")
    assert(p.loose_ids == nil)   -- proto2 arrays only with decode_default_array
    pb.option("use_default_metatable")
    p = pb.decode("brk.test2.Person", empty)
    assert(rawget(p, "id") == nil and p.id == 7 and getmetatable(p) == pb.defaults("brk.test2.Person"))
    local s = pb.decode("brk.test3.Scene", "")
    assert(rawget(s, "title") == nil and s.title == "" and type(rawget(s, "nodes")) == "table")
    pb.option("no_default_values")
    s = pb.decode("brk.test3.Scene", "")
    assert(s.title == nil and s.nodes == nil)
    pb.option("decode_default_array")
    p = pb.decode("brk.test2.Person", empty)
    assert(type(p.loose_ids) == "table" and p.id == nil)
    pb.option("no_decode_default_array")
    pb.option("auto_default_values")
    pb.option("decode_default_message")
    s = pb.decode("brk.test3.Scene", "")
    assert(s.owner and s.owner.name == nil and s.node == nil)  -- not in oneofs
    local n = pb.decode("brk.test3.Node", "")
    assert(n.child and n.child.child == nil)  -- a recursive type stops one level down
    pb.option("no_decode_default_message")
    -- Metatables of decoded maps and arrays.
    assert(pb.defaults("*map") == pb.defaults("*map"))
    local arr = {}
    assert(pb.defaults("*array", arr) == nil)
    s = pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {weights = {1}, scores = {a = 1}}))
    assert(getmetatable(s.weights) == arr and getmetatable(s.scores) == pb.defaults("*map"))
    pb.defaults("*map", nil)
    pb.defaults("*arr", nil)
    s = pb.decode("brk.test3.Scene", pb.encode("brk.test3.Scene", {weights = {1}, scores = {a = 1}}))
    assert(getmetatable(s.weights) == nil and getmetatable(s.scores) == nil)
  )lua");
}

// Clearing works by field name, field number, whole type or everything, and unknown names are
// ignored. Once Node is gone, fields using it are skipped: encoding writes just sf (0x75), and a
// map entry loses its value, so 2A 02 08 03 is by_id (field 5), length 2, with key 3 alone.
// Decoding that entry adds nothing to the map. Loading the schema again brings back both types and
// fields.
TEST_F(PbTest, ClearForgetsTypesAndFields) {
  Run(R"lua(
    pb.clear("brk.test3.Scene", "title")
    assert(pb.field("brk.test3.Scene", "title") == nil and pb.field("brk.test3.Scene", "count"))
    pb.clear("brk.test3.Scene", 2)
    assert(pb.field("brk.test3.Scene", "count") == nil)
    assert(pb.encode("brk.test3.Scene", {title = "x", count = 3}) == "")
    pb.clear("brk.test3.Node")
    assert(pb.type("brk.test3.Node") == nil)
    local ok = pcall(pb.encode, "brk.test3.Node", {})
    assert(not ok)
    -- Fields of a cleared type are skipped both ways.
    assert(pb.encode("brk.test3.Scene", {nodes = {{name = "n"}}, sf = 1}) == "\x75\1\0\0\0")
    assert(pb.decode("brk.test3.Scene", "\x1a\x03\x0a\x01n").nodes == nil)
    local bytes = pb.encode("brk.test3.Scene", {by_id = {[3] = {name = "x"}}})
    assert(pb.tohex(bytes) == "2A 02 08 03", pb.tohex(bytes))
    assert(next(pb.decode("brk.test3.Scene", bytes).by_id) == nil)
    pb.clear("no.such.Type")
    pb.clear("brk.test3.Scene", "no_field")
    assert(pb.load(schema))
    assert(pb.type("brk.test3.Node") and pb.field("brk.test3.Scene", "title"))
    pb.option("enum_as_value")
    pb.clear()
    assert(pb.type("brk.test3.Scene") == nil)
    assert(pb.load(schema))
    assert(pb.decode("brk.test3.Scene", "").color == 0)   -- options stay
  )lua");
  // An unknown option name raises an error, so a misspelt one does not pass unnoticed.
  EXPECT_THAT(RunError("pb.option('fast')"), HasSubstr("invalid option 'fast'"));
}

}  // namespace
}  // namespace moduletest
