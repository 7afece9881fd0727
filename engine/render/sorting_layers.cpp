/*
 * Keeps the process-wide table of sorting layers and translates between name, id and place in the
 * table. Add appends to the end, and the lookups are linear scans over the same table.
 */
#include "engine/render/sorting_layers.h"

#include <algorithm>

#include "engine/core/exception.h"

namespace engine {
namespace {

struct Layer {
  std::string name;
  int id;
};

// The built-in table: the world's back-to-front bands.
std::vector<Layer> BuiltIn() {
  return {{"Default", 0}, {"Background", 1}, {"Line", 2}, {"Role", 3}, {"Effect", 4}, {"Foreground", 5}};
}

// Built on first use, so it is ready even when another static initialiser asks for a layer.
std::vector<Layer>& Table() {
  static std::vector<Layer> table = BuiltIn();
  return table;
}

}  // namespace

int SortingLayers::Add(std::string_view name) {
  if (name.empty()) throw EngineException("Invalid sorting layer name ''; expected a non-empty name.");
  if (int id = NameToID(name); id >= 0) return id;
  // One above the highest id in use: after the built-in ids 0 to 5 the first new layer gets 6.
  int next = 0;
  for (const Layer& layer : Table()) next = std::max(next, layer.id + 1);
  Table().push_back({std::string(name), next});
  return next;
}

int SortingLayers::NameToID(std::string_view name) {
  for (const Layer& layer : Table())
    if (layer.name == name) return layer.id;
  return -1;
}

std::string SortingLayers::IDToName(int id) {
  for (const Layer& layer : Table())
    if (layer.id == id) return layer.name;
  return {};
}

int SortingLayers::GetLayerValueFromID(int id) {
  const auto& table = Table();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].id == id) return static_cast<int>(i);
  // An unknown id gets the same value as Default and so draws at the bottom.
  return 0;
}

std::vector<std::string> SortingLayers::Names() {
  std::vector<std::string> names;
  for (const Layer& layer : Table()) names.push_back(layer.name);
  return names;
}

// Added layers vanish, and their ids can be given out again.
void SortingLayers::ResetForTests() { Table() = BuiltIn(); }

}  // namespace engine
