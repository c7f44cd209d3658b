/*
 * Checks text replacement and the reading of localized texts into the global table
 * gLocalizedTexts. The parser remembers a key from an element's start or its ids and stores the
 * text that follows under it, turning [br] marks into line breaks. As the table is shared, each
 * test that uses it clears it before and after.
 */
#include "engine/Localization.h"

#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ReplaceAll, ReplacesEveryOccurrenceAndEnds)
{
    struct Case {
        const char* shows;
        std::wstring text, pattern, replacement, expected;
    };
    // The search has to go on behind the text just inserted. With "a" replaced by "aa", the input
    // "aa" gives "aaaa", two letters for each original one; searching the inserted text again
    // would never end. An empty pattern matches nothing and leaves the text as it is.
    const Case cases[] = {
        {"every occurrence", L"a-b-c", L"-", L"+", L"a+b+c"},
        {"replacement longer than the pattern", L"[br]x[br]", L"[br]", L"\n\n", L"\n\nx\n\n"},
        {"replacement holding the pattern", L"Hi [player]!", L"[player]", L"[player] Two", L"Hi [player] Two!"},
        {"replacement made of the pattern twice", L"aa", L"a", L"aa", L"aaaa"},
        {"empty pattern", L"text", L"", L"x", L"text"},
        {"no occurrence", L"text", L"[br]", L"\n", L"text"},
        {"empty replacement", L"a[br][br]b", L"[br]", L"", L"ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.shows;
    EXPECT_EQ(ReplaceLineBreaks(L"one[br]two[br][br]three"), L"one\ntwo\n\nthree");
}

TEST(Localization, StoresIdsPairsAndElementTexts)
{
    gLocalizedTexts.Clear();
    {
        // The parser is destroyed before the checks, so the texts must live in the table and not
        // in the parser.
        Localization texts;
        texts.Parse(ovltest::SourcePath("tests/fixtures/engine/texts/properties/texts.xml"));
    }
    struct Case {
        std::wstring key, expected;
    };
    const Case cases[] = {
        {L"greeting", L"Hello again"}, // a later id of the same tag replaces the text
        {L"twice", L"a\n\nb"},
        {L"quit_title", L"Quit?"},
        {L"quit_text", L"Really\nquit?"},
        {L"paused", L"Paused\nnow"},
        {L"credits", L"Made by us"},
    };
    for (const Case& c : cases) {
        std::wstring value;
        EXPECT_TRUE(gLocalizedTexts.TryGet(c.key, &value)) << WStringToString(c.key);
        EXPECT_EQ(value, c.expected) << WStringToString(c.key);
    }
    // The pair is stored only under "quit_title" and "quit_text"; the bare name gets no entry.
    EXPECT_FALSE(gLocalizedTexts.Contains(L"quit"));
    EXPECT_FALSE(gLocalizedTexts.Contains(L"texts")); // the root holds no text of its own
    gLocalizedTexts.Clear();
}

TEST(Localization, ATextWithNoKeyGoesUnderTheEmptyName)
{
    gLocalizedTexts.Clear();
    Localization texts;
    texts.OnElementStart(L"title");
    // The first text uses up the key set by the element's start, so the second finds none and does
    // not overwrite "First".
    texts.OnElementText(L"First");
    texts.OnElementText(L"Second");
    EXPECT_EQ(gLocalizedTexts[L"title"], L"First");
    EXPECT_EQ(gLocalizedTexts[L""], L"Second");
    gLocalizedTexts.Clear();
}
