#include "engine/menus/TitleScreen.h"

#include "engine/GameApp.h"

TitleScreen::TitleScreen(Image* image) : Menu(image, false, false) {}

bool TitleScreen::IsPaused() { return false; }

void TitleScreen::LoadingComplete() { SetNeedsRedraw(); }

void TitleScreen::Finish()
{
    if (gGameApp)
        gGameApp->TitleScreenDone();
    RemoveFromParent();
}
