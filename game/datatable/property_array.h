// The (number, value) pairs of a numbered column family such as Condition_1,
// Condition_2, rebuilt from the numbered properties after every parse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/exception.h"

namespace Brackenly {

template <class T>
class PropertyArray {
 public:
  explicit PropertyArray(std::string_view stem) : m_Stem(stem) {}

  std::string_view Stem() const { return m_Stem; }
  std::int32_t Count() const { return static_cast<std::int32_t>(m_Pairs.size()); }

  // Value of the first pair numbered `id`; throws "Get<Stem>_ with invalid id '{0}'.".
  const T& Get(std::int32_t id) const {
    for (const auto& [number, value] : m_Pairs)
      if (number == id) return value;
    throw framework::FrameworkException("Get" + std::string(m_Stem) + "_ with invalid id '" + std::to_string(id) + "'.");
  }
  // Value at zero-based `index`; throws "Get<Stem>_At with invalid index '{0}'.".
  const T& GetAt(std::int32_t index) const {
    if (index < 0 || index >= Count())
      throw framework::FrameworkException("Get" + std::string(m_Stem) + "_At with invalid index '" +
                                          std::to_string(index) + "'.");
    return m_Pairs[static_cast<std::size_t>(index)].second;
  }

  void Clear() { m_Pairs.clear(); }
  void Add(std::int32_t number, const T& value) { m_Pairs.emplace_back(number, value); }

 private:
  std::string_view m_Stem;
  std::vector<std::pair<std::int32_t, T>> m_Pairs;
};

}  // namespace Brackenly
