#include "framework/datatable/data_table_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace framework {

LoadDataTableSuccessEventArgs* LoadDataTableSuccessEventArgs::Create(std::string dataTableAssetName, float duration,
                                                                     std::any userData) {
  auto* e = ReferencePool::Acquire<LoadDataTableSuccessEventArgs>();
  e->m_DataTableAssetName = std::move(dataTableAssetName);
  e->m_Duration = duration;
  e->m_UserData = std::move(userData);
  return e;
}

void LoadDataTableSuccessEventArgs::Clear() {
  m_DataTableAssetName.clear();
  m_Duration = 0;
  m_UserData.reset();
}

LoadDataTableFailureEventArgs* LoadDataTableFailureEventArgs::Create(std::string dataTableAssetName,
                                                                     std::string errorMessage, std::any userData) {
  auto* e = ReferencePool::Acquire<LoadDataTableFailureEventArgs>();
  e->m_DataTableAssetName = std::move(dataTableAssetName);
  e->m_ErrorMessage = std::move(errorMessage);
  e->m_UserData = std::move(userData);
  return e;
}

void LoadDataTableFailureEventArgs::Clear() {
  m_DataTableAssetName.clear();
  m_ErrorMessage.clear();
  m_UserData.reset();
}

}  // namespace framework
