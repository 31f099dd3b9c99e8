// The handler classes a push of each scene number creates, with the
// constructor arguments and the starting values the push gives them: each
// scene's own header is included here (the release program's boot scenes,
// credits and movie scenes only in that program).
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"
#include "global/src/fe/overlay/demooverlay.h"
#include "global/src/fe/overlay/goaloverlay.h"
#include "global/src/fe/overlay/ingametextoverlay.h"
#include "global/src/fe/overlay/overlayslides.h"
#include "global/src/fe/overlay/summaryoverlay.h"
#include "global/src/fe/overlay/winneroverlay.h"
#include "global/src/fe/braggingrights.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/choosecupscene.h"
#include "global/src/fe/cup/cupcheaterscene.h"
#include "global/src/fe/cup/cupchoosecaptainscene.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/cup/cupoptionsscene.h"
#include "global/src/fe/cup/cuptrophyscene.h"
#include "global/src/fe/cup/tournsetparamsscene.h"
#include "global/src/fe/cup/tournteamsetupscene.h"
#include "global/src/fe/friendly/choosecaptainsscene.h"
#include "global/src/fe/friendly/stadiumselectscene.h"
#include "global/src/fe/lessonscenes.h"
#include "global/src/fe/mainmenu.h"
#include "global/src/fe/messenger.h"
#if TZ_RELEASE
#include "global/src/fe/bootscenes.h"
#include "global/src/fe/creditscene.h"
#include "global/src/fe/moviescenes.h"
#endif
#include "global/src/fe/optionsscene.h"
#include "global/src/fe/pausemenu.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/scenelist.h"
#include "global/src/fe/spoilsscene.h"
#include "global/src/fe/superloadingscene.h"
#include "global/src/fe/titlescenes.h"
