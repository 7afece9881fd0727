/*
 * Implements a tree in which a parent owns its children through unique_ptr and a child points back
 * with a raw pointer. Lookups scan the child list in the order added, and adding goes through the
 * same lookup first, so sibling names stay unique.
 */
#include "framework/datanode/data_node.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/exception.h"

namespace framework {

std::string DataNode::FullPath() const {
  if (m_Parent == nullptr) return std::string();
  // The root yields an empty string and adds no slash: "Player" below it gives "Player", and
  // "Level" below that gives "Player/Level".
  std::string parentPath = m_Parent->FullPath();
  return parentPath.empty() ? m_Name : parentPath + "/" + m_Name;
}

DataNode* DataNode::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return m_Children[static_cast<std::size_t>(index)].get();
}

DataNode* DataNode::GetChild(std::string_view name) const {
  for (const auto& child : m_Children) {
    if (child->m_Name == name) return child.get();
  }
  return nullptr;
}

DataNode* DataNode::GetOrAddChild(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) {
    throw FrameworkException(fmt::format("Invalid data node name '{}' under '{}'; expected a non-empty name without '/'.",
                                         name, FullPath()));
  }
  if (DataNode* child = GetChild(name)) return child;
  // The constructor is private, which rules out std::make_unique here.
  m_Children.push_back(std::unique_ptr<DataNode>(new DataNode(std::string(name), this)));
  return m_Children.back().get();
}

bool DataNode::RemoveChild(std::string_view name) {
  auto it = std::find_if(m_Children.begin(), m_Children.end(),
                         [name](const std::unique_ptr<DataNode>& child) { return child->m_Name == name; });
  if (it == m_Children.end()) return false;
  m_Children.erase(it);
  return true;
}

void DataNode::Clear() {
  m_Data.reset();
  m_Children.clear();
}

}  // namespace framework
