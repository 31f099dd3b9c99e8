// The one out-of-line part of the function objects: the report of a call that
// found no target.
#include "engine/global/src/core/function.h"

#include "sdk/os/os.h"

namespace Detail {

void tzReportEmptyFunctionCall() {
  OSReport("Function: called without a target; nothing was done\n");
}

}  // namespace Detail
