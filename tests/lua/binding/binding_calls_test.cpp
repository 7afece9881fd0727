// Calls through bound classes: overloads, argument checks, out-values,
// sequences, enums, properties and host error messages.
#include <gmock/gmock.h>

#include "tests/lua/binding/test_classes.h"

namespace bindingtest {
namespace {

using ::testing::HasSubstr;

class CallsTest : public BindingTest {
 protected:
  CallsTest() {
    widget = std::make_shared<Widget>("w1");
    env.Global().Set("w", widget);
  }
  std::shared_ptr<Widget> widget;
};

TEST_F(CallsTest, OverloadsAreChosenByCountAndType) {
  Run(R"(
    assert(w:Add(1, 2) == 3 and math.type(w:Add(1, 2)) == "integer")
    assert(w:Add(1.5, 2) == 3.5)
    assert(w:Add(2.0, 3) == 5 and math.type(w:Add(2.0, 3)) == "integer")  -- integral floats fit int
    assert(w:Add("a", "b") == "ab")
    assert(w:Add(1) == 101)
  )");
  EXPECT_THAT(RunError("w:Add(true, 1)"),
              HasSubstr("bad arguments to 'Add' (no overload takes (boolean, number); candidates: "));
}

struct ArgCase {
  const char* code;
  const char* message;
};

TEST_F(CallsTest, BadArgumentsNameTheFunctionAndArgument) {
  const ArgCase cases[] = {
      {"w:SetCount(1.5)", "bad argument #1 to 'SetCount' (number has no integer representation)"},
      {"w:SetCount(2^31)", "bad argument #1 to 'SetCount' (value out of range for a 32-bit integer)"},
      {"w:SetCount(2^63)", "bad argument #1 to 'SetCount' (number has no integer representation)"},
      {"w:SetCount(2147483648)", "bad argument #1 to 'SetCount' (value out of range for a 32-bit integer)"},
      {"w:SetCount(-2147483649)", "bad argument #1 to 'SetCount' (value out of range for a 32-bit integer)"},
      {"w:SetCount('5')", "bad argument #1 to 'SetCount' (number expected, got string)"},
      {"w:SetCount()", "bad argument #1 to 'SetCount' (number expected, got no value)"},
      {"w:SetLabel('a', 2)", "bad argument #2 to 'SetLabel' (string expected, got number)"},
      {"w:SetLabel('a')", "bad argument #2 to 'SetLabel' (string expected, got no value)"},
      {"w:Sum({1, 'x'})", "bad argument #1 to 'Sum' (number expected, got string in element [2])"},
      {"w:Sum(3)", "bad argument #1 to 'Sum' (table expected, got number)"},
      {"w.SetText(5, 'x')", "calling 'SetText' on bad self (Widget expected, got number)"},
      {"w.SetText(Engine.Vector2(1, 2), 'x')", "calling 'SetText' on bad self (Widget expected, got Vector2)"},
      {"w.Mode = 'On'", "bad argument #1 to 'Mode' (number expected, got string)"},
      {"Brackenly.Widget.Describe(Engine.Vector2(1, 2))", "bad argument #1 to 'Describe' (Widget expected, got Vector2)"},
      {"Brackenly.Widget.Instances = 1.25", "bad argument #1 to 'Instances' (number has no integer representation)"},
  };
  for (const ArgCase& c : cases) {
    EXPECT_THAT(RunError(c.code), HasSubstr(c.message)) << c.code;
  }
  // The widget is untouched by the refused calls.
  EXPECT_EQ(widget->GetCount(), 0);
}

TEST_F(CallsTest, HostExceptionsKeepTheirExactMessage) {
  Run(R"(
    local ok, err = pcall(w.Fail, w, "Load binary  'x' from file system with internal error.")
    assert(not ok and err == "Load binary  'x' from file system with internal error.", err)
    ok, err = pcall(w.FailStd, w)
    assert(not ok and err == "index 9 is out of range", err)
  )");
}

TEST_F(CallsTest, OutValuesComeBackAsExtraResults) {
  Run(R"(
    local found, text, len = w:TryGet(1)
    assert(found == true and text == "one" and len == 3)
    found, text, len = w:TryGet(2)
    assert(found == false and text == "" and len == 0)
    assert(w:Find(1) == "one")
    assert(w:Find(2) == nil and select("#", w:Find(2)) == 1)
  )");
}

TEST_F(CallsTest, SequencesAndByteStrings) {
  Run(R"(
    assert(w:Sum({1, 2, 3}) == 6)
    assert(w:Sum({}) == 0)
    local g = w:Grid(3)
    assert(#g == 3 and #g[1] == 3 and g[1][1] == 0 and g[3][2] == 21)
    local b = w:Bytes()
    assert(#b == 4 and b == "a\0b\0")
    assert(w:ByteCount("x\0y") == 3)
  )");
}

TEST_F(CallsTest, EnumerationsAreTablesOfNamedIntegers) {
  Run(R"(
    assert(Brackenly.Mode.Auto == 7 and Brackenly.Mode.Off == 0)
    w.Mode = Brackenly.Mode.Auto
    assert(w.Mode == 7)
  )");
  EXPECT_EQ(widget->GetMode(), Mode::Auto);
}

TEST_F(CallsTest, PropertiesReadWriteAndRefuseReadOnly) {
  Run(R"(
    assert(w.Name == "w1")
    w.Text = "hello"
    assert(w.Text == "hello")
    assert(w.Missing == nil)
  )");
  EXPECT_EQ(widget->GetText(), "hello");
  EXPECT_THAT(RunError("w.Count = 3"), HasSubstr("property 'Count' of Widget is read-only"));
  EXPECT_THAT(RunError("w.Name = 'x'"), HasSubstr("property 'Name' of Widget is read-only"));
  EXPECT_THAT(RunError("w.Nope = 1"), HasSubstr("Widget has no writable member 'Nope'"));
  EXPECT_THAT(RunError("Brackenly.Widget.Version = '2'"), HasSubstr("static property 'Version' of Widget is read-only"));
  Run(R"(
    Brackenly.Widget.Instances = 4
    assert(Brackenly.Widget.Instances == 4)
    assert(Brackenly.Widget.Version == "1.0")
    Brackenly.Widget.Helper = function() return 1 end  -- scripts may extend class tables
    assert(Brackenly.Widget.Helper() == 1)
  )");
  EXPECT_EQ(Widget::Instances, 4);
}

TEST_F(CallsTest, MethodsStaticsAndLambdas) {
  widget->SetCount(5);
  Run(R"(
    assert(w:Twice(1) == 11)
    assert(Brackenly.Widget.Describe(w) == "Widget:w1")
    Brackenly.Widget.SetText(w, "via class")
    assert(w.Text == "via class")
  )");
}

TEST_F(CallsTest, ValueTypesAreCopies) {
  Run(R"(
    local a = Engine.Vector2(3, 4)
    assert(a:Length() == 5)
    local b = a
    b.x = 10
    assert(a.x == 10)                 -- same userdata
    local c = a:Plus(Engine.Vector2.New(1, 1))
    assert(c.x == 11 and c.y == 5)
    c.x = 0
    assert(a.x == 10)                 -- results are new copies
    assert(Engine.Vector2.Dimensions == 2)
  )");
}

TEST_F(CallsTest, DerivedClassesAnswerBaseMembersAndIsAChecks) {
  auto button = std::make_shared<Button>("b1");
  env.Global().Set("b", button);
  Run(R"(
    b.Text = "ok"
    assert(b:Click() == 1 and b:Click() == 2)
    assert(Brackenly.Widget.Describe(b) == "Button:b1")
    assert(Brackenly.Button == Brackenly.UI.Button)
  )");
  EXPECT_THAT(RunError("Brackenly.Button.Click(w)"), HasSubstr("calling 'Click' on bad self (Button expected, got Widget)"));
  // Pushed through a base pointer, the object still shows its own class.
  std::shared_ptr<Widget> asBase = std::make_shared<Button>("b2");
  env.Global().Set("b2", asBase);
  Run("assert(b2:Click() == 1)");
}

TEST_F(CallsTest, SameObjectIsTheSameValue) {
  env.Global().Set("w_again", widget);
  Run(R"(
    assert(rawequal(w, w_again))
    local t = {[w] = 1}
    assert(t[w_again] == 1)
  )");
}

TEST_F(CallsTest, CallsLeaveTheStackBalanced) {
  lua_State* L = env.State();
  lua::StackBalance balance(L);
  Run("for i = 1, 10 do w:Add(i, i); w:TryGet(1); local _ = w.Text end");
  RunError("w:SetCount('x')");
  EXPECT_TRUE(balance.Balanced()) << balance.Delta();
}

}  // namespace
}  // namespace bindingtest

namespace bindingtest {
namespace {

// A class the environment never registered.
class Unbound : public engine::Object {};

struct UnboundOnly {
  static int Only(const std::shared_ptr<Unbound>&) { return 1; }
};

struct UnboundUser {
  static int Take(const std::shared_ptr<Unbound>&) { return 1; }
  static int Take(int) { return 2; }
};

TEST_F(CallsTest, UnregisteredParameterClassesAreLuaErrorsNotCrashes) {
  lua::ClassBuilder<UnboundUser>(env.State(), "Brackenly.UnboundUser")
      .Function("Take", static_cast<int (*)(const std::shared_ptr<Unbound>&)>(&UnboundUser::Take))
      .Function("Take", static_cast<int (*)(int)>(&UnboundUser::Take));
  lua::ClassBuilder<UnboundOnly>(env.State(), "Brackenly.UnboundOnly").Function("Only", &UnboundOnly::Only);
  EXPECT_THAT(RunError("Brackenly.UnboundOnly.Only(w)"), HasSubstr("is not registered"));
  // The unregistered overload matches nothing; the other one still works.
  EXPECT_THAT(RunError("Brackenly.UnboundUser.Take(w)"), HasSubstr("no overload takes"));
  Run("assert(Brackenly.UnboundUser.Take(5) == 2)");
}

}  // namespace
}  // namespace bindingtest
