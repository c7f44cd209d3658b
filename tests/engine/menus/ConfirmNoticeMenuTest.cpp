// The confirmation and notice dialogs: the text block between title and buttons on worked
// numbers, the buttons' places, the answers, the order of the return to the main menu, the
// quit, guards for a missing font and missing buttons, and the notices that scripts open.
#include "tests/engine/menus/DialogTestSupport.h"

#include "engine/menus/ConfirmMainMenu.h"
#include "engine/menus/ConfirmMenu.h"
#include "engine/menus/ConfirmQuitMenu.h"
#include "engine/menus/NoticeMenu.h"
#include "graphics/Graphics.h"
#include "sound/SoundInstance.h"
#include "sound/SoundPlayer.h"
#include "tests/engine/script/ScriptTestSupport.h"
#include "tests/graphics/RecordingImage.h"

using namespace dialogtest;

namespace {

// Dialog at (250, 200); the app buttons are 60 x 20, so a button centred on cx in the dialog is
// hit at the screen point (250 + cx, 200 + y + 10).
constexpr int kConfirmX = 250 + 250, kCancelX = 250 + 50, kConfirmY = 200 + 150 + 10;

class TestConfirm : public ConfirmMenu {
public:
    TestConfirm(const std::wstring& text, EventLog* log)
        : ConfirmMenu(L"Title", text, L"yes_key", L"no_key", nullptr), events(log)
    {
    }
    void Confirm() override
    {
        events->push_back("confirmed");
        ConfirmMenu::Confirm();
    }
    EventLog* events;
};

// A looping sound that notes its stop.
class NotedLoop : public SoundInstance {
public:
    explicit NotedLoop(EventLog* log) : events(log) {}
    void Release() override
    {
        events->push_back("sound loops stopped");
        delete this;
    }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    bool Play(bool, bool) override { return true; }
    void Stop() override {}
    bool IsPlaying() override { return true; }
    bool IsReleased() override { return false; }
    double GetVolume() override { return 1.0; }
    EventLog* events;
};

// The lines a font was asked to draw, as "x,y text".
std::vector<std::string> Lines(const FixedWidthTestFont& f)
{
    std::vector<std::string> out;
    for (const auto& d : f.drawn)
        out.push_back(std::to_string(d.x) + "," + std::to_string(d.y) + " " + WStringToString(d.text));
    return out;
}

using ConfirmNoticeMenuTest = DialogTest;

TEST_F(ConfirmNoticeMenuTest, TextBlockSitsBetweenTitleAndButtons)
{
    // Title at 31, the font's ascent 12, line spacing 18 (a line 16 high, two 34), buttons at
    // 150; the text wraps in 300 - 2 * 20 = 260 pixels, 26 characters.
    //   one line:  (31 - 12 + 18 + 150 - 16) * 0.5 = 85.5 -> 85
    //   two lines: (31 - 12 + 18 + 150 - 34) * 0.5 = 76.5 -> 76
    // A centred line of width w starts at 20 + (260 - w) / 2, a right-aligned one at 280 - w;
    // the first baseline is the ascent below textY, the next 18 further down.
    gIntConstants.Set(L"justification", 1); // for notices only
    struct Case {
        const wchar_t* text;
        int32_t textY;
        std::vector<std::string> lines; // the title, then each text line at its baseline
    };
    const Case cases[] = {
        {L"Quit?", 85, {"125,31 Title", "125,97 Quit?"}},
        {L"Leave the puzzle now and lose all progress?", 76,
         {"125,31 Title", "30,88 Leave the puzzle now and", "60,106 lose all progress?"}},
    };
    graphicstest::RecordingImage target(300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.text));
        TestConfirm dialog(c.text, &events);
        dialog.deleteWhenRemoved = 0;
        EXPECT_EQ(dialog.textY, c.textY);
        font->drawn.clear();
        Graphics g(&target);
        dialog.Draw(&g);
        EXPECT_EQ(Lines(*font), c.lines);
    }

    // A notice in its own font, 8 pixels a character (32 to a line), ascent 13, line spacing
    // 22 (a line 18 high, two 40), its button at 161:
    //   (31 - 13 + 22 + 161 - 40) * 0.5 = 80.5 -> 80
    // The lines are 31 and 19 characters, 248 and 152 pixels wide.
    auto* noticeFont = new FixedWidthTestFont(8, 13, 0, 18, 4);
    gFonts.Set(L"notice_font", noticeFont);
    gLocalizedTexts.Set(L"first_title", L"Hint");
    gLocalizedTexts.Set(L"first_text", L"Brush the cells that are holes; dig the solid ones.");
    struct Justified {
        int32_t justification;
        std::vector<std::string> lines;
    };
    const Justified justified[] = {
        {0, {"26,93 Brush the cells that are holes;", "74,115 dig the solid ones."}},
        {1, {"32,93 Brush the cells that are holes;", "128,115 dig the solid ones."}},
        {7, {"20,93 Brush the cells that are holes;", "20,115 dig the solid ones."}},
    };
    for (const Justified& j : justified) {
        SCOPED_TRACE(j.justification);
        gIntConstants.Set(L"justification", j.justification);
        NoticeMenu notice(L"first", nullptr, L"notice_font");
        notice.deleteWhenRemoved = 0;
        EXPECT_EQ(notice.title, L"Hint");
        EXPECT_EQ(notice.textY, 80);
        noticeFont->drawn.clear();
        Graphics g(&target);
        notice.Draw(&g);
        EXPECT_EQ(Lines(*noticeFont), j.lines);
    }
}

TEST_F(ConfirmNoticeMenuTest, ButtonsSitSideBySideAndTheNoticeButtonInTheMiddle)
{
    TestConfirm dialog(L"", &events);
    dialog.deleteWhenRemoved = 0;
    ASSERT_NE(dialog.confirmButton, nullptr);
    ASSERT_NE(dialog.cancelButton, nullptr);
    EXPECT_EQ(dialog.confirmButton->label, L"yes_key");
    EXPECT_EQ(dialog.cancelButton->label, L"no_key");
    // Centred on 150 + 100 and 150 - 100, both at "confirm_button_y", also for an empty text.
    EXPECT_EQ(dialog.confirmButton->x + 30, 250);
    EXPECT_EQ(dialog.cancelButton->x + 30, 50);
    EXPECT_EQ(dialog.confirmButton->y, 150);
    EXPECT_EQ(dialog.cancelButton->y, 150);
    EXPECT_TRUE(dialog.HasChild(dialog.confirmButton));

    NoticeMenu notice(L"first", nullptr, L"menu");
    notice.deleteWhenRemoved = 0;
    ASSERT_NE(notice.noticeButton, nullptr);
    EXPECT_EQ(notice.noticeButton->label, L"notice_button");
    EXPECT_EQ(notice.noticeButton->x + 30, 150);
    EXPECT_EQ(notice.noticeButton->y, 161);
}

TEST_F(ConfirmNoticeMenuTest, AnswersOfAConfirmationAndTheNoticeButton)
{
    WithoutPopupScripts();
    struct Case {
        const char* name;
        int x, y;
        EventLog expected;
    };
    const Case cases[] = {
        {"confirm", kConfirmX, kConfirmY, {"confirmed"}},
        {"cancel", kCancelX, kConfirmY, {}},
        {"close button", 250 + kCloseX, 200 + kCloseY + 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        TestConfirm* dialog = Open(new TestConfirm(L"Sure?", &events));
        Click(c.x, c.y);
        EXPECT_EQ(Notes(), c.expected);
        EXPECT_FALSE(IsOpen(dialog));
    }

    NoticeMenu* notice = Open(new NoticeMenu(L"first", nullptr, L"menu"));
    Click(250 + 150, 200 + 161 + 10);
    EXPECT_FALSE(IsOpen(notice));
}

TEST_F(ConfirmNoticeMenuTest, WithoutButtonsOrFontTheDialogsStillOpenAndClose)
{
    WithoutPopupScripts();
    app->makeButtons = false;
    gFonts.Erase(L"menu");
    delete font;
    font = nullptr;
    TestConfirm* dialog = Open(new TestConfirm(L"Sure?", &events));
    EXPECT_EQ(dialog->confirmButton, nullptr);
    EXPECT_EQ(dialog->cancelButton, nullptr);
    // No font: the block has no height and no ascent: (31 + 150) * 0.5 = 90.5 -> 90.
    EXPECT_EQ(dialog->textY, 90);
    graphicstest::RecordingImage target(300, 200);
    {
        Graphics g(&target);
        dialog->Draw(&g);
    }
    EXPECT_EQ(target.calls.size(), 1u); // only the frame
    Click(kConfirmX, kConfirmY);
    Click(kCancelX, kConfirmY);
    EXPECT_TRUE(IsOpen(dialog));
    EXPECT_TRUE(Notes().empty());
    ClickClose();
    EXPECT_FALSE(IsOpen(dialog));

    NoticeMenu* notice = Open(new NoticeMenu(L"first", nullptr, L"missing_font"));
    EXPECT_EQ(notice->noticeButton, nullptr);
    EXPECT_EQ(notice->textY, (31 + 161) / 2);
    ClickClose();
    EXPECT_FALSE(IsOpen(notice));
}

TEST_F(ConfirmNoticeMenuTest, ReturnToTheMainMenuStopsLoopsClosesEveryMenuThenTheDialog)
{
    WithoutPopupScripts();
    TestBoard board(&events);
    app->board = &board;
    app->soundPlayer = new SoundPlayer(app.get());
    app->soundPlayer->loops[3].instance = new NotedLoop(&events);
    gLocalizedTexts.Set(L"leave_title", L"Leave?");

    auto* screen = new Menu(nullptr, false, false);
    Menu::Open(screen);
    RecordingMenuListener parentListener, listener;
    auto* parent = Open(new DialogMenu(L"Options", nullptr));
    parent->menuListener = &parentListener;
    auto* dialog = new ConfirmMainMenu(parent, L"leave");
    dialog->menuListener = &listener;
    EXPECT_EQ(dialog->title, L"Leave?");
    EXPECT_EQ(dialog->confirmButton->label, L"leave_confirm");
    EXPECT_EQ(dialog->cancelButton->label, L"leave_cancel");
    Open(dialog);
    Tick(6);
    ASSERT_EQ(dialog->state, DialogMenu::kShown);

    Click(kConfirmX, kConfirmY);
    EXPECT_EQ(Notes(), (EventLog{"sound loops stopped", "main menu"}));
    // When the main menu was asked for, every menu was marked and none had gone yet.
    EXPECT_EQ(board.stackSize, 0u);
    EXPECT_EQ(board.closeListSize, 3u);
    for (Widget* w : {static_cast<Widget*>(screen), static_cast<Widget*>(parent), static_cast<Widget*>(dialog)})
        EXPECT_FALSE(IsOpen(w));
    EXPECT_TRUE(app->closeList.empty());
    EXPECT_EQ(parentListener.closed, std::vector<int>{parent->serial});
    EXPECT_EQ(listener.closed, std::vector<int>{dialog->serial});
    // The base's close found the dialog gone and did nothing more.
    EXPECT_EQ(dialog->state, DialogMenu::kShown);
    Tick(10);
    EXPECT_EQ(listener.closed.size(), 1u);
    app->board = nullptr;
}

TEST_F(ConfirmNoticeMenuTest, QuitConfirmationShutsDownAndStays)
{
    WithoutPopupScripts();
    gLocalizedTexts.Set(L"quit_title", L"Quit");
    gLocalizedTexts.Set(L"quit_text", L"Quit the game?");
    auto* dialog = Open(new ConfirmQuitMenu());
    EXPECT_EQ(dialog->title, L"Quit");
    EXPECT_EQ(dialog->text, L"Quit the game?");
    EXPECT_EQ(dialog->confirmButton->label, L"quit_confirm");
    EXPECT_EQ(dialog->cancelButton->label, L"quit_cancel");
    EXPECT_EQ(dialog->state, DialogMenu::kNoParent);
    Click(kConfirmX, kConfirmY);
    EXPECT_EQ(Notes(), EventLog{"shutdown"});
    EXPECT_TRUE(app->shuttingDown);
    EXPECT_TRUE(IsOpen(dialog));
}

// The notice-menu command on the application's factory, with the interpreter tests' host.
class ScriptNoticeTest : public DialogTest {
protected:
    scripttest::TestHost* Show(const std::wstring& script)
    {
        hosts.push_back(std::make_unique<scripttest::TestHost>(script, &events));
        app->widgetManager->AddWidget(hosts.back().get());
        return hosts.back().get();
    }
    void TearDown() override
    {
        hosts.clear();
        DialogTest::TearDown();
    }
    std::vector<std::unique_ptr<scripttest::TestHost>> hosts;
};

TEST_F(ScriptNoticeTest, NoticeMenuIsServedAndItsCloseResumesTheScript)
{
    gLocalizedTexts.Set(L"first_title", L"First");
    scripttest::TestHost* host = Show(L"notice");
    auto* notice = dynamic_cast<NoticeMenu*>(host->noticeMenu);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title, L"First");
    EXPECT_EQ(notice->fontName, L"menu");
    EXPECT_EQ(notice->parentDialog, 0);
    EXPECT_EQ(notice->menuListener, &host->dispatch);
    EXPECT_TRUE(IsOpen(notice));
    EXPECT_EQ(host->waitState, WaitNotice);

    Tick(3); // the notice's intro
    Click(250 + 150, 200 + 161 + 10);
    EXPECT_TRUE(Notes().empty());
    Tick(2); // its outro
    EXPECT_FALSE(IsOpen(notice));
    EXPECT_EQ(Notes(), (EventLog{"after-notice", "done"}));
    EXPECT_EQ(host->noticeMenu, nullptr);
}

TEST_F(ScriptNoticeTest, ANewNoticeReplacesTheOpenOneAndAGoneHostIsNotTold)
{
    scripttest::TestHost* host = Show(L"notice-replaced");
    auto* second = dynamic_cast<NoticeMenu*>(host->noticeMenu);
    ASSERT_NE(second, nullptr);
    // The first, still in its intro, went at once without resuming the script.
    EXPECT_EQ(app->menuStack.size(), 2u); // the host and the second notice
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(IsOpen(second));

    hosts.clear();
    EXPECT_EQ(second->menuListener, nullptr);
    second->RemoveFromParent();
    EXPECT_FALSE(IsOpen(second));
    EXPECT_TRUE(events.empty());
}

} // namespace
