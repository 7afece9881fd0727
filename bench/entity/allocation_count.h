// Heap allocations of this benchmark binary so far (it replaces the global
// operator new; see allocation_count.cpp).
#pragma once

long long AllocationCount();
