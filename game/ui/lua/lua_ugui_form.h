// The form logic of every window whose behaviour is written in Lua: the
// opening's open and close hand over to the Lua functions passed as user
// data, each opening gets its own pooled UI helper (LuaSetInit), the form
// keeps the registrations of its list, and the script is told once when the
// form's object is finally destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/lua/loop_scroll_item_view_data.h"
#include "game/ui/lua/lua_ugui_helper.h"
#include "game/ui/lua/lua_ugui_loop_scroll_view_helper.h"
#include "game/ui/lua/lua_ugui_tween_helper.h"
#include "game/ui/ugui_form.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::UI {

class LuaUGuiForm final : public UGuiForm {
 public:
  const char* TypeName() const override { return "LuaUGuiForm"; }
  // Template field: `mIsItem`.
  static engine::ComponentTypeInfo TypeInfo();
  ~LuaUGuiForm() override;

  // Stores the form id and release function and takes a fresh UI helper for
  // this opening from the pool (a helper this opening already had goes back
  // first). With `isCreateTween` a fresh tween helper on that UI helper
  // reports completions to `luaTweenCallback`; without, a tween helper of
  // this opening stays and serves the new UI helper.
  void LuaSetInit(std::int32_t formID, lua::LuaFunction releaseUIFormFunction, bool isCreateTween,
                  lua::LuaFunction luaTweenCallback);
  // The UI helper of the current opening; null before LuaSetInit and once
  // the opening closed (the helper went back to the pool).
  LuaUGuiHelper* GetLuaUGuiHelper() const { return m_LuaUGuiHelper; }
  // The tween helper of the current opening, when Lua asked for one.
  LuaUGuiTweenHelper* GetTweenHelper() const { return m_LuaUGuiTweenHelper; }
  // The list helper, from the first list setup until the form is destroyed.
  LuaUGuiLoopScrollViewHelper* GetUGuiLoopScrollViewHelper() const { return m_LuaUGuiLoopScrollViewHelper; }
  std::int32_t FormID() const { return m_FormID; }
  bool IsItemForm() const { return mIsItem; }

  // Registers one list segment: a new view model takes a segment from the
  // pool; a known one only gets its row count replaced.
  void SetLuaUGuiLoopScrollViewDatas(std::int32_t viewModel, std::int32_t totalDataCount, std::string itemName,
                                     bool isItemNeedScript, std::string itemScriptPath);
  // Creates or refreshes the list helper from the registered segments.
  // Nothing happens before the first registration or when the sticky head
  // is asked for and missing. Throws framework::FrameworkException
  // "loopListView is invalid." when `loopScrollViewPath` names no object
  // with a virtualised list component (a later call tries again).
  void SetLuaUGuiLoopScrollViewHelper(std::int32_t formId, std::int32_t uiSerialId, std::string_view loopScrollViewPath,
                                      bool openScrollRec, std::int32_t dataModel, lua::LuaFunction initFunction,
                                      bool isNeedStickyHead, std::string_view stickyHeadPath,
                                      std::int32_t showStickyHeadNum,
                                      const std::optional<std::vector<std::int32_t>>& userViewDatas);
  // The registered segments by view model (empty before the first registration).
  const std::map<std::int32_t, LoopScrollItemViewData*>& LoopScrollViewDatas() const {
    return m_LuaUGuiLoopScrollViewDatas;
  }

  void OnInit(const std::any& userData, bool isItem) override;
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  // A form its opening never made available (no open function) stays
  // hidden when its group resumes it.
  void OnResume() override;

 protected:
  void OnDestroy() override;

 private:
  // Returns the opening's helpers to the pool and forgets them, so a second
  // close never returns them twice.
  void ReturnHelpers();
  void ReturnSegments();
  // The form id once the script has set it, and the form's asset, for log lines.
  std::string FormLabel() const;

  bool mIsItem = false;
  lua::LuaFunction m_ReleaseUIFormFunction;
  std::int32_t m_FormID = 0;
  LuaUGuiHelper* m_LuaUGuiHelper = nullptr;
  LuaUGuiTweenHelper* m_LuaUGuiTweenHelper = nullptr;
  LuaUGuiLoopScrollViewHelper* m_LuaUGuiLoopScrollViewHelper = nullptr;
  std::map<std::int32_t, LoopScrollItemViewData*> m_LuaUGuiLoopScrollViewDatas;
};

// Registers LuaUGuiForm (after the UI component types, for its base).
void RegisterLuaUIComponentTypes(engine::ComponentTypeRegistry& types);

}  // namespace Brackenly::UI
