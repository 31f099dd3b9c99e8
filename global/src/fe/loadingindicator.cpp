// The release program's loading indicator (interim: recorded only).
#include "global/src/fe/loadingindicator.h"

#if TZ_RELEASE
bool LoadingIndicator::s_bOn = false;
void LoadingIndicator::TurnOn() { s_bOn = true; }
#endif
