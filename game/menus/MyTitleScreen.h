#pragma once
// The game's title screen: the logo over the background, the loading bar filling with the
// loading progress, and once loading is complete the play button in the bar's place. Playing
// asks for a name first when there is no player yet.
#include "engine/menus/TitleScreen.h"

class ButtonWidget;

class MyTitleScreen : public TitleScreen {
public:
    ButtonWidget* playButton = nullptr; // none until loading is complete
    Image* logo = nullptr;
    Image* barBase = nullptr;
    Image* barTop = nullptr;

    MyTitleScreen();

    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;
    void LoadingComplete() override;
};
