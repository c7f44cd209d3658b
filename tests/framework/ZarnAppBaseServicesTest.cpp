// The application's services: the dialog registry with its modal layers and the deletion of
// replaced dialogs, mute counting between the user and the focus, images loaded by path,
// tinted and copied, and the set of live images.
#include "tests/framework/AppTestSupport.h"

#include "framework/Color.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"
#include "platform/win32/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Counts the calls to the two modal hooks, so that tests can tell a hook called twice or not at
// all from a modalWidget that merely looks right.
class ModalCountingApp : public apptest::TestApp {
public:
    int modalAdded = 0;
    int modalRemoved = 0;
    void OnModalAdded() override { ++modalAdded; }
    void OnModalRemoved() override { ++modalRemoved; }
};

// The dialogs write their additions and deletions to events, which is declared before app and so
// outlives it. Deletions made while the application is being destroyed can therefore still be
// recorded and counted.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<ModalCountingApp>(); }
    // Resetting an empty pointer does nothing, so a test may destroy the application itself to see
    // what goes with it.
    void TearDown() override { app.reset(); }
    // Asks the widget tree, not the registry. The two can disagree, for instance after a removal
    // that leaves the dialog in the tree.
    bool InTree(Dialog* d) const { return app->widgetManager->HasChild(d); }
    size_t Count(const std::string& event) const { return static_cast<size_t>(std::count(events.begin(), events.end(), event)); }

    Events events;
    std::unique_ptr<ModalCountingApp> app;
};

} // namespace

TEST_F(DialogsTest, DialogsAreRegisteredByIdAndStackTheirModalLayers)
{
    auto* first = new apptest::ProbeDialog(&events, "first");
    auto* second = new apptest::ProbeDialog(&events, "second");
    auto* plain = new apptest::ProbeDialog(&events, "plain", false);
    // Without an id given, the dialog is registered under its own serial.
    app->AddDialog(first);
    EXPECT_EQ(app->GetDialog(first->serial), first);
    EXPECT_TRUE(InTree(first));
    EXPECT_EQ(app->widgetManager->modalWidget, first);
    EXPECT_EQ(app->modalAdded, 1);
    EXPECT_EQ(events, Events({"first added"}));

    app->AddDialogWithId(500, second);
    EXPECT_EQ(app->GetDialog(500), second);
    EXPECT_EQ(app->widgetManager->modalWidget, second);
    EXPECT_EQ(app->widgetManager->widgets.back(), second); // on top of the tree
    app->AddDialogWithId(501, plain);
    EXPECT_EQ(app->widgetManager->modalWidget, second); // not modal: no layer
    EXPECT_EQ(app->modalAdded, 2);
    EXPECT_EQ(app->GetDialogCount(), 3);
    EXPECT_EQ(app->dialogList, std::list<Dialog*>({first, second, plain}));

    // Forgotten but left in the tree: its modal layer goes all the same.
    EXPECT_TRUE(app->RemoveDialogEx(500, false, false));
    EXPECT_EQ(app->GetDialog(500), nullptr);
    EXPECT_TRUE(InTree(second));
    EXPECT_EQ(app->widgetManager->modalWidget, first);
    EXPECT_EQ(app->modalRemoved, 1);
    EXPECT_FALSE(app->RemoveDialogEx(500, true, true)); // no longer registered

    // Removed from the tree, kept by its creator.
    second->deleteWhenRemoved = 0;
    app->widgetManager->RemoveWidget(second);
    app->RunQueuedDeletes();
    EXPECT_EQ(Count("second deleted"), 0u);
    delete second;

    // Removed and deleted, through the safe-delete list.
    app->RemoveDialog(first);
    // Leaving the tree and the modal stack takes effect at once; only the deletion waits for
    // RunQueuedDeletes.
    EXPECT_FALSE(InTree(first));
    EXPECT_EQ(app->widgetManager->modalWidget, nullptr);
    EXPECT_EQ(Count("first deleted"), 0u); // not on the spot
    app->RunQueuedDeletes();
    EXPECT_EQ(Count("first deleted"), 1u);
    EXPECT_EQ(app->GetDialogCount(), 1);
    app.reset(); // the registry's last dialog goes with the application
    EXPECT_EQ(Count("plain deleted"), 1u);
}

TEST_F(DialogsTest, ATakenIdReplacesItsDialog)
{
    struct Case {
        const char* name;
        bool sameDialog;
        bool secondId;
    };
    const Case cases[] = {
        {"another dialog: the old one leaves the tree and is deleted", false, false},
        {"the old one also under a second id: no entry is left pointing at it", false, true},
        {"the same dialog again: it stays and is not deleted", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: destroying the previous application may still record deletions, so
        // the events are cleared after that and before the new application exists. On the first
        // pass this discards the one the fixture made.
        TearDown();
        events.clear();
        SetUp();
        auto* old = new apptest::ProbeDialog(&events, "old");
        app->AddDialogWithId(7, old);
        if (c.secondId)
            app->AddDialogWithId(8, old);
        Dialog* next = c.sameDialog ? old : new apptest::ProbeDialog(&events, "new");
        // Replacing the dialog under id 7 must also drop its entry under id 8. That entry would
        // otherwise hand out a dialog that is already queued for deletion.
        app->AddDialogWithId(7, next);
        EXPECT_EQ(app->GetDialog(7), next);
        if (c.secondId) {
            EXPECT_EQ(app->GetDialog(8), nullptr);
        }
        if (!c.sameDialog) {
            EXPECT_FALSE(InTree(old)); // out before it goes
        }
        EXPECT_TRUE(InTree(next));
        EXPECT_EQ(app->widgetManager->modalWidget, next);
        EXPECT_EQ(std::count(app->dialogList.begin(), app->dialogList.end(), old), c.sameDialog ? 1 : 0);
        // Adding the same dialog again must not put it into the tree a second time.
        EXPECT_EQ(std::count(app->widgetManager->widgets.begin(), app->widgetManager->widgets.end(), next), 1);
        app->RunQueuedDeletes();
        EXPECT_EQ(Count("old deleted"), c.sameDialog ? 0u : 1u);
        // Whatever is still registered is deleted here. For the same dialog added twice the count
        // goes from 0 to 1 at this point, while a replaced dialog was already at 1 and must stay
        // there.
        app.reset();
        // Each dialog is deleted exactly once in all.
        EXPECT_EQ(Count("old deleted"), 1u);
        EXPECT_EQ(Count("new deleted"), c.sameDialog ? 0u : 1u);
    }
}

TEST_F(DialogsTest, ADialogAddedBackBeforeItsDeletionIsKept)
{
    auto* dialog = new apptest::ProbeDialog(&events, "back");
    app->AddDialogWithId(3, dialog);
    app->RemoveDialogById(3); // queued for deletion
    // Adding the dialog back has to cancel its pending deletion, or the next line would free a
    // dialog that is registered and in the tree. The id differs on purpose: the queue concerns the
    // dialog, not the id it had.
    app->AddDialogWithId(4, dialog);
    app->RunQueuedDeletes();
    EXPECT_EQ(Count("back deleted"), 0u);
    EXPECT_EQ(app->GetDialog(4), dialog);
    EXPECT_TRUE(InTree(dialog));
    app.reset();
    EXPECT_EQ(Count("back deleted"), 1u);
}

TEST_F(DialogsTest, ADialogThatLeavesTheTreeAsItIsAddedIsNotLeftRegistered)
{
    // Its removal was asked for before the add: the tree takes it out at once and queues it
    // for deletion, so an entry left in the registry would point at a deleted dialog.
    auto* leaving = new apptest::ProbeDialog(&events, "leaving");
    leaving->removeRequested = 1;
    app->AddDialogWithId(9, leaving);
    EXPECT_FALSE(InTree(leaving));
    EXPECT_EQ(app->GetDialog(9), nullptr);
    EXPECT_EQ(app->GetDialogCount(), 0);
    EXPECT_TRUE(app->dialogList.empty());
    EXPECT_EQ(app->widgetManager->modalWidget, nullptr);
    app->RunQueuedDeletes();
    EXPECT_EQ(Count("leaving deleted"), 1u);
    // The dialog is already gone, so the application must not find it anywhere and delete it
    // again.
    app.reset();
    EXPECT_EQ(Count("leaving deleted"), 1u);
}

TEST_F(DialogsTest, AModalDialogAddedAgainUnderItsIdKeepsOneLayer)
{
    auto* below = new apptest::ProbeDialog(&events, "below");
    auto* dialog = new apptest::ProbeDialog(&events, "again");
    app->AddDialogWithId(1, below);
    app->AddDialogWithId(2, dialog);
    // The second add neither stacks another layer nor calls the hook again: the stack stays at 2
    // and modalAdded at 2.
    app->AddDialogWithId(2, dialog);
    EXPECT_EQ(app->widgetManager->modalWidget, dialog);
    EXPECT_EQ(app->widgetManager->modalStack.size(), 2u);
    EXPECT_EQ(app->modalAdded, 2);
    EXPECT_EQ(app->GetDialog(2), dialog);

    // Removed (left in the tree), it is modal no more: the layer below is on top again.
    EXPECT_TRUE(app->RemoveDialogEx(2, false, false));
    EXPECT_EQ(app->widgetManager->modalWidget, below);
    EXPECT_EQ(app->modalRemoved, 1);
    app->RemoveDialogById(1);
    EXPECT_EQ(app->widgetManager->modalWidget, nullptr);
    EXPECT_TRUE(app->widgetManager->modalStack.empty());
    // No longer registered but still in the tree, the dialog is taken out by hand, with its flag
    // cleared so that only the delete below frees it.
    dialog->deleteWhenRemoved = 0;
    app->widgetManager->RemoveWidget(dialog);
    app->RunQueuedDeletes();
    delete dialog;
}

TEST(MuteCounting, UserMutesSurviveTheFocusComingAndGoing)
{
    Events events;
    apptest::TestApp app;
    auto* music = new apptest::RecordingMusic(&events);
    app.musicInterface = music;
    app.SetMusicVolume(0.7);
    app.Mute(false); // the user's
    EXPECT_DOUBLE_EQ(music->volume, 0.0);
    // The test plays the window system: it sets the flag and lets UpdateFocusState react to the
    // change. Losing the focus adds an automatic mute, taking the total from 1 to 2 and the
    // automatic count from 0 to 1.
    app.active = 0;
    app.UpdateFocusState(); // focus lost
    EXPECT_EQ(app.muteCount, 2);
    EXPECT_EQ(app.autoMuteCount, 1);
    // Emptied so that the resume looked for below can only come from regaining the focus.
    events.clear();
    app.active = 1;
    app.UpdateFocusState(); // back
    EXPECT_EQ(app.muteCount, 1);
    EXPECT_EQ(app.autoMuteCount, 0);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_DOUBLE_EQ(music->volume, 0.0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.7);
    EXPECT_NE(std::find(events.begin(), events.end(), "ResumeAllMusic"), events.end()); // playing, silently
    app.WriteToRegistry();
    int muted = -1;
    ASSERT_TRUE(app.RegistryReadInteger("Muted", &muted));
    EXPECT_EQ(muted, 1);

    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_DOUBLE_EQ(music->volume, 0.7);
    app.Unmute(false); // more unmutes than mutes: the count stays at 0
    EXPECT_EQ(app.muteCount, 0);
    // One mute must be enough to silence the application again. Had the extra unmute taken the
    // count to -1, this would only bring it back to 0.
    app.Mute(true);
    EXPECT_TRUE(app.IsMuted());
}

TEST(ApplicationImages, LoadedByPathPremultipliedWithTheirLayout)
{
    apptest::TestApp app;
    // Live images are listed in imageSet, so comparing sizes shows whether a failed load left one
    // behind and, at the end, whether destroyed images dropped out.
    const size_t before = app.imageSet.size();
    EXPECT_EQ(app.GetImage("missing.png", true, 1, 1, 0), nullptr);
    EXPECT_EQ(app.imageSet.size(), before); // nothing was made

    ImageData data;
    data.width = 2;
    data.height = 1;
    data.bits = AllocateImageBits(2, 1);
    // Premultiplying scales each colour by its alpha: red 255 * 128 / 255 = 128, so 0x80FF0000
    // becomes 0x80800000. The second pixel is opaque and comes out the same either way.
    data.bits[0] = 0x80FF0000u; // half-covered red
    data.bits[1] = 0xFF00FF00u;
    ASSERT_TRUE(WritePNGImage("cels.png", &data));

    struct Case {
        const char* name;
        bool premultiply;
        uint32_t first;
    };
    const Case cases[] = {{"premultiplied", true, 0x80800000u}, {"as stored", false, 0x80FF0000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the loaded image, and the smart pointer deletes it at the end of each
        // pass. The last three arguments are the columns, the rows and the flags.
        std::unique_ptr<Image> image(app.GetImage("cels.png", c.premultiply, 2, 1, 1));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->filePath, "cels.png");
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        EXPECT_EQ(image->numCols, 2);
        EXPECT_EQ(image->numRows, 1);
        EXPECT_EQ(image->flags, 1u);
        EXPECT_EQ(image->premultiplied != 0, c.premultiply);
        EXPECT_EQ(app.imageSet.count(image.get()), 1u);
        const uint32_t* bits = image->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[0], c.first);
        EXPECT_EQ(bits[1], 0xFF00FF00u);
    }
    EXPECT_EQ(app.imageSet.size(), before);
}

TEST(ApplicationImages, ColorizeMultipliesEachComponent)
{
    apptest::TestApp app;
    struct Case {
        const char* name;
        uint32_t pixel;
        Color colour;
        uint32_t result;
    };
    // Each channel becomes pixel * colour / 255, rounded down. In the floor row, 1, 3, 5 and 7
    // times 100 / 255 give 0.39, 1.18, 1.96 and 2.75, so 0, 1, 1 and 2. In the last row red 300
    // ends at 255 and green -20 at 0; unclamped, they would spill into the neighbouring bits.
    const Case cases[] = {
        {"opaque white leaves it", 0xFF804020u, Color(255, 255, 255, 255), 0xFF804020u},
        {"alpha 128 halves the coverage, the fraction dropped", 0xFF804020u, Color(255, 255, 255, 128), 0x80804020u},
        {"each channel by its own", 0xFFFFFFFFu, Color(128, 0, 255, 255), 0xFF8000FFu},
        {"floor of the product", 0x01030507u, Color(100, 100, 100, 100), 0x00010102u},
        {"out-of-range components carry into no other channel", 0xFFFFFFFFu, Color(300, -20, 255, 255), 0xFFFF00FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(false);
        image.SetBits(&c.pixel, 1, 1, false);
        // Taken after SetBits, so that only a change made by the tint can move the count.
        const int32_t changes = image.changeCount;
        ZarnAppBase::ColorizeImage(&image, c.colour);
        EXPECT_EQ(image.GetBits()[0], c.result);
        EXPECT_NE(image.changeCount, changes); // the texture is refreshed
    }
    ZarnAppBase::ColorizeImage(nullptr, Color(1, 2, 3)); // nothing to tint
}

TEST(ApplicationImages, CopyIsAnIndependentImageWithTheSameLayout)
{
    apptest::TestApp app;
    // Six different pixels for a 3 by 2 image, so a shifted row or column in the copy would show.
    const uint32_t pixels[] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u, 0x01020304u, 0xFFFFFFFFu};
    Image source(false);
    source.SetBits(pixels, 3, 2, false);
    // The layout is set apart from the pixels, so the copy has to carry it over as a separate
    // step.
    source.numCols = 3;
    source.numRows = 2;
    std::unique_ptr<Image> copy(ZarnAppBase::CopyImage(&source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(copy->height, 2);
    EXPECT_EQ(copy->numCols, 3);
    EXPECT_EQ(copy->numRows, 2);
    EXPECT_EQ(copy->premultiplied, source.premultiplied);
    EXPECT_TRUE(std::equal(pixels, pixels + 6, copy->GetBits()));
    // Writing to the copy and then looking at the source shows that the two do not share a pixel
    // buffer.
    copy->GetBits()[0] = 0;
    copy->BitsChanged();
    EXPECT_EQ(source.GetBits()[0], 0x11223344u);
    // A copy joins the live images just as a loaded one does.
    EXPECT_EQ(app.imageSet.count(copy.get()), 1u);
    EXPECT_EQ(ZarnAppBase::CopyImage(nullptr), nullptr);
}
