/*
 * Shows one picture as a menu over the whole application until enough updates have passed or the
 * mouse is pressed, then asks for the next splash. The constructor loads the picture for this
 * screen alone, so the destructor deletes it.
 */
#include "engine/menus/DistributorScreen.h"

#include "engine/GameApp.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace {

constexpr int kLastUpdate = 400;

Image* LoadPicture(const std::string& imageFile)
{
    return gZarnApp ? gZarnApp->GetImage(imageFile, true, 1, 1, 0) : Image::LoadFromFile(imageFile, true, 1, 1, 0);
}

} // namespace

DistributorScreen::DistributorScreen(const std::string& imageFile) : Menu(LoadPicture(imageFile), false, false)
{
    if (background && gZarnApp)
        Resize(0, 0, gZarnApp->width, gZarnApp->height);
}

DistributorScreen::~DistributorScreen()
{
    delete background;
    background = nullptr;
}

void DistributorScreen::Finish()
{
    RemoveFromParent();
    if (gGameApp)
        gGameApp->ShowNextSplash();
}

void DistributorScreen::Update()
{
    Menu::Update();
    // The count is tested before it is raised, so the update that finds 400 is the one that
    // finishes.
    if (updateCount++ >= kLastUpdate)
        Finish();
}

void DistributorScreen::OnMouseDown(int x, int y, int clickCount)
{
    Menu::OnMouseDown(x, y, clickCount);
    if (clickCount > 0)
        Finish();
}

void DistributorScreen::Draw(Graphics* g)
{
    if (!background)
        return;
    // A picture smaller in either direction leaves a border, which is filled white first: 800 by
    // 600 in 1024 by 768 is drawn at (112, 84).
    if (background->width < width || background->height < height) {
        g->SetColor(gColorWhite);
        g->FillRect(0, 0, width, height);
    }
    g->DrawImage(background, (width - background->width) / 2, (height - background->height) / 2);
}
