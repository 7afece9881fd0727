// A world with the UI types, a form template instantiated under a screen
// canvas, and a Lua environment with every host class registered.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/pool/reference_pool.h"
#include "game/luahost/host_lua_registry.h"
#include "game/ui/lua/lua_ugui_helper.h"
#include "game/ui/lua/lua_ugui_helper_ref.h"
#include "lua/binding/binding.h"
#include "tests/engine/ui/ui_test_support.h"

namespace Brackenly::UI::test {

// A form with one widget of every kind the helper drives.
inline constexpr const char* kFormTemplate = R"({
  "name": "FamilyForm",
  "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
  "children": [
    { "name": "Title", "rect": { "sizeDelta": [300, 40] }, "components": [ { "type": "RichTextLabel", "fontSize": 20 } ] },
    { "name": "Panel", "rect": { "anchoredPosition": [10, 20], "sizeDelta": [200, 100] },
      "children": [
        { "name": "Icon", "rect": {}, "components": [ { "type": "Image", "material": "UI/Glow.mat", "color": [1, 0, 0, 1] } ] },
        { "name": "Photo", "rect": {}, "components": [ { "type": "RawImage" } ] },
        { "name": "Name", "rect": {}, "components": [ { "type": "RichTextLabel" } ] } ] },
    { "name": "Switch", "rect": {}, "components": [ { "type": "Toggle" } ] },
    { "name": "Volume", "rect": {}, "components": [ { "type": "Slider", "maxValue": 10 } ] },
    { "name": "Choice", "rect": {}, "components": [ { "type": "RichTextDropdown" } ] },
    { "name": "Input", "rect": {}, "components": [ { "type": "RichTextInputField" } ] },
    { "name": "Pulse", "rect": {}, "components": [ { "type": "ClipAnimation" } ] },
    { "name": "Fit", "rect": {}, "components": [ { "type": "ContentSizeFitter", "verticalFit": "PreferredSize" },
                                                  { "type": "RichTextLabel", "fontSize": 20 } ] },
    { "name": "Badge", "components": [ { "type": "SpriteRenderer" } ] },
    { "name": "Hidden", "active": false, "rect": {} } ] })";

// The common ground for tests that drive widgets from Lua. The constructor prepares a canvas, the
// assets and the Lua classes, but creates no form: derived fixtures instantiate one and wrap it in
// a pooled helper. They must release their helpers in their own destructors, which run before this
// one disposes the environment and resets the pool.
class LuaUiTest : public engine::test::UiFixture {
 protected:
  LuaUiTest() {
    // The pool is shared by the whole process, so it is reset here and again at the end to keep
    // one test's objects out of the next.
    framework::ReferencePool::ResetForTests();
    m_Canvas = MakeCanvas("UI Form Instances");
    m_Glow = std::make_shared<engine::Material>("UI/Glow.mat", "UI/Glow");
    m_Glow->SetFloat("_Strength", 1.0f);
    m_Assets = std::make_unique<engine::MemoryAssetSource>(world.TypesPtr());
    // The form's Icon refers to this material by name, so it is in the source before a form can be
    // loaded.
    m_Assets->AddAsset(m_Glow);
    m_Assets->AddText("UI/FamilyForm.template", kFormTemplate);
    // 8 by 4 pixels at 4 bytes each need 128 bytes, all set to 255. The sprite below covers one 4
    // by 4 half.
    m_Texture = std::make_shared<engine::Texture2D>("UI/Atlas.png", 8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 255));
    m_Sprite = std::make_shared<engine::Sprite>("UI/Close", m_Texture, engine::Rect{0, 0, 4, 4});
    RegisterHostLuaClasses(m_Env.State());
  }
  ~LuaUiTest() override {
    // Done in the body, while the members declared below are still alive.
    m_Env.Dispose();
    framework::ReferencePool::ResetForTests();
  }

  // A fresh instance of the form template under the canvas.
  engine::SceneObject* InstantiateForm() {
    // The result is used unchecked, so the name must match the text added in the constructor.
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(m_Assets->LoadAssetNow("UI/FamilyForm.template"));
    return engine::Instantiate(*asset, *m_Canvas->GetTransform());
  }

  // The path is relative to the form's root, as in "Panel/Icon". A path that leads nowhere gives
  // null, so a test that dereferences the result must name an existing object.
  template <class T>
  T* Widget(engine::SceneObject* form, const std::string& path) {
    engine::Transform* child = form->GetTransform()->Find(path);
    return child ? child->GetSceneObject()->GetComponent<T>() : nullptr;
  }

  // Runs a chunk; a Lua error fails the test with its message.
  void Run(const std::string& code) {
    // The failure is not fatal: the rest of the chunk is skipped but the C++ test goes on, so
    // later expectations may fail as a consequence. Exceptions other than LuaError pass through.
    try {
      m_Env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Runs a chunk that must raise; returns the message.
  std::string RunExpectingError(const std::string& code) {
    try {
      m_Env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      return e.what();
    }
    // Reached only when the chunk ran without an error. The empty string returned next then also
    // fails a check for a part of the message.
    ADD_FAILURE() << "no Lua error from: " << code;
    return {};
  }
  template <class T>
  void SetGlobal(const std::string& name, const T& value) {
    m_Env.Global().Set(name, value);
  }
  // A global that is missing or cannot be read as T fails the test and yields a default value, so
  // T must be default constructible and the test can continue.
  template <class T>
  T Global(const std::string& name) {
    auto value = m_Env.Global().Get<T>(name);
    EXPECT_TRUE(value.has_value()) << "global " << name;
    return value.value_or(T{});
  }

  engine::Canvas* m_Canvas = nullptr;
  std::shared_ptr<engine::Material> m_Glow;
  std::shared_ptr<engine::Texture2D> m_Texture;
  std::shared_ptr<engine::Sprite> m_Sprite;
  std::unique_ptr<engine::MemoryAssetSource> m_Assets;
  lua::LuaEnv m_Env;
};

}  // namespace Brackenly::UI::test
