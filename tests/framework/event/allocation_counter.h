// Counts global operator new calls between Start and Stop (this test binary
// replaces operator new; see allocation_counter.cpp).
#pragma once

namespace framework::test {

void StartCountingAllocations();
// Allocations since Start.
long StopCountingAllocations();

}  // namespace framework::test
