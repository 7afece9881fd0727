// Calls through bound classes: overloads, argument checks, out-values,
// sequences, enums, properties and host error messages.
#include <gmock/gmock.h>

#include "tests/lua/binding/test_classes.h"

namespace bindingtest {
namespace {

using ::testing::HasSubstr;

// Shares one Widget between the test and the Lua global "w", so a script's effect can be checked
// on the host object and the other way round.
class CallsTest : public BindingTest {
 protected:
  CallsTest() {
    widget = std::make_shared<Widget>("w1");
    env.Global().Set("w", widget);
  }
  std::shared_ptr<Widget> widget;
};

TEST_F(CallsTest, OverloadsAreChosenByCountAndType) {
  // 1.5 does not fit an int, so that call takes the floating-point overload, while 2.0 does fit
  // and gives an integer. A single argument selects yet another overload.
  Run(R"(
    assert(w:Add(1, 2) == 3 and math.type(w:Add(1, 2)) == "integer")
    assert(w:Add(1.5, 2) == 3.5)
    assert(w:Add(2.0, 3) == 5 and math.type(w:Add(2.0, 3)) == "integer")  -- integral floats fit int
    assert(w:Add("a", "b") == "ab")
    assert(w:Add(1) == 101)
  )");
  // No overload takes a boolean. The message lists the types that were passed, and the test leaves
  // the candidate list open.
  EXPECT_THAT(RunError("w:Add(true, 1)"),
              HasSubstr("bad arguments to 'Add' (no overload takes (boolean, number); candidates: "));
}

// A script that must fail and the part of its error message that is compared.
struct ArgCase {
  const char* code;
  const char* message;
};

TEST_F(CallsTest, BadArgumentsNameTheFunctionAndArgument) {
  // Self is not counted, so #1 is the first argument after it, and an assigned property value is
  // #1 as well. 2^31 is a whole number one above the 32-bit limit, so the range message applies.
  // 2^63 does not even fit Lua's 64-bit integer, so the conversion fails first with the other
  // message. A bad list entry is named by its position counted from 1.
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
  // The comparison is ==, not a search, so the host's text must arrive without the script position
  // that Lua's own error function puts in front of strings.
  Run(R"(
    local ok, err = pcall(w.Fail, w, "Load binary  'x' from file system with internal error.")
    assert(not ok and err == "Load binary  'x' from file system with internal error.", err)
    ok, err = pcall(w.FailStd, w)
    assert(not ok and err == "index 9 is out of range", err)
  )");
}

TEST_F(CallsTest, OutValuesComeBackAsExtraResults) {
  // The return value comes first and the out-values follow in order. They are present after a
  // failed lookup too, as an empty string and 0. Find must return one nil and not an empty result
  // list, which select("#") can tell apart.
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
  // Lua indexes from 1, so g[3][2] is row 2, column 1 when counted from 0, and holds 21. The
  // strings contain zero bytes, and their lengths of 4 and 3 show that nothing is cut off there.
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
  // Reading an unknown member gives nil, as with a plain table, while writing one raises an error
  // further down. A misspelt assignment is therefore reported and does not vanish.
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
  // The class table behaves differently from an instance: a new name such as Helper is stored
  // there, yet static properties still go through their setters.
  Run(R"(
    Brackenly.Widget.Instances = 4
    assert(Brackenly.Widget.Instances == 4)
    assert(Brackenly.Widget.Version == "1.0")
    Brackenly.Widget.Helper = function() return 1 end  -- scripts may extend class tables
    assert(Brackenly.Widget.Helper() == 1)
  )");
  // The assignment has reached the C++ static member and did not merely shadow it in the class
  // table.
  EXPECT_EQ(Widget::Instances, 4);
}

TEST_F(CallsTest, MethodsStaticsAndLambdas) {
  // The script's expected 11 relies on this count.
  widget->SetCount(5);
  Run(R"(
    assert(w:Twice(1) == 11)
    assert(Brackenly.Widget.Describe(w) == "Widget:w1")
    Brackenly.Widget.SetText(w, "via class")
    assert(w.Text == "via class")
  )");
}

TEST_F(CallsTest, ValueTypesAreCopies) {
  // Assigning to b copies the reference, so both names see x change to 10. Plus returns a new
  // value, (10, 4) + (1, 1) = (11, 5), and changing it leaves a alone.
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
  // The relation holds in one direction: a Button passes as a Widget, but a plain Widget is
  // refused by a Button method.
  EXPECT_THAT(RunError("Brackenly.Button.Click(w)"), HasSubstr("calling 'Click' on bad self (Button expected, got Widget)"));
  // Pushed through a base pointer, the object still shows its own class.
  std::shared_ptr<Widget> asBase = std::make_shared<Button>("b2");
  // The static type here is Widget, so Click can be found just when the binding looks up the
  // object's dynamic type.
  env.Global().Set("b2", asBase);
  Run("assert(b2:Click() == 1)");
}

TEST_F(CallsTest, SameObjectIsTheSameValue) {
  env.Global().Set("w_again", widget);
  // Table keys and rawequal compare identity without metamethods, so pushing the same object twice
  // has to yield the same userdata.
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
  // An error leaves the call early, so the failing path is part of the balance as well.
  RunError("w:SetCount('x')");
  EXPECT_TRUE(balance.Balanced()) << balance.Delta();
}

}  // namespace
}  // namespace bindingtest

namespace bindingtest {
namespace {

// A class the environment never registered.
class Unbound : public engine::Object {};

// Its single overload needs a class the environment does not know, so the error can name the
// missing registration.
struct UnboundOnly {
  static int Only(const std::shared_ptr<Unbound>&) { return 1; }
};

// Pairs an overload that cannot match with one that can, to show that the first does not block the
// second.
struct UnboundUser {
  static int Take(const std::shared_ptr<Unbound>&) { return 1; }
  static int Take(int) { return 2; }
};

TEST_F(CallsTest, UnregisteredParameterClassesAreLuaErrorsNotCrashes) {
  // The casts pick one overload each, since the name alone would be ambiguous to the compiler.
  lua::ClassBuilder<UnboundUser>(env.State(), "Brackenly.UnboundUser")
      .Function("Take", static_cast<int (*)(const std::shared_ptr<Unbound>&)>(&UnboundUser::Take))
      .Function("Take", static_cast<int (*)(int)>(&UnboundUser::Take));
  lua::ClassBuilder<UnboundOnly>(env.State(), "Brackenly.UnboundOnly").Function("Only", &UnboundOnly::Only);
  EXPECT_THAT(RunError("Brackenly.UnboundOnly.Only(w)"), HasSubstr("is not registered"));
  // The unregistered overload matches nothing; the other one still works.
  EXPECT_THAT(RunError("Brackenly.UnboundUser.Take(w)"), HasSubstr("no overload takes"));
  Run("assert(Brackenly.UnboundUser.Take(5) == 2)");
}

// A destroyable class with methods only (its methods table is __index) and
// a derived one that adds a property (its __index is a function).
class Tally : public engine::Object {
 public:
  using Object::Object;
  // Marks the object as destroyed without freeing it. The memory stays with whoever holds the
  // shared_ptr.
  void Destroy() { MarkDestroyed(); }
  // Both overloads return the running total: Add(2) gives 2, and Add(3, 4) then adds 12 and gives
  // 14.
  int Add(int n) { return m_Total += n; }
  int Add(int a, int b) { return m_Total += a * b; }
  int Total() const { return m_Total; }

 private:
  int m_Total = 0;
};
class NamedTally : public Tally {
 public:
  using Tally::Tally;
  // A public data member, bound below by passing the same member pointer as getter and setter.
  std::string label = "tally";
};

TEST_F(CallsTest, MethodOnlyClassesAndTheirDerivedClassesWithProperties) {
  // The two Add registrations are deliberately apart, with Total between them. The later one must
  // join the earlier under the same name, so that both argument counts work.
  lua::ClassBuilder<Tally>(env.State(), "Brackenly.Tally")
      .Method("Add", static_cast<int (Tally::*)(int)>(&Tally::Add))
      .Method("Total", &Tally::Total)
      .Method("Add", static_cast<int (Tally::*)(int, int)>(&Tally::Add));  // a later overload replaces the direct call
  // Tally is registered first, and Base connects to it, so Add is answered by the base class while
  // Total is replaced here.
  lua::ClassBuilder<NamedTally>(env.State(), "Brackenly.NamedTally")
      .Base<Tally>()
      .Property("Label", &NamedTally::label, &NamedTally::label)
      .Method("Total", [](const NamedTally& t) { return t.Total() + 1000; });  // hides the base's method
  auto tally = std::make_shared<Tally>("t");
  auto named = std::make_shared<NamedTally>("n");
  env.Global().Set("t", tally);
  env.Global().Set("n", named);
  // The derived Total is 5 + 2 + 1000 = 1007. Calling the base class's Add on n still works and
  // brings its own total to 8. The two error checks use Lua patterns, which is why the brackets in
  // the second are escaped.
  Run(R"lua(
    assert(t:Add(2) == 2 and t:Add(3, 4) == 14 and t:Total() == 14)
    assert(t.Missing == nil and type(t.Add) == "function")
    local ok, err = pcall(function() t.Total = 1 end)
    assert(not ok and err:find("Tally has no writable member 'Total'"), err)
    ok, err = pcall(t.Add, t, "x")
    assert(not ok and err:find("bad argument #1 to 'Add' %(number expected, got string%)"), err)
    assert(n:Add(5) == 5 and n:Add(1, 2) == 7 and n:Total() == 1007)
    assert(n.Label == "tally" and n.Missing == nil)
    n.Label = "renamed"
    assert(n.Label == "renamed" and Brackenly.Tally.Add(n, 1) == 8)
  )lua");
  // The test still holds both objects, so the errors that follow come from the destroyed mark and
  // not from freed memory. Methods, the property getter and the setter each have to check it.
  tally->Destroy();
  named->Destroy();
  EXPECT_THAT(RunError("t:Add(1)"), HasSubstr("attempt to use a destroyed Tally in 'Add'"));
  EXPECT_THAT(RunError("t:Total()"), HasSubstr("attempt to use a destroyed Tally in 'Total'"));
  EXPECT_THAT(RunError("local _ = n.Label"), HasSubstr("attempt to use a destroyed NamedTally in 'Label'"));
  EXPECT_THAT(RunError("n.Label = 'x'"), HasSubstr("attempt to use a destroyed NamedTally in 'Label'"));
  EXPECT_THAT(RunError("n:Total()"), HasSubstr("attempt to use a destroyed NamedTally in 'Total'"));
  Run("assert(not Engine.IsValid(t) and not Engine.IsValid(n))");
}

// A host object whose last owner goes away during its own non-const call
// stays valid until the call returns (the call pins it).
class SelfReleasing : public engine::Object {
 public:
  using Object::Object;
  // The one strong reference the test keeps, so resetting it inside Release removes the last owner
  // outside the running call.
  static std::shared_ptr<SelfReleasing> owner;
  // Reads a member after giving up the owner, which is valid just because the call holds its own
  // reference. The name has 10 characters, the number the script compares.
  int Release() {
    owner.reset();
    return static_cast<int>(m_Name.size());  // still readable: pinned by the call
  }

 private:
  std::string m_Name = "still here";
};
std::shared_ptr<SelfReleasing> SelfReleasing::owner;

TEST_F(CallsTest, AnObjectReleasedByItsOwnCallLivesUntilTheCallReturns) {
  lua::ClassBuilder<SelfReleasing>(env.State(), "Brackenly.SelfReleasing").Method("Release", &SelfReleasing::Release);
  SelfReleasing::owner = std::make_shared<SelfReleasing>("s");
  // Observes the object without keeping it alive.
  std::weak_ptr<SelfReleasing> watch = SelfReleasing::owner;
  env.Global().Set("s", SelfReleasing::owner);
  Run("assert(s:Release() == 10)");
  // The Lua global "s" still exists at this point, so the expiry shows that the userdata does not
  // own the object and that the call's reference is gone.
  EXPECT_TRUE(watch.expired());
  // The userdata outlives its object, and asking about it must answer false and not touch the
  // freed memory.
  Run("assert(not Engine.IsValid(s))");
}

}  // namespace
}  // namespace bindingtest
