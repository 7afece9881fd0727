// Templates: every field kind, references, nested templates, and located
// errors for bad input.
#include <gtest/gtest.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"

namespace engine {
namespace {

// The gap between 1 and 7 tells enum values from table positions: 3 is not a valid mode, which the
// bad input cases rely on.
enum class Mode { Off = 0, Slow = 1, Fast = 7 };

// Serves as the base in the inheritance checks, with one described field that a template can set
// as "sprite".
class Image : public Component {
 public:
  const char* TypeName() const override { return "Image"; }
  static ComponentTypeInfo TypeInfo() { return DescribeComponent<Image>("Image", {Field("sprite", &Image::sprite)}); }
  std::string sprite;
};

// Describes just its own field. The base name "Image" is what lets a template set "sprite" on a
// Button and lets "#Image" find one.
class Button : public Image {
 public:
  const char* TypeName() const override { return "Button"; }
  static ComponentTypeInfo TypeInfo() {
    return DescribeComponent<Button>("Button", {Field("interactable", &Button::interactable)}, "Image");
  }
  bool interactable = true;
};

// One field of every kind.
class Everything : public Component {
 public:
  const char* TypeName() const override { return "Everything"; }
  static ComponentTypeInfo TypeInfo() {
    // Each entry ties a JSON key to a member, and the member's type decides which JSON shape is
    // accepted. An enum also needs its name table, which supplies both the accepted names and the
    // valid numbers.
    return DescribeComponent<Everything>("Everything", {
        Field("flag", &Everything::flag),
        Field("count", &Everything::count),
        Field("ratio", &Everything::ratio),
        Field("text", &Everything::text),
        Field("v2", &Everything::v2),
        Field("v3", &Everything::v3),
        Field("v4", &Everything::v4),
        Field("tint", &Everything::tint),
        Field("ints", &Everything::ints),
        Field("floats", &Everything::floats),
        Field("strings", &Everything::strings),
        EnumField("mode", &Everything::mode, {{"Off", 0}, {"Slow", 1}, {"Fast", 7}}),
        Field("target", &Everything::target),
        Field("button", &Everything::button),
        Field("objects", &Everything::objects),
        Field("images", &Everything::images),
        Field("textAsset", &Everything::textAsset),
        Field("form", &Everything::form),
    });
  }
  // These initial values are what a component keeps for keys the template leaves out.
  bool flag = false;
  int count = 0;
  float ratio = 0;
  std::string text;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 v4{0};
  Color tint;
  std::vector<int> ints;
  std::vector<float> floats;
  std::vector<std::string> strings;
  Mode mode = Mode::Off;
  // References to objects and components are weak, so this component does not keep its targets
  // alive, and a null reference reads as expired.
  std::weak_ptr<SceneObject> target;
  std::weak_ptr<Button> button;
  ObjectRefList objects;
  std::vector<std::weak_ptr<Image>> images;
  // Assets are shared, not weak: the field holds on to its asset for as long as the component
  // lives.
  std::shared_ptr<BytesAsset> textAsset;
  std::shared_ptr<TemplateAsset> form;
  // Together with the flag below, records what Awake saw, so a test can check afterwards that it
  // ran once and after the references were filled in.
  int awakeCount = 0;
  bool buttonSetAtAwake = false;

 protected:
  void Awake() override {
    ++awakeCount;
    // A weak pointer not yet assigned counts as expired, so this stays false if Awake runs before
    // references are resolved.
    buttonSetAtAwake = !button.expired();
  }
};

class TemplateTest : public ::testing::Test {
 protected:
  // One registry is shared by the world, the asset source and Parse, so a type name means the same
  // thing while parsing and while building.
  std::shared_ptr<ComponentTypeRegistry> types = std::make_shared<ComponentTypeRegistry>();
  std::unique_ptr<World> world;
  std::unique_ptr<MemoryAssetSource> assets;

  void SetUp() override {
    // Image must precede Button, because a base has to be registered before a type that names it.
    types->Register<Image>();
    types->Register<Button>();
    types->Register<Everything>();
    world = std::make_unique<World>(types);
    assets = std::make_unique<MemoryAssetSource>(types);
    assets->AddText("Texts/Hello.txt", "hello text");
    // The empty "rect" is enough to give the object a rect transform. The Icon child offers
    // something to find inside the nested template.
    assets->AddText("UI/Small.template", R"({"name": "Small", "rect": {}, "children": [{"name": "Icon"}]})");
  }
  // The name is what errors report as the file. The asset source supplies the nested templates and
  // asset fields that the JSON mentions by path.
  std::shared_ptr<TemplateAsset> Parse(const std::string& json, const std::string& name = "Test.template") {
    return TemplateAsset::Parse(name, json, types, assets.get());
  }
};

TEST_F(TemplateTest, FieldsOfEveryKind) {
  // A "ref" path starts here at the root, which carries the component: "." is the root itself, and
  // "#Button" after a path picks a component instead of the object. Panel is inactive on purpose,
  // to show that references still reach through it.
  auto asset = Parse(R"({
    "name": "Root", "layer": "UI", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [{
      "type": "Everything", "flag": true, "count": -42, "ratio": 0.5, "text": "hi",
      "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "tint": "#FF000080",
      "ints": [1, 2], "floats": [0.25, 4], "strings": ["a", "b"], "mode": "Fast",
      "target": {"ref": "Panel/Close"}, "button": {"ref": "Panel/Close#Button"},
      "objects": [{"ref": "."}, null, {"ref": "Panel"}],
      "images": [{"ref": "Panel/Close#Image"}, {"ref": "Panel/Close#Button"}],
      "textAsset": "Texts/Hello.txt", "form": "UI/Small.template"
    }],
    "children": [{"name": "Panel", "active": false, "children": [
      {"name": "Close", "components": [{"type": "Button", "sprite": "Common/Close", "interactable": false}]}]}]
  })");
  // Instantiate adds "(Clone)" to the root's name; LoadScene, used in the next test, does not.
  SceneObject* root = Instantiate(*asset, *world);
  EXPECT_EQ(root->GetName(), "Root(Clone)");
  // The layer is given by name and stored by number; "UI" is 5.
  EXPECT_EQ(root->GetLayer(), 5);
  EXPECT_EQ(root->GetTransform()->LocalPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(root->GetTransform()->LocalScale(), glm::vec3(2, 2, 2));
  // The angle goes through a quaternion and back, so it gets a tolerance, while position and scale
  // are compared exactly.
  EXPECT_NEAR(root->GetTransform()->LocalEulerAngles().y, 90.0f, 1e-3f);

  auto* e = root->GetComponent<Everything>();
  // Stops the test here, since everything below dereferences e.
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -42);
  EXPECT_FLOAT_EQ(e->ratio, 0.5f);
  EXPECT_EQ(e->text, "hi");
  EXPECT_EQ(e->v2, glm::vec2(1, 2));
  EXPECT_EQ(e->v3, glm::vec3(1, 2, 3));
  EXPECT_EQ(e->v4, glm::vec4(1, 2, 3, 4));
  // Colour digits are red, green, blue, alpha in pairs; 80 in hexadecimal is 128, hence 128 / 255.
  EXPECT_EQ(e->tint, (Color{1, 0, 0, 128.0f / 255.0f}));
  EXPECT_EQ(e->ints, (std::vector<int>{1, 2}));
  EXPECT_EQ(e->floats, (std::vector<float>{0.25f, 4}));
  EXPECT_EQ(e->strings, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e->mode, Mode::Fast);

  SceneObject* close = root->GetTransform()->Find("Panel/Close")->GetSceneObject();
  auto* button = close->GetComponent<Button>();
  EXPECT_EQ(button->sprite, "Common/Close");  // inherited field
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(e->target.lock().get(), close);
  // Compares pointers, so the reference must lead to this very Button and not to an equal one.
  EXPECT_EQ(e->button.lock().get(), button);
  ASSERT_EQ(e->objects.size(), 3u);
  EXPECT_EQ(e->objects[0].lock().get(), root);
  // A null in the list keeps its place as an expired entry, so "Panel" stays at index 2.
  EXPECT_TRUE(e->objects[1].expired());
  EXPECT_EQ(e->objects[2].lock()->GetName(), "Panel");
  ASSERT_EQ(e->images.size(), 2u);
  EXPECT_EQ(e->images[0].lock().get(), button);  // "#Image" finds the derived Button
  ASSERT_NE(e->textAsset, nullptr);
  EXPECT_EQ(e->textAsset->Text(), "hello text");
  ASSERT_NE(e->form, nullptr);
  // The field holds the parsed template, not an instance, so the name carries no "(Clone)".
  EXPECT_EQ(e->form->Root().name, "Small");
  // fields and references were in place before Awake
  EXPECT_EQ(e->awakeCount, 1);
  EXPECT_TRUE(e->buttonSetAtAwake);

  // a template held by a field instantiates too
  SceneObject* small = Instantiate(*e->form, *root->GetTransform());
  EXPECT_EQ(small->GetName(), "Small(Clone)");
  EXPECT_NE(small->GetRectTransform(), nullptr);
  EXPECT_NE(small->GetTransform()->Find("Icon"), nullptr);
}

TEST_F(TemplateTest, EnumByNumberAndDefaults) {
  // An enum may be given by number as well as by name. "enabled" is accepted although Everything
  // does not describe it, as it belongs to components in general.
  auto asset = Parse(R"({"components": [{"type": "Everything", "mode": 1, "enabled": false}]})");
  SceneObject* root = LoadScene(*asset, *world);
  EXPECT_EQ(root->GetName(), "Object");  // scenes keep the name; default name
  auto* e = root->GetComponent<Everything>();
  EXPECT_EQ(e->mode, Mode::Slow);
  EXPECT_FALSE(e->IsEnabled());
  // The key is absent, so the member's initial value stays.
  EXPECT_EQ(e->count, 0);
}

TEST_F(TemplateTest, RectLayoutAndNestedTemplates) {
  // The child node pulls in a whole template and then applies its own keys on top: the name
  // replaces "Small", the rect sets the layout, and the Image is added to the nested root. The
  // reference "Header/Icon" crosses into the nested content under its new name, so it can be
  // resolved only once that content is in place.
  auto asset = Parse(R"({
    "name": "Form", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    "components": [{"type": "Everything", "target": {"ref": "Header/Icon"}}],
    "children": [
      {"template": "UI/Small.template", "name": "Header", "active": false,
       "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "offsetMin": [10, -50], "offsetMax": [-10, 0]},
       "components": [{"type": "Image", "sprite": "bar"}]}
    ]})");
  SceneObject* root = Instantiate(*asset, *world);
  RectTransform* header = root->GetTransform()->Find("Header")->GetSceneObject()->GetRectTransform();
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(header->GetSceneObject()->ActiveSelf());
  // Both anchors lie on the parent's top edge, so these offsets describe a bar 50 high, inset by
  // 10 on the left and right.
  EXPECT_EQ(header->OffsetMin(), glm::vec2(10, -50));
  EXPECT_EQ(header->OffsetMax(), glm::vec2(-10, 0));
  EXPECT_EQ(header->GetSceneObject()->GetComponent<Image>()->sprite, "bar");
  auto* e = root->GetComponent<Everything>();
  // Icon comes from the nested template, yet the outer component's reference reaches it, even with
  // Header inactive.
  EXPECT_EQ(e->target.lock().get(), header->Find("Icon")->GetSceneObject());
}

TEST_F(TemplateTest, BadTemplatesNameFileAndLocation) {
  // Loop includes itself, which would expand without end if it were not detected. Broken is
  // well-formed JSON with a wrong value type, so its fault lies inside the nested file.
  assets->AddText("UI/Loop.template", R"({"children": [{"template": "UI/Loop.template"}]})");
  assets->AddText("UI/Broken.template", R"({"name": 5})");
  // The location is a slash path to the faulty value, or line and column when the text is not JSON
  // at all. The reason needs to be just a part of the reported message.
  struct Case {
    const char* json;
    const char* where;
    const char* reason;
  };
  // Indices in a location count from 0, so "/children/1/components/0/count" is the first component
  // of the second child. An unknown or repeated key is located at the key, while a missing "type"
  // is located at the component. The first row has 13 characters, so the parser runs out of input
  // at column 14. For a broken nested template the location is the including node, and the inner
  // file and its location move into the reason.
  const Case cases[] = {
      {R"({"name": "A",)", "line 1, column 14", "malformed JSON"},
      {R"([1, 2])", "/", "expected an object"},
      {R"({"nmae": "A"})", "/nmae", "unknown key 'nmae'"},
      {R"({"components": [{"type": "Nope"}]})", "/components/0/type", "unknown component type 'Nope'"},
      {R"({"components": [{"sprite": "x"}]})", "/components/0", "without \"type\""},
      {R"({"children": [{}, {"components": [{"type": "Everything", "count": "3"}]}]})",
       "/children/1/components/0/count", "expected an integer, got a string"},
      {R"({"components": [{"type": "Everything", "cuont": 3}]})", "/components/0/cuont",
       "unknown field 'cuont' of component type 'Everything'"},
      {R"({"components": [{"type": "Everything", "count": 2.5}]})", "/components/0/count", "32-bit integer"},
      {R"({"components": [{"type": "Everything", "v3": [1, 2]}]})", "/components/0/v3", "array of 3 numbers"},
      {R"({"components": [{"type": "Everything", "ints": [1, "x"]}]})", "/components/0/ints/1", "expected an integer"},
      {R"({"components": [{"type": "Everything", "tint": "#12"}]})", "/components/0/tint", "invalid colour"},
      {R"({"components": [{"type": "Everything", "mode": "Medium"}]})", "/components/0/mode",
       "expected one of: Off, Slow, Fast"},
      {R"({"components": [{"type": "Everything", "mode": 3}]})", "/components/0/mode", "invalid value 3"},
      {R"({"components": [{"type": "Everything", "target": {"ref": "Missing"}}]})", "/components/0/target",
       "bad reference 'Missing': no object 'Missing' there"},
      {R"({"components": [{"type": "Everything", "target": "Child"}]})", "/components/0/target", "expected a reference"},
      {R"({"components": [{"type": "Everything", "target": {"ref": ".#Image"}}]})", "/components/0/target",
       "cannot name a component"},
      {R"({"components": [{"type": "Everything", "button": {"ref": "."}}]})", "/components/0/button", "needs '#Type'"},
      {R"({"components": [{"type": "Everything", "button": {"ref": ".#Button"}}]})", "/components/0/button",
       "has no 'Button' component"},
      {R"({"children": [{"name": "C", "components": [{"type": "Image"}]}],
          "components": [{"type": "Everything", "button": {"ref": "C#Image"}}]})",
       "/components/0/button", "expects a component of the field's type, got 'Image'"},
      {R"({"components": [{"type": "Everything", "textAsset": "Nope.txt"}]})", "/components/0/textAsset",
       "asset 'Nope.txt' not found"},
      {R"({"components": [{"type": "Everything", "textAsset": "UI/Small.template"}]})", "/components/0/textAsset",
       "is a TemplateAsset, which field 'textAsset' cannot hold"},
      {R"({"children": [{"template": "Texts/Hello.txt"}]})", "/children/0/template", "not a template"},
      {R"({"children": [{"template": "UI/Loop.template"}]})", "/children/0/template", "includes itself"},
      {R"({"children": [{"template": "UI/Broken.template"}]})", "/children/0/template",
       "'UI/Broken.template' at /name: expected a string"},
      {R"({"layer": "Nope"})", "/layer", "unknown layer 'Nope'"},
      {R"({"layer": 40})", "/layer", "invalid layer 40"},
      {R"({"rect": {"anchor": [0, 0]}})", "/rect/anchor", "unknown rect key"},
      {R"({"rotation": [1, 2]})", "/rotation", "Euler angles"},
      {R"({"components": [{"type": "Everything", "ratio": 1e300}]})", "/components/0/ratio", "out of range"},
      // A repeated key must not merge one component's fields into another's.
      {R"({"children":[{"components":[{"type":"Everything","count":3}],"components":[{"type":"Image"}]}]})",
       "/children/0/components", "duplicated key 'components'"},
      {R"({"components": [{"type": "Everything", "count": 1, "count": 2}]})", "/components/0/count",
       "duplicated key 'count'"},
      {R"({"components": [{"type": "Image", "type": "Everything", "count": 1}]})", "/components/0/type",
       "duplicated key 'type'"},
      {R"({"rect": {"pivot": [0, 0], "pivot": [1, 1]}})", "/rect/pivot", "duplicated key 'pivot'"},
  };
  for (const auto& c : cases) {
    // Parsing and building share one try block, because a row may fail in either step.
    try {
      auto asset = Parse(c.json, "UI/Bad.template");
      Instantiate(*asset, *world);  // some faults show only when fields are set
      // Reached only when both steps succeed. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const TemplateError& e) {
      // The reported file is the outermost template, even in the rows whose fault comes from
      // UI/Loop.template or UI/Broken.template.
      EXPECT_EQ(e.File(), "UI/Bad.template") << c.json;
      // The location must match exactly, while the reason below is searched for a fragment. Each
      // message prints the JSON, because the rows share these lines.
      EXPECT_EQ(e.Where(), c.where) << c.json << "\n" << e.what();
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << c.json << "\n" << e.what();
      // The full text must name file and location too, for callers that log just what().
      EXPECT_NE(std::string(e.what()).find("Failed to load template 'UI/Bad.template' at "), std::string::npos);
    }
  }
  EXPECT_TRUE(world->Roots().empty());  // failed builds leave nothing behind
}

TEST_F(TemplateTest, DeepInputIsRefusedNotCrashed) {
  std::string deep;
  // Opens 100 nested "children" arrays, and the second loop closes the same number. The result is
  // well-formed JSON, so the refusal is due to its depth and not to a syntax error.
  for (int i = 0; i < 100; ++i) deep += R"({"children": [)";
  deep += "{}";
  for (int i = 0; i < 100; ++i) deep += "]}";
  EXPECT_THROW(Parse(deep), TemplateError);
  std::string brackets(100000, '[');  // the JSON parser itself must not recurse
  EXPECT_THROW(Parse(brackets), TemplateError);
}

TEST_F(TemplateTest, RegistryRefusesBadDeclarations) {
  // A separate registry, because the fixture's already holds Button and would refuse it as a
  // duplicate before the intended fault could matter.
  ComponentTypeRegistry registry;
  registry.Register<Image>();
  // A type name can be registered once; a second attempt throws instead of replacing the first.
  EXPECT_THROW(registry.Register<Image>(), EngineException);
  // The base must already be in the registry, which is why registration order matters in SetUp.
  EXPECT_THROW(registry.Register(DescribeComponent<Button>("Button", {}, "Missing")), EngineException);
  // "sprite" is already described by Image, and one key can't stand for two members of the same
  // component.
  EXPECT_THROW(registry.Register(DescribeComponent<Button>("Button", {Field("sprite", &Button::interactable)}, "Image")),
               EngineException);
  // "enabled" is a key that components accept without describing it, so a field of that name would
  // clash.
  EXPECT_THROW(registry.Register(DescribeComponent<Button>("Button", {Field("enabled", &Button::interactable)})),
               EngineException);
  // Refused registrations leave no trace: Image is still the sole entry.
  EXPECT_EQ(registry.Names(), std::vector<std::string>{"Image"});
}

}  // namespace
}  // namespace engine
