// Data assets that store a dictionary as two parallel lists (what a file
// can hold) and build the working table from them at run time.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/render/sprite.h"

namespace Brackenly::UI {

template <class TKey, class TValue>
class DataAssetDictionary : public engine::Asset {
 public:
  using Table = std::unordered_map<TKey, TValue>;
  explicit DataAssetDictionary(std::string name = {}) : engine::Asset(std::move(name)) {}

  std::vector<TKey> keys;
  std::vector<TValue> values;  // parallel to keys

  // The working table.
  const Table& Target() const { return target; }
  // Replaces the table and rebuilds both lists from it.
  void SetTarget(Table table) {
    target = std::move(table);
    keys.clear();
    values.clear();
    for (const auto& [key, value] : target) {
      keys.push_back(key);
      values.push_back(value);
    }
  }

 protected:
  Table target;
};

// One sprite atlas as a table from sprite names to sprites.
class UISpriteDataDictionary final : public DataAssetDictionary<std::string, std::shared_ptr<engine::Sprite>> {
 public:
  using DataAssetDictionary::DataAssetDictionary;
  const char* TypeName() const override { return "UISpriteDataDictionary"; }

  // Builds the table afresh from the lists, pair by pair in list order (a
  // key given twice keeps its first sprite; lists of unequal length stop at
  // the shorter).
  void InitSpriteDataDictionary() {
    target.clear();
    const std::size_t n = std::min(keys.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) target.emplace(keys[i], values[i]);
  }
  // Empties the table (the lists stay with the asset).
  void ClearTable() { target.clear(); }
  // The sprite of that name, or null.
  std::shared_ptr<engine::Sprite> Find(const std::string& name) const {
    auto it = target.find(name);
    return it == target.end() ? nullptr : it->second;
  }
};

}  // namespace Brackenly::UI
