// Brackenly.LuaUGuiLoopScrollViewHelper: generation-checked handles; the
// segments are set up through the form (SetLuaUGuiLoopScrollViewHelper).
#include "game/ui/lua/wrap_lua_ugui_loop_scroll_view_helper.h"

#include "game/ui/lua/lua_ugui_loop_scroll_view_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

// Exposes a form's list to scripts through a handle instead of the list object. Each lambda calls
// Get() when the script calls it, so the generation check runs anew every time and no reference to
// the list is kept between calls.
void RegisterLuaUGuiLoopScrollViewHelperLua(lua_State* L) {
  using Ref = LuaUGuiLoopScrollViewHelperRef;
  // Indices run from zero over all segments, so with ten rows in total the last is 9.
  lua::ClassBuilder<Ref>(L, "Brackenly.UI.LuaUGuiLoopScrollViewHelper")
      .Doc("A form's virtualised list: rows are made only for what shows and refilled as it scrolls.")
      .Method("RefreshAllShownItem", [](const Ref& self) { self.Get().RefreshAllShownItem(); })
      .Doc("Refills every row that shows.")
      .Method("MovePanelToItemIndex",
              [](const Ref& self, std::int32_t index) { self.Get().MovePanelToItemIndex(index); })
      .Doc("Scrolls so the row at a zero-based index shows first.", {"index"})
      .Property("TotalItemCount", [](const Ref& self) { return self.Get().TotalItemCount(); })
      .Doc("How many rows the list has, over all segments.");
}

}  // namespace Brackenly::UI
