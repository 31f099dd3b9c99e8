// The release program's front-end memory of the main menu.
#include "global/src/fe/releasefe.h"

#include "global/src/fe/mainmenu.h"

// ---- the main menu's memory ------------------------------------------------------------

#if TZ_RELEASE
int SHMainMenu::mLastMenuItem = 0;
bool SHMainMenu::mSnapMenuIntoPosition = false;
#endif
