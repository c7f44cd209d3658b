#pragma once
// Shared by the dialog tests: the scripts of tests/fixtures/engine/dialogs, a 300 x 200 "Dialog"
// frame (centred on the 800 x 600 screen at 250, 200) with a 20 x 20 close button, the layout
// constants, a fixed-width "menu" font, an application whose button factory makes 60 x 20
// buttons labelled with their key (or none), a board that notes ShowMainMenu, and listeners
// that note what they are told. Updates are driven on the widget manager, so nothing removed
// is deleted before the test ends.
#include "engine/AnimationStats.h"
#include "engine/Board.h"
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/DialogMenu.h"
#include "graphics/Image.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/graphics/FixedWidthTestFont.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

using enginetest::EventLog;
using graphicstest::FixedWidthTestFont;

class DialogTestApp : public enginetest::TestGameApp {
public:
    using TestGameApp::TestGameApp;
    ButtonWidget* CreateButton(int centreX, int y, const std::wstring& label) override
    {
        if (!makeButtons)
            return nullptr;
        return new ButtonWidget(label, centreX, y, gImages[L"AppButton"]);
    }
    void BeforeShutdownHook() override { events->push_back("shutdown"); }
    bool makeButtons = true;
};

class TestBoard : public Board {
public:
    explicit TestBoard(std::vector<std::string>* log) : events(log) {}
    void ShowMainMenu() override;
    void ShowSelectionMenu() override {}
    PlayTime* GetPlayTime() override { return nullptr; }
    std::vector<std::string>* events;
    // What the application's menu lists held when the main menu was asked for.
    size_t stackSize = 0, closeListSize = 0;
};

inline void TestBoard::ShowMainMenu()
{
    events->push_back("main menu");
    stackSize = gGameApp->menuStack.size();
    closeListSize = gGameApp->closeList.size();
}

class RecordingMenuListener : public MenuListener {
public:
    void MenuClosed(int menuId) override { closed.push_back(menuId); }
    std::vector<int> closed;
};

class DialogTest : public enginetest::ContentTest {
protected:
    static constexpr int kDialogX = 250, kDialogY = 200;
    static constexpr int kCloseX = 280, kCloseY = 10; // the close button's centre and top

    void SetUp() override
    {
        folder = std::make_unique<enginetest::ContentFolder>("dialogs");
        app = std::make_unique<DialogTestApp>(&events);
        AnimationStats load(false);
        gImages.Set(L"Dialog", enginetest::SolidImage(300, 200, 0xFF203040));
        gImages.Set(L"CloseButtonUp", enginetest::SolidImage(20, 20, 0xFFFF0000));
        gImages.Set(L"AppButton", enginetest::SolidImage(60, 20, 0xFF00FF00));
        gIntConstants.Set(L"close-x", kCloseX);
        gIntConstants.Set(L"close-y", kCloseY);
        gIntConstants.Set(L"dialog_title_y", 31);
        gIntConstants.Set(L"dialog_text_x", 20);
        gIntConstants.Set(L"confirm_button_y", 150);
        gIntConstants.Set(L"notice_button_y", 161);
        gRealConstants.Set(L"dialog_fade_speed", 0.25f);
        // 10 pixels a character; one line measures 16 high, two 34 (18 between baselines).
        font = new FixedWidthTestFont(10, 12, 0, 16, 2);
        gFonts.Set(L"menu", font); // the application deletes the table's fonts and images
    }
    void TearDown() override
    {
        app.reset();
        folder.reset();
        ContentTest::TearDown();
    }

    // Popup scripts that are missing: a dialog then opens and closes at once.
    static void WithoutPopupScripts()
    {
        gAnimationDefinitions.Erase(L"popup_intro");
        gAnimationDefinitions.Erase(L"popup_outro");
    }

    // Opened dialogs stay alive until the application goes (no update of the application
    // runs its deletions).
    template <typename T> T* Open(T* dialog)
    {
        Menu::Open(dialog);
        return dialog;
    }

    // One fixed update and one frame of one update step.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            app->widgetManager->UpdateTick();
            app->widgetManager->UpdateFrameFraction(1.0f);
        }
    }

    // A left click at a screen point.
    void Click(int px, int py)
    {
        app->widgetManager->MouseMove(px, py);
        app->widgetManager->MouseDown(px, py, 1);
        app->widgetManager->MouseUp(px, py, 1);
    }
    void ClickClose() { Click(kDialogX + kCloseX, kDialogY + kCloseY + 5); }

    // What was noted, without the buttons' sounds.
    EventLog Notes() const
    {
        EventLog out;
        for (const std::string& e : events)
            if (e.rfind("play sound", 0) != 0)
                out.push_back(e);
        return out;
    }

    bool IsOpen(Widget* dialog) { return app->GetDialog(dialog->serial) == dialog && dialog->manager; }

    std::unique_ptr<enginetest::ContentFolder> folder;
    std::unique_ptr<DialogTestApp> app;
    FixedWidthTestFont* font = nullptr;
};

} // namespace dialogtest
