/*
 * Resolves slash-separated paths to nodes by splitting the path into names and stepping down one
 * child per name from the start node. Lookup stops at the first missing name, while adding creates
 * what is missing.
 */
#include "framework/datanode/data_node_manager.h"

#include <fmt/format.h>

#include <vector>

#include "framework/core/exception.h"

namespace framework {
namespace {

// The names of `path`; throws for an empty name anywhere in a non-empty path.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> names;
  if (path.empty()) return names;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // For "a/b" the first pass takes "a" and moves start to 2; the second finds no slash and takes
    // the rest, "b". For "a/" the second pass gets an empty name and throws.
    const std::string_view name = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (name.empty()) {
      throw FrameworkException(
          fmt::format("Invalid data node path '{}'; expected non-empty names separated by '/'.", path));
    }
    names.push_back(name);
    if (slash == std::string_view::npos) return names;
    start = slash + 1;
  }
}

}  // namespace

DataNodeManager::DataNodeManager() : m_Root(new DataNode(std::string(), nullptr)) {}

DataNode* DataNodeManager::GetNode(std::string_view path, DataNode* start) const {
  DataNode* node = StartOf(start);
  for (std::string_view name : SplitPath(path)) {
    node = node->GetChild(name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

DataNode& DataNodeManager::GetOrAddNode(std::string_view path, DataNode* start) {
  DataNode* node = StartOf(start);
  // The whole path is split before the walk begins, so a malformed path throws without leaving
  // half of its nodes behind.
  for (std::string_view name : SplitPath(path)) node = node->GetOrAddChild(name);
  return *node;
}

bool DataNodeManager::RemoveNode(std::string_view path, DataNode* start) {
  DataNode* node = GetNode(path, start);
  if (node == nullptr) return false;
  if (node->Parent() == nullptr) throw FrameworkException("Failed to remove data node '': the root can not be removed.");
  return node->Parent()->RemoveChild(node->Name());
}

}  // namespace framework
