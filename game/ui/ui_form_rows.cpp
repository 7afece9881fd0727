// Form rows come from the data-table manager's unnamed DRUIForm table.
#include "framework/components/data_table_component.h"
#include "game/datatable/schema_data_row.h"
#include "game/entry/game_entry.h"
#include "game/ui/ui_extension.h"

namespace Brackenly::UI {

std::shared_ptr<const DRUIForm> UIExtension::GetUIFormRow(std::int32_t uiFormId) {
  framework::DataTableComponent* dataTables = GameEntry::DataTable();
  if (dataTables == nullptr) return nullptr;
  const framework::DataTable* table = dataTables->GetDataTable<DRUIForm>();
  return table != nullptr ? table->GetDataRow<DRUIForm>(uiFormId) : nullptr;
}

}  // namespace Brackenly::UI
