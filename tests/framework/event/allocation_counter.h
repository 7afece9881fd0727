// Counts global operator new calls between Start and Stop (this test binary
// replaces operator new; see allocation_counter.cpp).
#pragma once

#include <cstddef>

namespace framework::test {

void StartCountingAllocations();
// Allocations since Start.
long StopCountingAllocations();
// Every allocation of the binary so far, counted or not (benchmarks).
long long TotalAllocations();
// Called for each counted allocation (a place for a debugger's breakpoint).
void CountedAllocation(std::size_t size);

}  // namespace framework::test
