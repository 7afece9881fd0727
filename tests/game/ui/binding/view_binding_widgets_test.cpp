// View binding of the game's own widgets: each kind gets its adapter (the
// custom slider and input field before their engine bases), clicks and
// hovers arrive through the event system, pushed values de-duplicate.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/event_system.h"
#include "game/ui/binding/view_binding.h"
#include "game/ui/binding/widget_adapters.h"
#include "game/ui/widgets/buttons.h"
#include "game/ui/widgets/register_widget_types.h"
#include "tests/game/ui/lua/lua_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

using Binding::ViewBinding;

// Components and BindTo pair up by index, and with no Types array the adapter follows from the
// component itself. The four widgets driven by the pointer are 100 by 100 squares at x = 0, 200,
// 400 and 600 from the lower left corner, so their centres lie at 50, 250, 450 and 650 with y =
// 50.
constexpr const char* kWidgetsForm = R"({
  "name": "Shop", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [800, 600] },
  "components": [ { "type": "ViewBinding",
    "Components": [ { "ref": "Volume#CustomSlider" }, { "ref": "Nick#CustomRichTextInputField" },
                    { "ref": "Buy#CommonButton" }, { "ref": "Plus#LongPressButton" },
                    { "ref": "Row#DragAndOnClickButton" }, { "ref": "Tip#CustomOnHoverUI" } ],
    "BindTo": [ "volume", "nick", "buy", "plus", "row", "tip" ] } ],
  "children": [
    { "name": "Volume", "rect": {}, "components": [ { "type": "CustomSlider", "maxValue": 10 } ] },
    { "name": "Nick", "rect": {}, "components": [ { "type": "CustomRichTextInputField" } ] },
    { "name": "Buy", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [0, 0], "sizeDelta": [100, 100] },
      "components": [ { "type": "Image" }, { "type": "CommonButton" } ] },
    { "name": "Plus", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [200, 0], "sizeDelta": [100, 100] },
      "components": [ { "type": "Image" }, { "type": "LongPressButton" } ] },
    { "name": "Row", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [400, 0], "sizeDelta": [100, 100] },
      "components": [ { "type": "Image" }, { "type": "DragAndOnClickButton" } ] },
    { "name": "Tip", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [600, 0], "sizeDelta": [100, 100] },
      "components": [ { "type": "Image" }, { "type": "CustomOnHoverUI" } ] } ] })";

class ViewBindingWidgetsTest : public LuaUiTest {
 protected:
  ViewBindingWidgetsTest() {
    // Both registrations come before Instantiate, since the template names ViewBinding and the
    // widget types.
    world.Types().Register(ViewBinding::TypeInfo());
    RegisterUIWidgetTypes(world.Types());
    events = world.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    m_Assets->AddText("UI/Shop.template", kWidgetsForm);
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(m_Assets->LoadAssetNow("UI/Shop.template"));
    m_Form = engine::Instantiate(*asset, *m_Canvas->GetTransform());
    SetGlobal("form", m_Form);
    // The callbacks take a single value, and nil is logged as the bare key, so a click reads "buy"
    // and a slider change "volume=4.0". They are set after the form is built, so building it logs
    // nothing.
    Run(R"lua(
      seen = {}
      function Note(key) return function(v) seen[#seen + 1] = key .. (v ~= nil and ("=" .. tostring(v)) or "") end end
      consumers, producers, emitters = table.unpack(form:GetComponent("ViewBinding"):GetAdapters())
      function Keys(list) local k = {} for i, a in ipairs(list) do k[i] = a.BindTo end return table.concat(k, " ") end
      function Find(list, key) for _, a in ipairs(list) do if a.BindTo == key then return a end end end
      for _, a in ipairs(producers) do a.OnValueChange = Note(a.BindTo) end
      for _, a in ipairs(emitters) do a.OnAction = Note(a.BindTo) end
    )lua");
  }
  // Joins the log in Lua and starts a new one, so each call returns just the reports since the
  // last.
  std::string Seen() {
    Run("joined = table.concat(seen, ';') seen = {}");
    return Global<std::string>("joined");
  }

  engine::EventSystem* events = nullptr;
  engine::SceneObject* m_Form = nullptr;
};

TEST_F(ViewBindingWidgetsTest, EachWidgetGetsItsAdapterAndRoles) {
  // The button and hover widgets only emit, while the slider and input field both take and report
  // values and so appear in two lists.
  Run(R"lua(
    assert(Keys(consumers) == "volume nick", Keys(consumers))
    assert(Keys(producers) == "volume nick", Keys(producers))
    assert(Keys(emitters) == "buy plus row tip", Keys(emitters))
  )lua");
  // The outer index is the role, 0 for consumers and 2 for emitters; the inner one follows binding
  // order within it. The exact type names catch a custom widget being served by the adapter of its
  // engine base.
  auto& adapters = m_Form->GetComponent<ViewBinding>()->GetAdapters();
  EXPECT_STREQ(adapters[0][0]->TypeName(), "RawCustomSliderAdapter");
  EXPECT_STREQ(adapters[0][1]->TypeName(), "RawCustomRichTextInputFieldAdapter");
  EXPECT_STREQ(adapters[2][1]->TypeName(), "RawLongPressButtonAdapter");
  EXPECT_STREQ(adapters[2][0]->TypeName(), "RawCommonButtonAdapter");
  EXPECT_STREQ(adapters[2][2]->TypeName(), "RawDragAndOnClickButtonAdapter");
  EXPECT_STREQ(adapters[2][3]->TypeName(), "RawCustomOnHoverUIAdapter");
}

TEST_F(ViewBindingWidgetsTest, ButtonsAndHoversReportThroughTheEventSystem) {
  // Each point is the centre of one widget. PointerMove alone is enough for the hover, and the
  // release over Plus adds no second entry, so four actions give four names in the order they
  // happen.
  events->Click({50, 50});
  events->PointerDown({250, 50});  // the long press fires at once
  events->PointerUp({250, 50});
  events->Click({450, 50});
  events->PointerMove({650, 50});
  EXPECT_EQ(Seen(), "buy;plus;row;tip");
}

TEST_F(ViewBindingWidgetsTest, CustomSliderAndInputFieldPushAndReport) {
  // Values pushed from Lua come back through the producers: 4 is logged as volume=4.0 and the
  // first Ann once. The repeated and the nil text change nothing, so they log nothing.
  Run(R"lua(
    Find(consumers, "volume").Value = 4
    Find(consumers, "nick").Value = "Ann"
    Find(consumers, "nick").Value = "Ann"  -- the same text again: ignored
    Find(consumers, "nick").Value = nil    -- a missing text: ignored
  )lua");
  EXPECT_FLOAT_EQ(Widget<CustomSlider>(m_Form, "Volume")->Value(), 4.0f);
  EXPECT_EQ(Widget<CustomRichTextInputField>(m_Form, "Nick")->GetText(), "Ann");
  // Every change is reported (not only the end of an edit).
  EXPECT_EQ(Seen(), "volume=4.0;nick=Ann");
  // One append is reported at once, without leaving the field, and with the whole text rather than
  // the added letter.
  Widget<CustomRichTextInputField>(m_Form, "Nick")->AppendText("e");
  EXPECT_EQ(Seen(), "nick=Anne");
}

}  // namespace
}  // namespace Brackenly::UI::test
