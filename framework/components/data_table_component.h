// The data-table manager as a scene component. Reads load their assets
// through the registered ResourceComponent and fire their events on the
// registered EventComponent, both found in the component registry when a
// read starts or ends.
#pragma once

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "framework/datatable/data_table_manager.h"

namespace framework {

class DataTableComponent final : public FrameworkComponent, public DataTableManager {
 public:
  const char* TypeName() const override { return "DataTableComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<DataTableComponent>("DataTableComponent", {});
  }

 protected:
  ResourceManager* GetResourceManager() const override;
  EventPool* GetEventPool() const override;
  // Destroys every table; reads still queued end without an event.
  void OnDestroy() override;
};

}  // namespace framework
