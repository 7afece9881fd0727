// Registration of the test classes: one block per class, as host bindings do.
#include "tests/lua/binding/test_classes.h"

namespace bindingtest {

// One counter for the whole process: a new Lua environment does not reset it, so a value set in
// one test is still there in the next.
int Widget::Instances = 0;

void RegisterTestClasses(lua_State* L) {
  lua::EnumBuilder<Mode>(L, "Brackenly.Mode").Value("Off", Mode::Off).Value("On", Mode::On).Value("Auto", Mode::Auto);

  // A property with only a getter is read-only. Registering Add repeatedly under one name collects
  // overloads, and each cast picks the C++ function meant. A lambda can serve as a method when its
  // first parameter is the receiver: with a count of 5, w:Twice(3) gives 13. Describe is a
  // Function, so scripts call it with a dot and pass the widget themselves.
  lua::ClassBuilder<Widget>(L, "Brackenly.Widget")
      .Property("Name", &Widget::GetName)
      .Property("Text", &Widget::GetText, &Widget::SetText)
      .Property("Count", &Widget::GetCount)
      .Property("Mode", &Widget::GetMode, &Widget::SetMode)
      .Method("SetText", &Widget::SetText)
      .Method("SetCount", &Widget::SetCount)
      .Method("SetLabel", &Widget::SetLabel)
      .Method("Add", static_cast<int (Widget::*)(int, int) const>(&Widget::Add))
      .Method("Add", static_cast<double (Widget::*)(double, double) const>(&Widget::Add))
      .Method("Add", static_cast<std::string (Widget::*)(const std::string&, const std::string&) const>(&Widget::Add))
      .Method("Add", static_cast<int (Widget::*)(int) const>(&Widget::Add))
      .Method("Sum", &Widget::Sum)
      .Method("Grid", &Widget::Grid)
      .Method("TryGet", &Widget::TryGet)
      .Method("Find", &Widget::Find)
      .Method("Bytes", &Widget::Bytes)
      .Method("ByteCount", &Widget::ByteCount)
      .Method("Fail", &Widget::Fail)
      .Method("FailStd", &Widget::FailStd)
      .Method("SetCallback", &Widget::SetCallback)
      .Method("Twice", [](Widget& w, int n) { return w.GetCount() * 2 + n; })
      .StaticProperty("Instances", &Widget::GetInstances, &Widget::SetInstances)
      .StaticProperty("Version", [] { return std::string("1.0"); })
      .Function("Describe", &WidgetExtension::Describe);

  lua::ClassBuilder<Button>(L, "Brackenly.UI.Button").Base<Widget>().Method("Click", &Button::Click);

  // Each field pointer is given twice, once for reading and once for writing. The constructor
  // becomes Vector2.New with two numbers.
  lua::ClassBuilder<Vec2>(L, "Engine.Vector2")
      .Constructor<float, float>()
      .Property("x", &Vec2::x, &Vec2::x)
      .Property("y", &Vec2::y, &Vec2::y)
      .Method("Length", &Vec2::Length)
      .Method("Plus", &Vec2::Plus)
      .Constant("Dimensions", 2);

  // There is no constructor here, so scripts get rows from the host or from Make. Both functions
  // live in WidgetExtension and are merely placed on this class's table.
  lua::ClassBuilder<Row>(L, "Brackenly.DRTest")
      .Property("Id", &Row::GetId)
      .Property("Name", &Row::GetName)
      .Function("Make", &WidgetExtension::MakeRow)
      .Function("Total", &WidgetExtension::Total);
}

}  // namespace bindingtest
