// The scripts of the menu screens in the bundled content, loaded and run by the game itself
// (its application on a folder that links to content/), each under a stand-in of the screen
// that hosts it: the stand-ins answer the screens' own commands ("use", "add-button", "map-button",
// "checkbox", "open-book", ...) as the screens do and note requests, signals and the end. Each
// script must come to its end, or wait for its player, within a bounded time; give the
// requests and signals its screen acts on; lay its buttons inside the screen without overlaps;
// and name only pictures, sounds, fonts, texts and scripts the content holds (a name looked up
// and missing joins its table, which the fixture notices).
// OVL_MENU_SHOTS names a folder to write pictures of the screens to.
#include "engine/content/ContentTables.h"
#include "engine/script/InterpreterMenu.h"
#include "engine/widgets/AnimationWidget.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/SafeFormat.h"
#include "framework/StringUtils.h"
#include "game/data/GameTables.h"
#include "game/grids/PuzzleIcon.h"
#include "game/grids/SmallArtGrid.h"
#include "game/widgets/IntroAnimation.h"
#include "graphics/Image.h"
#include "tests/game/BundledContentFixture.h"
#include "tests/support/ContentEntries.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The scripts are laid out for a screen of this size, which the bounds and centring below rely on.
constexpr int kScreenW = 800, kScreenH = 600;
// Half a minute of updates: every script ends, or waits for its player, well before.
constexpr int kBound = 3000;

std::string Narrow(const std::wstring& text) { return WStringToString(text); }

// A rectangle on the screen, with a name for the failure messages. It is a copy taken at one
// moment and does not follow a widget that moves later.
struct Box {
    float x = 0, y = 0;
    int w = 0, h = 0;
    std::string what;
    // The far edge may touch the border: a box at x 700 with width 100 is inside, one with width
    // 101 is not. A box without width or height fails too, which catches a widget whose picture is
    // missing.
    bool Inside() const { return x >= 0 && y >= 0 && x + w <= kScreenW && y + h <= kScreenH && w > 0 && h > 0; }
    // Boxes that only touch do not overlap: one from 0 to 100 and one starting at 100 are apart,
    // because both comparisons are strict.
    bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};
// The position is relative to the widget's parent, so boxes compare correctly only between widgets
// whose parents share an origin.
Box BoxOf(const Widget* w, const std::string& what) { return {w->x, w->y, w->width, w->height, what}; }

// A screen's stand-in: the script's host, with the commands of the screen it stands for.
class ScreenStandIn : public InterpreterMenu {
public:
    // Picks the commands that HandleCommand answers: none for kPlain, the page layout for kSelect,
    // the puzzles and the book for kFinished, and the tips box for kIntro.
    enum Kind { kPlain, kSelect, kFinished, kIntro };

    // mode and set index gPuzzles and matter only to the kinds that lay out puzzles.
    ScreenStandIn(const std::wstring& script, Kind k, int m = 0, int s = 0)
        : InterpreterMenu(script), kind(k), mode(m), set(s)
    {
        // The fixture owns the screen through a unique_ptr, so removing it from its parent must
        // not delete it as well.
        deleteWhenRemoved = 0;
        SetPauseWhenInactive(false);
    }
    // Takes the screen apart from the inside out: the widgets it made leave first, then the screen
    // leaves the widget manager. Each step checks the parent, since a test may already have
    // removed the widget or never added the screen.
    ~ScreenStandIn() override
    {
        for (Widget* w : made)
            if (w->parent)
                w->RemoveFromParent();
        if (parent)
            RemoveFromParent();
    }

    int HandleCommand(AnimationStatement& s) override
    {
        const std::wstring& c = s.command;
        if (kind == kSelect && (c == L"use" || c == L"add-button" || c == L"puzzle-pos" || c == L"map-button" ||
                                c == L"quit-button")) {
            Select(c);
            return 2;
        }
        if (kind == kFinished && (c == L"use" || c == L"add-button" || c == L"map-button" || c == L"open-book")) {
            commands.push_back(c);
            return Finished(c);
        }
        if (kind == kIntro && c == L"checkbox") {
            commands.push_back(c);
            auto* box = new Checkbox(gImages[L"Checkbox"], gImages[L"Checkbox_hover"], gImages[L"Checkbox_checked"],
                                     gImages[L"Checkbox_Checked_hover"], nullptr);
            // The box takes the size of its unchecked picture. Without that picture it is 0 x 0,
            // which Box::Inside then reports.
            box->Resize(static_cast<float>(GetInt(L"x")), static_cast<float>(GetInt(L"y")),
                        box->offImage ? box->offImage->width : 0, box->offImage ? box->offImage->height : 0);
            Keep(box);
            checkbox = box;
            return 2;
        }
        return 0;
    }
    // Requests are noted and not acted on, so the screen stays open and a test can click one
    // button after another.
    void CustomRequest(const std::wstring& action, const std::wstring&, int) override { requests.push_back(action); }
    void OnScriptDone() override { done = true; }
    void OnAnimationSignal(int, const std::wstring& message) override { signals.push_back(message); }
    void OnAnimationComplete(int id) override
    {
        // The base class does its own work on the ended animation first; the id is then kept for
        // the tests, which compare it with a serial.
        InterpreterMenu::OnAnimationComplete(id);
        completed.push_back(id);
    }

    void Keep(Widget* w)
    {
        made.push_back(w);
        AddWidget(w);
    }

    Kind kind;
    int mode, set;
    std::vector<std::wstring> commands, requests, signals;
    std::vector<int> completed;
    std::vector<Widget*> made;
    bool done = false;
    // What the selection and finished stand-ins laid out.
    std::wstring buttonSet;
    // The length of this list also numbers the next puzzle button, so each "add-button" must add
    // exactly one box.
    std::vector<Box> puzzleButtons;
    std::vector<Box> mapButtons, quitButtons;
    // Negative until "puzzle-pos" has run, which is how "add-button" knows whether there is a
    // place for the preview.
    float previewX = -1, previewY = -1;
    Checkbox* checkbox = nullptr;

private:
    // Builds a button from a picture set and adds it to the screen. It is created centred on the
    // given x; callers move it afterwards when their command means the position differently.
    ButtonWidget* ImageButton(const std::wstring& set, int centreX, int y, const std::wstring& label)
    {
        ButtonWidget* b = ButtonWidget::ButtonWidgetFromImages(centreX, y, set, label, true);
        b->SetFont(gFonts[L"button"]);
        Keep(b);
        return b;
    }
    // Lays out a page of puzzles, one command at a time. The order in the script matters: "use"
    // names the pictures that later buttons take, and "puzzle-pos" has to come before the first
    // "add-button" for a preview to appear.
    void Select(const std::wstring& c)
    {
        commands.push_back(c);
        const int x = GetInt(L"x"), y = GetInt(L"y");
        if (c == L"use") {
            buttonSet = GetText(L"button");
        } else if (c == L"puzzle-pos") {
            previewX = static_cast<float>(x);
            previewY = static_cast<float>(y);
        } else if (c == L"add-button") {
            // Read before the new box is added, so it is the zero-based index of this puzzle.
            const size_t i = puzzleButtons.size();
            ButtonWidget* b = ImageButton(buttonSet, x, y, L"unsolved_puzzle_preview");
            // Here the position is the top left corner, so the move replaces the centred
            // placement.
            b->Move(static_cast<float>(x), static_cast<float>(y));
            puzzleButtons.push_back(BoxOf(b, "puzzle button " + std::to_string(i + 1)));
            // A page may stand for a set that does not exist, such as the default page with set
            // 99. Its buttons, if it has some, then stay bare, with neither icon nor preview.
            if (mode < static_cast<int>(gPuzzles.size()) && set < static_cast<int>(gPuzzles[mode].size()) &&
                i < gPuzzles[mode][set].size()) {
                const PuzzleRecord& record = gPuzzles[mode][set][i];
                // Indices 1, 4, 7 and so on get a solved icon, so pictures of the page show both
                // states.
                if (i % 3 == 1) // some solved, for the pictures
                    b->AddWidget(new PuzzleIcon(b->width / 2, b->height / 2, record, false));
                // A single preview is made, from the first puzzle's record.
                if (i == 0 && previewX >= 0) {
                    auto* preview = new SmallArtGrid(0, 0, record, false);
                    // The position is the middle of the preview's top edge, so only x is shifted
                    // by half the width.
                    preview->Move(previewX - preview->width / 2, previewY);
                    Keep(preview);
                    previewBox = BoxOf(preview, "preview");
                }
            }
        } else if (c == L"map-button") {
            // In mode 0 the button is a picture, moved so that its middle lies on the position. In
            // the other modes it is a text button, left where it was created. ImageButton has
            // already added the first kind, so only the second needs Keep.
            ButtonWidget* b = mode == 0 ? ImageButton(L"MapButton", x, y, L"") : gGameApp->CreateButton(x, y, L"puzzle_select_set");
            if (mode == 0)
                b->Move(static_cast<float>(x - b->width / 2), static_cast<float>(y - b->height / 2));
            else
                Keep(b);
            mapButtons.push_back(BoxOf(b, "map button"));
        } else if (c == L"quit-button") {
            ButtonWidget* b = gGameApp->CreateButton(x, y, L"puzzle_select_quit");
            Keep(b);
            quitButtons.push_back(BoxOf(b, "quit button"));
        }
    }
    // Lays out the page of a finished country. Unlike Select it registers plates and icons as
    // named objects, so that the script itself can go on to move or fade them.
    int Finished(const std::wstring& c)
    {
        if (c == L"use") {
            buttonSet = GetText(L"button");
            // An offset for the icons of later buttons, so "use" has to come before the first
            // "add-button".
            centreX = GetInt(L"center-x");
            centreY = GetInt(L"center-y");
        } else if (c == L"add-button") {
            const int n = static_cast<int>(puzzleButtons.size()) + 1;
            const float x = static_cast<float>(GetInt(L"x")), y = static_cast<float>(GetInt(L"y"));
            Image* image = gImages[buttonSet + L"Up"];
            auto* plate = new DynamicWidget(static_cast<int>(x), static_cast<int>(y), image, 1.0f);
            // The names count from 1: the first puzzle becomes "button1" with the icon "p1".
            RegisterObject(L"button" + std::to_wstring(n), plate);
            puzzleButtons.push_back(BoxOf(plate, "puzzle button " + std::to_string(n)));
            const PuzzleRecord& record = gPuzzles[mode][set][static_cast<size_t>(n - 1)];
            // The icon is centred on its plate and then shifted by the offset. A plate at x 100
            // with width 60 and an offset of 3 puts it at 100 + 30 + 3 = 133.
            auto* icon = new PuzzleIcon(static_cast<int>(x) + plate->width / 2 + centreX,
                                        static_cast<int>(y) + plate->height / 2 + centreY, record, false);
            // Above the plate, which would otherwise compete with it at the same depth.
            icon->zOrder = 1;
            RegisterObject(L"p" + std::to_wstring(n), icon);
            // Updated with each button, so after the last one the script can read the full number
            // of puzzles.
            SetVariableInt(L"puzzles", n);
        } else if (c == L"map-button") {
            ButtonWidget* b = ImageButton(L"MapButton", GetInt(L"x"), GetInt(L"y"), L"");
            b->Move(static_cast<float>(GetInt(L"x") - b->width / 2), static_cast<float>(GetInt(L"y") - b->height / 2));
            // The button is shown but takes no mouse input while the page runs.
            b->mouseVisible = 0;
            mapButtons.push_back(BoxOf(b, "map button"));
        } else if (c == L"open-book") {
            // No book is made here. The tests stop once this command is the latest one noted.
            return 1;
        }
        return 2;
    }

public:
    // Where the preview came to lie; it keeps its zero size when the page made none.
    Box previewBox;

private:
    int centreX = 0, centreY = 0;
};

class MenuScriptsTest : public gametest::BundledContentTest<> {
protected:
    // Set in the constructor so that it is in place before the base class's SetUp runs.
    MenuScriptsTest() { player = L"Wenna"; }
    void SetUp() override
    {
        BundledContentTest::SetUp();
        app->playerName = L"Wenna";
        Unpause();
        // Taken after the content is loaded and before a script has run, so a later difference
        // comes from the test itself.
        names = Names();
    }
    void TearDown() override
    {
        screens.clear();
        BundledContentTest::TearDown();
    }

    // Every name of the tables a script can look up, by table.
    std::map<std::string, std::set<std::wstring>> Names()
    {
        std::map<std::string, std::set<std::wstring>> all;
        // A generic lambda, because the tables hold different types; only the names are kept.
        auto take = [&](const char* table, auto& t) {
            t.ForEach([&](const std::wstring& name, auto&) { all[table].insert(name); });
        };
        take("picture", gImages);
        take("sound", gSounds);
        take("music", gMusic);
        take("font", gFonts);
        take("text", gLocalizedTexts);
        take("script", gAnimationDefinitions);
        take("integer", gIntConstants);
        return all;
    }
    // The names the scripts run so far looked up and did not find.
    void ExpectNothingMissing()
    {
        // Goes through the tables as they are now: a name absent from the first snapshot was added
        // by a failed lookup. Call it at the end of a test, since it sees only what has run until
        // then.
        for (const auto& [table, now] : Names())
            for (const std::wstring& name : now)
                // The stand-ins of screens without a script of their own run the empty name.
                EXPECT_TRUE(names[table].count(name) || (name.empty() && table == "script"))
                    << "no " << table << " \"" << Narrow(name) << "\"";
    }

    // The returned pointer stays valid until the list of screens is cleared or the test ends.
    // Until then the screen also stays on display, so tests that go through several scripts clear
    // the list between them.
    ScreenStandIn* Show(const std::wstring& script, ScreenStandIn::Kind kind = ScreenStandIn::kPlain, int mode = 0,
                        int set = 0, const std::map<std::wstring, std::wstring>& variables = {})
    {
        screens.push_back(std::make_unique<ScreenStandIn>(script, kind, mode, set));
        ScreenStandIn* s = screens.back().get();
        // Variables go in before the screen is added, so the script finds them from its first
        // update on.
        for (const auto& [name, value] : variables)
            s->SetVariable(name, value);
        app->widgetManager->AddWidget(s);
        return s;
    }
    void Run(int updates) { Tick(updates); }
    // Runs until the condition holds, at most the bound; true when it held.
    template <typename Fn>
    bool RunUntil(Fn holds)
    {
        // The condition is tested before each update, so one that already holds costs no update.
        // The extra test after the loop lets the very last update count. The condition may run
        // thousands of times, so a side effect in it must bear repetition.
        for (int i = 0; i < kBound; ++i) {
            if (holds())
                return true;
            Run(1);
        }
        return holds();
    }
    // The state in which a script has nothing left to do and yet stays: idle, but not ended.
    // Screens that wait for their player rest in it.
    static bool Persists(const Animator& a) { return a.IsIdle() && !a.IsFinished(); }
    // Uses TryGet because a lookup by [] would add the missing name, which ExpectNothingMissing
    // would then report. A script without statements counts as undefined.
    static bool Defined(const std::wstring& script)
    {
        AnimationDefinition d;
        return gAnimationDefinitions.TryGet(script, &d) && !d.statements.empty();
    }
    // Clicks the script button as the player does, with the mouse at its middle: so nothing
    // may lie over it. (The headless window never has the focus a click needs.)
    bool Click(Animator& a, const std::wstring& button)
    {
        // Looks the button up without creating an entry, and returns false when the name is
        // unknown or has no button.
        auto found = a.buttonsByName.find(button);
        if (found == a.buttonsByName.end() || !found->second.button)
            return false;
        app->widgetManager->hasAppFocus = 1;
        // The base class's name is needed: this two-argument Click hides the inherited one.
        BundledContentTest::Click(found->second.button);
        return true;
    }
    // Hidden buttons are left out, since they may share a place with those on show.
    static std::vector<Box> ButtonBoxes(const Animator& a)
    {
        std::vector<Box> boxes;
        for (const auto& [name, record] : a.buttonsByName)
            if (record.button && record.button->visible)
                boxes.push_back(BoxOf(record.button, "button " + Narrow(name)));
        return boxes;
    }
    static void ExpectInsideApart(const std::vector<Box>& boxes, const std::string& where)
    {
        // Compares each pair once, starting the inner loop after the current box. Failures do not
        // stop the loop, so a bad layout is reported in full.
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(boxes[i].Inside()) << where << ": " << boxes[i].what << " at " << boxes[i].x << ","
                                           << boxes[i].y << " (" << boxes[i].w << " x " << boxes[i].h
                                           << ") is not inside the screen";
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << where << ": " << boxes[i].what << " overlaps "
                                                          << boxes[j].what;
        }
    }
    int MaxIntroSet() { return gIntConstants[L"max_intro_set"]; }
    int MaxIntroPuzzle() { return gIntConstants[L"max_intro_puzzle"]; }

    // The screen after the given updates more, to OVL_MENU_SHOTS/<name>.png when that is set.
    void Shot(const std::string& name, int settle = 150)
    {
        const char* dir = std::getenv("OVL_MENU_SHOTS");
        if (!dir)
            return;
        // Frame is asked for the settling updates, so taking a picture moves the script on; a test
        // must not depend on the exact moment after a shot.
        WritePicture((std::string(dir) + "/" + name + ".png").c_str(), Frame(settle));
    }

    std::vector<std::unique_ptr<ScreenStandIn>> screens;
    std::map<std::string, std::set<std::wstring>> names;
};

TEST_F(MenuScriptsTest, MainMenuOffersItsSevenRequestsAndGreysTheLockedExtras)
{
    const std::set<std::wstring> requests{L"player-select-link", L"play", L"extra-puzzles", L"tips",
                                          L"credits",            L"options", L"quit"};
    // The same menu runs unlocked and locked. The lock may change nothing but the state of the one
    // button.
    for (const wchar_t* locked : {L"0", L"1"}) {
        SCOPED_TRACE(Narrow(locked));
        ScreenStandIn* menu = Show(L"main_menu", ScreenStandIn::kPlain, 0, 0, {{L"lock-extra-puzzles", locked}});
        // Both conditions are needed: the script has come to rest, and all seven buttons are
        // visible. One hidden button would otherwise be missing from the layout check without
        // notice.
        ASSERT_TRUE(RunUntil([&] { return Persists(*menu) && ButtonBoxes(*menu).size() == requests.size(); }));
        std::set<std::wstring> offered;
        for (const auto& [name, record] : menu->buttonsByName) {
            EXPECT_EQ(record.kind, 3) << Narrow(name);
            // The target is the request that a click sends, as the clicks below confirm.
            offered.insert(record.target);
        }
        EXPECT_EQ(offered, requests);
        ExpectInsideApart(ButtonBoxes(*menu), "main menu");
        const AnimatorRequest extra = menu->buttonsByName[L"extra"];
        ASSERT_EQ(extra.target, L"extra-puzzles");
        EXPECT_EQ(extra.button->disabled != 0, locked == std::wstring(L"1"));
        if (locked == std::wstring(L"1"))
            Shot("main_menu_locked");
        else
            Shot("main_menu");
        std::vector<std::wstring> clicked;
        // The buttons are clicked in the order of their names, and the requests have to arrive in
        // that same order.
        for (const auto& [name, record] : menu->buttonsByName) {
            if (record.button->disabled)
                continue;
            EXPECT_TRUE(Click(*menu, name));
            clicked.push_back(record.target);
        }
        EXPECT_EQ(menu->requests, clicked);
        // Locked, the menu gives six requests, because the disabled button is skipped; unlocked,
        // it gives all seven.
        EXPECT_EQ(clicked.size(), locked == std::wstring(L"1") ? requests.size() - 1 : requests.size());
        // Removes this menu, so that the next one is not shown on top of it.
        screens.clear();
    }
    ExpectNothingMissing();
}

// Compares 400 frames with frames drawn whole. The returned count has to exceed 50, because with
// few frames built on the kept picture the comparison would prove little.
TEST_F(MenuScriptsTest, MainMenuGlintsAreDrawnOverTheKeptPictureAsTheWholeFrameWouldBe)
{
    ScreenStandIn* menu = Show(L"main_menu");
    ASSERT_TRUE(RunUntil([&] { return Persists(*menu); }));
    // The glints twinkle for ever over a still page: most of their frames start from the picture.
    EXPECT_GT(ExpectFramesMatchWholeFrames(400), 50);
}

TEST_F(MenuScriptsTest, TipsWaitForTheirCloseAndThenEnd)
{
    ScreenStandIn* menu = Show(L"main_menu", ScreenStandIn::kPlain, 0, 0, {{L"lock-extra-puzzles", L"0"}});
    // Lets the menu settle before the tips are laid over it.
    Run(200);
    auto* tips = new IntroAnimation(L"tips");
    // The serial is read now, because the widget may be gone by the time its end is reported.
    const int id = tips->serial;
    menu->AddWidget(tips);
    ASSERT_TRUE(RunUntil([&] { return tips->waitState == WaitDepress; }));
    // A further hundred updates show that the wait is a real one and not a pause that runs out.
    Run(100);
    EXPECT_EQ(tips->waitState, WaitDepress) << "the tips go before they are dismissed";
    ExpectInsideApart(ButtonBoxes(*tips), "tips");
    Shot("tips");
    ASSERT_TRUE(Click(*tips, L"close"));
    EXPECT_TRUE(RunUntil([&] {
        // The end is seen through the menu, which is told the id of the completed animation, and
        // not through the tips themselves.
        return std::count(menu->completed.begin(), menu->completed.end(), id) > 0;
    })) << "the tips stay after their close";
    ExpectNothingMissing();
}

TEST_F(MenuScriptsTest, CreditsRollIntoPlaceUnderTheTimeAndVersionAndOfferTheMainMenu)
{
    // Built from the content's own text with 1 hour and 5 minutes. An empty result would mean that
    // the text does not fit two numbers.
    const std::wstring time = SafeFormat(gLocalizedTexts[L"elapsed_time"], {1, 5});
    ASSERT_FALSE(time.empty());
    ScreenStandIn* credits =
        Show(L"credits", ScreenStandIn::kPlain, 0, 0, {{L"time", time}, {L"version", L"v1.1"}});
    ASSERT_TRUE(RunUntil([&] { return Persists(*credits); }));
    // Every line rolled to rest on the scroll's paper, one under the other.
    float lastTop = 0;
    int lines = 0;
    // Follows c1, c2 and so on up to the first missing number, so a gap in the numbering would
    // leave the later lines unchecked.
    for (int n = 1; credits->objectsByName.count(L"c" + std::to_wstring(n)); ++n, ++lines) {
        const DynamicWidget* line = credits->objectsByName[L"c" + std::to_wstring(n)];
        EXPECT_FALSE(line->IsAnimating());
        // The paper runs from 118 to 462: the line's top must not lie above it, nor its bottom
        // below.
        EXPECT_GE(line->y, 118.0f) << "line " << n;
        EXPECT_LE(line->y + line->height, 462.0f) << "line " << n;
        // Strictly lower than the line before, so two lines cannot rest at the same height.
        EXPECT_GT(line->y, lastTop) << "line " << n;
        lastTop = line->y;
    }
    // Without this a script that has no such lines would pass the loop untested.
    EXPECT_GE(lines, 5);
    Shot("credits");
    ASSERT_TRUE(Click(*credits, L"mainmenu"));
    EXPECT_EQ(credits->requests, std::vector<std::wstring>{L"mainmenu"});
    ExpectNothingMissing();
}

// The map's own buttons are made by the screen before its script runs.
ScreenStandIn* AddCountries(ScreenStandIn* map, std::vector<Box>* countries)
{
    // Makes the country buttons from the content's records. They are created at 0, 0 and moved at
    // once, since the record gives the top left corner. Boxes are added in the order of the sets.
    for (size_t i = 0; i < gSets[0].size(); ++i) {
        const SetRecord& set = gSets[0][i];
        auto* b = ButtonWidget::ButtonWidgetFromImages(0, 0, L"map_" + set.name, L"", false);
        b->Move(static_cast<float>(set.x), static_cast<float>(set.y));
        map->Keep(b);
        countries->push_back(BoxOf(b, "country " + Narrow(set.name)));
    }
    return map;
}

TEST_F(MenuScriptsTest, MapLiesUnderTheCountriesWithItsWayBack)
{
    ASSERT_FALSE(gSets[0].empty());
    // Built by hand and not through Show, which would put the screen on display before its
    // countries exist.
    screens.push_back(std::make_unique<ScreenStandIn>(L"map", ScreenStandIn::kPlain));
    std::vector<Box> countries;
    ScreenStandIn* map = AddCountries(screens.back().get(), &countries);
    app->widgetManager->AddWidget(map);
    ASSERT_TRUE(RunUntil([&] { return Persists(*map); }));
    ASSERT_TRUE(map->objectsByName.count(L"bg"));
    const DynamicWidget* bg = map->objectsByName[L"bg"];
    EXPECT_EQ(bg->image, gImages[L"MapBackground"]);
    EXPECT_TRUE(bg->x == 0 && bg->y == 0 && bg->width == kScreenW && bg->height == kScreenH);
    // Drawn first: under every country.
    EXPECT_EQ(map->widgets.front(), bg);
    // The background is left out of the boxes, since it covers the whole screen and would overlap
    // each of them.
    std::vector<Box> boxes = countries;
    for (const Box& b : ButtonBoxes(*map))
        boxes.push_back(b);
    for (const auto& [name, object] : map->objectsByName)
        if (object != bg)
            boxes.push_back(BoxOf(object, "text " + Narrow(name)));
    ExpectInsideApart(boxes, "map");
    Shot("map");
    ASSERT_TRUE(Click(*map, L"back"));
    EXPECT_EQ(map->requests, std::vector<std::wstring>{L"back"});
    ExpectNothingMissing();
}

// The map grows out of its source button; from a page's map button it shuts back into it.
TEST_F(MenuScriptsTest, MapOpensOutOfItsSourceAndShutsBackIntoTheBook)
{
    struct Case {
        const char* source;
        int centreX, centreY; // the source button's middle
        bool shuts;
    };
    // The first source is a page's button near the lower left corner, into which the map shuts
    // again. The second lies in the middle, and there the map stays open with no way to shut.
    const Case cases[] = {{"a page's map button", 60, 548, true}, {"a finished country's map button", 400, 528, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // No script of its own: the screen holds just the country buttons, and the test plays the
        // part of the map around them.
        screens.push_back(std::make_unique<ScreenStandIn>(L"", ScreenStandIn::kPlain));
        std::vector<Box> countries;
        ScreenStandIn* map = AddCountries(screens.back().get(), &countries);
        app->widgetManager->AddWidget(map);
        auto* intro = new AnimationWidget(L"introduce_map", 0, 0, false);
        // The picture must be taken before the buttons are hidden and before the opening is added,
        // or it would lack the first or contain the second.
        Image* picture = app->widgetManager->RenderWidgetToImage(map);
        ASSERT_NE(picture, nullptr);
        auto* screenshot = new DynamicWidget(0, 0, picture, 1.0f);
        // The widget takes over the new picture and frees it when it goes.
        screenshot->ownsImage = 1;
        // The script works on this object and on the start values, so they are set before the
        // opening joins the screen and begins to run.
        intro->RegisterObject(L"screenshot", screenshot);
        intro->SetVariableFloat(L"start-x", c.centreX);
        intro->SetVariableFloat(L"start-y", c.centreY);
        // 80 / 600 is about 0.13, so the map starts at roughly an eighth of its size.
        intro->SetVariableFloat(L"start-scale", 80.0 / kScreenH);
        intro->zOrder = -1;
        // As the map does while it opens: its own buttons are not drawn.
        for (Widget* w : map->made)
            w->visible = 0;
        map->Keep(intro);
        Run(5);
        // Five updates in, the map must still be below half size; a script that ignored the start
        // scale would fail here.
        EXPECT_LT(screenshot->scaleX, 0.5f) << "the map starts small";
        if (c.shuts)
            Shot("introduce_map", 20);
        // The map's own picture under the picture of its buttons, in step with it.
        ASSERT_TRUE(intro->objectsByName.count(L"atlas"));
        const DynamicWidget* atlas = intro->objectsByName[L"atlas"];
        EXPECT_EQ(atlas->image, gImages[L"MapBackground"]);
        // First among the children, so the picture of the buttons is drawn over it.
        EXPECT_EQ(intro->widgets.front(), atlas);
        EXPECT_FLOAT_EQ(atlas->scaleX, screenshot->scaleX);
        EXPECT_FLOAT_EQ(atlas->x, screenshot->x);
        ASSERT_TRUE(RunUntil([&] { return !map->signals.empty(); }));
        EXPECT_EQ(map->signals, std::vector<std::wstring>{L"done-introducing"});
        // Both layers must end at full size in the top left corner, where they coincide with the
        // real map that then takes over.
        for (const DynamicWidget* part : {atlas, static_cast<const DynamicWidget*>(screenshot)}) {
            EXPECT_FLOAT_EQ(part->scaleX, 1.0f);
            EXPECT_FLOAT_EQ(part->x, 0.0f);
            EXPECT_FLOAT_EQ(part->y, 0.0f);
        }
        Run(5);
        // Without a way to shut, the opening simply stays; nothing is left to click, and the rest
        // of the loop does not apply.
        if (!c.shuts) {
            EXPECT_TRUE(Persists(*intro));
            EXPECT_TRUE(intro->buttonsByName.empty());
            continue;
        }
        ASSERT_EQ(intro->waitState, WaitDepress);
        ASSERT_TRUE(Click(*intro, L"shut"));
        // The second signal is the end of the shutting; the first is still in the list from the
        // opening.
        ASSERT_TRUE(RunUntil([&] { return map->signals.size() == 2; }));
        EXPECT_EQ(map->signals.back(), L"done-removing");
        // The picture's position is that of its unscaled frame, so its middle is x + 400 whatever
        // the scale. To end on the source at 60, 548, x has to come near -340 and y near 248.
        EXPECT_NEAR(screenshot->x + kScreenW / 2, c.centreX, 1.0f);
        EXPECT_NEAR(screenshot->y + kScreenH / 2, c.centreY, 1.0f);
    }
    ExpectNothingMissing();
}

TEST_F(MenuScriptsTest, NewCountryFliesOntoItsButtonAndGlowsThere)
{
    ASSERT_GE(gSets[0].size(), 2u);
    // The second country, because the first one is open from the start on an ordinary map and the
    // test needs one with a neighbour.
    const SetRecord& country = gSets[0][1];
    ScreenStandIn* map = Show(L"", ScreenStandIn::kPlain);
    // The second overlay: the large picture in the middle of the map, no script yet.
    auto* overlay = new AnimationWidget(L"", 0, 0, false);
    Image* large = gImages[L"map_" + country.name + L"_large"];
    ASSERT_NE(large, nullptr);
    // Centred on the screen by half the picture's size.
    auto* object = new DynamicWidget(kScreenW / 2 - large->width / 2, kScreenH / 2 - large->height / 2, large, 1.0f);
    overlay->RegisterObject(L"object", object);
    overlay->SetVariable(L"object-image", L"map_" + country.name + L"_large");
    overlay->zOrder = 1;
    map->Keep(overlay);
    Image* medallion = gImages[L"map_" + country.name + L"Up"];
    ASSERT_NE(medallion, nullptr);
    // The target is the middle of the country's button. Dividing by 2.0f keeps the half pixel of
    // an odd size.
    const float targetX = country.x + medallion->width / 2.0f, targetY = country.y + medallion->height / 2.0f;
    overlay->SetVariableFloat(L"target-x", targetX);
    overlay->SetVariableFloat(L"target-y", targetY);
    // Started last, once the object and the target are in place for it to use.
    overlay->StartByName(L"merge_country");
    // A few updates bring the announcement, if the script has one, onto the screen.
    Run(20);
    Shot("merge_country", 0);
    // The announcement lies clear of every country's button, which the map shows under it.
    if (const DynamicWidget* news = overlay->FindObjectByName(L"news")) {
        for (const SetRecord& set : gSets[0]) {
            // Apart means wholly to one side, above or below; touching edges are accepted. The
            // medallion of this country gives the size for all the buttons.
            const bool apart = news->x >= set.x + medallion->width || news->x + news->width <= set.x ||
                               news->y >= set.y + medallion->height || news->y + news->height <= set.y;
            EXPECT_TRUE(apart) << "the news (" << news->x << ", " << news->y << ", " << news->width << " x "
                               << news->height << ") lies over the button of " << std::string(set.name.begin(), set.name.end());
        }
    }
    ASSERT_TRUE(RunUntil([&] { return !map->signals.empty(); }));
    EXPECT_EQ(map->signals, std::vector<std::wstring>{L"merged-country"});
    // On the button, at the button's size.
    EXPECT_NEAR(object->x + object->width / 2.0f, targetX, 2.0f);
    EXPECT_NEAR(object->y + object->height / 2.0f, targetY, 2.0f);
    EXPECT_NEAR(object->scaleX * large->width, medallion->width, 2.0f);

    auto* button = ButtonWidget::ButtonWidgetFromImages(0, 0, L"map_" + country.name, L"", false);
    button->Move(static_cast<float>(country.x), static_cast<float>(country.y));
    map->Keep(button);
    auto* highlight = new AnimationWidget(L"new_set_highlight", 0, 0, false);
    // The glow is a child of the button, so it moves and goes with it.
    button->AddWidget(highlight);
    // Runs the full half minute, since the check is that the glow is still there at the end.
    Run(kBound);
    EXPECT_TRUE(Persists(*highlight)) << "the glow goes before the map does";
    EXPECT_TRUE(highlight->objectsByName.count(L"glow"));
    Shot("new_set_highlight");
    ExpectNothingMissing();
}

TEST_F(MenuScriptsTest, MapBookOpensAndShowsTheMap)
{
    ScreenStandIn* page = Show(L"", ScreenStandIn::kPlain);
    auto* book = new AnimationWidget(L"open_map_book", 12, 508, false);
    page->Keep(book);
    // The signal comes first and the end of the animation afterwards, so they are waited for
    // separately.
    ASSERT_TRUE(RunUntil([&] { return !page->signals.empty(); }));
    EXPECT_EQ(page->signals, std::vector<std::wstring>{L"show-map"});
    EXPECT_TRUE(RunUntil([&] { return book->IsFinished(); }));
    // The script has to remove its own book object before it ends.
    EXPECT_FALSE(book->objectsByName.count(L"book")) << "the open book stays on the page";
    ExpectNothingMissing();
}

// A screen transition runs over the old screen's picture and ends soon: until then it covers
// the new screen.
TEST_F(MenuScriptsTest, ScreenTransitionEndsSoon)
{
    // Built by hand, because the script needs the old screen's picture registered before it
    // starts.
    screens.push_back(std::make_unique<ScreenStandIn>(L"transition", ScreenStandIn::kPlain));
    ScreenStandIn* transition = screens.back().get();
    Image* picture = gImages[L"TitleBackground"];
    ASSERT_NE(picture, nullptr);
    transition->RegisterObject(L"screenshot", new DynamicWidget(0, 0, picture, 1.0f));
    app->widgetManager->AddWidget(transition);
    int updates = 0;
    // Has its own short limit in place of RunUntil's half minute, because the time taken is what
    // the test is about: 100 updates are one second.
    while (!transition->done && updates < 100) {
        Run(1);
        ++updates;
    }
    EXPECT_TRUE(transition->done) << "a transition of a second or more";
    // At the end the old picture must be fully transparent, or the change to the new screen would
    // show as a jump.
    EXPECT_FLOAT_EQ(transition->objectsByName[L"screenshot"]->opacity, 0.0f);
    ExpectNothingMissing();
}

// The extra collections' screen ends; its buttons then come, two to a row, clear of its words.
TEST_F(MenuScriptsTest, ExtraCollectionsScreenEndsClearOfTheCollectionsButtons)
{
    ScreenStandIn* screen = Show(L"select_set");
    // Waits for the end and not for an idle state, since this script has no buttons of its own to
    // wait for.
    ASSERT_TRUE(RunUntil([&] { return screen->done; }));
    std::vector<Box> boxes;
    for (size_t i = 0; i < gSets[1].size(); ++i) {
        // Two columns 200 apart and rows 60 apart. The fourth collection, i = 3, lies at 150 + 200
        // = 350 and 150 + 60 = 210.
        const int x = 150 + 200 * static_cast<int>(i % 2), y = 150 + 60 * static_cast<int>(i / 2);
        ButtonWidget* b = gGameApp->CreateButton(x, y, L"extra_set_number");
        // The label starts as a format; the number put into it counts from 1.
        b->label = SafeFormat(b->label, {static_cast<int>(i) + 1});
        screen->Keep(b);
        boxes.push_back(BoxOf(b, "collection " + std::to_string(i + 1)));
    }
    // The way back is part of the layout check too, so a text running down to the corner would be
    // noticed.
    ButtonWidget* quit = gGameApp->CreateButton(680, 500, L"extra_sets_quit");
    screen->Keep(quit);
    boxes.push_back(BoxOf(quit, "back"));
    // The scroll and the dimming of the atlas lie under everything.
    for (const auto& [name, object] : screen->objectsByName)
        if (name != L"sheet" && name != L"dim")
            boxes.push_back(BoxOf(object, "text " + Narrow(name)));
    ExpectInsideApart(boxes, "extra collections");
    Shot("select_set");
    ExpectNothingMissing();
}

// Each country's page: the button set, one button per puzzle (at most 26), the preview, the
// map and back buttons, all on the screen and apart. A set outside the atlas has no puzzles.
TEST_F(MenuScriptsTest, EveryPageOfPuzzlesHasOneButtonPerPuzzleOnTheScreen)
{
    // One page to check: its script, the place of its puzzles in the tables and how many buttons
    // to expect.
    struct Page {
        std::wstring script;
        int mode, set;
        size_t puzzles;
    };
    std::vector<Page> pages;
    // The pages follow from the content, so a new set without a script of its own name fails the
    // test.
    for (int mode = 0; mode < static_cast<int>(gSets.size()); ++mode)
        for (size_t set = 0; set < gSets[mode].size(); ++set)
            pages.push_back({gSets[mode][set].name + L"_select", mode, static_cast<int>(set),
                             gPuzzles[mode][set].size()});
    // Guards against content that loaded only in part, which would leave few pages to check.
    ASSERT_GE(pages.size(), 7u);
    // The fallback page belongs to no set. Index 99 lies beyond the real ones, so Select makes no
    // preview, and no puzzle buttons are expected.
    pages.push_back({L"default_select", 0, 99, 0});
    for (const Page& p : pages) {
        SCOPED_TRACE(Narrow(p.script));
        ASSERT_TRUE(Defined(p.script));
        ASSERT_LE(p.puzzles, 26u);
        ScreenStandIn* page = Show(p.script, ScreenStandIn::kSelect, p.mode, p.set);
        // The page has to come to rest first, because its commands may be spread over many
        // updates.
        ASSERT_TRUE(RunUntil([&] { return Persists(*page); }));
        // A second "use" would change the pictures halfway through the buttons.
        EXPECT_EQ(std::count(page->commands.begin(), page->commands.end(), L"use"), 1);
        EXPECT_EQ(page->buttonSet, L"PuzzleButton");
        EXPECT_EQ(page->puzzleButtons.size(), p.puzzles);
        EXPECT_EQ(page->mapButtons.size(), 1u);
        EXPECT_EQ(page->quitButtons.size(), 1u);
        ASSERT_EQ(std::count(page->commands.begin(), page->commands.end(), L"puzzle-pos"), 1);
        // The preview (the largest, 20 x 20) centred on the position, with its texts above
        // and below.
        Image* frame = gImages[L"SmallGrid20"];
        ASSERT_NE(frame, nullptr);
        std::vector<Box> boxes = page->puzzleButtons;
        // Checks the space for the largest preview and not the one that was made. It reaches 24
        // above the position and 60 below the frame, which gives a height of frame + 24 + 60.
        boxes.push_back({page->previewX - frame->width / 2.0f, page->previewY - 24, frame->width,
                         frame->height + 24 + 60, "preview"});
        boxes.insert(boxes.end(), page->mapButtons.begin(), page->mapButtons.end());
        boxes.insert(boxes.end(), page->quitButtons.begin(), page->quitButtons.end());
        ExpectInsideApart(boxes, Narrow(p.script));
        if (p.script == L"meadow_select" || p.script == L"curios_select")
            Shot(Narrow(p.script));
        // Clears the page, so that the next one is not measured or pictured on top of it.
        screens.clear();
    }
    ExpectNothingMissing();
}

// A first arrival tells the country's words on its card over the page of puzzles, whose own
// line of them stays out of sight meanwhile: an opaque picture of the whole screen lies over
// the page while the card's words show.
TEST_F(MenuScriptsTest, FirstArrivalsEndByThemselves)
{
    ASSERT_TRUE(Defined(gSets[0][0].name + L"_intro")) << "the first country has no arrival";
    for (int mode = 0; mode < static_cast<int>(gSets.size()); ++mode)
        for (const SetRecord& set : gSets[mode]) {
            const std::wstring script = set.name + L"_intro";
            // Arrivals are optional for the other countries, so a missing one is passed over.
            if (!Defined(script))
                continue;
            SCOPED_TRACE(Narrow(script));
            ScreenStandIn* page = Show(set.name + L"_select", ScreenStandIn::kSelect, mode, 0);
            auto* arrival = new IntroAnimation(script);
            // Kept because the arrival may be deleted once it is complete, after which only its id
            // can be used.
            const int id = arrival->serial;
            page->AddWidget(arrival);
            if (set.name == gSets[0][0].name)
                Shot("arrival_" + Narrow(set.name), 200);
            bool told = false;
            // The condition also does the checking, on each update. It ends the wait when the
            // arrival is complete. If the words are seen uncovered it ends the wait as well,
            // having reported the failure, so that the same failure is not repeated for each
            // further update.
            EXPECT_TRUE(RunUntil([&] {
                // Asked first, so that the arrival is not touched after its end.
                if (std::count(page->completed.begin(), page->completed.end(), id) > 0)
                    return true;
                DynamicWidget* words = arrival->FindObjectByName(L"story");
                // Words that are still almost transparent do not count as showing, which gives the
                // card time to cover the page.
                if (words && words->visible && words->opacity > 0.1f) {
                    told = true;
                    bool covered = false;
                    // A cover is a visible picture other than the words, at least 0.99 opaque,
                    // starting at or before the top left corner and at least 800 x 600 large.
                    for (const auto& [name, object] : arrival->objectsByName)
                        covered = covered || (object != words && object->image && object->visible &&
                                              object->opacity >= 0.99f && object->x <= 0 && object->y <= 0 &&
                                              object->image->width >= 800 && object->image->height >= 600);
                    EXPECT_TRUE(covered) << "the page's own words show beside the card's";
                    return !covered;
                }
                return false;
            }));
            // Without words the cover check never runs, so an arrival without them has to fail
            // here.
            EXPECT_TRUE(told) << "the card tells no words";
            screens.clear();
        }
    ExpectNothingMissing();
}

// The intros before the puzzles the constants name: the tips box and "ok" on each.
TEST_F(MenuScriptsTest, LevelIntrosOfferOkAndTheTipsBox)
{
    int intros = 0;
    // Sets before the last one named have an intro for every puzzle; the last has them only up to
    // the given count. With a last set of 2 and a count of 3, sets 0 and 1 are covered whole, and
    // set 2 for puzzles 0, 1 and 2.
    for (int set = 0; set <= MaxIntroSet() && set < static_cast<int>(gPuzzles[0].size()); ++set) {
        const int last = set < MaxIntroSet() ? static_cast<int>(gPuzzles[0][set].size()) : MaxIntroPuzzle();
        for (int puzzle = 0; puzzle < last && puzzle < static_cast<int>(gPuzzles[0][set].size()); ++puzzle, ++intros) {
            // Script names count from 1 while the indices count from 0: set 2, puzzle 0 is
            // "intro-3-1".
            const std::wstring script = L"intro-" + std::to_wstring(set + 1) + L"-" + std::to_wstring(puzzle + 1);
            SCOPED_TRACE(Narrow(script));
            ASSERT_TRUE(Defined(script));
            ScreenStandIn* intro = Show(script, ScreenStandIn::kIntro);
            ASSERT_TRUE(RunUntil([&] { return Persists(*intro); }));
            // Exactly one command, so an intro has one tips box and not two.
            EXPECT_EQ(intro->commands, std::vector<std::wstring>{L"checkbox"});
            ASSERT_NE(intro->checkbox, nullptr);
            std::vector<Box> boxes = ButtonBoxes(*intro);
            boxes.push_back(BoxOf(intro->checkbox, "tips box"));
            // The backgrounds lie under everything and would overlap each of the other boxes, so
            // they are left out.
            for (const auto& [name, object] : intro->objectsByName)
                if (name != L"sheet" && name != L"backdrop" && name != L"dim")
                    boxes.push_back(BoxOf(object, Narrow(name)));
            ExpectInsideApart(boxes, Narrow(script));
            if (puzzle == 0 || puzzle == 3)
                Shot(Narrow(script));
            // The click goes through the mouse, so it also shows that nothing covers the button.
            ASSERT_TRUE(Click(*intro, L"ok"));
            EXPECT_EQ(intro->requests, std::vector<std::wstring>{L"ok"});
            screens.clear();
        }
    }
    // With constants that name no puzzle the loops would do nothing and the test would pass empty.
    EXPECT_GT(intros, 0);
    ExpectNothingMissing();
}

// A finished country shows its puzzles and the map button, then opens the book; the last
// one instead runs to its end, where the credits follow.
TEST_F(MenuScriptsTest, FinishedCountriesShowTheirPuzzlesThenOpenTheBookOrEnd)
{
    const size_t countries = gSets[0].size();
    ASSERT_GT(countries, 1u);
    for (size_t set = 0; set < countries; ++set) {
        const std::wstring script = gSets[0][set].name + L"_finished";
        SCOPED_TRACE(Narrow(script));
        ASSERT_TRUE(Defined(script));
        const bool last = set + 1 == countries;
        std::map<std::wstring, std::wstring> variables;
        // Only a country with a successor gets the variable; the last page has to run without it.
        if (!last)
            variables[L"next-set"] = gSets[0][set + 1].name;
        ScreenStandIn* page = Show(script, ScreenStandIn::kFinished, 0, static_cast<int>(set), variables);
        // A picture of the laid-out page, 400 updates in. The wait below still works if the page
        // has reached its end by then, because what it did stays noted.
        if (set == 0 || last)
            Shot(Narrow(script), 400);
        // Two ends are possible, and either stops the wait: the script is done, or opening the
        // book was its latest command. The checks below then decide which one was right for this
        // country.
        ASSERT_TRUE(RunUntil([&] {
            return page->done || (!page->commands.empty() && page->commands.back() == L"open-book");
        }));
        EXPECT_EQ(std::count(page->commands.begin(), page->commands.end(), L"use"), 1);
        EXPECT_EQ(page->puzzleButtons.size(), gPuzzles[0][set].size());
        EXPECT_EQ(page->done, last);
        // The last country has no map to lead to, so it must have neither the book nor the map
        // button.
        EXPECT_EQ(std::count(page->commands.begin(), page->commands.end(), L"open-book"), last ? 0 : 1);
        EXPECT_EQ(page->mapButtons.size(), last ? 0u : 1u);
        std::vector<Box> boxes = page->puzzleButtons;
        boxes.insert(boxes.end(), page->mapButtons.begin(), page->mapButtons.end());
        ExpectInsideApart(boxes, Narrow(script));
        screens.clear();
    }
    ExpectNothingMissing();
}

// What the menu scripts name as written (a value naming a variable aside) is in the content:
// pictures, button sets, fonts, sounds, music and the scripts they call or play.
TEST_F(MenuScriptsTest, NamesWrittenInTheScriptsExist)
{
    std::vector<contentcheck::Entry> entries;
    for (const char* file : {"scripts/menus.xml", "scripts/map.xml", "scripts/select.xml", "scripts/intros.xml"}) {
        std::vector<contentcheck::Entry> read = contentcheck::ReadEntries(file);
        ASSERT_FALSE(read.empty()) << file;
        entries.insert(entries.end(), read.begin(), read.end());
    }
    // Variables: what the screens set, what variable commands fill, what "call" and "define" pass.
    std::set<std::wstring> variables{L"start-x", L"start-y", L"start-scale", L"target-x", L"target-y",
                                     L"object-image", L"time", L"version", L"next-set", L"lock-extra-puzzles",
                                     L"puzzles"};
    // A first pass over all the files, since a script may use a variable that another file fills.
    for (const contentcheck::Entry& e : entries) {
        if (e.element == L"animation" || e.element == L"include")
            continue;
        // A name attribute on other elements is taken as a variable; on a sound or on music it
        // names content and is checked below.
        if (e.attributes.count(L"name") && e.element != L"sound" && e.element != L"play-music")
            variables.insert(e.Get(L"name"));
        // Apart from the script's own name, the attributes of these two elements are parameters,
        // known by name inside the script they reach.
        if (e.element == L"call" || e.element == L"define")
            for (const auto& [attribute, value] : e.attributes)
                if (attribute != L"animation")
                    variables.insert(attribute);
    }
    // Skips empty values and variables. It compares with the names from the start of the test and
    // does not look into the tables, so the check itself adds nothing to them.
    auto expect = [&](const std::wstring& value, const char* table, const std::wstring& name) {
        if (value.empty() || variables.count(value))
            return;
        EXPECT_TRUE(names[table].count(name)) << "no " << table << " \"" << Narrow(name) << "\"";
    };
    for (const contentcheck::Entry& e : entries) {
        if (e.element == L"add" || e.element == L"replace" || e.element == L"set-mask")
            expect(e.Get(L"image"), "picture", e.Get(L"image"));
        // A button's type is the stem of its picture set: "MapButton" needs the picture
        // "MapButtonUp". The "menu" type is left out, as it names no such set.
        if (e.element == L"add" && e.attributes.count(L"button") && e.Get(L"type") != L"menu")
            expect(e.Get(L"type"), "picture", e.Get(L"type") + L"Up");
        for (const wchar_t* font : {L"font", L"font-over", L"font-down", L"font-disabled"})
            expect(e.Get(font), "font", e.Get(font));
        if (e.element == L"sound" || e.element == L"start-soundloop")
            expect(e.Get(L"name"), "sound", e.Get(L"name"));
        for (const wchar_t* sound : {L"sound-down", L"sound-over"})
            expect(e.Get(sound), "sound", e.Get(sound));
        if (e.element == L"play-music")
            expect(e.Get(L"name"), "music", e.Get(L"name"));
        // These elements start another script by name, so a misspelt one is found here even if its
        // branch is rarely played.
        if (e.element == L"call" || e.element == L"play" || e.element == L"overlay" || e.element == L"load-after")
            expect(e.Get(L"animation"), "script", e.Get(L"animation"));
    }
}

} // namespace
