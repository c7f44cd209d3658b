// The edit field's keyboard: editing keys, undo, the clipboard, the limits and the listener.
#include "EditTestSupport.h"

#include "framework/StringUtils.h"
#include "graphics/fonts/SysFont.h"

using namespace edittest;

namespace {

// One row of a keyboard table: the field's state before the script, the script, and the state
// wanted after it. An anchor of -1 means no selection; otherwise the selection lies between anchor
// and cursor in either order, so cursor 1 with anchor 3 selects the same characters as cursor 3
// with anchor 1. A maxChars of -1 is no limit, while 0 is a real limit that keeps the field empty.
struct KeyCase {
    const char* name;
    std::wstring start;
    int cursor, anchor;
    std::wstring script;
    std::wstring text;
    int wantCursor, wantAnchor;
    int maxChars = -1;
};

class EditKeysTest : public EditTest {
protected:
    // Each case starts from its text, cursor and anchor, with an empty undo step.
    void RunCases(const std::vector<KeyCase>& cases)
    {
        for (const KeyCase& k : cases) {
            SCOPED_TRACE(k.name);
            // The rows of a table share one field, so the undo step, the limit and the scroll
            // position of one row are cleared before the next. Otherwise a row with Ctrl+Z could
            // bring back an earlier row's text.
            edit->undoText.clear();
            edit->undoCursor = edit->undoAnchor = 0;
            edit->lastEditPos = 0;
            edit->maxChars = k.maxChars;
            edit->firstVisible = 0;
            // The script's keys go to the focused widget, so the field takes the focus again for
            // each row.
            manager->SetFocus(edit.get());
            Start(k.start, k.cursor, k.anchor);
            Run(k.script);
            EXPECT_EQ(WStringToString(edit->text), WStringToString(k.text));
            EXPECT_EQ(edit->cursor, k.wantCursor);
            EXPECT_EQ(edit->selAnchor, k.wantAnchor);
        }
    }
};

// The character limit is applied after the insertion and cuts at the end of the text, not at the
// cursor: x typed at 5 into ten digits makes eleven characters, the final 9 is dropped, and the
// cursor still moves on to 6.
TEST_F(EditKeysTest, EditingKeysActOnTextCursorAndSelection)
{
    // In the scripts a name in braces is a key. S-, C- and SC- add Shift, Ctrl or both, {+S} and
    // {-S} press and release Shift, and {^C} is Ctrl with that letter; characters outside braces
    // are typed. A word jump ends at the start of a word: from 5 in "one  two", which is the t,
    // Ctrl+Left passes both spaces and then the whole of "one" to reach 0.
    const std::vector<KeyCase> cases = {
        {"typing replaces the selection SetText makes", L"abc", 3, 0, L"x", L"x", 1, -1},
        {"typing inserts at the cursor", L"ac", 1, -1, L"b", L"abc", 2, -1},
        {"typing with Shift held keeps no selection", L"ab", 2, -1, L"{+S}XY{-S}", L"abXY", 4, -1},
        {"Shift+Right three times selects three", L"abcdef", 0, -1, L"{S-Right}{S-Right}{S-Right}", L"abcdef", 3, 0},
        {"then Left without Shift goes to the left end", L"abcdef", 3, 0, L"{Left}", L"abcdef", 0, -1},
        {"Right without Shift goes to the right end", L"abcdef", 1, 4, L"{Right}", L"abcdef", 4, -1},
        {"Shift+Left shrinks a selection", L"abcdef", 3, 0, L"{S-Left}", L"abcdef", 2, 0},
        {"Shift+Home selects to the start", L"abcdef", 4, -1, L"{S-Home}", L"abcdef", 0, 4},
        {"Shift+End selects to the end", L"abcdef", 2, -1, L"{S-End}", L"abcdef", 6, 2},
        {"Left at the start stays", L"ab", 0, -1, L"{Left}", L"ab", 0, -1},
        {"Right at the end stays", L"ab", 2, -1, L"{Right}", L"ab", 2, -1},
        {"Home", L"abc", 2, -1, L"{Home}", L"abc", 0, -1},
        {"End", L"abc", 1, -1, L"{End}", L"abc", 3, -1},
        {"Ctrl+Left from the end stops before the second word", L"ab cd", 5, -1, L"{C-Left}", L"ab cd", 3, -1},
        {"Ctrl+Right from the start stops before the second word", L"ab cd", 0, -1, L"{C-Right}", L"ab cd", 3, -1},
        {"Ctrl+Left skips spaces, then the word", L"one  two", 5, -1, L"{C-Left}", L"one  two", 0, -1},
        {"Ctrl+Right twice", L"ab cd ef", 0, -1, L"{C-Right}{C-Right}", L"ab cd ef", 6, -1},
        {"Ctrl+Right in the last word goes to the end", L"ab cd", 3, -1, L"{C-Right}", L"ab cd", 5, -1},
        {"Ctrl+Left at the start stays", L"ab", 0, -1, L"{C-Left}", L"ab", 0, -1},
        {"Shift+Ctrl+Left selects the word", L"ab cd", 5, -1, L"{SC-Left}", L"ab cd", 3, 5},
        {"Backspace removes the character before the cursor", L"abc", 2, -1, L"{Back}", L"ac", 1, -1},
        {"Backspace removes a selection", L"abcd", 1, 3, L"{Back}", L"ad", 1, -1},
        {"Backspace at the start does nothing", L"abc", 0, -1, L"{Back}", L"abc", 0, -1},
        {"Delete removes the character at the cursor", L"abc", 1, -1, L"{Del}", L"ac", 1, -1},
        {"Delete removes a selection", L"abcd", 3, 1, L"{Del}", L"ad", 1, -1},
        {"Delete at the end does nothing", L"abc", 3, -1, L"{Del}", L"abc", 3, -1},
        {"Escape keeps the selection", L"abc", 3, 0, L"{Esc}", L"abc", 3, 0},
        {"Tab keeps the selection", L"abc", 3, 0, L"{Tab}", L"abc", 3, 0},
        {"another key keeps the selection", L"abc", 3, 0, L"{F5}", L"abc", 3, 0},
        {"a character without a glyph is ignored", L"abc", 3, 0, L"\u00a4", L"abc", 3, 0},
        {"a control character is ignored", L"abc", 1, -1, std::wstring(1, L'\x01'), L"abc", 1, -1},
        {"Return keeps the text", L"abc", 1, -1, L"{Ret}", L"abc", 1, -1},
        {"the character limit cuts the last character", L"0123456789", 5, -1, L"x", L"01234x5678", 6, -1, 10},
        {"at the limit, typing at the end changes nothing", L"0123456789", 10, -1, L"x", L"0123456789", 10, -1, 10},
        {"a limit of 0 keeps the field empty", L"", 0, -1, L"ab", L"", 0, -1, 0},
        {"Ctrl+C keeps the selection", L"abcd", 1, 3, L"{^C}", L"abcd", 1, 3},
        {"Ctrl+X removes the selection", L"abcd", 1, 3, L"{^X}", L"ad", 1, -1},
        {"Ctrl+C and Ctrl+X without a selection do nothing", L"abcd", 2, -1, L"{^C}{^X}", L"abcd", 2, -1},
    };
    RunCases(cases);
}

// Characters whose codes are those of End, Home, Left, Right and Delete are typed, not taken
// for the keys; the keys' own codes arrive as keys only.
TEST_F(EditKeysTest, KeyRowsMatchKeyCodesAndCharacterRowsCharacters)
{
    // VK_END, VK_HOME, VK_LEFT, VK_RIGHT and VK_DELETE are 0x23, 0x24, 0x25, 0x27 and 0x2E, the
    // same numbers as these five characters. A field that compared typed characters with key codes
    // would move the cursor or delete here instead of growing the text. In the last row, a
    // Backspace that acted on both its key and its character would leave only "a".
    const std::vector<KeyCase> cases = {
        {"'#' (End's code)", L"ab", 1, -1, L"#", L"a#b", 2, -1},
        {"'$' (Home's code)", L"ab", 1, -1, L"$", L"a$b", 2, -1},
        {"'%' (Left's code)", L"ab", 1, -1, L"%", L"a%b", 2, -1},
        {"''' (Right's code)", L"ab", 1, -1, L"'", L"a'b", 2, -1},
        {"'.' (Delete's code)", L"ab", 1, -1, L".", L"a.b", 2, -1},
        {"Backspace's key and character remove one character", L"abc", 3, -1, L"{Back}", L"ab", 2, -1},
    };
    RunCases(cases);

    // Ctrl+C's letter key alone neither copies nor types; Return's character alone is no Return.
    manager->KeyDown('C');
    manager->OnCharTyped(13);
    // The text is still the "ab" of the last row, so a typed letter or line break would show here.
    EXPECT_EQ(edit->text, L"ab");
    EXPECT_TRUE(listener.entered.empty());
}

// There is one stored step of text, cursor and anchor, and undoing exchanges it with the present
// state, which is why a second undo redoes. Typing abc, then Left, then X gives abXc; the X does
// not continue where the typing ended, so it stores "abc" with cursor 2 as a new step, and undo
// goes back to that instead of to the empty field.
TEST_F(EditKeysTest, UndoIsOneStepAndASecondUndoRedoes)
{
    // The stored cursor belongs to the text before the whole run. Three Backspaces take "abcdef"
    // to "abc", and one undo returns all three letters with the cursor at 6; two Deletes at 2
    // leave "abef", and the undo puts the cursor back at 2.
    const std::vector<KeyCase> cases = {
        {"Ctrl+Z after typing into an empty field empties it", L"", 0, -1, L"abc{^Z}", L"", 0, -1},
        {"a second Ctrl+Z brings the letters back", L"", 0, -1, L"abc{^Z}{^Z}", L"abc", 3, -1},
        {"typing elsewhere starts a new step", L"", 0, -1, L"abc{Left}X{^Z}", L"abc", 2, -1},
        {"a run of Backspaces is one step", L"abcdef", 6, -1, L"{Back}{Back}{Back}{^Z}", L"abcdef", 6, -1},
        {"a run of Deletes at one place is one step", L"abcdef", 2, -1, L"{Del}{Del}{^Z}", L"abcdef", 2, -1},
        {"a cut comes back with its selection", L"abcd", 1, 3, L"{^X}{^Z}", L"abcd", 1, 3},
        {"typing over a selection comes back with it", L"abc", 3, 0, L"x{^Z}", L"abc", 3, 0},
        // Moving the cursor is no step: the undo still holds the text before the typing.
        {"moves are not steps", L"", 0, -1, L"ab{Home}{End}{^Z}", L"", 0, -1},
        // Nothing is removed there, so the step of the typing is kept.
        {"Backspace at the start is no step", L"", 0, -1, L"abc{Home}{Back}{^Z}", L"", 0, -1},
        {"Delete at the end is no step", L"", 0, -1, L"abc{Del}{^Z}", L"", 0, -1},
    };
    RunCases(cases);
}

TEST_F(EditKeysTest, ReturnReportsTheText)
{
    // With true, SetText selects the whole text, so a Return that was typed as a character would
    // replace "Player".
    edit->SetText(L"Player", true);
    Run(L"{Ret}");
    EXPECT_EQ(listener.entered, std::vector<std::wstring>{L"Player"});
    EXPECT_EQ(edit->text, L"Player");
}

TEST_F(EditKeysTest, TabMovesTheFocusAndKeepsTheSelection)
{
    Widget next;
    // The widget lives on the stack, so the manager must not delete it when it is removed below.
    next.deleteWhenRemoved = 0;
    manager->AddWidget(&next);
    edit->tabNext = &next;
    edit->SetText(L"abc", true);
    Run(L"{Tab}");
    EXPECT_EQ(manager->focusWidget, &next);
    EXPECT_EQ(edit->text, L"abc");
    EXPECT_EQ(edit->selAnchor, 0);
    EXPECT_EQ(edit->cursor, 3);

    manager->SetFocus(edit.get());
    // The selection kept through the Tab still works: z replaces all of "abc" instead of being
    // added to it.
    Run(L"z");
    EXPECT_EQ(edit->text, L"z");
    // Removed before it goes out of scope, so that the manager holds no pointer to a destroyed
    // widget.
    manager->RemoveWidget(&next);
}

// The listener can refuse at three points: the key, the typed character, and the text that an edit
// produced. The first two stop an edit before it starts, while the third must put the earlier
// state back.
TEST_F(EditKeysTest, ListenerRefusalsLeaveTheFieldAsItWas)
{
    // A refused key is not processed; letter keys are not even asked about.
    listener.refusedKeys = {VK_LEFT};
    Start(L"abc", 2, -1);
    Run(L"{Left}");
    EXPECT_EQ(edit->cursor, 2);
    // Reset so that the refused Left above is not counted. Q goes down here without a character,
    // so only the question about keys could raise the count.
    listener.keysAsked = 0;
    manager->KeyDown('Q');
    EXPECT_EQ(listener.keysAsked, 0);
    // Right is not among the refused keys: it is asked about once and then moves the cursor from 2
    // to 3.
    Run(L"{Right}");
    EXPECT_EQ(listener.keysAsked, 1);
    EXPECT_EQ(edit->cursor, 3);

    // A refused character is ignored and keeps the selection.
    listener.refusedChars = L"x";
    // Everything is selected, so an x that got through would leave "x" alone in the field.
    Start(L"abc", 3, 0);
    Run(L"x");
    EXPECT_EQ(edit->text, L"abc");
    EXPECT_EQ(edit->selAnchor, 0);

    // A refused text restores text, cursor and selection, and is no undo step.
    listener.textAllowed = [](const std::wstring& t) { return t.size() <= 3; };
    Start(L"abc", 1, -1);
    // A marker in the undo step shows whether the refused edit stored one of its own. Typing d at
    // 1 makes "adbc", four characters where three are allowed.
    edit->undoText = L"before";
    Run(L"d");
    EXPECT_EQ(edit->text, L"abc");
    EXPECT_EQ(edit->cursor, 1);
    EXPECT_EQ(edit->selAnchor, -1);
    EXPECT_EQ(edit->undoText, L"before");
}

// The refused text scrolled the field; its scroll position must not stay behind for the
// shorter text that comes back.
TEST_F(EditKeysTest, RefusedTextRestoresTheFirstVisibleCharacter)
{
    listener.textAllowed = [](const std::wstring& t) { return t.size() <= 10; };
    App()->CopyToClipboard("abcdefghijklmnopqrst");
    // The paste would make 3 + 20 = 23 characters, over the ten allowed. At ten pixels each they
    // are also wider than the field, which is what scrolls it before the refusal.
    Start(L"abc", 3, -1);
    Run(L"{^V}");
    EXPECT_EQ(edit->text, L"abc");
    EXPECT_EQ(edit->cursor, 3);
    EXPECT_EQ(edit->firstVisible, 0);

    // Refused while scrolled: the old position comes back.
    listener.textAllowed = nullptr;
    edit->SetText(std::wstring(30, L'a'), false);
    const int scrolled = edit->firstVisible;
    ASSERT_GT(scrolled, 0);
    listener.textAllowed = [](const std::wstring& t) { return !t.empty(); };
    Run(L"{Back}");
    EXPECT_EQ(edit->text, std::wstring(30, L'a'));
    EXPECT_EQ(edit->firstVisible, scrolled);
}

// There is no wanted anchor because the loop expects -1 after every row, also after the empty
// paste, which starts without a selection.
struct PasteCase {
    const char* name;
    std::string clipboard; // UTF-8
    std::wstring start;
    int cursor, anchor;
    std::wstring text;
    int wantCursor;
};

TEST_F(EditKeysTest, PasteTakesTheFirstLineOfUsableCharacters)
{
    // Refused characters are left out of a paste one by one and the rest still goes in, unlike a
    // refused text, which drops the whole paste.
    listener.refusedChars = L"!";
    // The third literal is split after \xa4 because a hex escape takes in every hex digit that
    // follows, and the b would become part of it. The bytes c2 a4 are U+00A4, which has no glyph
    // here, so with the refused ! left out "abc" remains. Cursors count characters, not bytes: the
    // UTF-8 row ends at 5.
    const PasteCase cases[] = {
        {"stops at a line feed", "ab\ncd", L"", 0, -1, L"ab", 2},
        {"stops at a carriage return", "ab\r\ncd", L"xy", 1, -1, L"xaby", 3},
        {"leaves out characters without a glyph and refused ones", "a\xc2\xa4" "b!c", L"", 0, -1, L"abc", 3},
        {"replaces the selection", "XY", L"abcd", 1, 3, L"aXYd", 3},
        {"decodes UTF-8", "Zo\xc3\xab \xe6\x97\xa5", L"", 0, -1, L"Zo\u00eb \u65e5", 5},
        {"an empty clipboard pastes nothing", "", L"abcd", 2, -1, L"abcd", 2},
    };
    for (const PasteCase& k : cases) {
        SCOPED_TRACE(k.name);
        App()->CopyToClipboard(k.clipboard);
        Start(k.start, k.cursor, k.anchor);
        Run(L"{^V}");
        EXPECT_EQ(WStringToString(edit->text), WStringToString(k.text));
        EXPECT_EQ(edit->cursor, k.wantCursor);
        EXPECT_EQ(edit->selAnchor, -1);
    }
}

TEST_F(EditKeysTest, CopyAndCutPutTheDisplayedSelectionOnTheClipboard)
{
    // A known value is put there first, so that a copy without a selection which wrote an empty
    // string would be noticed.
    App()->CopyToClipboard("kept");
    Start(L"hello", 2, -1);
    Run(L"{^C}");
    EXPECT_EQ(Clipboard(), "kept"); // nothing without a selection

    Start(L"hello", 1, 4);
    Run(L"{^C}");
    EXPECT_EQ(Clipboard(), "ell");

    // The same range as above with cursor and anchor exchanged; the copied text must not depend on
    // the direction of the selection.
    Start(L"hello", 4, 1);
    Run(L"{^X}");
    EXPECT_EQ(Clipboard(), "ell");
    EXPECT_EQ(edit->text, L"ho");

    // A masked field copies its mask characters, never the text.
    edit->maskChar = L'*';
    edit->SetText(L"secret", true);
    Run(L"{^C}");
    EXPECT_EQ(Clipboard(), "******");
    // Another mask character shows at once, though the length is the same.
    edit->maskChar = L'#';
    // The selection made by SetText is still there, since neither the copy nor the new mask
    // character touches it.
    Run(L"{^C}");
    EXPECT_EQ(Clipboard(), "######");
    Run(L"{^X}");
    EXPECT_EQ(Clipboard(), "######");
    // The cut writes mask characters to the clipboard but removes the real text.
    EXPECT_EQ(edit->text, L"");
}

TEST_F(EditKeysTest, TextOutsideAsciiSurvivesCopyAndPaste)
{
    const std::wstring name = L"Zo\u00eb \u65e5\u672c";
    edit->SetText(name, true);
    Run(L"{^C}");
    // Six characters become eleven bytes: the e with diaeresis takes two, the last two characters
    // three each.
    EXPECT_EQ(Clipboard(), "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac");
    // End drops the selection first, so the paste adds a second copy; without it the paste would
    // replace the name with itself.
    Run(L"{End}{^V}");
    EXPECT_EQ(edit->text, name + name);
}

struct PixelCase {
    const char* name;
    int checkWidth;     // 0: no width-check font
    int checkMaxPixels; // the entry's own limit
    int fieldMaxPixels;
    std::wstring start;
    int cursor;
    std::wstring typed;
    std::wstring text;
};

TEST_F(EditKeysTest, PixelLimitsCutTheLastCharacters)
{
    // The field's own font is ten pixels a character, so 50 pixels hold five. A width-check font
    // replaces it for the limit: at 20 pixels, 50 hold two characters and an own limit of 60 holds
    // three. At 5 pixels, 30 hold six, though the field's font would allow only three.
    const PixelCase cases[] = {
        {"the field's font against maxPixels", 0, -1, 50, L"", 0, L"abcdefg", L"abcde"},
        {"the last characters go, wherever the cursor is", 0, -1, 50, L"abcde", 0, L"x", L"xabcd"},
        {"no limit", 0, -1, -1, L"", 0, L"abcdefghijkl", L"abcdefghijkl"},
        {"a width-check font with the field's limit", 20, -1, 50, L"", 0, L"abcdefg", L"ab"},
        {"a width-check font with its own limit", 20, 60, 50, L"", 0, L"abcdefg", L"abc"},
        {"only the width-check fonts count", 5, -1, 30, L"", 0, L"abcdefgh", L"abcdef"},
        {"a width-check font without any limit", 20, -1, -1, L"", 0, L"abcdefgh", L"abcdefgh"},
    };
    for (const PixelCase& k : cases) {
        SCOPED_TRACE(k.name);
        // The field keeps copies of its fonts, so this one may go out of scope at the end of each
        // turn.
        FixedWidthFont check(k.checkWidth);
        edit->SetFont(&font, k.checkWidth ? &check : nullptr);
        // SetFont gives a new entry a limit of -1, which means the field's maxPixels applies, so
        // the row's own limit has to be written in afterwards.
        if (k.checkWidth)
            edit->widthCheckFonts.front().maxPixels = k.checkMaxPixels;
        edit->maxPixels = k.fieldMaxPixels;
        Start(k.start, k.cursor, -1);
        Run(k.typed);
        EXPECT_EQ(WStringToString(edit->text), WStringToString(k.text));
        // The cut may take the character just typed, and the cursor must not stay behind it, past
        // the end of the text.
        EXPECT_LE(edit->cursor, static_cast<int>(edit->text.size()));
    }
}

TEST_F(EditKeysTest, SetFontKeepsCopiesAndAlwaysAUsableFont)
{
    FixedWidthFont wide(20);
    edit->SetFont(&wide, &wide);
    ASSERT_NE(edit->font, nullptr);
    // The caller keeps its font: a field that stored this pointer would be left with a dangling
    // one when the local font is destroyed.
    EXPECT_NE(edit->font, &wide);
    EXPECT_EQ(edit->font->StringWidth(L"ab"), 40);
    ASSERT_EQ(edit->widthCheckFonts.size(), 1u);
    EXPECT_NE(edit->widthCheckFonts.front().font, &wide);
    EXPECT_EQ(edit->widthCheckFonts.front().maxPixels, -1);

    // Without a font the field goes back to its system font, and the width checks go.
    edit->SetFont(nullptr, nullptr);
    ASSERT_NE(edit->font, nullptr);
    EXPECT_NE(dynamic_cast<SysFont*>(edit->font), nullptr);
    EXPECT_TRUE(edit->widthCheckFonts.empty());
    edit->SetText(L"abc", false);
    Run(L"{Left}x{Back}");
    // A system font's widths are not fixed, so only the sign of the index is checked.
    EXPECT_GE(edit->GetCharAt(1000, 0), 0);
}

// The field measures as soon as it is edited, long before it is first drawn.
TEST_F(EditKeysTest, ANewFieldMeasuresWithItsSystemFontBeforeAnyDraw)
{
    EditWidget fresh(&listener);
    ASSERT_NE(fresh.font, nullptr);
    EXPECT_NE(dynamic_cast<SysFont*>(fresh.font), nullptr);
    fresh.Resize(0, 0, 50, 20);
    fresh.SetText(L"some longer text", false);
    // This field is not added to the manager, so keys are passed in directly: a key code with 0 as
    // the character, or a character with 0 as the key.
    fresh.ProcessKey(0, L'x');
    fresh.ProcessKey(VK_LEFT, 0);
    // The limit comes after the text, so the next typed character makes the field measure and cut
    // what it already holds.
    fresh.maxPixels = 30;
    fresh.ProcessKey(0, L'y');
    EXPECT_GE(fresh.GetCharAt(5, 5), 0);
    EXPECT_LE(fresh.cursor, static_cast<int>(fresh.text.size()));
}

TEST_F(EditKeysTest, TheFieldAlwaysTakesTheFocusAndShowsTheTextCursor)
{
    EXPECT_TRUE(edit->AcceptsFocus());
    App()->applied.clear();
    // The field covers x 10 to 118 and y 10 to 30, so this point is inside it and the next one
    // outside.
    manager->MouseMove(20, 15);
    EXPECT_EQ(App()->GetCursor(), 3);
    manager->MouseMove(200, 80);
    EXPECT_EQ(App()->GetCursor(), 0);
    // The list was cleared before the first move, so it must hold exactly one entry for entering
    // and one for leaving.
    EXPECT_EQ(App()->applied, (std::vector<int>{3, 0}));
}

} // namespace
