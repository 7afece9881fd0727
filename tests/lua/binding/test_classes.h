// Small host classes that exercise each kind of binding, with their
// registration, plus a fixture running chunks in a fresh environment.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "framework/core/exception.h"
#include "lua/binding/binding.h"

namespace bindingtest {

enum class Mode { Off = 0, On = 1, Auto = 7 };

// A destroyable object, held by Lua as a weak handle.
class Widget : public engine::Object {
 public:
  using Object::Object;
  const char* TypeName() const override { return "Widget"; }
  void Destroy() { MarkDestroyed(); }

  const std::string& GetText() const { return m_Text; }
  void SetText(const std::string& text) { m_Text = text; }
  int GetCount() const { return m_Count; }
  void SetCount(int count) { m_Count = count; }
  void SetLabel(const std::string& label, const std::string& tooltip) { m_Text = label + "/" + tooltip; }
  Mode GetMode() const { return m_Mode; }
  void SetMode(Mode mode) { m_Mode = mode; }

  int Add(int a, int b) const { return a + b; }
  double Add(double a, double b) const { return a + b; }
  std::string Add(const std::string& a, const std::string& b) const { return a + b; }
  int Add(int a) const { return a + 100; }

  int Sum(const std::vector<int>& values) const {
    int total = 0;
    for (int v : values) total += v;
    return total;
  }
  std::vector<std::vector<int>> Grid(int n) const {
    std::vector<std::vector<int>> g(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n)));
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) g[static_cast<size_t>(r)][static_cast<size_t>(c)] = r * 10 + c;
    return g;
  }
  // Out-values: found flag as result, text and length as extra results.
  bool TryGet(int key, std::string& text, int& length) const {
    if (key != 1) return false;
    text = "one";
    length = 3;
    return true;
  }
  std::optional<std::string> Find(int key) const {
    if (key == 1) return "one";
    return std::nullopt;
  }
  std::string Bytes() const { return std::string("a\0b\0", 4); }
  size_t ByteCount(std::string_view bytes) const { return bytes.size(); }

  void Fail(const std::string& message) const { throw framework::FrameworkException(message); }
  void FailStd() const { throw std::out_of_range("index 9 is out of range"); }

  void SetCallback(lua::LuaFunction callback) { m_Callback = std::move(callback); }
  bool Fire(int value) { return m_Callback.Call(value, std::static_pointer_cast<Widget>(shared_from_this())); }
  const lua::LuaFunction& Callback() const { return m_Callback; }

  static int Instances;
  static int GetInstances() { return Instances; }
  static void SetInstances(int n) { Instances = n; }

 private:
  std::string m_Text;
  int m_Count = 0;
  Mode m_Mode = Mode::Off;
  lua::LuaFunction m_Callback;
};

// A derived destroyable class.
class Button : public Widget {
 public:
  using Widget::Widget;
  const char* TypeName() const override { return "Button"; }
  int Click() { return ++m_Clicks; }

 private:
  int m_Clicks = 0;
};

// A small value type copied into userdata.
struct Vec2 {
  float x = 0;
  float y = 0;
  Vec2() = default;
  Vec2(float ax, float ay) : x(ax), y(ay) {}
  float Length() const { return std::sqrt(x * x + y * y); }
  Vec2 Plus(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
};

// A shared value: stays valid while Lua holds it.
struct Row {
  int id = 0;
  std::string name;
  int GetId() const { return id; }
  const std::string& GetName() const { return name; }
};

// Static and extension functions.
struct WidgetExtension {
  static std::string Describe(const Widget& w) { return std::string(w.TypeName()) + ":" + w.GetName(); }
  static std::shared_ptr<Row> MakeRow(int id, const std::string& name) {
    auto row = std::make_shared<Row>();
    row->id = id;
    row->name = name;
    return row;
  }
  static int Total(const std::vector<std::shared_ptr<Row>>& rows) {
    int total = 0;
    for (const auto& r : rows) total += r ? r->id : 0;
    return total;
  }
};

// Registers the test classes in L.
void RegisterTestClasses(lua_State* L);

// A fresh environment with the test classes.
class BindingTest : public ::testing::Test {
 protected:
  BindingTest() { RegisterTestClasses(env.State()); }

  // Runs a chunk; a Lua error fails the test with its message.
  void Run(const std::string& code) {
    try {
      env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Runs a chunk that must raise; returns the error message.
  std::string RunError(const std::string& code) {
    try {
      env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      std::string msg = e.what();
      return msg.substr(0, msg.find("\nstack traceback:"));
    }
    ADD_FAILURE() << "no error from: " << code;
    return {};
  }

  lua::LuaEnv env;
};

}  // namespace bindingtest
