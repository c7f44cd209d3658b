// The edit field's view: mouse selection, scrolling, the caret and what it draws.
#include "EditTestSupport.h"

#include "framework/StringUtils.h"
#include "tests/graphics/RecordingImage.h"

#include <optional>

using namespace edittest;

namespace {

using EditViewTest = EditTest;

// Characters are ten pixels wide from x 4, so the first has its middle at 9: x 9 still gives index
// 0, and x 10 gives 1. The index counts from the start of the text, so with five characters
// scrolled away x 10 gives 6. Points beyond the text give its length.
TEST_F(EditViewTest, GetCharAtSplitsBetweenCharacters)
{
    struct Case {
        int firstVisible;
        int x;
        int index;
    };
    // The text starts at x 4; each boundary lies 5 pixels past a character's middle.
    const Case cases[] = {
        {0, -20, 0}, {0, 0, 0}, {0, 9, 0}, {0, 10, 1}, {0, 19, 1}, {0, 20, 2}, {0, 95, 9}, {0, 500, 20},
        // A point left of the first visible character is that character, not the text's start.
        {5, -20, 5}, {5, 0, 5}, {5, 10, 6}, {5, 500, 20},
    };
    Start(L"abcdefghijklmnopqrst", 0, -1);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "first " << k.firstVisible << " x " << k.x);
        edit->firstVisible = k.firstVisible;
        EXPECT_EQ(edit->GetCharAt(k.x, 7), k.index);
    }
}

TEST_F(EditViewTest, ClickLeftOfAScrolledFieldsTextGoesToTheFirstVisibleCharacter)
{
    edit->SetText(L"abcdefghijklmnopqrst", false);
    const int first = edit->firstVisible;
    ASSERT_GT(first, 0);
    // The field starts at x 10, so 11 is local 1, left of the text that starts at local 4.
    manager->MouseMove(11, 15);
    manager->MouseDown(11, 15, 1);
    manager->MouseUp(11, 15, 1);
    EXPECT_EQ(edit->cursor, first);
    EXPECT_EQ(edit->selAnchor, -1);
    // A click taken as index 0 would have moved the cursor to the start and scrolled the field
    // back.
    EXPECT_EQ(edit->firstVisible, first);
}

TEST_F(EditViewTest, PressAndDragSelect)
{
    Start(L"abcdefgh", 0, -1);
    manager->MouseMove(30, 15); // local 20: index 2
    manager->MouseDown(30, 15, 1);
    EXPECT_EQ(edit->cursor, 2);
    EXPECT_EQ(edit->selAnchor, -1);
    manager->MouseMove(60, 15); // dragged to index 5
    // The press alone sets only the cursor. The anchor appears when the drag reaches another
    // index, and it takes the index of the press.
    EXPECT_EQ(edit->selAnchor, 2);
    EXPECT_EQ(edit->cursor, 5);
    manager->MouseUp(60, 15, 1);
    EXPECT_EQ(edit->selAnchor, 2);
    EXPECT_EQ(edit->cursor, 5);

    // Dragged back to where it started: the empty selection is dropped on release.
    manager->MouseDown(30, 15, 1);
    manager->MouseMove(60, 15);
    manager->MouseMove(30, 15);
    manager->MouseUp(30, 15, 1);
    EXPECT_EQ(edit->cursor, 2);
    EXPECT_EQ(edit->selAnchor, -1);
}

TEST_F(EditViewTest, DoubleClickSelectsAWordAndTheReleaseSelectsTheOneUnderIt)
{
    // Thirteen characters need 130 pixels, more than the usual 100, so the field is widened to
    // keep it from scrolling under the mouse.
    edit->Resize(10, 10, 208, 20);
    Start(L"one two three", 0, -1);
    manager->MouseMove(65, 15); // local 55: index 5, inside "two"
    manager->MouseDown(65, 15, 1);
    manager->MouseUp(65, 15, 1);
    // The last argument is the number of clicks, so 2 is the double click.
    manager->MouseDown(65, 15, 2);
    EXPECT_EQ(edit->selAnchor, 4);
    EXPECT_EQ(edit->cursor, 7);
    // The flag stays set from the double click to the release, and it makes the release select a
    // word again instead of ending a plain drag.
    EXPECT_EQ(edit->wordSelectPending, 1);
    manager->MouseUp(65, 15, 1);
    EXPECT_EQ(edit->selAnchor, 4);
    EXPECT_EQ(edit->cursor, 7);
    EXPECT_EQ(edit->wordSelectPending, 0);

    // Released over "three".
    manager->MouseDown(65, 15, 2);
    // Local 105 is index 10, inside "three", which runs from 8 to 13. Whatever the drag selected
    // on the way, the release selects that whole word.
    manager->MouseMove(115, 15);
    manager->MouseUp(115, 15, 1);
    EXPECT_EQ(edit->selAnchor, 8);
    EXPECT_EQ(edit->cursor, 13);
    EXPECT_EQ(edit->wordSelectPending, 0);
}

// The selection grows left over word characters, takes the character at the cursor whatever it is,
// and grows right over word characters. In "ab cd" at 2 it goes left to 0, takes the space and
// goes on to 5. In "a,,b" at 1 it goes left to 0, takes the first comma and stops at the second,
// at 2. At the end of the text there is no character to take, so nothing is selected.
TEST_F(EditViewTest, SelectWordAtCursor)
{
    struct Case {
        const char* name;
        std::wstring text;
        int cursor;
        int anchor, wantCursor;
    };
    const Case cases[] = {
        {"inside a word", L"one two", 5, 4, 7},
        {"at a word's start", L"one two", 4, 4, 7},
        {"on the space between two words: both and the space", L"ab cd", 2, 0, 5},
        {"on punctuation after a word: the word and that character", L"a,,b", 1, 0, 2},
        {"at the end: nothing", L"ab", 2, -1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start(k.text, k.cursor, -1);
        edit->SelectWordAtCursor();
        EXPECT_EQ(edit->selAnchor, k.anchor);
        EXPECT_EQ(edit->cursor, k.wantCursor);
    }

    // Word selection works on the displayed text: a masked field has no words.
    edit->maskChar = L'*';
    Start(L"ab cd", 1, -1);
    // The displayed text is five mask characters, none of them a word character, so only the one
    // at the cursor is taken, from 1 to 2.
    edit->SelectWordAtCursor();
    EXPECT_EQ(edit->selAnchor, 1);
    EXPECT_EQ(edit->cursor, 2);
}

TEST_F(EditViewTest, ScrollingFollowsTheCursor)
{
    const std::wstring thirty = L"abcdefghijklmnopqrstuvwxyz0123";
    struct Case {
        const char* name;
        int fieldWidth;
        std::wstring start;
        int cursor, firstVisible;
        std::wstring script;
        int wantFirstVisible;
    };
    // The room is the width less 8, so 108 shows ten characters, and the caret must start inside
    // it. After ten letters it would be at pixel 100, just outside, so the first visible character
    // becomes 1; after twelve it is 3, which puts the caret at 90. End goes by tens: 20 still
    // leaves the caret at 100, and 30 would pass the last character, so it stops at 29. With a
    // room of 30, the jump to 16 passes 10 and stops at the cursor instead of 20.
    const Case cases[] = {
        {"ten characters fill the room: the caret's column scrolls one", 108, L"", 0, 0, L"abcdefghij", 1},
        {"typing scrolls one character at a time", 108, L"", 0, 0, L"abcdefghijkl", 3},
        {"typing back at the start scrolls back", 108, L"abcdefghijkl", 12, 3, L"{Home}x", 0},
        {"End on a long text steps by ten", 108, thirty, 0, 0, L"{End}", 29},
        {"Left past the first visible steps back ten", 108, thirty, 30, 29, L"{Left}{Left}", 19},
        {"Home steps back to the start", 108, thirty, 30, 29, L"{Home}", 0},
        {"Backspace past the first visible steps back ten", 108, thirty, 30, 29, L"{Back}{Back}", 19},
        // A big step stops at the cursor instead of leaving the caret out of view.
        {"a word jump in a narrow field stops at the cursor", 38, L"aaaaaaaaaaaaaaa bbbbbbbbbbbbbb", 0, 0,
         L"{C-Right}", 16},
        {"a field without room does not scroll", 8, thirty, 0, 0, L"{End}", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Resizing scrolls the field by itself, so it comes before the row's own scroll position
        // is set.
        edit->Resize(10, 10, k.fieldWidth, 20);
        Start(k.start, k.cursor, -1);
        edit->firstVisible = k.firstVisible;
        Run(k.script);
        EXPECT_EQ(edit->firstVisible, k.wantFirstVisible);
        // A first visible character after the cursor would put the caret left of the view.
        EXPECT_LE(edit->firstVisible, edit->cursor);
    }
}

TEST_F(EditViewTest, SetTextSelectsAllAndScrolls)
{
    edit->SetText(L"abcdefghijklmnopqrstuvwxyz0123", true);
    EXPECT_EQ(edit->cursor, 30);
    EXPECT_EQ(edit->selAnchor, 0);
    // Selecting all leaves the start of the text in view although the cursor is at 30; without the
    // selection, as below, the view follows the cursor.
    EXPECT_EQ(edit->firstVisible, 0);

    edit->SetText(L"abcdefghijklmnopqrstuvwxyz0123", false);
    EXPECT_EQ(edit->firstVisible, 29);

    // A shorter text brings a scrolled field back.
    edit->SetText(L"abc", false);
    // The old position, 29, is past the end of a text of three characters, and drawing from there
    // would show nothing.
    EXPECT_EQ(edit->firstVisible, 0);
    EXPECT_EQ(edit->cursor, 3);
}

TEST_F(EditViewTest, ResizeScrollsInSingleSteps)
{
    Start(L"", 0, -1);
    Run(L"abcdefghijkl");
    ASSERT_EQ(edit->firstVisible, 3);
    edit->Resize(10, 10, 58, 20); // room for five
    // The room is now 50 pixels: from 8 the caret at 12 stands at 40, while from 7 it would be at
    // 50, just outside. A step of ten from 3 would have gone past 8.
    EXPECT_EQ(edit->firstVisible, 8);
    EXPECT_EQ(edit->x, 10);
    EXPECT_EQ(edit->width, 58);
}

// The caret changes when the counter has passed the period, which takes one update more than the
// period's number: with a period of 2 it changes at updates 3 and 6, and with 0 already at the
// first.
TEST_F(EditViewTest, CaretBlinksWhileFocused)
{
    struct Case {
        int period;
        int steps;
        bool visible;
    };
    // With the default 40 the caret changes every 41 update steps.
    const Case cases[] = {{40, 40, true}, {40, 41, false}, {40, 82, true}, {40, 83, true}, {0, 1, false},
                          {2, 3, false},  {2, 6, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "period " << k.period << " steps " << k.steps);
        // Losing and regaining the focus starts each row with a shown caret and a new period.
        manager->SetFocus(nullptr);
        edit->blinkPeriod = k.period;
        manager->SetFocus(edit.get());
        ASSERT_EQ(edit->caretVisible, 1);
        for (int i = 0; i < k.steps; ++i)
            edit->Update();
        EXPECT_EQ(edit->caretVisible != 0, k.visible);
    }

    // Unfocused, the caret is hidden and stays so.
    manager->SetFocus(nullptr);
    EXPECT_EQ(edit->caretVisible, 0);
    for (int i = 0; i < 100; ++i)
        edit->Update();
    EXPECT_EQ(edit->caretVisible, 0);

    // A cursor move shows the caret and restarts the period.
    manager->SetFocus(edit.get());
    edit->blinkPeriod = 40;
    for (int i = 0; i < 41; ++i)
        edit->Update();
    // At a period of 40 the 41 updates have hidden the caret, so there is something for the move
    // to bring back.
    ASSERT_EQ(edit->caretVisible, 0);
    Start(L"abc", 3, -1);
    Run(L"{Left}");
    EXPECT_EQ(edit->caretVisible, 1);
    EXPECT_EQ(edit->blinkCounter, 0);
}

// The position is relative to the field's left edge. A width of 0 stands for a band that marks
// nothing; for those rows the test checks the width alone, not the position.
struct Band {
    int x, width;
};

// The field's state for one draw and what must appear. An absent band means that neither caret nor
// selection is drawn, which is different from a band of width 0, where both drawing calls are
// still made.
struct DrawCase {
    const char* name;
    std::wstring text;
    int cursor, anchor, firstVisible;
    bool focused, caretShown;
    wchar_t mask;
    std::wstring shown;       // the text drawn from the first visible character
    std::optional<Band> band; // the caret or selection band, when focused
};

// The field is 108 x 20 with a 14-pixel font of ascent 11: the band runs from y 3 for 14
// pixels, the baseline is at 14, and the ends are clamped to 0 ... 100 from x 4.
TEST_F(EditViewTest, DrawsTextThenTheCaretOrSelectionBandInInvertedColours)
{
    const std::wstring thirty = L"abcdefghijklmnopqrstuvwxyz0123";
    // An index is drawn at ten times its distance from the first visible character, clamped to 0
    // ... 100, plus 4. For the selection 2 to 15 with 10 as the first visible, the ends are -80
    // and 50, so the band starts at 4 and is 50 wide. A caret at 20 in an unscrolled field has
    // both ends past 100, so no width is left.
    const DrawCase cases[] = {
        {"a selection", L"abc", 3, 0, 0, true, true, 0, L"abc", Band{4, 30}},
        {"a reversed selection", L"abcdef", 1, 4, 0, true, true, 0, L"abcdef", Band{14, 30}},
        {"a shown caret is two pixels wide", L"abc", 1, -1, 0, true, true, 0, L"abc", Band{14, 2}},
        {"a hidden caret has no width", L"abc", 1, -1, 0, true, false, 0, L"abc", Band{16, 0}},
        {"a scrolled field", L"abcdef", 4, -1, 2, true, true, 0, L"cdef", Band{24, 2}},
        {"a selection past the right edge is clamped", thirty, 30, 0, 0, true, true, 0, thirty, Band{4, 100}},
        {"a selection left of the first visible character is clamped", thirty, 15, 2, 10, true, true, 0,
         thirty.substr(10), Band{4, 50}},
        {"a caret past the right edge is clamped", thirty, 20, -1, 0, true, true, 0, thirty, Band{104, 0}},
        {"a masked field", L"abc", 3, 0, 0, true, true, L'*', L"***", Band{4, 30}},
        {"without the focus only the text", L"abc", 3, 0, 0, false, true, 0, L"abc", std::nullopt},
    };
    // Five different colours tell the drawing steps apart: 0 is the background, 1 the outline, 2
    // the text, 3 the band and 4 the text inside the band.
    edit->SetColor(0, Color(1, 1, 1));
    edit->SetColor(1, Color(2, 2, 2));
    edit->SetColor(2, Color(3, 3, 3));
    edit->SetColor(3, Color(4, 4, 4));
    edit->SetColor(4, Color(5, 5, 5));
    for (const DrawCase& k : cases) {
        SCOPED_TRACE(k.name);
        manager->SetFocus(k.focused ? edit.get() : nullptr);
        edit->maskChar = k.mask;
        Start(k.text, k.cursor, k.anchor);
        edit->firstVisible = k.firstVisible;
        // This must come after SetFocus, because gaining the focus shows the caret and would undo
        // a hidden one.
        edit->caretVisible = k.caretShown;
        // The field draws with its own copy of the font, so the record is taken from that copy.
        auto drawn = static_cast<FixedWidthFont*>(edit->font)->drawn;
        drawn->clear();

        graphicstest::RecordingImage image(300, 100);
        Graphics g(&image);
        // Draw works in the field's own coordinates. The shift by 10 is why the expected values
        // below are 10 higher: text at 4 is found at 14, and the baseline 14 at 24.
        g.Translate(10, 10);
        edit->Draw(&g);

        // Background, text, [band, inverted text], outline.
        std::vector<std::string> ops = {"FillRect"};
        if (k.band)
            ops.push_back("FillRect");
        ops.insert(ops.end(), {"DrawLine", "DrawLine", "DrawLine", "DrawLine"});
        // The list must match before going on, since the checks below pick calls out by position.
        ASSERT_EQ(image.Ops(), ops);
        EXPECT_EQ(image.calls[0].rect, Rect(10, 10, 108, 20));
        EXPECT_EQ(image.calls[0].colour, Color(1, 1, 1));
        EXPECT_EQ(image.calls.back().colour, Color(2, 2, 2));

        ASSERT_EQ(drawn->size(), k.band ? 2u : 1u);
        EXPECT_EQ(WStringToString((*drawn)[0].text), WStringToString(k.shown));
        EXPECT_EQ((*drawn)[0].x, 14);
        EXPECT_EQ((*drawn)[0].y, 24);
        EXPECT_EQ((*drawn)[0].colour, Color(3, 3, 3));
        if (!k.band)
            continue;
        const Rect band(10 + k.band->x, 13, k.band->width, 14);
        EXPECT_EQ(image.calls[1].colour, Color(4, 4, 4));
        // The whole text is drawn a second time, and the clip lets only the part inside the band
        // show in the inverted colour.
        EXPECT_EQ((*drawn)[1].text, (*drawn)[0].text);
        EXPECT_EQ((*drawn)[1].colour, Color(5, 5, 5));
        if (k.band->width > 0) {
            EXPECT_EQ(image.calls[1].rect, band);
            EXPECT_EQ((*drawn)[1].clip, FRect(static_cast<float>(band.x), 13, static_cast<float>(band.width), 14));
        } else {
            EXPECT_LE(image.calls[1].rect.width, 0);
            EXPECT_LE((*drawn)[1].clip.width, 0.0f);
        }
        // The band's clip does not outlive the draw.
        EXPECT_EQ(g.clip, FRect(0, 0, 300, 100));
    }
}

TEST_F(EditViewTest, DrawAfterARefusedPasteShowsTheOldText)
{
    listener.textAllowed = [](const std::wstring& t) { return t.size() <= 5; };
    App()->CopyToClipboard("0123456789012345678901234");
    Start(L"abc", 3, -1);
    // The paste would make 28 characters where five are allowed, so the field goes back to "abc";
    // a displayed text left over from the attempt would be drawn below.
    Run(L"{^V}");
    graphicstest::RecordingImage image(300, 100);
    Graphics g(&image);
    auto drawn = static_cast<FixedWidthFont*>(edit->font)->drawn;
    drawn->clear();
    edit->Draw(&g);
    ASSERT_FALSE(drawn->empty());
    EXPECT_EQ((*drawn)[0].text, L"abc");
}

} // namespace
