// The numbered column families of the rows that have them, with their
// accessors. The pair arrays are rebuilt by each parse, not by setters.
#pragma once

#include <cstdint>
#include <string>

#include "game/datatable/property_array.h"

namespace Brackenly {

// Condition_n (string) and ConditionFactor_n (int) of the two random-event base rows.
class ConditionFamilies {
 public:
  std::int32_t Condition_Count() const { return m_Condition_.Count(); }
  const std::string& GetCondition_(std::int32_t id) const { return m_Condition_.Get(id); }
  const std::string& GetCondition_At(std::int32_t index) const { return m_Condition_.GetAt(index); }
  std::int32_t ConditionFactor_Count() const { return m_ConditionFactor_.Count(); }
  std::int32_t GetConditionFactor_(std::int32_t id) const { return m_ConditionFactor_.Get(id); }
  std::int32_t GetConditionFactor_At(std::int32_t index) const { return m_ConditionFactor_.GetAt(index); }

 protected:
  PropertyArray<std::string> m_Condition_{"Condition"};
  PropertyArray<std::int32_t> m_ConditionFactor_{"ConditionFactor"};
};

// IsFormatParameter_n (bool) and Parameter_n (int) of the buff row.
class ParameterFamilies {
 public:
  std::int32_t IsFormatParameter_Count() const { return m_IsFormatParameter_.Count(); }
  bool GetIsFormatParameter_(std::int32_t id) const { return m_IsFormatParameter_.Get(id); }
  bool GetIsFormatParameter_At(std::int32_t index) const { return m_IsFormatParameter_.GetAt(index); }
  std::int32_t Parameter_Count() const { return m_Parameter_.Count(); }
  std::int32_t GetParameter_(std::int32_t id) const { return m_Parameter_.Get(id); }
  std::int32_t GetParameter_At(std::int32_t index) const { return m_Parameter_.GetAt(index); }

 protected:
  PropertyArray<bool> m_IsFormatParameter_{"IsFormatParameter"};
  PropertyArray<std::int32_t> m_Parameter_{"Parameter"};
};

}  // namespace Brackenly
