/*
 * Draws the title with a loading bar and later puts a play button in the bar's place. The images
 * are looked up once, in the constructor, and Draw skips its missing ones. playButton also marks
 * the end of loading: once LoadingComplete has set it, Draw leaves out the bar and OnButtonClick
 * accepts the click.
 */
#include "game/menus/MyTitleScreen.h"

#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "game/menus/EnterNameMenu.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"

namespace {

constexpr int kLogoTop = 130;
constexpr int kBarTop = 450;
constexpr int kPlayButtonTop = 470;

// The screen is made while the loading thread fills the tables: look up without inserting.
Image* FindImage(const wchar_t* name)
{
    // An image not yet in the table gives null and is not looked up again later.
    Image* image = nullptr;
    gImages.TryGet(name, &image);
    return image;
}

} // namespace

MyTitleScreen::MyTitleScreen()
    : TitleScreen(FindImage(L"TitleBackground")), logo(FindImage(L"GameLogo")),
      barBase(FindImage(L"Loadingbar_base")), barTop(FindImage(L"Loadingbar_Top"))
{
}

void MyTitleScreen::Draw(Graphics* g)
{
    TitleScreen::Draw(g);
    if (logo)
        g->DrawImage(logo, (width - logo->width) / 2, kLogoTop);
    if (playButton)
        return;
    if (barBase)
        g->DrawImage(barBase, (width - barBase->width) / 2, kBarTop);
    if (barTop) {
        const double progress = gZarnApp ? gZarnApp->GetLoadingProgress() : 0.0;
        // The bar is cut, not squeezed: progress 0.5 on a bar 400 wide shows its left 200 pixels.
        const int shown = static_cast<int>(progress * barTop->width);
        if (shown > 0)
            g->DrawImage(barTop, (width - barTop->width) / 2, kBarTop, Rect(0, 0, shown, barTop->height));
    }
}

void MyTitleScreen::LoadingComplete()
{
    TitleScreen::LoadingComplete();
    playButton = AddButton(width / 2, kPlayButtonTop, L"PlayGame", L"", false);
    playButton->listener = this;
}

void MyTitleScreen::OnButtonClick(int id)
{
    if (!playButton || id != playButton->serial)
        return;
    // Without a player name the screen is not finished here but handed to the name menu.
    if (gGameApp && gGameApp->playerName.empty())
        Menu::Open(new EnterNameMenu(this));
    else
        Finish();
}
