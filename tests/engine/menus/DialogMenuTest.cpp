// Popup and cross-fading dialogs on fixture scripts: the opening and closing overlays with the
// live dialog switched off meanwhile, removal at once and only once, empty popup scripts, the
// cross-fade's states and the hidden parent, the close button of a cross-fade, the parent held
// by id, and the title without its font.
#include "tests/engine/menus/DialogTestSupport.h"

#include "engine/widgets/AnimationWidget.h"
#include "engine/widgets/DynamicWidget.h"
#include "graphics/Graphics.h"
#include "tests/graphics/RecordingImage.h"

using namespace dialogtest;

namespace {

constexpr int32_t kAllFlags = -1;

bool DrawRemoved(Widget* w) { return (w->flagsMod.removeFlags & WIDGETFLAGS_DRAW) != 0; }

class DialogMenuTest : public DialogTest {
protected:
    // A popup dialog whose intro has run: live and clickable.
    DialogMenu* OpenLive(const std::wstring& title)
    {
        DialogMenu* dialog = Open(new DialogMenu(title, nullptr));
        Tick(3);
        EXPECT_EQ(dialog->flagsMod.removeFlags, 0);
        return dialog;
    }
};

TEST_F(DialogMenuTest, PopupDialogIsSwitchedOffUntilItsIntroEndsAndAgainFromItsClosing)
{
    RecordingMenuListener listener;
    auto* dialog = new DialogMenu(L"Options", nullptr);
    dialog->menuListener = &listener;
    EXPECT_EQ(dialog->state, DialogMenu::kNoParent);
    Open(dialog);

    ASSERT_NE(dialog->introOverlay, nullptr);
    EXPECT_TRUE(dialog->HasChild(dialog->introOverlay));
    EXPECT_EQ(dialog->flagsMod.removeFlags, kAllFlags);
    EXPECT_EQ(dialog->introOverlay->flagsMod.addFlags, WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE);
    // The overlay plays over a picture of the dialog where the dialog stands.
    DynamicWidget* picture = dialog->introOverlay->objectsByName[L"screenshot"];
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->image, nullptr);
    EXPECT_EQ(picture->GetScreenPosition(0, 0).x, kDialogX);
    EXPECT_EQ(picture->GetScreenPosition(0, 0).y, kDialogY);
    EXPECT_EQ(picture->image->width, 300);
    EXPECT_TRUE(picture->ownsImage);

    // Clicks during the intro reach the overlay, not the close button.
    Tick(2);
    ClickClose();
    EXPECT_TRUE(IsOpen(dialog));
    EXPECT_EQ(dialog->flagsMod.removeFlags, kAllFlags);
    Tick(1);
    EXPECT_EQ(dialog->introOverlay, nullptr);
    EXPECT_EQ(dialog->flagsMod.removeFlags, 0);

    ClickClose();
    ASSERT_NE(dialog->outroOverlay, nullptr);
    EXPECT_EQ(dialog->flagsMod.removeFlags, kAllFlags);
    EXPECT_FALSE(dialog->pauseWhenInactive);
    EXPECT_TRUE(IsOpen(dialog));
    Tick(1);
    EXPECT_TRUE(IsOpen(dialog));
    EXPECT_TRUE(listener.closed.empty());
    Tick(1);
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_EQ(listener.closed, std::vector<int>{dialog->serial});
    Tick(3);
    EXPECT_EQ(listener.closed.size(), 1u);
}

TEST_F(DialogMenuTest, DialogsThatLeaveAtOnceTellTheirListenerOnce)
{
    struct Case {
        const char* name;
        void (*prepare)(DialogMenu*);
        bool outroPlayed; // an outro ran before the removal
    };
    const Case cases[] = {
        {"not visible", [](DialogMenu* d) { d->visible = 0; }, false},
        {"draw bit removed", [](DialogMenu* d) { d->flagsMod.removeFlags |= WIDGETFLAGS_DRAW; }, false},
        // The second removal takes the dialog out at once; its overlay, leaving with it,
        // completes during that removal and removes nothing more.
        {"second removal during the outro", [](DialogMenu* d) { d->RemoveFromParent(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMenuListener listener;
        DialogMenu* dialog = OpenLive(L"Title");
        dialog->menuListener = &listener;
        c.prepare(dialog);
        EXPECT_EQ(dialog->outroOverlay != nullptr, c.outroPlayed);
        dialog->RemoveFromParent();
        EXPECT_FALSE(IsOpen(dialog));
        EXPECT_FALSE(dialog->removeRequested);
        EXPECT_EQ(listener.closed, std::vector<int>{dialog->serial});
        dialog->RemoveFromParent();
        dialog->Close();
        Tick(3);
        EXPECT_EQ(listener.closed.size(), 1u);
    }
}

TEST_F(DialogMenuTest, MissingPopupScriptsOpenAndCloseAtOnce)
{
    WithoutPopupScripts();
    RecordingMenuListener listener;
    auto* dialog = new DialogMenu(L"Title", nullptr);
    dialog->menuListener = &listener;
    Open(dialog);
    EXPECT_EQ(dialog->introOverlay, nullptr);
    EXPECT_EQ(dialog->flagsMod.removeFlags, 0);
    ClickClose();
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_EQ(listener.closed, std::vector<int>{dialog->serial});
}

TEST_F(DialogMenuTest, CrossFadeHidesTheParentThroughoutAndTakesNoClicksUntilShown)
{
    DialogMenu* parent = OpenLive(L"Options");
    parent->closeButton->overFade = 1.0; // as if hovered when the child opens
    RecordingMenuListener listener;
    auto* dialog = new DialogMenu(L"Sure?", parent);
    dialog->menuListener = &listener;
    EXPECT_EQ(dialog->state, DialogMenu::kShown);
    EXPECT_FALSE(dialog->usePopupAnimation);
    Open(dialog);

    EXPECT_EQ(dialog->state, DialogMenu::kFadingIn);
    EXPECT_EQ(dialog->introOverlay, nullptr);
    EXPECT_EQ(parent->closeButton->overFade, 0.0);
    ASSERT_NE(dialog->parentPicture, nullptr);
    ASSERT_NE(dialog->ownPicture, nullptr);
    EXPECT_TRUE(dialog->HasChild(dialog->parentPicture));
    EXPECT_TRUE(dialog->parentPicture->HasChild(dialog->ownPicture));
    EXPECT_TRUE(dialog->parentPicture->flagsMod.addFlags & WIDGETFLAGS_OFFSCREEN_LAYER);
    EXPECT_EQ(dialog->parentPicture->opacity, 1.0f);
    EXPECT_EQ(dialog->ownPicture->opacity, 0.0f);
    EXPECT_TRUE(DrawRemoved(parent));
    EXPECT_EQ(dialog->flagsMod.removeFlags, WIDGETFLAGS_MOUSE | WIDGETFLAGS_DRAW);

    // At 0.25 a step the fade passes 0.75, 0.5, 0.25 and 0, and ends on the step that would go
    // past 0; the dialog takes over on the update after that.
    const float speed = gRealConstants[L"dialog_fade_speed"];
    int fadeFrames = 0;
    while (dialog->state == DialogMenu::kFadingIn && fadeFrames < 100) {
        ClickClose(); // no clicks while fading
        EXPECT_TRUE(IsOpen(parent));
        EXPECT_TRUE(DrawRemoved(parent));
        Tick(1);
        ++fadeFrames;
    }
    EXPECT_EQ(fadeFrames, static_cast<int>(1.0f / speed) + 2);
    EXPECT_EQ(dialog->state, DialogMenu::kShown);
    EXPECT_EQ(dialog->ownPicture->opacity, 1.0f);
    EXPECT_FALSE(dialog->parentPicture->visible);
    EXPECT_EQ(dialog->flagsMod.removeFlags, 0);
    EXPECT_TRUE(DrawRemoved(parent));

    dialog->Close();
    EXPECT_EQ(dialog->state, DialogMenu::kFadingOut);
    EXPECT_TRUE(dialog->parentPicture->visible);
    // The dialog is only its picture now: a click on its close button would otherwise also
    // close the parent.
    EXPECT_EQ(dialog->flagsMod.removeFlags, WIDGETFLAGS_MOUSE | WIDGETFLAGS_DRAW);
    ClickClose();
    EXPECT_TRUE(IsOpen(parent));
    dialog->Close(); // a second close changes nothing
    while (IsOpen(dialog) && fadeFrames < 200) {
        EXPECT_TRUE(DrawRemoved(parent));
        Tick(1);
        ++fadeFrames;
    }
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_TRUE(IsOpen(parent));
    EXPECT_FALSE(DrawRemoved(parent));
    EXPECT_EQ(listener.closed, std::vector<int>{dialog->serial});
}

TEST_F(DialogMenuTest, CloseDuringTheFadeInReversesIt)
{
    DialogMenu* parent = OpenLive(L"Options");
    DialogMenu* dialog = Open(new DialogMenu(L"Sure?", parent));
    Tick(2);
    dialog->Close();
    EXPECT_EQ(dialog->state, DialogMenu::kFadingOut);
    EXPECT_GT(dialog->parentPicture->fadeSpeed, 0.0f);
    EXPECT_LT(dialog->ownPicture->fadeSpeed, 0.0f);
    Tick(10);
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_FALSE(DrawRemoved(parent));
}

TEST_F(DialogMenuTest, CloseButtonOfACrossFadeClosesBothDialogs)
{
    RecordingMenuListener parentListener, listener;
    DialogMenu* parent = OpenLive(L"Options");
    parent->menuListener = &parentListener;
    auto* dialog = new DialogMenu(L"Sure?", parent);
    dialog->menuListener = &listener;
    Open(dialog);
    Tick(6);
    ASSERT_EQ(dialog->state, DialogMenu::kShown);

    ClickClose();
    // The hidden parent goes at once, without an outro of its own; this dialog pops out.
    EXPECT_FALSE(IsOpen(parent));
    EXPECT_EQ(parent->outroOverlay, nullptr);
    EXPECT_EQ(parentListener.closed, std::vector<int>{parent->serial});
    EXPECT_EQ(dialog->state, DialogMenu::kNoParent);
    EXPECT_TRUE(dialog->usePopupAnimation);
    ASSERT_NE(dialog->outroOverlay, nullptr);
    EXPECT_TRUE(IsOpen(dialog));
    Tick(2);
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_EQ(listener.closed, std::vector<int>{dialog->serial});
    EXPECT_EQ(parentListener.closed.size(), 1u);
}

TEST_F(DialogMenuTest, ParentShownAgainHoweverACrossFadingDialogLeaves)
{
    struct Case {
        const char* name;
        int ticks; // before the removal: 0 fading in, 6 shown
    };
    for (const Case& c : {Case{"fading in", 0}, Case{"shown", 6}}) {
        SCOPED_TRACE(c.name);
        DialogMenu* parent = OpenLive(L"Options");
        RecordingMenuListener listener;
        auto* dialog = new DialogMenu(L"Sure?", parent);
        dialog->menuListener = &listener;
        Open(dialog);
        Tick(c.ticks);
        ASSERT_TRUE(DrawRemoved(parent));
        app->RemoveDialog(dialog);
        EXPECT_FALSE(DrawRemoved(parent));
        EXPECT_EQ(listener.closed, std::vector<int>{dialog->serial});
        app->RemoveDialog(parent);
    }
}

TEST_F(DialogMenuTest, ParentClosedAndDeletedDuringTheCrossFadeIsNotReached)
{
    DialogMenu* parent = OpenLive(L"Options");
    DialogMenu* dialog = Open(new DialogMenu(L"Sure?", parent));
    Tick(2);
    app->RemoveDialog(parent);
    app->RunQueuedDeletes(); // the parent is gone for good
    dialog->Close();
    Tick(10);
    EXPECT_FALSE(IsOpen(dialog));

    // Made over a parent that has already gone, a dialog fades in from nothing.
    DialogMenu* other = OpenLive(L"Other");
    auto* late = new DialogMenu(L"Late", other);
    app->RemoveDialog(other);
    app->RunQueuedDeletes();
    Open(late);
    Tick(10);
    EXPECT_EQ(late->state, DialogMenu::kShown);
    ClickClose();
    Tick(2);
    EXPECT_FALSE(IsOpen(late));
}

TEST_F(DialogMenuTest, TitleIsCentredAndSkippedWithoutTheMenuFont)
{
    Image canvas(false);
    canvas.Create(300, 200);
    for (const std::wstring title : {L"A", L"A much longer title"}) {
        auto* dialog = new DialogMenu(title, nullptr);
        Graphics g(&canvas);
        font->drawn.clear();
        dialog->Draw(&g);
        ASSERT_EQ(font->drawn.size(), 1u);
        EXPECT_EQ(font->drawn[0].text, title);
        EXPECT_EQ(font->drawn[0].y, 31);
        const int middle = font->drawn[0].x + static_cast<int>(title.size()) * 10 / 2;
        EXPECT_EQ(middle, 150);
        delete dialog;
    }

    gFonts.Erase(L"menu");
    auto* dialog = new DialogMenu(L"No font", nullptr);
    graphicstest::RecordingImage target(300, 200);
    {
        Graphics g(&target);
        dialog->Draw(&g);
    }
    // The frame is still drawn.
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].src, gImages[L"Dialog"]);
    delete dialog;
    delete font;
    font = nullptr;
}

} // namespace
