/*
 * The default for hosts that do not override it: asks the application's factory for a menu and
 * opens it, doing nothing if none is made.
 */
#include "game/grids/PlayGridHost.h"

#include "engine/GameApp.h"
#include "engine/content/AppPauseCount.h"
#include "engine/Menu.h"
#include "engine/NoticeMenuFactory.h"

void PlayGridHost::OpenNotice(const std::wstring& keyPrefix, const std::wstring& fontName)
{
    if (!gGameApp || !gGameApp->noticeMenuFactory)
        return;
    if (Menu* notice = gGameApp->noticeMenuFactory->CreateNoticeMenu(keyPrefix, fontName, nullptr))
        Menu::Open(notice);
}
