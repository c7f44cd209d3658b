#pragma once
// The engine's part of the title screen: it keeps running while the application is paused,
// is told once when content loading is complete, and hands over to the game when left. The
// game's title screen adds the loading bar and the play button.
#include "engine/Menu.h"

class TitleScreen : public Menu {
public:
    explicit TitleScreen(Image* background);
    // Closed some other way than Finish, it must not stay the application's title screen.
    ~TitleScreen() override;

    bool IsPaused() override;
    virtual void LoadingComplete();

    void Finish();
};
