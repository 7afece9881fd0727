// Sorting layers: named draw layers of world renderers. Renderers draw by
// layer value (the layer's place in the table), then by their order within
// the layer; higher draws later, on top.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One table for the process, main thread only. "Default" (id 0) always
// exists. Ids stay fixed once given; values follow the table order.
class SortingLayers {
 public:
  SortingLayers() = delete;

  // Adds a layer on top of the others and returns its id; an existing name
  // keeps its id. Throws EngineException for an empty name.
  static int Add(std::string_view name);
  // The id of a named layer, or -1.
  static int NameToID(std::string_view name);
  // The name of a layer id, or "" for an unknown id.
  static std::string IDToName(int id);
  // The layer's place in the table (Default is 0), or 0 for an unknown id.
  static int GetLayerValueFromID(int id);
  // Layer names bottom to top.
  static std::vector<std::string> Names();
  // Back to the built-in table (tests).
  static void ResetForTests();
};

}  // namespace engine
