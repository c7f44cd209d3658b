// Animation definitions from the fixture's "animations.xml" and its includes.
#include "engine/AnimationStats.h"

#include "framework/StringUtils.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace enginetest;

namespace {

using AnimationStatsTest = AppContentTest;

// Reduces statements to their command names, one level deep, so that a whole list can be compared
// in order. Children need a call of their own.
std::vector<std::wstring> Commands(const std::vector<AnimationStatement>& statements)
{
    std::vector<std::wstring> out;
    for (const AnimationStatement& s : statements)
        out.push_back(s.command);
    return out;
}

} // namespace

TEST_F(AnimationStatsTest, CountFollowsIncludesAndMatchesTheStepsOfTheLoad)
{
    ContentFolder folder("content");
    int32_t counted = 0;
    {
        // The counting pass only fills `count`; the check after this block shows that it stored no
        // definition.
        AnimationStats counting(true);
        counted = counting.count;
    }
    EXPECT_EQ(gAnimationDefinitions.Size(), 0u);
    { AnimationStats loading(false); }
    // intro, replaced and empty in the main file, replaced again and fromlast in the includes;
    // the nested animation is not a definition. The include cycle ends.
    EXPECT_EQ(counted, 5);
    // Covers both passes together: five steps in all means that loading made one for each counted
    // definition and counting made none. A progress bar sized by the count therefore ends exactly
    // full.
    EXPECT_EQ(app->loadingStepsDone, counted);
}

TEST_F(AnimationStatsTest, DefinitionsHoldTheirStatementsInDocumentOrder)
{
    ContentFolder folder("content");
    { AnimationStats loading(false); }

    AnimationDefinition intro;
    ASSERT_TRUE(gAnimationDefinitions.TryGet(L"intro", &intro));
    EXPECT_EQ(intro.name, L"intro");
    // The nested "animation" and its statement are ignored; the definition goes on after it.
    EXPECT_EQ(Commands(intro.statements), (std::vector<std::wstring>{L"loop", L"signal", L"wait"}));
    const AnimationStatement& loop = intro.statements[0];
    EXPECT_EQ(loop.attributes.at(L"count"), L"3");
    ASSERT_EQ(Commands(loop.children), (std::vector<std::wstring>{L"move", L"wait"}));
    const AnimationStatement& move = loop.children[0];
    // The conditions have fields of their own. The exact comparison of the map below also proves
    // that neither is repeated among the attributes.
    EXPECT_EQ(move.cond, L"x");
    EXPECT_EQ(move.unless, L"y");
    EXPECT_EQ(move.attributes, (std::map<std::wstring, std::wstring>{{L"id", L"logo"}, {L"time", L"10"}}));
    EXPECT_TRUE(loop.children[1].children.empty());
    EXPECT_FALSE(gAnimationDefinitions.Contains(L"nested"));

    // A later definition of the same name, in an included file, replaces the whole script.
    AnimationDefinition replaced;
    ASSERT_TRUE(gAnimationDefinitions.TryGet(L"replaced", &replaced));
    ASSERT_EQ(Commands(replaced.statements), (std::vector<std::wstring>{L"signal"}));
    // Had the two definitions been merged, the list above would hold more than one command; the
    // message tells which of them won.
    EXPECT_EQ(replaced.statements[0].attributes.at(L"message"), L"second");

    AnimationDefinition fromLast;
    ASSERT_TRUE(gAnimationDefinitions.TryGet(L"fromlast", &fromLast));
    EXPECT_EQ(Commands(fromLast.statements), (std::vector<std::wstring>{L"wait"}));
    AnimationDefinition empty;
    // A definition without statements is still stored under its name, so TryGet succeeds and the
    // list is empty.
    ASSERT_TRUE(gAnimationDefinitions.TryGet(L"empty", &empty));
    EXPECT_TRUE(empty.statements.empty());

    // The statement outside every animation joined nothing.
    for (const auto& [name, definition] : gAnimationDefinitions.Entries())
        for (const AnimationStatement& s : definition.statements)
            EXPECT_FALSE(s.attributes.count(L"id") && s.attributes.at(L"id") == L"stray") << WStringToString(name);
}

TEST_F(AnimationStatsTest, AParseErrorKeepsWhatWasReadAndLeavesNothingOpenForTheNextFile)
{
    // The files are written after the working folder has changed, so their relative paths land in
    // this test's copy and not in the fixture itself.
    ContentFolder folder("texts");
    ASSERT_TRUE(ovltest::WriteFile("properties/animations.xml",
                                   "<animations><include file=\"next.xml\"/>"
                                   "<animation name=\"broken\"><loop><move id=\"a\"/><<</loop></animation>"));
    ASSERT_TRUE(ovltest::WriteFile("properties/next.xml",
                                   "<animations><wait time=\"1\"/><animation name=\"after\"><wait/></animation>"
                                   "</animations>"));
    // The parse error is expected here, so the hook takes the message and does nothing. It is
    // reset right after the load, so that later tests don't inherit it.
    gParserFatalErrorHook = [](const std::wstring&) {};
    { AnimationStats loading(false); }
    gParserFatalErrorHook = nullptr;

    AnimationDefinition broken;
    ASSERT_TRUE(gAnimationDefinitions.TryGet(L"broken", &broken));
    // The loop was never closed properly, yet it and the move read before the error are kept.
    ASSERT_EQ(Commands(broken.statements), (std::vector<std::wstring>{L"loop"}));
    // If the loop were still open when next.xml is read, the wait that stands outside its
    // animation would join this list, giving move and wait.
    EXPECT_EQ(Commands(broken.statements[0].children), (std::vector<std::wstring>{L"move"}));
    AnimationDefinition after;
    ASSERT_TRUE(gAnimationDefinitions.TryGet(L"after", &after));
    // One wait only: the one before the animation belongs to nothing.
    EXPECT_EQ(Commands(after.statements), (std::vector<std::wstring>{L"wait"}));
    EXPECT_EQ(gAnimationDefinitions.Size(), 2u);
}
