// List containers: the refusal report shared by every container form.
#include "engine/global/src/core/listcontainers.h"

#include "sdk/os/os.h"

namespace Detail {

void tzListContainerRefused(const char* operation) {
  OSReport("ListContainer: %s refused: the entry allocator has no entry left (a pool or array that may not"
           " grow is full); the value is not stored\n",
           operation);
}

}  // namespace Detail
