/*
 * Ties the screen to gGameApp: Finish reports to it before leaving the tree.
 */
#include "engine/menus/TitleScreen.h"

#include "engine/GameApp.h"

TitleScreen::TitleScreen(Image* image) : Menu(image, false, false) {}

TitleScreen::~TitleScreen()
{
    // Another screen may hold the pointer by now, and it must keep it.
    if (gGameApp && gGameApp->titleScreen == this)
        gGameApp->titleScreen = nullptr;
}

bool TitleScreen::IsPaused() { return false; }

void TitleScreen::LoadingComplete() { SetNeedsRedraw(); }

void TitleScreen::Finish()
{
    if (gGameApp)
        gGameApp->TitleScreenDone();
    RemoveFromParent();
}
