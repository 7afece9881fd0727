// Lifetimes across the boundary: destroyed objects, shared rows, callbacks
// and references that outlive their environment.
#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "tests/lua/binding/test_classes.h"

namespace bindingtest {
namespace {

using ::testing::HasSubstr;

// Collects error lines logged while it lives.
class LogCapture {
 public:
  // The lambda keeps a pointer to this object, so the capture must not be copied or moved while it
  // is installed, and it must be declared after any setup whose errors should not count.
  LogCapture() {
    engine::SetLogCapture([this](engine::LogLevel level, const std::string& line) {
      if (level == engine::LogLevel::Error) errors.push_back(line);
    });
  }
  // An empty function replaces the lambda before the vector is destroyed; otherwise a later log
  // line would write into freed memory. It clears whatever is installed, so two captures cannot be
  // nested.
  ~LogCapture() { engine::SetLogCapture({}); }
  std::vector<std::string> errors;
};

using LifetimeTest = BindingTest;

TEST_F(LifetimeTest, DestroyedObjectsRaiseAndIsValidTells) {
  auto widget = std::make_shared<Widget>("w");
  env.Global().Set("w", widget);
  Run("assert(Engine.IsValid(w)); assert(not Engine.IsValid(nil))");
  widget->Destroy();
  Run("assert(not Engine.IsValid(w)); assert(tostring(w) == 'Widget (destroyed)')");
  EXPECT_THAT(RunError("w:SetText('x')"), HasSubstr("attempt to use a destroyed Widget in 'SetText'"));
  EXPECT_THAT(RunError("local _ = w.Text"), HasSubstr("attempt to use a destroyed Widget in 'Text'"));
  // Here the widget is an ordinary argument of a static function, not the receiver, so argument
  // conversion has to make the same check.
  EXPECT_THAT(RunError("Brackenly.Widget.Describe(w)"), HasSubstr("attempt to use a destroyed Widget in 'Describe'"));
  // Freed memory behind the handle is never touched.
  widget.reset();
  // The message still names Widget after the memory is gone, so the type name has to come from the
  // binding's own records and not from the object.
  EXPECT_THAT(RunError("w:SetText('x')"), HasSubstr("attempt to use a destroyed Widget in 'SetText'"));
  Run("assert(not Engine.IsValid(w))");
}

TEST_F(LifetimeTest, LuaNeverKeepsObjectsAlive) {
  auto widget = std::make_shared<Widget>("w");
  std::weak_ptr<Widget> watch = widget;
  env.Global().Set("w", widget);
  widget.reset();
  // The local pointer was the sole owner on the C++ side, so expiry proves that the global holds
  // no owning reference.
  EXPECT_TRUE(watch.expired());
  Run("assert(not Engine.IsValid(w))");
}

TEST_F(LifetimeTest, ReusedAddressIsNotMistakenForTheOldObject) {
  auto first = std::make_shared<Widget>("first");
  env.Global().Set("a", first);
  Widget* address = first.get();
  first.reset();
  // Allocate until an object lands on the old address (usually at once).
  std::vector<std::shared_ptr<Widget>> keep;
  // Every widget is kept, because freeing a miss could make the allocator hand out the same wrong
  // block again. The empty check lets the first round run, so keep.back() is valid afterwards even
  // if no address matches within 64 tries.
  for (int i = 0; i < 64 && (keep.empty() || keep.back().get() != address); ++i) {
    keep.push_back(std::make_shared<Widget>("second"));
  }
  env.Global().Set("b", keep.back());
  Run("assert(not Engine.IsValid(a)); assert(Engine.IsValid(b)); assert(b.Name == 'second')");
}

TEST_F(LifetimeTest, SharedRowsStayValidWhileLuaHoldsThem) {
  auto row = std::make_shared<Row>();
  row->id = 7;
  row->name = "seven";
  std::weak_ptr<Row> watch = row;
  env.Global().Set("row", row);
  row.reset();
  EXPECT_FALSE(watch.expired());
  // Total adds the ids, 7 + 3 = 10, for one row made by the host and one made from Lua. Clearing
  // the global at the end drops Lua's last use of the host's row.
  Run(R"(
    assert(row.Id == 7 and row.Name == "seven")
    local made = Brackenly.DRTest.Make(3, "three")
    assert(made.Name == "three")
    assert(Brackenly.DRTest.Total({row, made}) == 10)
    row = nil
  )");
  // The owning reference goes only when Lua collects the handle, so a tick must run before the row
  // can expire.
  env.Tick();
  EXPECT_TRUE(watch.expired());
}

TEST_F(LifetimeTest, CallbackErrorsAreLoggedWithTracebackAndHostGoesOn) {
  auto widget = std::make_shared<Widget>("w");
  env.Global().Set("w", widget);
  // The counter rises before the error is raised, so the failing call counts too: Fire(1),
  // Fire(-2) and Fire(3) give 3.
  Run(R"(
    calls = 0
    w:SetCallback(function(n, self)
      calls = calls + 1
      assert(self == w)
      if n < 0 then error("negative " .. n) end
    end)
  )");
  LogCapture log;
  EXPECT_TRUE(widget->Fire(1));
  EXPECT_FALSE(widget->Fire(-2));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_THAT(log.errors[0], HasSubstr("negative -2"));
  EXPECT_THAT(log.errors[0], HasSubstr("stack traceback:"));
  EXPECT_TRUE(widget->Fire(3));
  EXPECT_EQ(env.Global().Get<int>("calls"), 3);
}

TEST_F(LifetimeTest, CallbackResultsAndTheirTypes) {
  env.DoString("f = function(a, b) return a .. b end g = function() return {} end", "=t");
  auto f = env.Global().GetFunction("f");
  EXPECT_EQ(f.CallFor<std::string>("x", 1), "x1");
  LogCapture log;
  auto g = env.Global().GetFunction("g");
  // A result of the wrong type is logged and becomes an empty optional; nothing is thrown.
  EXPECT_EQ(g.CallFor<int>(), std::nullopt);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_THAT(log.errors[0], HasSubstr("callback returned table, expected integer"));
}

TEST_F(LifetimeTest, DroppedCallbacksReleaseTheirReference) {
  auto widget = std::make_shared<Widget>("w");
  env.Global().Set("w", widget);
  // The table holds its values weakly and the local ends with the chunk, so the callback stored in
  // the widget is all that keeps f alive.
  Run(R"(
    watch = setmetatable({}, {__mode = "v"})
    local f = function() end
    watch[1] = f
    w:SetCallback(f)
  )");
  env.Tick();
  Run("assert(watch[1] ~= nil)");
  // Overwriting the stored callback gives up its reference; the next tick can then collect the
  // function.
  widget->SetCallback(lua::LuaFunction());
  env.Tick();
  Run("assert(watch[1] == nil)");
}

TEST_F(LifetimeTest, ReferencesOutliveTheEnvironmentSafely) {
  env.DoString("f = function() return 1 end", "=t");
  lua::LuaFunction f = env.Global().GetFunction("f");
  lua::LuaTable t = env.NewTable();
  // The copy is made before Dispose, to show that every handle learns of the shutdown and not just
  // the one it came from.
  lua::LuaFunction copy = f;
  EXPECT_TRUE(f.IsValid());
  env.Dispose();
  EXPECT_FALSE(f.IsValid());
  EXPECT_FALSE(copy.Call());
  EXPECT_EQ(t.Get<int>("x"), std::nullopt);
  EXPECT_THROW(env.DoString("x = 1", "=t"), lua::LuaError);
}

TEST_F(LifetimeTest, HostCallsLeaveTheStackBalanced) {
  env.DoString("f = function(a) return a end t = {}", "=t");
  lua_State* L = env.State();
  // Records the stack height first, so each call below, including those that throw, must leave it
  // where it was. The handles f and t may not occupy stack slots either.
  lua::StackBalance balance(L);
  auto f = env.Global().GetFunction("f");
  f.Call(1, "two", 3.0);
  f.CallFor<int>(4);
  EXPECT_THROW(env.DoString("error('x')", "=t"), lua::LuaError);
  auto t = env.Global().Get<lua::LuaTable>("t");
  ASSERT_TRUE(t.has_value());
  t->Set("k", 1);
  // A value of another type, here the number 1, throws, while an absent key gives an invalid
  // handle.
  EXPECT_THROW(t->GetFunction("k"), lua::LuaError);
  EXPECT_FALSE(t->GetFunction("absent").IsValid());
  EXPECT_TRUE(balance.Balanced()) << balance.Delta();
}

}  // namespace
}  // namespace bindingtest
