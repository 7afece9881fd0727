// Descriptions at the registration point: the check that names what is
// missing, the Markdown reference and the editor annotations made from them.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lua/binding/binding.h"

namespace bindingtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Lamp {
  int level = 0;
  int Level() const { return level; }
  void SetLevel(int v) { level = v; }
  // Returns the new level: from 3, Brighten(2, true) gives 7 and Brighten(2, false) gives 5.
  int Brighten(int by, bool flash) { return level += flash ? by * 2 : by; }
};
struct Room {
  Lamp lamp;
  Lamp Light() const { return lamp; }
  // The body is empty because the tests read only the signature and never call it.
  void OnDark(lua::LuaFunction) {}
  void Each(const std::string&, lua::LuaFunction) {}
};
// The values are explicit because the generated texts print them.
enum class Shade { Warm = 1, Cold = 2 };

// A fully described pair of classes and an enumeration.
void RegisterDescribed(lua_State* L) {
  // Doc describes whatever was registered just before it, so the first call belongs to the
  // enumeration itself and the second to Warm. Cold is left without one on purpose: values may go
  // undescribed, and the Markdown then has an empty cell.
  lua::EnumBuilder<Shade>(L, "Test.Shade")
      .Doc("The colour of a lamp's light.")
      .Value("Warm", Shade::Warm)
      .Doc("Yellowish.")
      .Value("Cold", Shade::Cold);
  lua::ClassBuilder<Lamp>(L, "Test.Lamp")
      .Doc("A light that can be dimmed.")
      .Constructor<>()
      .Doc("Makes a lamp that is off.")
      .Property("Level", &Lamp::Level, &Lamp::SetLevel)
      .Doc("Brightness from 0 (off) to 10.")
      .Method("Brighten", &Lamp::Brighten)
      .Doc("Raises the brightness; a flash doubles the step.", {"by", "flash"});
  // Room sits one level deeper than Lamp to exercise nested names. In Later the Room& is the
  // receiver, so scripts see two parameters, and std::optional makes both optional. Their names
  // are given without a question mark; the generators add it from the C++ type. The function's own
  // parameters cannot be read from LuaFunction, which is why the text spells them out.
  lua::ClassBuilder<Room>(L, "Test.Inside.Room")
      .Doc("A room with one lamp.")
      .Method("Light", &Room::Light)
      .Doc("A copy of the room's lamp.")
      .Method("OnDark", &Room::OnDark)
      .Doc("Calls the function when the lamp goes off.", {"onDark: fun(room: Room, seconds: number)"})
      .Method("Later", [](Room&, std::optional<lua::LuaFunction>, std::optional<int>) {})
      .Doc("Calls the function, if any, after some frames.", {"onDone: fun()", "frames"});
}

// Each test gets a new environment without the shared test classes, so the findings come from what
// the test itself registers.
class DocsTest : public ::testing::Test {
 protected:
  lua::LuaEnv env;
};

std::string Markdown(const lua::Bindings& b) {
  std::ostringstream out;
  lua::WriteApiMarkdown(b, out);
  return out.str();
}

// No problems give an empty string, so comparing with "" makes a failing test print the full list.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST_F(DocsTest, DescribedRegistrationsPassTheCheck) {
  RegisterDescribed(env.State());
  EXPECT_EQ(Joined(lua::FindUndescribed(env.GetBindings())), "");
}

TEST_F(DocsTest, TheCheckNamesEachUndescribedEntryAndTheCallToAdd) {
  // Four gaps are left: the enumeration, the class Lamp, its method Brighten, and the signature of
  // the function OnDark takes. Level and Room are described and must not show up.
  lua::EnumBuilder<Shade>(env.State(), "Test.Shade").Value("Warm", Shade::Warm);
  lua::ClassBuilder<Lamp>(env.State(), "Test.Lamp")
      .Property("Level", &Lamp::Level)
      .Doc("Brightness.")
      .Method("Brighten", &Lamp::Brighten);
  lua::ClassBuilder<Room>(env.State(), "Test.Room")
      .Doc("A room.")
      .Method("OnDark", &Room::OnDark)
      .Doc("Sets it.", {"onDark"});
  const std::vector<std::string> problems = lua::FindUndescribed(env.GetBindings());
  // Stops the test here on a wrong count, since the lines below index the list. Classes come
  // first, each followed by its members, and enumerations last, although Shade was registered
  // first.
  ASSERT_EQ(problems.size(), 4u) << Joined(problems);
  // The class: where it is registered and what to add.
  EXPECT_THAT(problems[0], HasSubstr("class Test.Lamp (tests/lua/binding/lua_docs_test.cpp:"));
  EXPECT_THAT(problems[0], HasSubstr(".Doc(\"<what the class is for, one sentence>\")"));
  // The member: one placeholder per parameter, typed.
  EXPECT_THAT(problems[1], HasSubstr("method Test.Lamp:Brighten (tests/lua/binding/lua_docs_test.cpp:"));
  // The placeholders follow the C++ parameter types, int and bool, in order.
  EXPECT_THAT(problems[1], HasSubstr("{\"<name of the integer parameter>\", \"<name of the boolean parameter>\"}"));
  EXPECT_THAT(problems[1], HasSubstr("right after its .Method(\"Brighten\", ...) call"));
  // A script function must say what it receives.
  EXPECT_THAT(problems[2], HasSubstr("method Test.Room:OnDark"));
  EXPECT_THAT(problems[2], HasSubstr("takes a script function; say what it receives: \"onDark: fun("));
  EXPECT_THAT(problems[3], HasSubstr("enumeration Test.Shade"));
}

TEST_F(DocsTest, WrongParameterNamesAreReported) {
  struct Case {
    std::vector<const char*> params;
    const char* expected;
  };
  // Brighten takes an integer and a boolean, so the cases are one name too few, one too many, a
  // Lua keyword as a name, and a function type on a parameter that is not a function.
  const std::vector<Case> cases = {
      {{"by"}, "names 1 parameter(s) but takes 2 (integer, boolean)"},
      {{"by", "flash", "extra"}, "names 3 parameter(s) but takes 2"},
      {{"by", "end"}, "parameter 2 name \"end\" is not a Lua name"},
      {{"by", "flash: fun()"}, "parameter 'flash' is a boolean, not a function"},
  };
  for (const Case& c : cases) {
    // A new environment per case is needed because a class name can be registered only once, and
    // it keeps one case's findings out of the next.
    lua::LuaEnv fresh;
    lua::ClassBuilder<Lamp> builder(fresh.State(), "Test.Lamp");
    builder.Doc("A lamp.").Method("Brighten", &Lamp::Brighten);
    // The description is written straight into the record, without going through Doc, so it is
    // FindUndescribed that must catch the bad names. Brighten was registered last, hence
    // members.back().
    lua::ClassInfo& cls = const_cast<lua::ClassInfo&>(builder.Info());
    // The views point at string literals, so they stay valid after this vector is gone.
    std::vector<std::string_view> names(c.params.begin(), c.params.end());
    cls.members.back().documented = true;
    cls.members.back().summary = "Raises it.";
    cls.members.back().params.assign(names.begin(), names.end());
    EXPECT_THAT(Joined(lua::FindUndescribed(fresh.GetBindings())), HasSubstr(c.expected)) << c.params.size();
  }
}

struct Bell {
  lua::LuaFunction onRing;
};

// A property that holds a script function says what the function receives.
TEST_F(DocsTest, FunctionPropertiesNameWhatTheFunctionReceives) {
  // A property has no parameter names, so the list passed to Doc holds just its type. An empty
  // list leaves the type out.
  auto registerBell = [](lua_State* L, std::initializer_list<std::string_view> type) {
    lua::ClassBuilder<Bell>(L, "Test.Bell")
        .Doc("A bell.")
        .Property("OnRing", [](const Bell& b) { return b.onRing; },
                  [](Bell& b, lua::LuaFunction f) { b.onRing = std::move(f); })
        .Doc("Called at every ring.", type);
  };
  registerBell(env.State(), {"fun(times: integer)"});
  EXPECT_EQ(Joined(lua::FindUndescribed(env.GetBindings())), "");
  EXPECT_THAT(lua::LuaAnnotationFiles(env.GetBindings())[0].second,
              HasSubstr("---@field OnRing fun(times: integer) Called at every ring."));
  EXPECT_THAT(Markdown(env.GetBindings()), HasSubstr("| `obj.OnRing` | function(times: integer) | read/write |"));

  lua::LuaEnv bare;
  registerBell(bare.State(), {});
  // The summary is present in this case too, so the missing function type alone is enough for a
  // report.
  EXPECT_THAT(Joined(lua::FindUndescribed(bare.GetBindings())),
              HasSubstr("property Test.Bell.OnRing (tests/lua/binding/lua_docs_test.cpp:"));
}

TEST_F(DocsTest, DescribingTwiceIsRefused) {
  lua::ClassBuilder<Lamp> builder(env.State(), "Test.Lamp");
  builder.Doc("A lamp.").Property("Level", &Lamp::Level).Doc("Brightness.");
  // The latest entry is Level, which already has its text, so a second Doc throws instead of
  // replacing it.
  EXPECT_THROW(builder.Doc("Again."), std::logic_error);
}

TEST_F(DocsTest, MarkdownHasContentsNamesTypesCallbacksAndLinks) {
  RegisterDescribed(env.State());
  const std::string doc = Markdown(env.GetBindings());
  // Link targets are the full name in lower case without its dots, so Test.Inside.Room becomes
  // #testinsideroom, while the visible text is the last part alone. Cells for missing parameters
  // read "none".
  for (const char* expected :
       {"- [Test.Lamp](#testlamp): A light that can be dimmed.",
        "- [Test.Shade](#testshade): The colour of a lamp's light.",
        "| `obj.Level` | integer | read/write | Brightness from 0 (off) to 10. |",
        "| `obj:Brighten(by, flash)` | `by`: integer, `flash`: boolean | integer | Raises the brightness; a flash "
        "doubles the step. |",
        // A bound class as a result or inside a callback links to its section.
        "| `obj:Light()` | none | [Lamp](#testlamp) | A copy of the room's lamp. |",
        "`onDark`: function(room: [Room](#testinsideroom), seconds: number)",
        "| `Lamp.New()` | none | [Lamp](#testlamp) | Makes a lamp that is off. |", "| `Warm` | 1 | Yellowish. |",
        "| `Cold` | 2 |  |", "`onDone`: function() (optional), `frames`: integer?"}) {
    EXPECT_THAT(doc, HasSubstr(expected));
  }
  EXPECT_THAT(doc, Not(HasSubstr("(no description)")));
}

TEST_F(DocsTest, AnnotationsDeclareEveryNameAndParseAsLua) {
  RegisterDescribed(env.State());
  const auto files = lua::LuaAnnotationFiles(env.GetBindings());
  // All names start with Test, the nested Test.Inside included, so they share one file named after
  // that first part.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].first, "Test.lua");
  const std::string& text = files[0].second;
  // Test.Inside has to exist as a table before functions can be declared on Test.Inside.Room. The
  // alias Test.Room makes the class reachable under its short name as well.
  for (const char* expected :
       {"---@meta", "---@class Test.Lamp\n", "---@field Level integer Brightness from 0 (off) to 10.",
        "---@overload fun(): Test.Lamp",
        "---@param by integer\n---@param flash boolean\n---@return integer\n"
        "function Test.Lamp:Brighten(by, flash) end",
        "Test.Inside = {}", "---@param onDark fun(room: Test.Inside.Room, seconds: number)",
        "---@return Test.Lamp\nfunction Test.Inside.Room:Light() end", "---@enum Test.Shade", "  Warm = 1,",
        "Test.Room = Test.Inside.Room",
        // Optional parameters are "name?", the type without its "?".
        "---@param onDone? fun()\n---@param frames? integer\nfunction Test.Inside.Room:Later(onDone, frames) end"}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("brk_annotations_" + std::to_string(::getpid()) + ".lua");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // command below reads it.
  std::ofstream(file) << text;
  // With -p the compiler only parses and writes no output file. The test needs luac5.4 on the
  // path: without it the shell returns a non-zero status and the expectation fails.
  const std::string command = "luac5.4 -p '" + file.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << text;
  std::filesystem::remove(file);
}

TEST(SignatureTest, ParsesParametersAndResults) {
  struct Case {
    const char* signature;
    std::vector<std::string> params;
    std::vector<std::string> results;
  };
  // The marks "?" and "[]" stay part of the type, and a missing arrow means no results. Several
  // results are split at commas just as parameters are.
  const std::vector<Case> cases = {
      {"()", {}, {}},
      {"(string, integer?) -> boolean", {"string", "integer?"}, {"boolean"}},
      {"(Vector2[]) -> boolean, string, integer", {"Vector2[]"}, {"boolean", "string", "integer"}},
      {"(function?)", {"function?"}, {}},
  };
  for (const Case& c : cases) {
    const lua::SignatureTypes t = lua::ParseSignature(c.signature);
    EXPECT_EQ(t.params, c.params) << c.signature;
    EXPECT_EQ(t.results, c.results) << c.signature;
  }
}

}  // namespace
}  // namespace bindingtest
