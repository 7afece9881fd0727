// The data-node tree: values by slash path from a root ("Player/Level").
#pragma once

#include <any>
#include <string_view>

#include "framework/datanode/data_node.h"

namespace framework {

// Main-thread only. Paths are names joined by '/', each non-empty; the empty
// path is the start node itself. Every operation takes an optional start
// node (the root when null). A malformed path ("a//b", "/a", "a/") throws
// FrameworkException naming it.
class DataNodeManager {
 public:
  DataNodeManager();
  DataNodeManager(const DataNodeManager&) = delete;
  DataNodeManager& operator=(const DataNodeManager&) = delete;

  DataNode& Root() { return *m_Root; }
  const DataNode& Root() const { return *m_Root; }

  // The node at `path`, or null when some name on it is missing.
  DataNode* GetNode(std::string_view path, DataNode* start = nullptr) const;
  // The node at `path`, adding the missing ones.
  DataNode& GetOrAddNode(std::string_view path, DataNode* start = nullptr);
  // Removes the node at `path` with its subtree; false when there is none.
  // The root (empty path from the root) can not be removed: that throws.
  bool RemoveNode(std::string_view path, DataNode* start = nullptr);

  // The value at `path` when the node exists and holds exactly a T, else null.
  template <class T>
  const T* GetData(std::string_view path, DataNode* start = nullptr) const {
    const DataNode* node = GetNode(path, start);
    return node != nullptr ? node->GetData<T>() : nullptr;
  }
  // Sets the value at `path`, adding the missing nodes.
  void SetData(std::string_view path, std::any value, DataNode* start = nullptr) {
    GetOrAddNode(path, start).SetData(std::move(value));
  }

  // Drops every node below the root and the root's value.
  void Clear() { m_Root->Clear(); }

 private:
  DataNode* StartOf(DataNode* start) const { return start != nullptr ? start : m_Root.get(); }
  std::unique_ptr<DataNode> m_Root;
};

}  // namespace framework
