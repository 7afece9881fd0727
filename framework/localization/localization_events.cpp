#include "framework/localization/localization_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace framework {

LoadDictionarySuccessEventArgs* LoadDictionarySuccessEventArgs::Create(std::string dictionaryAssetName, float duration,
                                                                       std::any userData) {
  auto* e = ReferencePool::Acquire<LoadDictionarySuccessEventArgs>();
  e->m_DictionaryAssetName = std::move(dictionaryAssetName);
  e->m_Duration = duration;
  e->m_UserData = std::move(userData);
  return e;
}

void LoadDictionarySuccessEventArgs::Clear() {
  m_DictionaryAssetName.clear();
  m_Duration = 0;
  m_UserData.reset();
}

LoadDictionaryFailureEventArgs* LoadDictionaryFailureEventArgs::Create(std::string dictionaryAssetName,
                                                                       std::string errorMessage, std::any userData) {
  auto* e = ReferencePool::Acquire<LoadDictionaryFailureEventArgs>();
  e->m_DictionaryAssetName = std::move(dictionaryAssetName);
  e->m_ErrorMessage = std::move(errorMessage);
  e->m_UserData = std::move(userData);
  return e;
}

void LoadDictionaryFailureEventArgs::Clear() {
  m_DictionaryAssetName.clear();
  m_ErrorMessage.clear();
  m_UserData.reset();
}

}  // namespace framework
