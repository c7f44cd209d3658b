// The bundled content, read from the built main.pak as the program reads it: every XML file
// parses; every picture, font, sound and music track the catalogues name loads with the
// program's own readers; the names the engine asks for exist in their table with the right
// kind and in a group loaded early enough; the pictures have the sizes the screens assume.
// A new name the code uses goes into kNeeded, a new size assumption into kShapes.
#include "framework/Parser.h"
#include "framework/PakInterface.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/ImageFont.h"
#include "sound/BassMusicInterface.h"
#include "tests/graphics/fonts/FontTestSupport.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/ContentEntries.h"

#include "engine/content/ContentTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifdef OVL_MAIN_PAK_PATH

namespace {

using contentcheck::Entry;
using contentcheck::Recorder;

// The syntax errors reported while it lives.
struct ParseErrors {
    static std::vector<std::wstring>& List()
    {
        static std::vector<std::wstring> list;
        return list;
    }
    ParseErrors()
    {
        List().clear();
        gParserFatalErrorHook = [](const std::wstring& text) { List().push_back(text); };
    }
    ~ParseErrors() { gParserFatalErrorHook = nullptr; }
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class ContentCheck : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pak.AddArchive(OVL_MAIN_PAK_PATH)); }

    // The entries of properties/<name>, and no syntax error in it.
    std::vector<Entry> Read(const std::string& name)
    {
        ParseErrors errors;
        std::vector<Entry> entries = contentcheck::ReadEntries(name);
        for (const std::wstring& e : ParseErrors::List())
            ADD_FAILURE() << name << ": " << Narrow(e);
        EXPECT_FALSE(entries.empty()) << name << " is missing or empty";
        return entries;
    }

    // animations.xml and the files it includes, transitively, in loading order.
    std::vector<std::pair<std::string, std::vector<Entry>>> Scripts()
    {
        std::vector<std::pair<std::string, std::vector<Entry>>> files;
        std::vector<std::string> names{"animations.xml"};
        for (size_t i = 0; i < names.size() && i < 100; ++i) {
            files.emplace_back(names[i], Read(names[i]));
            for (const Entry& e : files.back().second)
                if (e.element == L"include")
                    names.push_back(Narrow(e.Get(L"file")));
        }
        return files;
    }

    // The archive's files under a folder with an extension, as the archive spells them.
    std::vector<std::string> Files(const std::string& folder, const std::string& extension)
    {
        std::vector<std::string> files;
        for (const auto& [key, entry] : pak.entries) {
            const std::string& name = entry.fileName;
            if (name.rfind(folder, 0) == 0 && name.size() > extension.size() &&
                name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
                files.push_back(name);
        }
        return files;
    }

    static std::unique_ptr<ImageData> Picture(const std::string& path)
    {
        return std::unique_ptr<ImageData>(LoadImageData(path, false));
    }

    PakInterface pak;
};

enum Kind { IMAGE, SOUND, MUSIC, FONT, INT, REAL, TEXT, SCRIPT };
enum When { EARLY, KEPT, ANY }; // EARLY: intro or persistent; KEPT: persistent

struct Needed {
    Kind kind;
    const wchar_t* name;
    When when;
};

// What the engine's screens, dialogs and controls ask for by name, and the groups they need:
// the logo, splash and title screens run before the game group is loaded, and the cursors,
// buttons and dialogs are used for the whole run.
const Needed kNeeded[] = {
    {IMAGE, L"custom_pointer", KEPT}, {IMAGE, L"custom_hand", KEPT}, {IMAGE, L"custom_dragging", KEPT},
    {IMAGE, L"custom_text", KEPT}, {IMAGE, L"custom_no", KEPT},
    {IMAGE, L"T", EARLY}, {IMAGE, L"R", EARLY}, {IMAGE, L"A", EARLY}, {IMAGE, L"V", EARLY}, {IMAGE, L"O", EARLY},
    {IMAGE, L"R_Tilt", EARLY}, {IMAGE, L"V_Tilt", EARLY}, {IMAGE, L"Ball", EARLY}, {IMAGE, L"Trail", EARLY},
    {IMAGE, L"TravokTM", EARLY},
    {IMAGE, L"TitleBackground", KEPT}, {IMAGE, L"GameLogo", EARLY}, {IMAGE, L"Loadingbar_base", EARLY},
    {IMAGE, L"Loadingbar_Top", EARLY},
    {IMAGE, L"PlayGameUp", KEPT}, {IMAGE, L"PlayGameOver", KEPT}, {IMAGE, L"PlayGameDown", KEPT},
    {IMAGE, L"PlayGameDisabled", KEPT},
    {IMAGE, L"Dialog", KEPT}, {IMAGE, L"CloseButtonUp", KEPT}, {IMAGE, L"CloseButtonOver", KEPT},
    {IMAGE, L"CloseButtonDown", KEPT}, {IMAGE, L"CloseButtonDisabled", KEPT},
    {IMAGE, L"ButtonUp", KEPT}, {IMAGE, L"ButtonOver", KEPT}, {IMAGE, L"ButtonDown", KEPT},
    {IMAGE, L"ButtonDisabled", KEPT},
    {IMAGE, L"Slider", ANY}, {IMAGE, L"Slider_Thumb", ANY}, {IMAGE, L"Checkbox", ANY},
    {IMAGE, L"Checkbox_hover", ANY}, {IMAGE, L"Checkbox_checked", ANY}, {IMAGE, L"Checkbox_Checked_hover", ANY},
    {SOUND, L"whoosh", EARLY}, {SOUND, L"bounce", EARLY}, {SOUND, L"land", EARLY},
    {SOUND, L"Button", KEPT}, {SOUND, L"Highlight", KEPT}, {SOUND, L"Beep", ANY},
    {MUSIC, L"title", ANY},
    {FONT, L"button", ANY}, {FONT, L"button_over", ANY}, {FONT, L"button_down", ANY}, {FONT, L"large", ANY},
    {FONT, L"menu", ANY}, {FONT, L"small", ANY}, {FONT, L"medium_outline", ANY},
    {INT, L"logging", ANY}, {INT, L"opacity_threshold", ANY}, {INT, L"dialog_title_y", ANY},
    {INT, L"close-x", ANY}, {INT, L"close-y", ANY}, {INT, L"confirm_button_y", ANY},
    {INT, L"notice_button_y", ANY}, {INT, L"dialog_text_x", ANY}, {INT, L"justification", ANY},
    {INT, L"button-text-offset", ANY},
    {REAL, L"button_fade_in", ANY}, {REAL, L"button_fade_out", ANY}, {REAL, L"dialog_fade_speed", ANY},
    {TEXT, L"paused", ANY}, {TEXT, L"quit_title", ANY}, {TEXT, L"quit_text", ANY}, {TEXT, L"quit_confirm", ANY},
    {TEXT, L"quit_cancel", ANY}, {TEXT, L"notice_button", ANY},
    {SCRIPT, L"popup_intro", ANY}, {SCRIPT, L"popup_outro", ANY},

    // The game's screens: the play screen, its grids, the name entry, the player selection,
    // the map, the puzzle selection and the options.
    {IMAGE, L"hud_box", ANY}, {IMAGE, L"time_placard", ANY}, {IMAGE, L"brushcursor_button", ANY},
    {IMAGE, L"shovelcursor_button", ANY}, {IMAGE, L"cursor_buttonoutline", ANY}, {IMAGE, L"jar_back", ANY},
    {IMAGE, L"jar_front", ANY}, {IMAGE, L"HintUp", ANY}, {IMAGE, L"GridNumbers", ANY},
    {IMAGE, L"Grid5", ANY}, {IMAGE, L"Grid5Highlight", ANY}, {IMAGE, L"Grid5HighlightX", ANY},
    {IMAGE, L"Grid10", ANY}, {IMAGE, L"Grid10Highlight", ANY}, {IMAGE, L"Grid10HighlightX", ANY},
    {IMAGE, L"Grid15", ANY}, {IMAGE, L"Grid15Highlight", ANY}, {IMAGE, L"Grid15HighlightX", ANY},
    {IMAGE, L"Grid20", ANY}, {IMAGE, L"Grid20Highlight", ANY}, {IMAGE, L"Grid20HighlightX", ANY},
    {IMAGE, L"SmallGrid5", ANY}, {IMAGE, L"SmallGrid10", ANY}, {IMAGE, L"SmallGrid15", ANY},
    {IMAGE, L"SmallGrid20", ANY},
    {IMAGE, L"EnterName", ANY}, {IMAGE, L"EnterNameOkUp", ANY}, {IMAGE, L"ProfileButtonUp", ANY},
    {IMAGE, L"ProfileButtonOver", ANY}, {IMAGE, L"ProfileButtonDown", ANY}, {IMAGE, L"ProfileButtonOkUp", ANY},
    {IMAGE, L"MapButtonUp", ANY}, {IMAGE, L"PuzzleButtonUp", ANY}, {IMAGE, L"map_unknown", ANY},
    {IMAGE, L"map_meadowUp", ANY}, {IMAGE, L"map_coastUp", ANY}, {IMAGE, L"map_dunesUp", ANY},
    {IMAGE, L"map_peaksUp", ANY}, {IMAGE, L"map_spiresUp", ANY},
    {IMAGE, L"map_meadow_large", ANY}, {IMAGE, L"map_coast_large", ANY}, {IMAGE, L"map_dunes_large", ANY},
    {IMAGE, L"map_peaks_large", ANY}, {IMAGE, L"map_spires_large", ANY},
    {IMAGE, L"IconMusicVolume", ANY}, {IMAGE, L"IconSoundVolume", ANY}, {IMAGE, L"IconMouseSpeed", ANY},
    {SOUND, L"reveal5", ANY}, {SOUND, L"reveal10", ANY}, {SOUND, L"reveal15", ANY}, {SOUND, L"reveal20", ANY},
    {MUSIC, L"meadow", ANY}, {MUSIC, L"coast", ANY}, {MUSIC, L"dunes", ANY}, {MUSIC, L"peaks", ANY},
    {MUSIC, L"spires", ANY}, {MUSIC, L"curios", ANY}, {MUSIC, L"festival", ANY},
    {MUSIC, L"puzzle_select", ANY}, {MUSIC, L"extra_puzzles", ANY},
    {FONT, L"button2", ANY}, {FONT, L"button2_over", ANY},
    {INT, L"jar_front_dx", ANY}, {INT, L"jar_front_dy", ANY}, {INT, L"puzzle_select_music", ANY},
    {INT, L"extra_puzzles_music", ANY},
};

// Sizes the screens' layouts assume; 0 leaves a bound open.
struct Shape {
    const char* path;
    int minWidth, maxWidth, minHeight, maxHeight;
    int cels; // equal cels side by side
    const char* why;
};
const Shape kShapes[] = {
    {"splash", 800, 800, 600, 600, 1, "a distributor card covers the screen"},
    {"splash2", 800, 800, 600, 600, 1, "a distributor card covers the screen"},
    {"images/title/TitleBackground", 800, 800, 600, 600, 1, "the title screen's background"},
    {"images/logo/T", 60, 100, 90, 110, 1, "logo letters are about 100 tall and 84 to 91 apart"},
    {"images/logo/R", 60, 100, 90, 110, 1, "logo letters are about 100 tall and 84 to 91 apart"},
    {"images/logo/A", 60, 100, 90, 110, 1, "logo letters are about 100 tall and 84 to 91 apart"},
    {"images/logo/V", 60, 100, 90, 110, 1, "logo letters are about 100 tall and 84 to 91 apart"},
    {"images/logo/O", 60, 100, 90, 110, 1, "logo letters are about 100 tall and 84 to 91 apart"},
    {"images/logo/R_Tilt", 60, 100, 90, 110, 1, "a struck letter replaces its letter"},
    {"images/logo/V_Tilt", 60, 100, 90, 110, 1, "a struck letter replaces its letter"},
    {"images/logo/Ball", 240, 330, 90, 110, 3, "the ball meets the letters' tops at its landing heights"},
    {"images/logo/Trail", 409, 629, 1, 373, 1, "the trail is uncovered up to 408 and then downwards"},
    {"images/logo/TravokTM", 20, 148, 10, 100, 1, "the tag stands right of the resting ball, on screen"},
    {"images/cursors/custom_pointer", 32, 32, 32, 32, 1, "cursor pictures are 32 x 32"},
    {"images/cursors/custom_hand", 32, 32, 32, 32, 1, "cursor pictures are 32 x 32"},
    {"images/cursors/custom_dragging", 32, 32, 32, 32, 1, "cursor pictures are 32 x 32"},
    {"images/cursors/custom_text", 32, 32, 32, 32, 1, "cursor pictures are 32 x 32"},
    {"images/cursors/custom_no", 32, 32, 32, 32, 1, "cursor pictures are 32 x 32"},
    {"images/ui/Dialog", 440, 800, 520, 600, 1, "the options dialog's buttons reach y 478, over the paper"},
    {"images/ui/Slider", 3, 0, 1, 0, 3, "the track's three cels are equal"},
    {"images/play/hud_box", 150, 194, 420, 500, 1, "the HUD box is right-aligned from y 100 and holds the options button at 510"},
    {"images/play/time_placard", 150, 166, 60, 100, 1, "the placard's texts are centred 79 from the right edge, above the box"},
    {"images/play/HintUp", 20, 45, 20, 60, 1, "four hint icons stand 45 pixels apart in the box"},
    {"images/play/brushcursor_button", 20, 41, 20, 60, 1, "the shovel's outline, 11 beyond its button at x 748, ends on screen"},
    {"images/play/shovelcursor_button", 20, 41, 20, 60, 1, "the shovel's outline, 11 beyond its button at x 748, ends on screen"},
    {"images/play/jar_back", 0, 0, 1, 0, 5, "the hint jar's cels"},
    {"images/play/jar_front", 0, 0, 1, 0, 13, "the mistake jar's cels"},
    {"images/map/MapBackground", 800, 800, 600, 600, 1, "the map covers the screen"},
    {"images/play/PlayBackground", 800, 800, 600, 600, 1, "the play screen's page covers the screen"},
    {"images/menu/EnterName", 316, 800, 106, 600, 1, "the name field reaches x 226 and the ok button's right edge x 308"},
    {"images/menu/ProfileButtonUp", 100, 440, 20, 42, 1, "the player slots are 42 pixels apart"},
};

TEST_F(ContentCheck, EveryXMLFileParses)
{
    const std::vector<std::string> files = Files("properties\\", ".xml");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        Read(file.substr(std::strlen("properties\\")));
}

TEST_F(ContentCheck, NamesTheEngineUsesExistWithTheirKindAndGroup)
{
    // name -> group, per kind, from the catalogues.
    std::map<Kind, std::map<std::wstring, int>> have;
    for (const Entry& e : Read("assets.xml")) {
        if (e.element == L"image" || e.element == L"alias")
            have[IMAGE][e.Get(L"name")] = e.group;
        else if (e.element == L"sound")
            have[SOUND][e.Get(L"name")] = e.group;
        else if (e.element == L"music")
            have[MUSIC][e.Get(L"name")] = e.group;
    }
    for (const Entry& e : Read("fonts.xml"))
        if (e.element == L"font")
            have[FONT][e.Get(L"name")] = ANY;
    for (const Entry& e : Read("constants.xml")) {
        if (e.element == L"int" || e.element == L"sound" || e.element == L"music" || e.element == L"voice")
            have[INT][e.Get(L"tag")] = ANY;
        else if (e.element == L"real")
            have[REAL][e.Get(L"tag")] = ANY;
    }
    for (const auto& [file, entries] : Scripts())
        for (const Entry& e : entries)
            if (e.element == L"animation")
                have[SCRIPT][e.Get(L"name")] = ANY;
    for (const Entry& e : Read("localization.xml")) {
        if (e.element == L"id")
            have[TEXT][e.Get(L"tag")] = ANY;
        else if (e.element == L"pair") {
            have[TEXT][e.Get(L"tag") + L"_title"] = ANY;
            have[TEXT][e.Get(L"tag") + L"_text"] = ANY;
        }
    }

    for (const Needed& n : kNeeded) {
        auto found = have[n.kind].find(n.name);
        if (found == have[n.kind].end()) {
            ADD_FAILURE() << Narrow(n.name) << " is missing (kind " << n.kind << ")";
            continue;
        }
        if (n.when == EARLY) {
            EXPECT_LE(found->second, 1) << Narrow(n.name) << " is used before the game group is loaded";
        }
        if (n.when == KEPT) {
            EXPECT_EQ(found->second, 1) << Narrow(n.name) << " is used for the whole run";
        }
    }
}

// The dialogs' opening and closing scripts run over a picture of the dialog named
// "screenshot", and the dialog waits for them to end: they address nothing else and never
// persist.
TEST_F(ContentCheck, PopupScriptsAddressTheScreenshotAndEnd)
{
    for (const auto& [file, entries] : Scripts()) {
        std::wstring current;
        for (const Entry& e : entries) {
            if (e.element == L"animation") {
                current = e.Get(L"name");
                continue;
            }
            if (current != L"popup_intro" && current != L"popup_outro")
                continue;
            EXPECT_NE(e.element, L"persist") << Narrow(current) << " must end";
            EXPECT_NE(e.element, L"click") << Narrow(current) << " must end by itself";
            if (e.attributes.count(L"id")) {
                EXPECT_EQ(e.Get(L"id"), L"screenshot") << Narrow(current) << " addresses another object";
            }
        }
    }
}

TEST_F(ContentCheck, ConstantsAreNumbersOfTheirKind)
{
    for (const Entry& e : Read("constants.xml")) {
        const std::wstring value = e.Get(L"value");
        if (e.element == L"int") {
            size_t start = !value.empty() && value[0] == L'-' ? 1 : 0;
            EXPECT_TRUE(value.size() > start && value.find_first_not_of(L"0123456789", start) == std::wstring::npos)
                << Narrow(e.Get(L"tag")) << " = \"" << Narrow(value) << "\" is not an integer";
        } else if (e.element == L"real") {
            EXPECT_TRUE(WStringToFloatValue(value) != 0.0f || value == L"0" || value == L"0.0")
                << Narrow(e.Get(L"tag")) << " = \"" << Narrow(value) << "\" is not a number";
        }
    }
}

// A "sound" or "music" constant holds the id of the track its value names; a misspelt name
// would play another track without a word.
TEST_F(ContentCheck, SoundAndMusicConstantsNameCataloguedTracks)
{
    std::map<std::wstring, std::set<std::wstring>> tracks;
    for (const Entry& e : Read("assets.xml"))
        if (e.element == L"sound" || e.element == L"music")
            tracks[e.element].insert(e.Get(L"name"));
    for (const Entry& e : Read("constants.xml"))
        if (e.element == L"sound" || e.element == L"music") {
            EXPECT_TRUE(tracks[e.element].count(e.Get(L"value")))
                << Narrow(e.Get(L"tag")) << " names the " << Narrow(e.element) << " \"" << Narrow(e.Get(L"value"))
                << "\", which assets.xml lacks";
        }
}

TEST_F(ContentCheck, EveryCataloguedPictureLoadsWithItsCels)
{
    std::set<std::wstring> names;
    for (const Entry& e : Read("assets.xml")) {
        if (e.element != L"image")
            continue;
        const std::wstring name = e.Get(L"name");
        EXPECT_TRUE(names.insert(name).second) << Narrow(name) << " twice";
        const std::string path = e.AssetPath();
        auto picture = Picture(path);
        if (!picture) {
            ADD_FAILURE() << path << " does not load";
            continue;
        }
        const int cols = e.attributes.count(L"cols") ? std::stoi(e.Get(L"cols")) : 1;
        const int rows = e.attributes.count(L"rows") ? std::stoi(e.Get(L"rows")) : 1;
        EXPECT_EQ(picture->width % cols, 0) << path << ": cels of unequal width";
        EXPECT_EQ(picture->height % rows, 0) << path << ": cels of unequal height";
    }

    // The states of a button set are drawn in one place: they must be one size.
    for (const std::wstring& name : names) {
        if (name.size() < 3 || name.compare(name.size() - 2, 2, L"Up") != 0)
            continue;
        const std::wstring base = name.substr(0, name.size() - 2);
        std::string folder;
        for (const Entry& e : Read("assets.xml"))
            if (e.Get(L"name") == name)
                folder = Narrow(e.Get(L"path")) + "/";
        auto up = Picture(folder + Narrow(name));
        ASSERT_TRUE(up);
        for (const wchar_t* state : {L"Over", L"Down", L"Disabled"}) {
            auto other = Picture(folder + Narrow(base + state));
            ASSERT_TRUE(other) << Narrow(base + state) << " is missing from the button set";
            EXPECT_EQ(other->width, up->width) << Narrow(base + state);
            EXPECT_EQ(other->height, up->height) << Narrow(base + state);
        }
    }
}

TEST_F(ContentCheck, PicturesHaveTheSizesTheScreensAssume)
{
    for (const Shape& s : kShapes) {
        auto picture = Picture(s.path);
        if (!picture) {
            ADD_FAILURE() << s.path << " does not load";
            continue;
        }
        EXPECT_GE(picture->width, s.minWidth) << s.path << ": " << s.why;
        if (s.maxWidth) {
            EXPECT_LE(picture->width, s.maxWidth) << s.path << ": " << s.why;
        }
        EXPECT_GE(picture->height, s.minHeight) << s.path << ": " << s.why;
        if (s.maxHeight) {
            EXPECT_LE(picture->height, s.maxHeight) << s.path << ": " << s.why;
        }
        EXPECT_EQ(picture->width % s.cels, 0) << s.path << ": " << s.why;
    }
}

// The grids' pictures work together: the cell is the highlight's width, the grid picture is
// the cells in a 6-pixel frame, the clues must stay on screen above and left of the grid's
// fixed place, a clue number fits the smallest cell, and a preview frame is its cells in a
// 3-pixel border.
TEST_F(ContentCheck, GridPicturesFitTheirCellsAndTheScreen)
{
    struct Size {
        int n, position;
    };
    int smallestCell = 1 << 30;
    for (const Size& s : {Size{5, 209}, Size{10, 190}, Size{15, 200}, Size{20, 200}}) {
        const std::string grid = "images/grid/Grid" + std::to_string(s.n);
        auto highlight = Picture(grid + "Highlight");
        auto hole = Picture(grid + "HighlightX");
        auto background = Picture(grid);
        auto preview = Picture("images/grid/SmallGrid" + std::to_string(s.n));
        ASSERT_TRUE(highlight && hole && background && preview) << grid;
        const int cell = highlight->width;
        smallestCell = std::min(smallestCell, cell);
        EXPECT_EQ(highlight->height, cell) << grid << "Highlight";
        EXPECT_EQ(hole->width, cell) << grid << "HighlightX is drawn where the highlight is";
        EXPECT_EQ(hole->height, cell) << grid << "HighlightX";
        EXPECT_EQ(background->width, s.n * cell + 12) << grid << ": the cells in a 6-pixel frame";
        EXPECT_EQ(background->height, s.n * cell + 12) << grid;
        // At most (n + 1) / 2 clues in a line: they stack up and left from the grid's corner.
        EXPECT_GE(s.position - (s.n + 1) / 2 * cell, 0) << grid << ": the longest clue list leaves the screen";
        EXPECT_LE(s.position + s.n * cell, 600) << grid << ": the grid's last row leaves the screen";
        EXPECT_EQ(preview->width, preview->height) << "SmallGrid" << s.n;
        EXPECT_GT(preview->width, 6 + s.n) << "SmallGrid" << s.n << ": cells in a 3-pixel border";
    }
    auto numbers = Picture("images/grid/GridNumbers");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->width % 20, 0) << "GridNumbers: 20 lengths";
    EXPECT_EQ(numbers->height % 12, 0) << "GridNumbers: 3 looks for each of 4 sizes";
    EXPECT_LE(numbers->width / 20, smallestCell) << "a clue number is wider than the smallest cell";
    EXPECT_LE(numbers->height / 12, smallestCell) << "a clue number is taller than the smallest cell";

    auto tool = Picture("images/play/brushcursor_button");
    auto outline = Picture("images/play/cursor_buttonoutline");
    ASSERT_TRUE(tool && outline);
    EXPECT_EQ(outline->width, tool->width + 22) << "the outline frames the tool 11 pixels out";
    EXPECT_EQ(outline->height, tool->height + 22) << "the outline frames the tool 11 pixels out";
}

// A jar of F frames fills by U units (hints or mistakes of a grid size in game.xml): with F <= U
// each frame takes U / F units, else each unit F / U frames. The hint jar shows frame
// level / (U / F) - 1, so F must divide U or U divide F, or the full jar shows a frame it lacks
// or is never full. The mistake jar shows frame level and starts on frame 0 (empty): its last
// level must be a frame it has.
TEST_F(ContentCheck, JarFramesSuitTheHintAndMistakeCounts)
{
    std::map<std::wstring, int> frames;
    for (const Entry& e : Read("assets.xml"))
        if (e.Get(L"name") == L"jar_back" || e.Get(L"name") == L"jar_front")
            frames[e.Get(L"name")] = e.attributes.count(L"cols") ? std::stoi(e.Get(L"cols")) : 1;
    ASSERT_EQ(frames.size(), 2u);
    std::vector<Entry> game;
    {
        ParseErrors missingIsReportedElsewhere;
        game = contentcheck::ReadEntries("game.xml");
    }
    if (game.empty())
        GTEST_SKIP() << "no game.xml in this archive yet";
    for (const Entry& e : game) {
        if (e.element != L"grid")
            continue;
        const std::string size = Narrow(e.Get(L"size"));
        const int hints = WStringToIntValue(e.Get(L"hints")), mistakes = WStringToIntValue(e.Get(L"mistakes"));
        const int f = frames[L"jar_back"];
        ASSERT_GT(hints, 0) << size;
        EXPECT_TRUE(hints % f == 0 || f % hints == 0)
            << "grid " << size << ": " << hints << " hints and a " << f << "-frame hint jar";
        const int g = frames[L"jar_front"];
        ASSERT_GT(mistakes, 0) << size;
        const int lastFrame = g <= mistakes ? mistakes / (mistakes / g) : mistakes * (g / mistakes);
        EXPECT_LT(lastFrame, g) << "grid " << size << ": " << mistakes << " mistakes and a " << g
                                << "-frame mistake jar";
    }
}

TEST_F(ContentCheck, CursorHotSpotsLieInsideTheirPictures)
{
    std::map<std::wstring, std::string> cursorPaths;
    for (const Entry& e : Read("assets.xml"))
        if (e.element == L"image" && e.Get(L"name").rfind(L"custom_", 0) == 0)
            cursorPaths[e.Get(L"name")] = e.AssetPath();
    std::set<std::wstring> spotted;
    for (const Entry& e : Read("config.xml")) {
        if (e.element != L"cursor")
            continue;
        const std::wstring name = e.Get(L"name");
        ASSERT_TRUE(cursorPaths.count(name)) << Narrow(name) << " is not a catalogued cursor picture";
        auto picture = Picture(cursorPaths[name]);
        ASSERT_TRUE(picture);
        const int x = WStringToIntValue(e.Get(L"x")), y = WStringToIntValue(e.Get(L"y"));
        EXPECT_TRUE(x >= 0 && x < picture->width && y >= 0 && y < picture->height) << Narrow(name);
        // The spot is on the drawn shape or right beside it, not in empty space.
        uint32_t nearest = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < picture->width && py < picture->height)
                    nearest = std::max(nearest, picture->bits[py * picture->width + px] >> 24);
            }
        EXPECT_GT(nearest, 128u) << Narrow(name) << ": the hot spot is off the pointer's shape";
        spotted.insert(name);
    }
    for (const auto& [name, path] : cursorPaths)
        EXPECT_TRUE(spotted.count(name)) << Narrow(name) << " has no hot spot in config.xml";
}

TEST_F(ContentCheck, FontsLoadWithTheirSheetsAndTheFirstIsTheDefault)
{
    fonttest::Reports reports;
    std::vector<Entry> fonts;
    for (const Entry& e : Read("fonts.xml"))
        if (e.element == L"font")
            fonts.push_back(e);
    ASSERT_FALSE(fonts.empty());
    // The first font becomes the default; it must read on any ground, as "menu" does.
    EXPECT_EQ(fonts.front().Get(L"name"), L"menu");

    for (const Entry& e : fonts) {
        const std::string path = "fonts/" + Narrow(e.Get(L"path"));
        ASSERT_FALSE(e.Get(L"path").empty()) << Narrow(e.Get(L"name")) << ": the game ships bitmap fonts only";
        ImageFont font(path, true, 1.0);
        ASSERT_TRUE(font.fontData->loaded) << path;
        for (const FontLayer& layer : font.fontData->layers)
            EXPECT_NE(layer.image, nullptr) << path << ": a layer's sheet does not load";
        for (wchar_t c = 33; c < 127; ++c)
            EXPECT_GT(font.CharWidth(c), 0) << path << " lacks '" << static_cast<char>(c) << "'";
        EXPECT_GT(font.GetHeight(), 0) << path;
    }
    for (const std::string& text : reports.texts)
        ADD_FAILURE() << text;
    fonttest::DeleteTableImages();
}

// What keeps a WAV file from being one of the game's sounds: 16-bit PCM at 44100 Hz, no chunk
// of odd size before "data" (the reader does not skip pad bytes). Empty when it is one.
std::string WavProblem(const std::string& bytes)
{
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return "not a RIFF WAVE file";
    size_t at = 12;
    int bits = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = u32(at + 4);
        if (at + 8 + size > bytes.size())
            return id + " runs past the end";
        if (id == "fmt ") {
            if (size < 16 || u32(at + 12) != 44100)
                return "not 44100 Hz";
            bits = uint8_t(bytes[at + 22]);
        } else if (id == "data") {
            return bits == 16 ? "" : "not 16-bit PCM";
        }
        if (size % 2)
            return id + " has an odd size before the data";
        at += 8 + size;
    }
    return "no data chunk";
}

std::string ReadWhole(const std::string& path)
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return std::string();
    std::string bytes;
    char block[4096];
    int got;
    while ((got = PakFRead(block, 1, sizeof(block), file)) > 0)
        bytes.append(block, static_cast<size_t>(got));
    PakFClose(file);
    return bytes;
}

// The largest 16-bit sample of a loaded sound's buffer.
int Peak(const std::string& pcm)
{
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(uint16_t(uint8_t(pcm[i])) | uint16_t(uint8_t(pcm[i + 1])) << 8))));
    return peak;
}

class SoundContentCheck : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(pak.AddArchive(OVL_MAIN_PAK_PATH));
    }
    PakInterface pak;
};

TEST_F(SoundContentCheck, SoundsAndMusicLoadAndSoundZeroIsQuiet)
{
    ParseErrors errors;
    Recorder assets;
    assets.Load("assets.xml");
    ASSERT_TRUE(ParseErrors::List().empty());

    BassMusicInterface music(reinterpret_cast<HWND>(static_cast<intptr_t>(1)));
    int soundId = 0, musicId = 0;
    for (const Entry& e : assets.entries) {
        const std::string path = e.AssetPath();
        if (e.element == L"sound") {
            const std::string wav = ReadWhole(path + ".wav");
            if (!wav.empty()) {
                EXPECT_EQ(WavProblem(wav), "") << path << ".wav";
            }
            ASSERT_TRUE(manager->LoadSound(soundId, path)) << path;
            const int peak = Peak(BufferBytes(soundId));
            if (soundId == 0) {
                // A misspelt sound name plays sound 0: it must be there for the whole run and barely heard.
                EXPECT_EQ(e.group, 1) << path;
                EXPECT_LT(peak, 32768 / 20) << path << " is sound 0 and must be quiet";
            } else {
                EXPECT_GT(peak, 32768 / 20) << path << " is too quiet to hear";
            }
            ++soundId;
        } else if (e.element == L"music") {
            EXPECT_TRUE(music.LoadMusic(musicId, path + ".ogg")) << path << ".ogg";
            ++musicId;
        }
    }
    EXPECT_GT(soundId, 0);
    EXPECT_GT(musicId, 0);
}

} // namespace

#endif
