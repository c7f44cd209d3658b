// The debug keys and their diagnostics: the key table with its held keys and used-up keys,
// the profiler's results box, screenshot numbering and pictures, the image dump's page,
// pictures and thumbnails, and the video statistics box.
#include "tests/framework/DebugKeysFixture.h"
#include "tests/sound/SoundTestSupport.h"

#include "framework/PerfTimer.h"
#include "framework/Profiler.h"
#include "framework/StringUtils.h"
#include "graphics/Graphics.h"
#include "graphics/JpegFile.h"
#include "graphics/TextureData.h"
#include "platform/win32/Messages.h"
#include "sound/DSoundManager.h"
#include "widgets/Widget.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>

namespace {

using debugtest::DebugApp;
using debugtest::DebugKeysTest;
using debugtest::Lines;
using debugtest::ReadPng;

// One key press, with the state before it and what must hold after it.
struct KeyCase {
    // Printed through SCOPED_TRACE, so a failed expectation names its row.
    const char* name;
    int key;
    bool shift;
    bool ctrl;
    // What Press must return: true when the key ends with the debug handler and is not passed on
    // to the focused widget.
    bool usedUp;
    // May be null. It runs after the loop has put the shared state to its known values, so what it
    // sets wins over them.
    std::function<void(DebugApp*)> before;
    // May be null as well; such a row relies on the checks that the loop makes for every key.
    std::function<void(DebugApp*)> check;
};

// The loop resets only the timing, redraw and frame-counter state. Fields such as waitForVSync,
// showFps, timeScale and singleStep carry over from row to row, so a row whose result depends on
// one of them has to set it in its own before step.
TEST_F(DebugKeysTest, KeyTableWithHeldKeysAndUsedUpKeys)
{
    // The loop starts each row with 40.0 in the accumulator and 1 as the last time, so both checks
    // hold only if the key itself wrote the fields. The equality with timeGetTime is exact because
    // the manual clock stands still between the press and the check.
    auto timingWasReset = [](DebugApp* a) {
        EXPECT_EQ(a->elapsedAccumulator, 0.0);
        EXPECT_EQ(a->lastElapsedTime, timeGetTime());
    };
    // With the real clock, time could pass between the key press and the comparison with
    // timeGetTime.
    platform::UseManualClock(50000);
    const KeyCase cases[] = {
        {"F1 on", VK_F1, false, false, false, [](DebugApp* a) { a->waitForVSync = 0; },
         [](DebugApp* a) { EXPECT_EQ(a->waitForVSync, 1); }},
        {"F1 off with Shift and Ctrl", VK_F1, true, true, false, [](DebugApp* a) { a->waitForVSync = 1; },
         [](DebugApp* a) { EXPECT_EQ(a->waitForVSync, 0); }},
        {"F3 on", VK_F3, false, false, false, [](DebugApp* a) { a->showFps = 0; },
         [](DebugApp* a) {
             EXPECT_EQ(a->showFps, 1);
             EXPECT_EQ(a->fpsMode, 0);
             // The loop left the flag false, the counters at 7 and 9 and the timer stopped, so
             // these four checks see what F3 did and not leftovers.
             EXPECT_TRUE(gFpsReset);
             EXPECT_EQ(gFpsFrameCount, 0);
             EXPECT_EQ(gFpsValue, 0);
             EXPECT_TRUE(gPerfTimer.running);
         }},
        {"F3 off with Ctrl", VK_F3, false, true, false, [](DebugApp* a) { a->showFps = 1; },
         [](DebugApp* a) {
             EXPECT_EQ(a->showFps, 0);
             // Turning the overlay off must not ask for a new measurement: the flag keeps the
             // false that the loop gave it.
             EXPECT_FALSE(gFpsReset);
         }},
        {"Shift+F3 from mode 0", VK_F3, true, false, false,
         [](DebugApp* a) {
             a->showFps = 0;
             a->fpsMode = 0;
         },
         [](DebugApp* a) {
             EXPECT_EQ(a->fpsMode, 1);
             EXPECT_EQ(a->showFps, 1);
             EXPECT_TRUE(gFpsReset);
         }},
        {"Shift+F3 from mode 1 keeps the overlay on", VK_F3, true, false, false,
         [](DebugApp* a) {
             a->showFps = 1;
             a->fpsMode = 1;
         },
         [](DebugApp* a) {
             EXPECT_EQ(a->fpsMode, 0);
             // Shift+F3 flips fpsMode between 0 and 1 but never toggles the overlay. It switches
             // it on from off, as in the row before, and leaves it on here.
             EXPECT_EQ(a->showFps, 1);
         }},
        {"F5", VK_F5, false, false, false, nullptr, timingWasReset},
        {"Ctrl+F10 from 1.0", VK_F10, false, true, true, [](DebugApp* a) { a->timeScale = 1.0; },
         [](DebugApp* a) { EXPECT_EQ(a->timeScale, 0.25); }},
        {"Ctrl+F10 from 0.25", VK_F10, false, true, true, [](DebugApp* a) { a->timeScale = 0.25; },
         [](DebugApp* a) { EXPECT_EQ(a->timeScale, 1.0); }},
        {"Ctrl+F10 from 0.5", VK_F10, false, true, true, [](DebugApp* a) { a->timeScale = 0.5; },
         [](DebugApp* a) { EXPECT_EQ(a->timeScale, 0.25); }},
        {"Ctrl+Shift+F10: Ctrl first", VK_F10, true, true, true,
         [](DebugApp* a) {
             a->timeScale = 1.0;
             // 2 is neither of the values that the F10 keys store, so an unwanted write of 0 or 1
             // would show.
             a->singleStep = 2;
         },
         [](DebugApp* a) {
             EXPECT_EQ(a->timeScale, 0.25);
             EXPECT_EQ(a->singleStep, 2);
             // Only the Ctrl branch may run. The Shift branch would have cleared singleStep and
             // reset the timing, which would leave 0 here in place of 40.
             EXPECT_EQ(a->elapsedAccumulator, 40.0);
         }},
        {"Shift+F10", VK_F10, true, false, true, [](DebugApp* a) { a->singleStep = 2; },
         [&](DebugApp* a) {
             // This row captures by reference because it calls timingWasReset, which lives as long
             // as the table does.
             EXPECT_EQ(a->singleStep, 0);
             timingWasReset(a);
         }},
        {"F10", VK_F10, false, false, true,
         [](DebugApp* a) {
             a->singleStep = 0;
             a->timeScale = 1.0;
         },
         [](DebugApp* a) {
             EXPECT_EQ(a->singleStep, 1);
             EXPECT_EQ(a->timeScale, 1.0);
         }},
        {"F4 does nothing", VK_F4, false, false, false, nullptr, nullptr},
        {"D does nothing", 'D', true, true, false, nullptr, nullptr},
        {"F12 does nothing", VK_F12, false, false, false, nullptr, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Non-zero values that no reset would produce, so a reset and an untouched field can be
        // told apart.
        app->elapsedAccumulator = 40.0;
        app->lastElapsedTime = 1;
        app->widgetManager->dirty = 0;
        gFpsReset = false;
        gFpsFrameCount = 7;
        gFpsValue = 9;
        gPerfTimer.Stop();
        if (c.before)
            c.before(app);
        // Taken after the before step, so that the row's own preparation is not mistaken for a
        // change made by the key.
        const bool vsyncBefore = app->waitForVSync;
        const double scaleBefore = app->timeScale;
        // Moves the clock on before each press: the first row runs at 50003, the second at 50006.
        // A last time kept from an earlier row would therefore not match.
        platform::AdvanceManualClock(3);
        EXPECT_EQ(Press(c.key, c.shift, c.ctrl), c.usedUp);
        if (c.check)
            c.check(app);
        // Only the keys meant for a setting change it.
        EXPECT_EQ(app->widgetManager->dirty, c.key == VK_F3 ? 1 : 0); // redrawn whole, overlay or not
        if (c.key != VK_F1) {
            EXPECT_EQ(app->waitForVSync, vsyncBefore);
        }
        if (c.key != VK_F10) {
            EXPECT_EQ(app->timeScale, scaleBefore);
        }
        // Only F5 and Shift+F10 without Ctrl restart the timing. Plain F10 enters single-step mode
        // and Ctrl+F10 changes the speed with the accumulated 40.0 left as it was.
        if (c.key != VK_F5 && !(c.key == VK_F10 && c.shift && !c.ctrl)) {
            EXPECT_EQ(app->elapsedAccumulator, 40.0);
        }
    }
    // None of the keys in the table may open a box or write a file; F2, F8 and F11, which do, have
    // tests of their own.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ovltest::FileExists("_screenshots"));
    EXPECT_FALSE(ovltest::FileExists(dataFolder + "_dump"));
}

// Records the keys that reach it as the focused widget.
class KeyRecorder : public Widget {
public:
    // Records the key and does not call the base class, so the list holds exactly what the widget
    // was given, in order of arrival.
    void OnKeyDown(int virtualKey) override { keys.push_back(virtualKey); }
    std::vector<int> keys;
};

// Sends keys as queued window messages where the other tests call Press directly. This also covers
// the Ctrl+Alt+D switch, the table of held keys and the hand-over to the focused widget.
TEST_F(DebugKeysTest, ThroughTheQueueUsedUpKeysNeverReachTheWidgets)
{
    auto* focused = new KeyRecorder(); // deleted with the manager's widgets
    app->widgetManager->AddWidget(focused);
    app->widgetManager->SetFocus(focused);
    // Queues one record and dispatches once, so the effects of a key can be checked as soon as
    // send returns. This counts on the queue being empty before each call.
    auto send = [&](uint32_t message, int key) {
        QueuedMessage record;
        record.message = message;
        record.wParam = static_cast<uint32_t>(key);
        app->messageQueue.push_back(record);
        app->DispatchQueuedMessage();
    };

    // Off at start: F11 is a plain key.
    send(WM_KEYDOWN, VK_F11);
    EXPECT_EQ(focused->keys, std::vector<int>{VK_F11});
    EXPECT_FALSE(ovltest::FileExists("_screenshots"));

    // Windows reports keys pressed while Alt is down as WM_SYSKEYDOWN, hence the two kinds of
    // message. Ctrl and Alt are released before the function keys follow: with Ctrl still held,
    // F10 would change the speed and not start single-step mode.
    send(WM_KEYDOWN, VK_CONTROL);
    send(WM_SYSKEYDOWN, VK_MENU);
    send(WM_SYSKEYDOWN, 'D');
    send(WM_SYSKEYUP, 'D');
    send(WM_SYSKEYUP, VK_MENU);
    send(WM_KEYUP, VK_CONTROL);
    ASSERT_EQ(app->debugKeysEnabled, 1);
    // Drops whatever the widget received during the switching-on, so that the next comparison
    // covers the nine function keys alone.
    focused->keys.clear();

    // Switches reach the widgets as well; the actions are used up.
    for (int key : {VK_F1, VK_F2, VK_F3, VK_F5, VK_F2, VK_F8, VK_F10, VK_F11, VK_F12})
        send(WM_KEYDOWN, key);
    // Nine keys are sent and six arrive: F8, F10 and F11 are used up. F12 has no debug action and
    // passes through like an ordinary key.
    EXPECT_EQ(focused->keys, (std::vector<int>{VK_F1, VK_F2, VK_F3, VK_F5, VK_F2, VK_F12}));
    EXPECT_EQ(app->waitForVSync, 1);
    EXPECT_EQ(app->showFps, 1);
    EXPECT_EQ(app->singleStep, 1);
    // F2 is sent twice. The first press starts the profiler without a box, the second stops it and
    // opens the results; F8 then adds the statistics.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Perf Results");
    EXPECT_EQ(boxes[1].caption, "Video Stats");

    // Held keys come from the key table the queue fills: Shift+F10 ends single-step mode.
    send(WM_KEYDOWN, VK_SHIFT);
    // Plain F10 above left singleStep at 1. Shift has to be down in the key table when this
    // message is dispatched, and is released only afterwards.
    send(WM_KEYDOWN, VK_F10);
    send(WM_KEYUP, VK_SHIFT);
    EXPECT_EQ(app->singleStep, 0);

    // Ctrl+Alt+D again: off, and F10 goes to the widgets.
    send(WM_KEYDOWN, VK_CONTROL);
    send(WM_SYSKEYDOWN, VK_MENU);
    send(WM_SYSKEYDOWN, 'D');
    send(WM_SYSKEYUP, VK_MENU);
    send(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(app->debugKeysEnabled, 0);
    focused->keys.clear();
    send(WM_KEYDOWN, VK_F10);
    EXPECT_EQ(focused->keys, std::vector<int>{VK_F10});
    // Single-step mode was ended above, so a debug handler that still acted on F10 would have set
    // this to 1.
    EXPECT_EQ(app->singleStep, 0);
}

TEST_F(DebugKeysTest, F2StartsTheProfilerAndShowsItsResultsWhenStopped)
{
    platform::UseManualClock(80000);
    // The profiler's state is global. If it were already running, the first press would stop it
    // and the rest of the test would check the wrong half.
    ASSERT_FALSE(IsProfiling());
    app->elapsedAccumulator = 30.0;
    EXPECT_FALSE(Press(VK_F2));
    EXPECT_TRUE(IsProfiling());
    EXPECT_EQ(app->elapsedAccumulator, 0.0);
    EXPECT_TRUE(boxes.empty());

    ProfileEnter("DebugKeysSection");
    // Gives the section a length of 5 ms on the manual clock, independent of how fast the machine
    // is.
    platform::AdvanceManualClock(5);
    ProfileLeave("DebugKeysSection");
    app->elapsedAccumulator = 30.0;
    EXPECT_FALSE(Press(VK_F2, true, true)); // held keys make no difference
    EXPECT_FALSE(IsProfiling());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Perf Results");
    // The report is still available after the profiler has stopped, and the box must show it word
    // for word.
    EXPECT_EQ(boxes[0].text, GetProfileReport());
    EXPECT_NE(boxes[0].text.find("DebugKeysSection"), std::string::npos);
    EXPECT_EQ(app->elapsedAccumulator, 0.0);
}

TEST_F(DebugKeysTest, F8ShowsTheVideoStatsBoxAndIsUsedUp)
{
    EXPECT_TRUE(Press(VK_F8));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Video Stats");
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test;
    // the figures after it are checked in the video statistics tests.
    EXPECT_EQ(boxes[0].text.rfind("Num Images: ", 0), 0u);
}

TEST_F(DebugKeysTest, F11WritesAScreenshotAndShiftF11TheDump)
{
    // A screenshot needs the device: without one nothing is written at all.
    StartDevice();
    EXPECT_TRUE(Press(VK_F11));
    EXPECT_TRUE(ovltest::FileExists("_screenshots/image1.png"));
    EXPECT_FALSE(ovltest::FileExists(dataFolder + "_dump"));
    EXPECT_TRUE(Press(VK_F11, true));
    EXPECT_TRUE(ovltest::FileExists(dataFolder + "_dump/imagelist.html"));
    // Shift+F11 makes the dump in place of a screenshot. If it took one as well, image2.png would
    // exist already and the Ctrl+F11 step below would prove nothing.
    EXPECT_FALSE(ovltest::FileExists("_screenshots/image2.png"));
    EXPECT_TRUE(Press(VK_F11, false, true)); // Ctrl is not Shift
    EXPECT_TRUE(ovltest::FileExists("_screenshots/image2.png"));
}

// The next number is one above the highest found in the names that start with "image" and end in
// ".png". Case counts, and a name without a usable positive number is passed over.
TEST_F(DebugKeysTest, ScreenshotIsNumberedOneAboveTheHighest)
{
    StartDevice();
    struct Case {
        const char* name;
        std::vector<std::string> present;
        const char* next;
    } cases[] = {
        {"empty folder", {}, "image1.png"},
        {"7 and 12", {"image7.png", "image12.png"}, "image13.png"},
        {"no number", {"image.png"}, "image1.png"},
        {"other names", {"imagex3.png", "picture9.png", "image8.jpg", "Image5.png"}, "image1.png"},
        {"negative", {"image-4.png"}, "image1.png"},
        {"text after the number", {"image5b.png"}, "image6.png"},
        {"the largest int has no next", {"image2147483647.png", "image3.png"}, "image4.png"},
        {"beyond int", {"image99999999999.png", "image2.png"}, "image3.png"},
    };
    // With image7.png and image12.png present the highest is 12, so the next is 13; gaps such as 8
    // are not filled. 2147483647 plus one would not fit an int, so that file is passed over and
    // image3.png decides, giving 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row must see only its own files, as the pictures left by earlier rows would raise
        // the number.
        DeleteTree("_screenshots");
        for (const std::string& name : c.present)
            ASSERT_TRUE(ovltest::WriteFile("_screenshots/" + name, "x"));
        app->TakeScreenshot();
        EXPECT_TRUE(ovltest::FileExists(std::string("_screenshots/") + c.next));
        for (const std::string& name : c.present) // nothing overwritten
            EXPECT_EQ(ovltest::ReadFile("_screenshots/" + name), "x") << name;
    }
}

TEST_F(DebugKeysTest, ScreenshotHoldsTheScreenAndResetsTheTiming)
{
    StartDevice();
    FillScreen(0xFF336699);
    {
        // Drawing straight on the device needs its lock. The inner block gives the lock back
        // before the screen is read and the screenshot is taken.
        ScopedLock hold(d3d->deviceLock);
        // Right and bottom are exclusive, so this fills columns 790-799 and rows 590-599. A second
        // colour in the last corner shows up a picture that is flipped, shifted or cut short.
        RECT corner{790, 590, 800, 600};
        d3d->device->ColorFill(d3d->screenImage->GetSurface(), &corner, 0xFFFFFF00);
    }
    const std::vector<uint32_t> expected = Screen();
    ASSERT_EQ(expected.size(), 800u * 600u);
    platform::UseManualClock(90000);
    app->elapsedAccumulator = 25.0;
    app->TakeScreenshot();
    EXPECT_EQ(app->elapsedAccumulator, 0.0);
    EXPECT_EQ(app->lastElapsedTime, 90000u);

    auto picture = ReadPng("_screenshots/image1.png");
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 800);
    ASSERT_EQ(picture->height, 600);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), picture->bits));
    // The alpha byte is masked out, as only the colour is known here; the comparison above covers
    // whole pixels against the screen.
    EXPECT_EQ(picture->bits[0] & 0xFFFFFF, 0x336699u);
    // Row 599, column 799 is index 479999, the last pixel of the picture.
    EXPECT_EQ(picture->bits[599 * 800 + 799] & 0xFFFFFF, 0xFFFF00u);

    // The captured copy is gone again: only the device's own images are left.
    size_t live = app->imageSet.size();
    // The set was counted after one screenshot, so a copy left behind by this second one would
    // make it larger.
    app->TakeScreenshot();
    EXPECT_EQ(app->imageSet.size(), live);
}

TEST_F(DebugKeysTest, ScreenshotWithoutADeviceDoesNothing)
{
    app->elapsedAccumulator = 25.0;
    app->TakeScreenshot();
    EXPECT_FALSE(ovltest::FileExists("_screenshots"));
    // The attempt ends before the timing is touched: the accumulated 25.0 survives, where a
    // finished screenshot leaves 0.
    EXPECT_EQ(app->elapsedAccumulator, 25.0);
}

// Checks the whole page line by line. Rows are sorted by memory, largest first, and the row number
// is also the number in the picture and thumbnail names. After the size come cells for pixel copy,
// surface, texture and file path, with a blank where an image has none.
TEST_F(DebugKeysTest, DumpPageRowsInMemoryOrderWithTheirPictures)
{
    // No device: only pixel copies count, so every figure is known here.
    Image* wide = NewImage(20, 10, std::vector<uint32_t>(200, 0xFF102030));
    wide->filePath = "images/wide";
    Image* smallA = NewImage(5, 4, std::vector<uint32_t>(20, 0xFF405060));
    Image* smallB = NewImage(5, 4, std::vector<uint32_t>(20, 0xFF708090));
    // Single frame: a transparent pixel, then 7 opaque ones, held as 8 run words.
    std::vector<uint32_t> frame(8, 0xFFAABBCC);
    frame[0] = 0;
    Image* runs = NewImage(4, 2, frame, IMAGEFLAG_SINGLEFRAME);
    // The image must be held as runs and not as a pixel copy, or it would not test the row without
    // a picture. Its 8 words of 4 bytes make the 32 bytes listed below.
    ASSERT_EQ(runs->bits, nullptr);
    ASSERT_EQ(runs->celRuns.size(), 1u);
    ASSERT_EQ(runs->celRuns[0].count, 8);
    images.push_back(std::make_unique<Image>(true)); // render targets are left out
    // At 4 bytes a pixel this would add 360000 bytes, so counting it by mistake would upset both
    // the total and the row order.
    images.back()->Create(300, 300);

    // A leftover from an earlier dump, which has to be gone afterwards.
    ovltest::WriteFile(dataFolder + "_dump/stale.txt", "old");
    app->DumpImageList();

    // Pointers are compared here, not sizes: which of the two lies lower in memory can differ from
    // run to run, so the expected order is worked out and not written down.
    Image* firstSmall = std::min(smallA, smallB); // equal memory: the image set's order
    Image* secondSmall = std::max(smallA, smallB);
    const std::vector<std::string> lines = Lines(DumpPage());
    // Guards the access to the first line below and the range that starts at the second.
    ASSERT_GE(lines.size(), 3u);
    // The local time as asctime gives it, which ends the line itself.
    const std::regex firstLine("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=\\+2><B>"
                               "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
    EXPECT_TRUE(std::regex_match(lines[0], firstLine)) << lines[0];
    // 20 x 10 pixels of 4 bytes are 800, each 5 x 4 image is 80 and the runs are 32, together 992.
    // All of it is in pixel copies, so the totals for surfaces and textures are 0.
    const std::vector<std::string> expected = {
        "</B></FONT><BR>",
        "Total Image Allocation: 992 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>",
        "<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>",
        "<TD ALIGN=RIGHT>20 x 10<BR>800 bytes</TD>",
        "<TD>800mBits<BR></TD>",
        "<TD>&nbsp;</TD>",
        "<TD>&nbsp;</TD>",
        "<TD>images/wide</TD>",
        "</TR>",
        "<TR>",
        "<TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>",
        "<TD ALIGN=RIGHT>5 x 4<BR>80 bytes</TD>",
        "<TD>80mBits<BR></TD>",
        "<TD>&nbsp;</TD>",
        "<TD>&nbsp;</TD>",
        "<TD>&nbsp;</TD>",
        "</TR>",
        "<TR>",
        "<TD><A HREF=img0002.png><IMG SRC=thumb0002.jpg WIDTH=64 HEIGHT=64></A></TD>",
        "<TD ALIGN=RIGHT>5 x 4<BR>80 bytes</TD>",
        "<TD>80mBits<BR></TD>",
        "<TD>&nbsp;</TD>",
        "<TD>&nbsp;</TD>",
        "<TD>&nbsp;</TD>",
        "</TR>",
        "<TR>",
        "<TD><A HREF=img0003.png><IMG SRC=thumb0003.jpg WIDTH=64 HEIGHT=64></A></TD>",
        "<TD ALIGN=RIGHT>4 x 2<BR>32 bytes</TD>",
        "<TD>32mBits<BR></TD>",
        "<TD>&nbsp;</TD>",
        "<TD>&nbsp;</TD>",
        "<TD>&nbsp;</TD>",
        "</TR>",
        "<TD>Totals</TD>",
        "<TD>992</TD>",
        "<TD>992</TD>",
        "<TD>0</TD>",
        "<TD>0</TD>",
        "<TD>&nbsp;</TD>",
        "</TABLE></CENTER></BODY></HTML>",
    };
    // The first line holds the time and was matched by pattern, so the exact comparison starts at
    // the second.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);

    // Pictures: whole and exact; thumbnails 64 x 64; the run-length image gets none.
    const std::string folder = dataFolder + "_dump/";
    EXPECT_FALSE(ovltest::FileExists(folder + "stale.txt"));
    struct Written {
        int index;
        Image* image;
    } written[] = {{0, wide}, {1, firstSmall}, {2, secondSmall}};
    for (const Written& w : written) {
        SCOPED_TRACE(w.index);
        auto picture = ReadPng(folder + StrFormat("img%04d.png", w.index));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, w.image->width);
        EXPECT_EQ(picture->height, w.image->height);
        // PNG loses nothing, so every pixel must match. The thumbnails are JPEG, which does, so
        // only their size is checked here.
        EXPECT_TRUE(std::equal(picture->bits, picture->bits + w.image->width * w.image->height, w.image->bits));
        std::unique_ptr<ImageData> thumb(ReadJPEGImage(folder + StrFormat("thumb%04d.jpg", w.index)));
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->width, 64);
        EXPECT_EQ(thumb->height, 64);
    }
    EXPECT_FALSE(ovltest::FileExists(folder + "img0003.png"));
    EXPECT_FALSE(ovltest::FileExists(folder + "thumb0003.jpg"));

    ASSERT_EQ(app->opened.size(), 1u);
    EXPECT_EQ(app->opened[0], folder + "imagelist.html");
    // The page is opened for viewing while the program carries on; no shutdown may be requested
    // with it.
    EXPECT_FALSE(app->openedWithShutdown);
}

TEST_F(DebugKeysTest, DumpThumbnailIsANearestNeighbourSample)
{
    // Three columns: thumbnail columns 0-20 take the first, 21-42 the second, 43-63 the third;
    // two rows: rows 0-31 the top, 32-63 the bottom.
    Image* image = NewImage(3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFF00});
    (void)image;
    app->DumpImageList();
    std::unique_ptr<ImageData> thumb(ReadJPEGImage(dataFolder + "_dump/thumb0000.jpg"));
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(thumb->width, 64);
    ASSERT_EQ(thumb->height, 64);
    // JPEG alters the colours, so each of the three colour bytes may be off by up to 40. That is
    // still far from confusing the six test colours, whose bytes are all 0 or 255. Alpha is not
    // compared.
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16}) {
            int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
            if (std::abs(a - b) > 40)
                return false;
        }
        return true;
    };
    // The points lie well inside their areas, away from the edges where JPEG smears. Column 32
    // gives 32 * 3 / 64 = 1, the second source column, and row 52 gives 52 * 2 / 64 = 1, the
    // bottom one.
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {{8, 12, 0xFF0000}, {32, 12, 0x00FF00}, {56, 12, 0x0000FF},
                  {8, 52, 0xFFFFFF}, {32, 52, 0x000000}, {56, 52, 0xFFFF00}};
    for (const Probe& p : probes)
        EXPECT_TRUE(near(thumb->bits[p.y * 64 + p.x], p.colour))
            << p.x << "," << p.y << " " << std::hex << thumb->bits[p.y * 64 + p.x];
}

TEST_F(DebugKeysTest, DumpOnAFreshSetUpMakesThePrivateDataFolder)
{
    // The data folder of a first run does not exist yet.
    const std::string fresh = ovltest::TempRoot() + "/fresh/Travok/Ovelindra 3/";
    SetAppDataFolder(fresh);
    NewImage(2, 2, std::vector<uint32_t>(4, 0xFF102030));
    app->DumpImageList();
    // Put back before the checks, because a failed ASSERT leaves the test at once and the other
    // folder would stay set.
    SetAppDataFolder(dataFolder);
    EXPECT_TRUE(ovltest::FileExists(fresh + "_dump/imagelist.html"));
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be access for the owner alone, with
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DebugKeysTest, DumpWithOnlyRenderTargetsHasOnlyTheTotals)
{
    images.push_back(std::make_unique<Image>(true));
    images.back()->Create(16, 16);
    app->DumpImageList();
    const std::vector<std::string> lines = Lines(DumpPage());
    const std::vector<std::string> expected = {
        "</B></FONT><BR>",
        "Total Image Allocation: 0 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>",
        "<TD>Totals</TD>",
        "<TD>0</TD>",
        "<TD>0</TD>",
        "<TD>0</TD>",
        "<TD>0</TD>",
        "<TD>&nbsp;</TD>",
        "</TABLE></CENTER></BODY></HTML>",
    };
    // One line more than expected, for the time at the top. Checked first so that the range below
    // has a first line to skip.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
}

// Device set-up holds the device lock and makes images, which take the image-set lock: the
// dump must take the two in the same order, or each side waits for the other.
TEST_F(DebugKeysTest, DumpTakesTheDeviceLockBeforeTheImageSetLock)
{
    StartDevice();
    // Drawn into and without a pixel copy: the dump reads its pixels back through the device.
    Image* drawn = NewImage(8, 8, std::vector<uint32_t>(64, 0xFF000000));
    {
        Graphics g(drawn);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 8, 8);
    }
    // Leaves the surface as the only holder of the pixels, so the dump cannot make the picture
    // without the device lock. With a pixel copy it might never need that lock and the test would
    // pass for nothing.
    drawn->DropBits();
    ASSERT_NE(drawn->surface, nullptr);
    ASSERT_EQ(drawn->bits, nullptr);

    d3d->deviceLock.Enter(); // as the device set-up holds it
    // From here to the join no ASSERT may be used: it would return early and destroy a thread that
    // is still joinable, which ends the whole program.
    std::thread dump([this] { app->DumpImageList(); });
    // Time for the dump to get as far as the device lock, where it has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The set-up would now make an image; the dump must not be holding the set meanwhile.
    bool setFree = true;
    for (int i = 0; i < 20 && setFree; ++i) {
        // TryEnter and not Enter: with the wrong order the dump holds this lock while it waits for
        // ours, and Enter would hang the test where it should fail. The loop watches for about 200
        // ms and stops at the first refusal.
        setFree = app->imageLock.TryEnter();
        if (setFree)
            app->imageLock.Leave();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Must come before the join, as the dump cannot finish while this thread holds the device
    // lock.
    d3d->deviceLock.Leave();
    dump.join();
    EXPECT_TRUE(setFree) << "the dump held the image-set lock while waiting for the device lock";
    // Shows that the dump got through once the lock was free and listed the image it had to read
    // back.
    EXPECT_NE(DumpPage().find("8 x 8"), std::string::npos);
}

TEST_F(DebugKeysTest, DumpOnTheDeviceShowsSurfacesAndTextures)
{
    StartDevice();
    // A texture made from the pixels, the pixel copy purged: only the texture holds it.
    Image* textured = NewImage(40, 30, std::vector<uint32_t>(1200, 0xFF112233));
    ASSERT_TRUE(d3d->EnsureTexture(textured));
    textured->PurgeBits();
    ASSERT_EQ(textured->bits, nullptr);
    ASSERT_NE(textured->textureData, nullptr);
    // Read from the texture and not worked out from 40 x 30, so the expected text follows the size
    // the texture really has.
    const int textureBytes = textured->textureData->textureBytes;
    ASSERT_GT(textureBytes, 0);
    // Drawn into: it has a surface.
    Image* drawn = NewImage(10, 10, std::vector<uint32_t>(100, 0xFF000000));
    {
        Graphics g(drawn);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 10, 10);
    }
    ASSERT_NE(drawn->surface, nullptr);
    // The format's name is part of the texture cell expected below.
    ASSERT_EQ(d3d->imageFormat, D3DFMT_A8R8G8B8);

    app->DumpImageList();
    const std::string page = DumpPage();
    // The pixel copy was purged and nothing was drawn into the image, so the first two memory
    // cells are blank and the texture alone makes up the row's size.
    const std::string textureRow = "<TD ALIGN=RIGHT>40 x 30<BR>" + WStringToString(CommaSeparate(textureBytes)) +
                                   " bytes</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>" +
                                   WStringToString(CommaSeparate(textureBytes)) + "A8R8G8B8Texture<BR><BR></TD>\n";
    EXPECT_NE(page.find(textureRow), std::string::npos) << page;
    // 10 x 10 pixels of 4 bytes make 400 for the surface.
    EXPECT_NE(page.find("<TD>400DDSurface<BR></TD>\n"), std::string::npos) << page;

    // The purged image's pixels come back from its texture for its picture.
    const std::vector<std::string> lines = Lines(page);
    // The device's own images are listed too, so the row number is not known beforehand. The size
    // cell finds the row, and the line just before it holds the link.
    const std::string sizeCell =
        "<TD ALIGN=RIGHT>40 x 30<BR>" + WStringToString(CommaSeparate(textureBytes)) + " bytes</TD>";
    auto row = std::find(lines.begin(), lines.end(), sizeCell);
    ASSERT_NE(row, lines.end());
    const std::string link = *(row - 1);
    // Skips the 5 characters of "HREF=" and takes the 11 of a name such as img0000.png.
    const std::string name = link.substr(link.find("HREF=") + 5, 11);
    auto picture = ReadPng(dataFolder + "_dump/" + name);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(picture->bits[0], 0xFF112233u);
}

TEST_F(DebugKeysTest, VideoStatsCountsImagesSoundsAndMemory)
{
    platform::audio::Mixer::Instance().SetOffline(true);
    ASSERT_NE(gDSoundModule, nullptr);
    auto* sounds = new DSoundManager(reinterpret_cast<HWND>(intptr_t(1)));
    app->soundManager = sounds;
    ovltest::WriteFile("snd/a.wav", soundtest::MonoWav(22050, 1000, 2205));
    ASSERT_TRUE(sounds->LoadSound(3, "snd/a"));
    // The same file in a second slot: the statistics must count loaded slots, not different files,
    // and so report 2.
    ASSERT_TRUE(sounds->LoadSound(9, "snd/a"));

    // Without a device: pixel copies only (4000 + 2048 + 32 bytes), the run-length image too.
    NewImage(50, 20, std::vector<uint32_t>(1000, 0xFF000000));
    NewImage(16, 32, std::vector<uint32_t>(512, 0xFF000000));
    std::vector<uint32_t> frame(8, 0xFFAABBCC);
    NewImage(4, 2, frame, IMAGEFLAG_SINGLEFRAME);
    app->ShowVideoStats();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Video Stats");
    // 4000 + 2048 + 32 is 6080 bytes, or 5.9 KB, and the box rounds down to 5. Without a device
    // the texture and surface lines still appear, with zeros.
    EXPECT_EQ(boxes[0].text, "Num Images: 3\r\n"
                             "Num Sounds: 2\r\n"
                             "Available Texture Memory: 0 KB\r\n"
                             "Texture A8R8G8B8: 0 - 0 KB\r\n"
                             "Surface A4R4G4B4: 0 - 0 KB\r\n"
                             "RAM: 3 - 5 KB\r\n");
}

// The device brings images of its own, so absolute figures are not known. The box is shown before
// and after two images are added, and the differences are compared.
TEST_F(DebugKeysTest, VideoStatsOnTheDevice)
{
    StartDevice();
    app->ShowVideoStats();
    ASSERT_EQ(boxes.size(), 1u);
    const std::vector<std::string> before = Lines(boxes[0].text);

    // One 256 x 256 texture more (exactly 256 KB), one 64 x 64 surface more (16 KB), and its
    // pixel copy (16 KB) with the texture image's own (256 KB).
    Image* textured = NewImage(256, 256, std::vector<uint32_t>(65536, 0xFF000000));
    ASSERT_TRUE(d3d->EnsureTexture(textured));
    // 256 x 256 x 4 bytes are exactly 256 KB. A texture of another size would break the difference
    // checked at the end.
    ASSERT_EQ(textured->textureData->textureBytes, 256 * 1024);
    Image* drawn = NewImage(64, 64, std::vector<uint32_t>(4096, 0xFF000000));
    {
        Graphics g(drawn);
        g.FillRect(0, 0, 4, 4);
    }
    ASSERT_NE(drawn->surface, nullptr);
    // Makes sure the drawn image has a pixel copy beside its surface, so it counts in the RAM line
    // as well as the surface line.
    drawn->GetBits();
    app->ShowVideoStats();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.substr(boxes[1].text.size() - 2), "\r\n");
    const std::vector<std::string> after = Lines(boxes[1].text);
    // The checks below use all six lines by index.
    ASSERT_EQ(after.size(), 6u);

    // The count and the kilobytes of a "... : count - n,nnn KB" line.
    auto countAndKb = [](const std::string& line) {
        // The pattern expects the \r because the text is split at \n only. If a line does not
        // match, the helper falls back to -1 and 0, so the test reports a failure where std::stol
        // would throw on an empty string.
        std::smatch m;
        EXPECT_TRUE(std::regex_search(line, m, std::regex(": (\\d+) - ([\\d,]+) KB\r$"))) << line;
        std::string kb = m.size() > 2 ? m[2].str() : "0";
        // Removes the thousands separators, so "1,234" becomes 1234; std::stol would stop at the
        // comma and return 1.
        kb.erase(std::remove(kb.begin(), kb.end(), ','), kb.end());
        return std::make_pair(m.size() > 1 ? std::stol(m[1].str()) : -1L, std::stol(kb));
    };
    auto imageCount = [](const std::string& line) { return std::stol(line.substr(line.find(": ") + 2)); };
    EXPECT_EQ(imageCount(after[0]), imageCount(before[0]) + 2);
    EXPECT_EQ(after[1], "Num Sounds: 0\r");
    // Shifting right by 10 turns bytes into whole kilobytes. No image is made between the box and
    // this query, so both see the same amount of free memory.
    const std::string available =
        WStringToString(CommaSeparate(int(d3d->device->GetAvailableTextureMem() >> 10)));
    EXPECT_EQ(after[2], "Available Texture Memory: " + available + " KB\r");
    EXPECT_GT(d3d->device->GetAvailableTextureMem(), 0u);
    EXPECT_EQ(after[3].rfind("Texture A8R8G8B8: ", 0), 0u);
    EXPECT_EQ(countAndKb(after[3]).first, countAndKb(before[3]).first + 1);
    // The added size is a whole number of kilobytes, so rounding down cannot shift the difference,
    // whatever the figure was before.
    EXPECT_EQ(countAndKb(after[3]).second, countAndKb(before[3]).second + 256);
    EXPECT_EQ(after[4].rfind("Surface A8R8G8B8: ", 0), 0u);
    EXPECT_EQ(countAndKb(after[4]).first, countAndKb(before[4]).first + 1);
    EXPECT_EQ(countAndKb(after[4]).second, countAndKb(before[4]).second + 16);
    EXPECT_EQ(after[5].rfind("RAM: ", 0), 0u);
    // Both new images count: the textured one still has the pixels it was made from, 256 KB, and
    // the drawn one the 16 KB copy fetched above.
    EXPECT_EQ(countAndKb(after[5]).first, countAndKb(before[5]).first + 2);
    EXPECT_EQ(countAndKb(after[5]).second, countAndKb(before[5]).second + 256 + 16);
}

} // namespace
