// How typed lookups find the row type of a row class: a row library
// specialises DataRowTraits<T> with `static const DataRowType& Type()`.
#pragma once

#include "framework/datatable/data_row_base.h"

namespace framework {

template <class T>
struct DataRowTraits;

}  // namespace framework
