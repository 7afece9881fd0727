// One node of the data-node tree: a name, an optional value and children.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// Nodes are owned by their parent (the root by the manager). A pointer to a
// node stays valid until that node or one of its ancestors is removed.
class DataNode {
 public:
  DataNode(const DataNode&) = delete;
  DataNode& operator=(const DataNode&) = delete;

  // The node's own name; empty for the root.
  const std::string& Name() const { return m_Name; }
  // Names from the root down, joined by '/' ("Player/Level"); empty for the root.
  std::string FullPath() const;
  // Null for the root.
  DataNode* Parent() const { return m_Parent; }

  bool HasData() const { return m_Data.has_value(); }
  const std::any& Data() const { return m_Data; }
  // The value when it holds exactly a T, else null.
  template <class T>
  const T* GetData() const {
    return std::any_cast<T>(&m_Data);
  }
  template <class T>
  T* GetData() {
    return std::any_cast<T>(&m_Data);
  }
  // The value when it holds a T, else `defaultValue`.
  template <class T>
  T GetDataOr(T defaultValue) const {
    const T* value = GetData<T>();
    return value != nullptr ? *value : defaultValue;
  }
  void SetData(std::any value) { m_Data = std::move(value); }
  void ClearData() { m_Data.reset(); }

  int ChildCount() const { return static_cast<int>(m_Children.size()); }
  // The child at `index` (in the order added), or null when out of range.
  DataNode* GetChild(int index) const;
  // The child named `name`, or null.
  DataNode* GetChild(std::string_view name) const;
  // The child named `name`, added when missing. Throws FrameworkException
  // for a name that is empty or contains '/'.
  DataNode* GetOrAddChild(std::string_view name);
  // Removes the child and its subtree; false when there is none.
  bool RemoveChild(std::string_view name);
  // Drops the value and every child.
  void Clear();

 private:
  friend class DataNodeManager;
  DataNode(std::string name, DataNode* parent) : m_Name(std::move(name)), m_Parent(parent) {}

  std::string m_Name;
  DataNode* m_Parent;
  std::any m_Data;
  std::vector<std::unique_ptr<DataNode>> m_Children;
};

}  // namespace framework
