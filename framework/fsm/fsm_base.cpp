/*
 * Writes one named data slot, replacing whatever value it held.
 */
#include "framework/fsm/fsm_base.h"

namespace framework {

void FsmBase::SetData(const std::string& name, std::any value) { m_Data[name] = std::move(value); }

}  // namespace framework
