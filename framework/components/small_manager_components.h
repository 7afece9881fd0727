// Manager components that need nothing but their manager: configs, data
// nodes, the debugger window state, object pools and file-system containers.
#pragma once

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "framework/components/manager_component.h"
#include "framework/config/config_manager.h"
#include "framework/datanode/data_node_manager.h"
#include "framework/debugger/debugger_manager.h"
#include "framework/filesystem/file_system_manager.h"
#include "framework/objectpool/object_pool_manager.h"

namespace framework {

// Turns five managers into scene components that have no configurable fields. Each class is its
// manager by inheritance, so code holding the component can call the manager directly, and each
// gives the same name in TypeName() and TypeInfo(), which must stay equal. The config and data
// node classes add nothing else, the debugger and object pool ones build on a shared template, and
// the file system one adds its own teardown.
class ConfigComponent final : public FrameworkComponent, public ConfigManager {
 public:
  const char* TypeName() const override { return "ConfigComponent"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<ConfigComponent>("ConfigComponent", {}); }
};

class DataNodeComponent final : public FrameworkComponent, public DataNodeManager {
 public:
  const char* TypeName() const override { return "DataNodeComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    // The empty list declares no fields, so scene data cannot set anything on this component.
    return engine::DescribeComponent<DataNodeComponent>("DataNodeComponent", {});
  }
};

// Takes its manager through UpdatedManagerComponent, the template SoundComponent also builds on,
// instead of inheriting it directly.
class DebuggerComponent final : public UpdatedManagerComponent<DebuggerManager> {
 public:
  const char* TypeName() const override { return "DebuggerComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<DebuggerComponent>("DebuggerComponent", {});
  }
};

class ObjectPoolComponent final : public UpdatedManagerComponent<ObjectPoolManager> {
 public:
  const char* TypeName() const override { return "ObjectPoolComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<ObjectPoolComponent>("ObjectPoolComponent", {});
  }
};

// Containers stay open until the component is destroyed, which closes them.
class FileSystemComponent final : public FrameworkComponent, public FileSystemManager {
 public:
  const char* TypeName() const override { return "FileSystemComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<FileSystemComponent>("FileSystemComponent", {});
  }

 protected:
  void OnDestroy() override {
    // The manager shuts down first and the component base last, the same order the resource and
    // scene components keep.
    FileSystemManager::Shutdown();
    FrameworkComponent::OnDestroy();
  }
};

}  // namespace framework
