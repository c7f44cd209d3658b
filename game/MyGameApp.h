#pragma once
// The game's application: the engine's application with the game's title and window, its
// six loading steps (the game's data files and the profiles), its buttons, the hidden codes
// typed into menus, and the profiles saved at exit. While it exists the profiles live in its
// profiles folder and the selected player's name is its playerName.
#include "engine/GameApp.h"
#include "game/data/ProfileHost.h"

#include <string>

class MyGameApp : public GameApp {
public:
    // Cleared only by the quit-without-saving code.
    bool saveOnExit = true;

    MyGameApp();

    // Overrides, in slot order.
    ~MyGameApp() override;
    void LoadingThreadBody() override;
    int GetExtraLoadingSteps() override;
    // The engine's part, then the board, which opens the first menu.
    void TitleScreenDone() override;
    ButtonWidget* CreateButton(int centreX, int y, const std::wstring& label) override;
    ButtonWidget* CreateTextButton(int centreX, int y, const std::wstring& label) override;
    Widget* WrapInTransition(Menu* menu) override;
    void CheckTypedCode(const std::wstring& lastEight) override;
    TitleScreen* CreateTitleScreen() override;

private:
    class AppProfileHost : public ProfileHost {
    public:
        explicit AppProfileHost(MyGameApp* owner) : app(owner) {}
        std::string GetProfilesFolder() override;
        void SetPlayerName(const std::wstring& name) override;
        bool IsScreenSaver() override;

    private:
        MyGameApp* app;
    };

    AppProfileHost profileHost{this};

    // "qelmirta" and "wobrenti": every puzzle of the current profile open, or also completed.
    void OpenEveryPuzzle(bool alsoComplete);
    void ReloadLocalizedTexts();
};
