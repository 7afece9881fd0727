// View binding on a form template: adapters in the order of the bindings,
// sorted into roles, driven from Lua (values pushed, changes and clicks
// reported), the de-duplicating adapters, and the errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_dropdown.h"
#include "engine/ui/rich_text_input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"
#include "framework/core/exception.h"
#include "game/ui/binding/view_binding.h"
#include "tests/game/ui/lua/lua_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

using Binding::ViewBinding;
using ::testing::HasSubstr;

// Components, BindTo and Types are parallel arrays: index 1 binds the Slider on Volume to "volume"
// with type 4. A ref names an object and, after the #, the component on it. Icon has no binding
// and serves the error test. The slider's maxValue of 10 leaves room for the 7.5 pushed later.
constexpr const char* kBoundForm = R"({
  "name": "Settings", "rect": {},
  "components": [ { "type": "ViewBinding",
    "Components": [ { "ref": "Name#TextLabel" }, { "ref": "Volume#Slider" }, { "ref": "Ok#Button" },
                    { "ref": "Music#Toggle" }, { "ref": "Title#RichTextLabel" }, { "ref": "Nick#RichTextInputField" },
                    { "ref": "Speed#RichTextDropdown" } ],
    "BindTo": [ "name", "volume", "ok", "music", "title", "nick", "speed" ],
    "Types": [ 0, 4, 2, 5, 6, 7, 12 ] } ],
  "children": [
    { "name": "Name", "rect": {}, "components": [ { "type": "TextLabel" } ] },
    { "name": "Volume", "rect": {}, "components": [ { "type": "Slider", "maxValue": 10 } ] },
    { "name": "Ok", "rect": {}, "components": [ { "type": "Image" }, { "type": "Button" } ] },
    { "name": "Music", "rect": {}, "components": [ { "type": "Toggle" } ] },
    { "name": "Title", "rect": {}, "components": [ { "type": "RichTextLabel" } ] },
    { "name": "Nick", "rect": {}, "components": [ { "type": "RichTextInputField" } ] },
    { "name": "Speed", "rect": {}, "components": [ { "type": "RichTextDropdown" } ] },
    { "name": "Icon", "rect": {}, "components": [ { "type": "Image" } ] } ] })";

// The constructor leaves a live form with callbacks on each producer and emitter, so whatever
// their widgets report is added to one Lua log. Tests act on either side, widgets from C++ or
// adapters from Lua, and read the log with Seen, which also empties it.
class ViewBindingTest : public LuaUiTest {
 protected:
  ViewBindingTest() {
    world.Types().Register(ViewBinding::TypeInfo());
    m_Assets->AddText("UI/Settings.template", kBoundForm);
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(m_Assets->LoadAssetNow("UI/Settings.template"));
    m_Form = engine::Instantiate(*asset, *m_Canvas->GetTransform());
    m_Binding = m_Form->GetComponent<ViewBinding>();
    // Three options give the valid indexes 0 to 2. They are added before the callbacks are set, so
    // adding them leaves no trace in the log.
    Widget<engine::RichTextDropdown>(m_Form, "Speed")->AddOptions(std::vector<std::string>{"slow", "normal", "fast"});
    SetGlobal("form", m_Form);
    // Note builds a callback that logs key=arguments. select("#", ...) counts the arguments, so a
    // click without any gives "ok=" and a nil would still be logged. GetAdapters returns one outer
    // array with three lists, unpacked here into consumers, producers and emitters in that order;
    // Keys and Find go through such a list by BindTo.
    Run(R"lua(
      seen = {}
      function Note(key)
        return function(...)
          local parts = {}
          for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
          seen[#seen + 1] = key .. "=" .. table.concat(parts, ",")
        end
      end
      function Seen() local s = table.concat(seen, ";"); seen = {}; return s end
      binding = form:GetComponent("ViewBinding")
      consumers, producers, emitters = table.unpack(binding:GetAdapters())
      function Keys(list) local k = {} for i, a in ipairs(list) do k[i] = a.BindTo end return table.concat(k, " ") end
      function Find(list, key) for _, a in ipairs(list) do if a.BindTo == key then return a end end end
      for _, a in ipairs(producers) do a.OnValueChange = Note(a.BindTo) end
      for _, a in ipairs(emitters) do a.OnAction = Note(a.BindTo) end
    )lua");
  }
  // "?" stands in when the call yields no string, so a failed call cannot pass for an empty log.
  std::string Seen() { return m_Env.Global().GetFunction("Seen").CallFor<std::string>().value_or("?"); }

  engine::SceneObject* m_Form = nullptr;
  ViewBinding* m_Binding = nullptr;
};

TEST_F(ViewBindingTest, AdaptersComeInBindingOrderSortedByRole) {
  // One binding can fill several roles: music, nick and speed both take values and report them,
  // and each list keeps the order of the bindings. Asking again gives the very same adapter
  // objects, so callbacks set earlier stay in place.
  Run(R"lua(
    assert(Keys(consumers) == "name volume music title nick speed", Keys(consumers))
    assert(Keys(producers) == "music nick speed", Keys(producers))
    assert(Keys(emitters) == "ok", Keys(emitters))
    local again = binding:GetAdapters()
    assert(rawequal(again[1][1], consumers[1]))
  )lua");
  EXPECT_EQ(&m_Binding->GetAdapters(), &m_Binding->GetAdapters());
}

TEST_F(ViewBindingTest, ConsumersPushValuesIntoTheirWidgets) {
  Run(R"lua(
    Find(consumers, "name").Value = "Robin"
    Find(consumers, "volume").Value = 7.5
    Find(consumers, "title").Value = "<b>Settings</b>"
    Find(consumers, "nick").Value = nil
    assert(Find(consumers, "name").Value == nil)  -- write-only
  )lua");
  EXPECT_EQ(Widget<engine::TextLabel>(m_Form, "Name")->GetText(), "Robin");
  EXPECT_FLOAT_EQ(Widget<engine::Slider>(m_Form, "Volume")->Value(), 7.5f);
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Title")->GetText(), "<b>Settings</b>");
  EXPECT_EQ(Widget<engine::RichTextInputField>(m_Form, "Nick")->GetText(), "");
}

TEST_F(ViewBindingTest, ClicksAndChangesReachLuaOnlyWhileACallbackIsSet) {
  Widget<engine::Button>(m_Form, "Ok")->OnClick().Invoke();
  Widget<engine::Toggle>(m_Form, "Music")->SetIsOn(true);
  EXPECT_EQ(Seen(), "ok=;music=true");
  Run(R"lua(Find(emitters, "ok").OnAction = nil)lua");
  Widget<engine::Button>(m_Form, "Ok")->OnClick().Invoke();
  EXPECT_EQ(Seen(), "");
}

TEST_F(ViewBindingTest, RichTextDropdownCountsFromOneOutAndFromZeroIn) {
  auto* speed = Widget<engine::RichTextDropdown>(m_Form, "Speed");
  speed->SetValue(2);  // the user picks the third option
  EXPECT_EQ(Seen(), "speed=3");
  // Moves the widget silently to 1, a value that differs from both pushes below, so each push
  // shows whether it got through.
  speed->SetValueWithoutNotify(1);
  Run(R"lua(Find(consumers, "speed").Value = 0)lua");  // the remembered value starts at 0: nothing
  EXPECT_EQ(speed->Value(), 1);
  // Differs from the remembered 0, so it is applied as the zero-based index 2. Lua was told 3 for
  // that same option above and has to subtract one before pushing it back.
  Run(R"lua(Find(consumers, "speed").Value = 2)lua");
  EXPECT_EQ(speed->Value(), 2);
}

TEST_F(ViewBindingTest, ToggleRemembersWhatLuaPushedNotTheWidget) {
  auto* music = Widget<engine::Toggle>(m_Form, "Music");
  music->SetIsOn(true);  // the user switches it on
  Run(R"lua(Find(consumers, "music").Value = false)lua");  // never pushed true: nothing happens
  EXPECT_TRUE(music->IsOn());
  // The widget is on already; this push matters because it makes the remembered value true, so
  // that the false after it counts as a change.
  Run(R"lua(Find(consumers, "music").Value = true)lua");
  Run(R"lua(Find(consumers, "music").Value = false)lua");
  EXPECT_FALSE(music->IsOn());
}

TEST_F(ViewBindingTest, RichTextInputReportsOnSubmitNotWhileTyping) {
  auto* nick = Widget<engine::RichTextInputField>(m_Form, "Nick");
  nick->ActivateInputField();
  nick->AppendText("Rob");
  EXPECT_EQ(Seen(), "");
  nick->DeactivateInputField();
  EXPECT_EQ(Seen(), "nick=Rob");
  Run(R"lua(Find(consumers, "nick").Value = "Ann")lua");
  // The widget now differs from the last pushed "Ann". The next push is compared with that
  // remembered text, not with what the field shows, and so leaves "typed" alone.
  nick->SetTextWithoutNotify("typed");
  Run(R"lua(Find(consumers, "nick").Value = "Ann")lua");  // the same text again: ignored
  EXPECT_EQ(nick->GetText(), "typed");
}

TEST_F(ViewBindingTest, NoBindingsGiveAnEmptyOuterArray) {
  engine::SceneObject* bare = world.CreateObject("Bare", m_Canvas->GetTransform(), engine::TransformKind::Rect);
  auto* empty = bare->AddComponent<ViewBinding>();
  // Without bindings the outer array itself is empty, so there is no role list to index. Collect
  // instead returns three lists, empty ones for an object without a ViewBinding; for the form its
  // first list has the 6 consumers.
  EXPECT_TRUE(empty->GetAdapters().empty());
  SetGlobal("bare", bare);
  Run(R"lua(
    assert(#bare:GetComponent("ViewBinding"):GetAdapters() == 0)
    local c = Brackenly.Collector.Collect(form.Transform:Find("Name").SceneObject)
    assert(#c == 3 and #c[1] == 0 and #c[2] == 0 and #c[3] == 0)
    assert(#Brackenly.Collector.Collect(form)[1] == 6)
  )lua");
}

TEST_F(ViewBindingTest, AWidgetNoAdapterServesFailsEveryTime) {
  engine::SceneObject* other = world.CreateObject("Other", m_Canvas->GetTransform(), engine::TransformKind::Rect);
  auto* binding = other->AddComponent<ViewBinding>();
  auto* icon = m_Form->GetTransform()->Find("Icon")->GetSceneObject()->GetComponent<engine::Image>();
  binding->SetBindings({{Binding::ComponentType::Text, engine::WeakFrom(static_cast<engine::Component*>(icon)), "x"}});
  // The second pass shows that a failed build is not kept as a finished result: it throws again.
  for (int i = 0; i < 2; ++i) {
    try {
      binding->GetAdapters();
      ADD_FAILURE() << "no error";
    } catch (const ::framework::FrameworkException& e) {
      EXPECT_THAT(e.what(), HasSubstr("no adatper for Icon (Image)"));
    }
  }
  // An empty reference has no object or type to name, so the message stops after "for ".
  binding->SetBindings({{Binding::ComponentType::Text, {}, "missing"}});
  try {
    binding->GetAdapters();
    ADD_FAILURE() << "no error";
  } catch (const ::framework::FrameworkException& e) {
    EXPECT_STREQ(e.what(), "no adatper for ");
  }
}

}  // namespace
}  // namespace Brackenly::UI::test
