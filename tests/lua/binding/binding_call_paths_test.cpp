// The shortcuts of the call paths: stateless callables bound as plain C
// functions, host objects returned as a call's only result, and instances
// whose engine::Object part does not start the object.
#include <gmock/gmock.h>

#include "tests/lua/binding/test_classes.h"

namespace bindingtest {
namespace {

using ::testing::HasSubstr;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
std::string Shout(const std::string& s) { return s + "!"; }
int Explode(int) { throw std::runtime_error("clamp exploded"); }

// One stateless callable type, bound under two names.
constexpr auto kNegate = [](int v) { return -v; };

// Something before the engine::Object part, so a Tagged* and its Object*
// differ by an offset.
struct Payload {
  double weight = 0;
  char label[24] = {};
};
class Tagged : public Payload, public engine::Object {
 public:
  Tagged(std::string name, int tag) : Object(std::move(name)), m_Tag(tag) {}
  int Tag() const { return m_Tag; }
  Tagged* Next() const { return m_Next; }
  void SetNext(Tagged* next) { m_Next = next; }
  void Destroy() { MarkDestroyed(); }

 private:
  int m_Tag;
  Tagged* m_Next = nullptr;
};

class CallPathsTest : public BindingTest {
 protected:
  CallPathsTest() {
    lua::ClassBuilder<Tagged>(env.State(), "Brackenly.Tagged")
        .Method("Tag", &Tagged::Tag)
        .Method("Next", &Tagged::Next)
        .Method("Self", [](Tagged& t) -> Tagged& { return t; })
        .Function<&Clamp>("Clamp")
        .Function<&Shout>("Shout")
        .Function<&Explode>("Explode")
        .Function("Negate", kNegate)
        .Function("Flip", kNegate)
        .Function("Half", [](int v) { return v / 2; });
  }
};

TEST_F(CallPathsTest, StatelessFunctionsCallAndCheckLikeOthers) {
  Run(R"(
    local T = Brackenly.Tagged
    assert(T.Clamp(15, 0, 10) == 10 and T.Clamp(-3, 0, 10) == 0 and T.Clamp(4, 0, 10) == 4)
    assert(T.Shout("hey") == "hey!")
    assert(T.Negate(4) == -4 and T.Flip(5) == -5 and T.Half(9) == 4)
    assert(type(T.Clamp) == "function")
  )");
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"Brackenly.Tagged.Clamp('1', 0, 10)", "bad argument #1 to 'Clamp' (number expected, got string)"},
      {"Brackenly.Tagged.Clamp(1, 0)", "bad argument #3 to 'Clamp' (number expected, got no value)"},
      // The registered name, not the name the call site gives the value.
      {"local f = Brackenly.Tagged.Clamp; f(1.5, 0, 1)",
       "bad argument #1 to 'Clamp' (number has no integer representation)"},
      {"local g = Brackenly.Tagged.Half; g({})", "bad argument #1 to 'Half' (number expected, got table)"},
      // The one callable type under two names: each reports its own.
      {"Brackenly.Tagged.Negate('x')", "bad argument #1 to 'Negate' (number expected, got string)"},
      {"Brackenly.Tagged.Flip('x')", "bad argument #1 to 'Flip' (number expected, got string)"},
      {"Brackenly.Tagged.Explode(1)", "clamp exploded"},
  };
  for (const auto& c : cases) EXPECT_THAT(RunError(c.code), HasSubstr(c.message)) << c.code;
}

TEST_F(CallPathsTest, StatelessFunctionsWorkInEveryEnvironment) {
  // A second environment binds the same callables; the first one going away
  // leaves the other's names intact.
  auto other = std::make_unique<lua::LuaEnv>();
  lua::ClassBuilder<Tagged>(other->State(), "Brackenly.Tagged").Function<&Clamp>("Clamp").Function("Negate", kNegate);
  other.reset();
  lua::LuaEnv third;
  lua::ClassBuilder<Tagged>(third.State(), "Brackenly.Tagged").Function<&Clamp>("Clamp");
  third.DoString("assert(Brackenly.Tagged.Clamp(99, 0, 5) == 5)", "=test");
  EXPECT_THAT(RunError("Brackenly.Tagged.Clamp(nil, 0, 5)"),
              HasSubstr("bad argument #1 to 'Clamp' (number expected, got nil)"));
  EXPECT_THAT(RunError("Brackenly.Tagged.Negate(nil)"), HasSubstr("bad argument #1 to 'Negate'"));
}

TEST_F(CallPathsTest, ObjectsBehindAnOffsetAndReturnedAsOnlyResult) {
  auto a = std::make_shared<Tagged>("a", 1);
  auto b = std::make_shared<Tagged>("b", 2);
  auto c = std::make_shared<Tagged>("c", 3);
  a->SetNext(b.get());
  b->SetNext(c.get());
  env.Global().Set("a", a);
  env.Global().Set("c", c);
  lua_State* L = env.State();
  lua::StackBalance balance(L);
  Run(R"(
    -- The first call learns where the object sits; later ones reuse that.
    assert(a:Tag() == 1 and c:Tag() == 3)
    local b = a:Next()
    assert(b:Tag() == 2 and rawequal(b, a:Next()) and rawequal(b:Next(), c))
    assert(c:Next() == nil)
    assert(rawequal(a:Self(), a))
    local t = {a:Next(), a:Next():Next(), a:Tag()}
    assert(#t == 3 and rawequal(t[2], c) and t[3] == 1)
  )");
  EXPECT_TRUE(balance.Balanced());
  // Called from the host: exactly one result, the object.
  lua_getglobal(L, "a");
  lua_getfield(L, -1, "Next");
  lua_insert(L, -2);
  ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), LUA_OK);
  EXPECT_EQ(balance.Delta(), 1);
  EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
  lua_pop(L, 1);
  // A destroyed object behind the offset is refused, not read.
  b->Destroy();
  EXPECT_THAT(RunError("a:Next():Tag()"), HasSubstr("attempt to use a destroyed Tagged in 'Tag'"));
}

}  // namespace
}  // namespace bindingtest
