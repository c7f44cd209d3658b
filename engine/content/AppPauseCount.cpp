/*
 * Holds the application pointer and the installed function that reads its pause count, with 0 as
 * the answer while either is null.
 */
#include "engine/content/AppPauseCount.h"

GameApp* gGameApp = nullptr;

namespace {
AppPauseCountReader gPauseCountReader = nullptr;
} // namespace

void SetAppPauseCountReader(AppPauseCountReader reader) { gPauseCountReader = reader; }

int32_t GetAppPauseCount() { return gGameApp && gPauseCountReader ? gPauseCountReader(gGameApp) : 0; }
