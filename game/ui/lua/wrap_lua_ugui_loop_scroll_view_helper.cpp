// Brackenly.LuaUGuiLoopScrollViewHelper: generation-checked handles; the
// segments are set up through the form (SetLuaUGuiLoopScrollViewHelper).
#include "game/ui/lua/wrap_lua_ugui_loop_scroll_view_helper.h"

#include "game/ui/lua/lua_ugui_loop_scroll_view_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

void RegisterLuaUGuiLoopScrollViewHelperLua(lua_State* L) {
  using Ref = LuaUGuiLoopScrollViewHelperRef;
  lua::ClassBuilder<Ref>(L, "Brackenly.UI.LuaUGuiLoopScrollViewHelper")
      .Method("RefreshAllShownItem", [](const Ref& self) { self.Get().RefreshAllShownItem(); })
      .Method("MovePanelToItemIndex", [](const Ref& self, std::int32_t index) { self.Get().MovePanelToItemIndex(index); })
      .Property("TotalItemCount", [](const Ref& self) { return self.Get().TotalItemCount(); });
}

}  // namespace Brackenly::UI
