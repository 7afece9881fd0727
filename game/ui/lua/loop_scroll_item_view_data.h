// One segment of a form's virtualised list: a run of rows sharing one item
// template, with a row count and, optionally, a Lua script per row. Pooled.
#pragma once

#include <cstdint>
#include <string>

#include "framework/pool/reference.h"

namespace Brackenly::UI {

class LoopScrollItemViewData final : public framework::IReference {
 public:
  // Takes a segment from the reference pool and sets all five values.
  static LoopScrollItemViewData* Create(std::int32_t viewModel, std::int32_t totalDataCount, std::string itemName,
                                        bool isItemNeedScript, std::string itemScriptPath);
  // The pool reset: ViewModel back to 0; the rest stays until the next Create.
  void Clear() override { m_ViewModel = 0; }

  std::int32_t ViewModel() const { return m_ViewModel; }
  std::int32_t TotalDataCount = 0;
  std::string ItemName;
  bool IsItemNeedScript = false;
  std::string ItemScriptPath;

 private:
  std::int32_t m_ViewModel = 0;
};

}  // namespace Brackenly::UI
