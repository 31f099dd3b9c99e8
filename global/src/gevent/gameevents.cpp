// Raising game events.
#include "global/src/gevent/gameevents.h"

#include "global/src/gevent/eventdata.h"
#include "sdk/os/os.h"

namespace GameEvents {

namespace Detail {

// Logs a raise made with no event manager, and answers payload-free raises by testing the
// templated Raise's result for null.
void ReportNoManager(u32 number) {
  OSReport("Game events: event %u lost: raised before the event manager exists\n", number);
}

}  // namespace Detail

bool Raise(u32 number) { return Raise<EventData>(number) != nullptr; }

}  // namespace GameEvents
