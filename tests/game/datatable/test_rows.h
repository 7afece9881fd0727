// Helpers for the data-table tests: text rows from cells, binary bytes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Brackenly::testing {

// Cells joined by TAB.
inline std::string TabRow(std::initializer_list<std::string_view> cells) {
  std::string out;
  bool first = true;
  for (std::string_view c : cells) {
    if (!first) out += '\t';
    out += c;
    first = false;
  }
  return out;
}

// `count` cells where cell n holds `n` (cell 0 empty), then overrides.
inline std::vector<std::string> NumberedCells(int count) {
  std::vector<std::string> cells(static_cast<std::size_t>(count));
  for (int i = 1; i < count; ++i) cells[static_cast<std::size_t>(i)] = std::to_string(i);
  return cells;
}

inline std::string Join(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out += '\t';
    out += cells[i];
  }
  return out;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

}  // namespace Brackenly::testing
