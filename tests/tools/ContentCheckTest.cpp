// The bundled content, read from the built main.pak as the program reads it: every XML file
// parses; every picture, font, sound and music track the catalogues name loads with the
// program's own readers; the names the engine asks for exist in their table with the right
// kind and in a group loaded early enough; the pictures have the sizes the screens assume.
// A new name the code uses goes into kNeeded, a new size assumption into kShapes.
#include "engine/Localization.h"
#include "framework/Parser.h"
#include "framework/PakInterface.h"
#include "framework/SafeFormat.h"
#include "game/data/GameTables.h"
#include "game/data/PuzzleStats.h"
#include "game/data/SetStats.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/ImageFont.h"
#include "sound/BassMusicInterface.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/graphics/fonts/FontTestSupport.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/ContentEntries.h"
#include "tests/tools/PlayLayout.h"

#include "engine/content/ContentTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <functional>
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

    // Each statement of every script, with its file and the name of the script holding it.
    void ForEachStatement(const std::function<void(const std::string&, const std::wstring&, const Entry&)>& visit)
    {
        for (const auto& [file, entries] : Scripts()) {
            std::wstring script;
            for (const Entry& e : entries) {
                if (e.element == L"animation")
                    script = e.Get(L"name");
                else
                    visit(file, script, e);
            }
        }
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
    {IMAGE, L"TitleBackground", KEPT}, {IMAGE, L"GameLogo", KEPT}, {IMAGE, L"Loadingbar_base", EARLY},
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
    {"images/play/hud_box", 150, 220, 420, 500, 1, "the HUD box is right-aligned from y 100 and holds the options button at 510"},
    {"images/play/time_placard", 150, 166, 60, 100, 1, "the placard's texts are centred 79 from the right edge, above the box"},
    {"images/play/HintUp", 20, 45, 20, 60, 1, "four hint icons stand 45 pixels apart in the box"},
    {"images/play/brushcursor_button", 20, 41, 20, 60, 1, "the shovel's outline, 11 beyond its button at x 736, ends on screen"},
    {"images/play/shovelcursor_button", 20, 41, 20, 60, 1, "the shovel's outline, 11 beyond its button at x 736, ends on screen"},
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

// A move that slows by its decay, without acceleration, covers at most speed x decay / (1 -
// decay) before its speed falls below 0.05 and it rests where it is: one aimed further away
// stops short of its place, and whatever then appears at that place jumps or mismatches.
// Positions are followed where the scripts give them as numbers.
TEST_F(ContentCheck, DecayingMovesReachTheirTargets)
{
    auto number = [](const Entry& e, const wchar_t* name, float* value) {
        const std::wstring text = e.Get(name);
        if (text.empty())
            return false;
        wchar_t* end = nullptr;
        *value = std::wcstof(text.c_str(), &end);
        return end && *end == L'\0';
    };
    int checked = 0;
    for (const auto& [file, entries] : Scripts()) {
        std::wstring animation;
        std::map<std::wstring, std::pair<float, float>> at; // known positions by object id
        for (const Entry& e : entries) {
            if (e.element == L"animation") {
                animation = e.Get(L"name");
                at.clear();
                continue;
            }
            const std::wstring id = e.Get(L"id");
            if (id.empty())
                continue;
            float x = 0, y = 0;
            if (e.element == L"add") {
                at.erase(id);
                const bool hasX = number(e, L"x", &x) || e.Get(L"x").empty();
                const bool hasY = number(e, L"y", &y) || e.Get(L"y").empty();
                if (hasX && hasY && e.Get(L"align").empty() && e.Get(L"valign").empty())
                    at[id] = {e.Get(L"x").empty() ? 0.0f : x, e.Get(L"y").empty() ? 0.0f : y};
                continue;
            }
            if (e.element != L"move")
                continue;
            auto known = at.find(id);
            float dx = 0, dy = 0;
            const bool relative = e.Get(L"x").empty() && e.Get(L"y").empty();
            bool ok = e.Get(L"align").empty() && e.Get(L"valign").empty() &&
                      (e.Get(L"dx").empty() || number(e, L"dx", &dx)) && (e.Get(L"dy").empty() || number(e, L"dy", &dy));
            float toX = 0, toY = 0;
            if (ok && !relative) {
                ok = known != at.end() && (e.Get(L"x").empty() || number(e, L"x", &toX)) &&
                     (e.Get(L"y").empty() || number(e, L"y", &toY));
                if (ok) {
                    if (e.Get(L"x").empty())
                        toX = known->second.first;
                    if (e.Get(L"y").empty())
                        toY = known->second.second;
                    dx += toX - known->second.first;
                    dy += toY - known->second.second;
                }
            }
            float speed = -1, decay = 1, accel = 0;
            number(e, L"speed", &speed);
            number(e, L"decay", &decay);
            number(e, L"accel", &accel);
            if (ok && decay < 1 && decay > 0 && speed > 0 && accel == 0) {
                const float reach = (speed * decay - 0.05f) / (1 - decay);
                EXPECT_LE(std::hypot(dx, dy), reach)
                    << file << ", " << Narrow(animation) << ": " << Narrow(id) << " is sent " << std::hypot(dx, dy)
                    << " pixels but slows to a rest within " << reach;
                ++checked;
            }
            if (ok && known != at.end())
                known->second = {known->second.first + dx, known->second.second + dy};
            else if (!ok || !relative)
                at.erase(id);
        }
    }
    EXPECT_GT(checked, 0) << "no decaying move was followed";
}

// The dialogs' opening and closing scripts run over a picture of the dialog named
// "screenshot", and the dialog waits for them to end: they address nothing else and never
// persist.
TEST_F(ContentCheck, PopupScriptsAddressTheScreenshotAndEnd)
{
    ForEachStatement([](const std::string&, const std::wstring& current, const Entry& e) {
        if (current != L"popup_intro" && current != L"popup_outro")
            return;
        EXPECT_NE(e.element, L"persist") << Narrow(current) << " must end";
        EXPECT_NE(e.element, L"click") << Narrow(current) << " must end by itself";
        if (e.attributes.count(L"id")) {
            EXPECT_EQ(e.Get(L"id"), L"screenshot") << Narrow(current) << " addresses another object";
        }
    });
}

// The intro group is released once the title screen is done, and every script runs after it
// (the main menu first): a picture or sound of that group would be missing there.
TEST_F(ContentCheck, ScriptsNameNothingOfTheIntroGroup)
{
    std::set<std::wstring> intro;
    for (const Entry& e : Read("assets.xml"))
        if (e.group == 0 && (e.element == L"image" || e.element == L"alias" || e.element == L"sound"))
            intro.insert(e.Get(L"name"));
    ASSERT_FALSE(intro.empty());
    ForEachStatement([&](const std::string& file, const std::wstring& script, const Entry& e) {
        const std::wstring name = e.element == L"sound" ? e.Get(L"name") : e.Get(L"image");
        EXPECT_FALSE(intro.count(name)) << file << ", " << Narrow(script) << ": " << Narrow(name)
                                        << " is released before any script runs";
    });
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

// The part of a picture at (left, top) that shows: the box round its pixels that are not
// all but clear.
contentcheck::Box ShownPart(const ImageData& picture, int left, int top)
{
    contentcheck::Box shown{picture.width, picture.height, 0, 0};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if ((picture.bits[y * picture.width + x] >> 24) > 24)
                shown = {std::min(shown.x0, x), std::min(shown.y0, y), std::max(shown.x1, x + 1), std::max(shown.y1, y + 1)};
    return {left + shown.x0, top + shown.y0, left + shown.x1, top + shown.y1};
}

// Every bundled puzzle's grid as the play screen places it, by the program's own grid over
// the content's pictures: its frame and every clue number of the puzzle lie on the 800 x 600
// screen with a margin and clear of the panel on the right (the box of tools, right-aligned
// from y 100, and the time placard in the top right corner, as the screen puts them), and the
// box itself keeps the margin too.
TEST_F(ContentCheck, GridsAndTheirCluesStayOnScreenClearOfThePanel)
{
    constexpr int kMargin = 8;
    using contentcheck::Box;
    struct Tables {
        bool loaded = gPuzzleFileLoaded;
        Tables()
        {
            // The puzzles first: their art is checked against a tile sheet only when one is loaded.
            PuzzleStats puzzles;
            // A grid is made only for a puzzle whose set is known.
            SetStats sets;
            contentcheck::LoadPicturePlaceholders();
        }
        ~Tables()
        {
            fonttest::DeleteTableImages();
            enginetest::ClearContentTables();
            ClearGameTables();
            gPuzzleFileLoaded = loaded;
        }
    } tables;
    auto box = Picture("images/play/hud_box");
    auto placard = Picture("images/play/time_placard");
    ASSERT_TRUE(box && placard);
    const std::vector<std::pair<const char*, Box>> panel{{"the box of tools", ShownPart(*box, 800 - box->width, 100)},
                                                         {"the time placard", ShownPart(*placard, 800 - placard->width, 0)}};
    const Box screen{0, 0, 800, 600};
    // The placard hangs from the top edge; the box stands on the page like the grid.
    EXPECT_TRUE(panel[0].second.Within(screen, kMargin))
        << "the box of tools at " << panel[0].second.Text() << " is not " << kMargin << " pixels inside the screen";
    int checked = 0;
    for (size_t mode = 0; mode < gPuzzles.size(); ++mode)
        for (size_t set = 0; set < gPuzzles[mode].size(); ++set)
            for (size_t puzzle = 0; puzzle < gPuzzles[mode][set].size(); ++puzzle) {
                const contentcheck::GridLayout grid = contentcheck::LayOutGrid(int(mode), int(set), int(puzzle));
                const std::string name = Narrow(gPuzzles[mode][set][puzzle].name) + " (" + std::to_string(grid.n) +
                                         " x " + std::to_string(grid.n) + ")";
                ASSERT_FALSE(grid.frame.Empty()) << name << ": no grid picture";
                std::vector<std::pair<std::string, Box>> parts{{"its frame", grid.frame}};
                for (const Box& clue : grid.clues)
                    parts.push_back({"a clue number", clue});
                // One fault of each kind per puzzle says enough.
                bool offScreen = false, underPanel = false;
                for (const auto& [what, part] : parts) {
                    if (!offScreen && !part.Within(screen, kMargin)) {
                        offScreen = true;
                        ADD_FAILURE() << name << ": " << what << " at " << part.Text() << " is not " << kMargin
                                      << " pixels inside the screen";
                    }
                    for (const auto& [holder, covered] : panel)
                        if (!underPanel && part.Meets(covered, kMargin)) {
                            underPanel = true;
                            ADD_FAILURE() << name << ": " << what << " at " << part.Text() << " is not " << kMargin
                                          << " pixels clear of " << holder << " at " << covered.Text();
                        }
                }
                ++checked;
            }
    EXPECT_GT(checked, 0) << "no puzzle was laid out";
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

// ---------------------------------------------------------------------------------------------
// The game's texts and constants (the list is in content-src/README.md, "Names the game reads").

// localization.xml read by the engine's rules into gLocalizedTexts, with the puzzle names of
// its "set" elements kept apart, as the game's loader does; the table is restored afterwards.
class GameTexts : public Localization {
public:
    std::map<std::wstring, std::vector<std::wstring>> puzzleNames; // by set name
    std::vector<std::wstring> setOrder;

    GameTexts()
    {
        gLocalizedTexts.ForEach([this](const std::wstring& key, std::wstring& text) { saved[key] = text; });
        gLocalizedTexts.Clear();
        Load("localization.xml");
    }
    ~GameTexts() override
    {
        gLocalizedTexts.Clear();
        for (const auto& [key, text] : saved)
            gLocalizedTexts.Set(key, text);
    }

    void OnElementStart(const std::wstring& name) override
    {
        lastElement = name;
        if (name == L"set") {
            currentSet = GetAttribute(L"name");
            setOrder.push_back(currentSet);
            puzzleNames[currentSet];
        } else if (name != L"puzzle") {
            Localization::OnElementStart(name);
        }
    }
    void OnElementText(const std::wstring& text) override
    {
        if (lastElement != L"puzzle")
            Localization::OnElementText(text);
        else if (!currentSet.empty())
            puzzleNames[currentSet].push_back(ReplaceLineBreaks(text));
    }

private:
    std::map<std::wstring, std::wstring> saved;
    std::wstring lastElement, currentSet;
};

// A text the game reads and, for a format, sample arguments of the kinds it is filled with,
// in their order. A text without arguments is shown as it stands.
struct TextUse {
    std::wstring key;
    std::vector<FormatArg> args;
};

const std::vector<TextUse>& GameTextUses()
{
    static const std::vector<TextUse> uses = {
        // Name entry and player selection.
        {L"enter_name_menu", {}}, {L"select_profile", {}}, {L"no_profile", {}}, {L"enter_name", {}},
        {L"player_select_ok", {}}, {L"player_select_cancel", {}}, {L"player_select_delete", {}},
        {L"player_select_play", {}}, {L"delete_title", {}}, {L"delete_text", {L"Wenna"}},
        {L"delete_confirm", {}}, {L"delete_cancel", {}},
        // Credits (hours, minutes) and the extra sets (set number; grid size twice, or the
        // smallest and the largest twice each; puzzles).
        {L"elapsed_time", {1, 5}}, {L"extra_set_number", {2}}, {L"extra_set_dim", {15, 15}},
        {L"extra_set_dims", {15, 15, 20, 20}},
        {L"extra_set_num_puzzles", {5}}, {L"extra_sets_quit", {}},
        // Puzzle selection (the puzzle's label).
        {L"puzzle_select_set", {}}, {L"puzzle_select_quit", {}}, {L"unsolved_puzzle_preview", {}},
        {L"choose_puzzle_prefix", {L"3-B"}},
        // Result panels: label; minutes and seconds; mistakes; hints used.
        {L"complete_puzzle_id", {L"X1-A"}}, {L"complete_time", {2, 5}}, {L"complete_mistakes", {3}},
        {L"complete_hints", {1}},
        // Tutorial and return-to-selection confirmations, the tutorial's popup button.
        {L"tutorial_ok", {}}, {L"confirm_tutorial_title", {}}, {L"confirm_tutorial_text", {}},
        {L"confirm_tutorial_confirm", {}}, {L"confirm_tutorial_cancel", {}},
        {L"quit_to_puzzleselect_title", {}}, {L"quit_to_puzzleselect_text", {}},
        {L"quit_to_puzzleselect_confirm", {}}, {L"quit_to_puzzleselect_cancel", {}},
        // Options.
        {L"options_title", {}}, {L"toggle_mode", {}}, {L"disable_tips", {}}, {L"custom_cursors", {}},
        {L"full_screen", {}}, {L"stretch_screen", {}}, {L"options_close", {}}, {L"options_quit_game", {}},
        {L"options_return_to_game", {}},
        // Play screen: the label; minutes and seconds.
        {L"puzzle", {L"1-A"}}, {L"time", {4, 7}}, {L"hints", {}}, {L"mistakes", {}}, {L"playing_options_menu", {}},
        // Notices, each a title and a text.
        {L"mistake_title", {}}, {L"mistake_text", {}}, {L"no_windowed_mode_title", {}},
        {L"no_windowed_mode_text", {}}, {L"hint_intro_title", {}}, {L"hint_intro_text", {}},
        {L"completed_extra_puzzle_set_title", {}}, {L"completed_extra_puzzle_set_text", {}},
        {L"completed_final_extra_puzzle_set_title", {}}, {L"completed_final_extra_puzzle_set_text", {}},
        {L"unlocked_extra_puzzles_title", {}}, {L"unlocked_extra_puzzles_text", {}},
        {L"incorrect_tile_title", {}}, {L"incorrect_tile_text", {}}, {L"blank_tile_title", {}},
        {L"blank_tile_text", {}}, {L"clue_help_title", {}}, {L"clue_help_text", {}},
        // Texts kept for the screens' scripts.
        {L"main_menu_welcome", {}}, {L"main_menu_play", {}}, {L"main_menu_extra_puzzles", {}},
        {L"main_menu_extra_locked", {}}, {L"main_menu_tips", {}}, {L"main_menu_options", {}},
        {L"main_menu_credits", {}}, {L"main_menu_quit", {}}, {L"main_menu_change_player", {}},
        {L"tips_title", {}}, {L"tips_1", {}}, {L"tips_2", {}}, {L"tips_3", {}}, {L"tips_4", {}}, {L"tips_5", {}},
        {L"tips_close", {}}, {L"credits_title", {}}, {L"credits_made_by", {}}, {L"credits_team", {}},
        {L"credits_tools_heading", {}}, {L"credits_tools", {}}, {L"credits_time_label", {}},
        {L"credits_version_label", {}}, {L"credits_thanks", {}}, {L"credits_main_menu", {}},
        {L"map_title", {}}, {L"map_hint", {}}, {L"map_new_country", {}}, {L"map_back", {}},
        {L"arrive_continue", {}}, {L"finished_next", {}}, {L"puzzle_select_title", {}},
        {L"select_set_title", {}}, {L"select_set_hint", {}}, {L"intro_ok", {}}, {L"intro_tips_checkbox", {}},
        {L"level_complete_title", {}}, {L"level_complete_first_title", {}}, {L"level_complete_extra_title", {}},
        {L"level_fail_title", {}}, {L"level_fail_text", {}}, {L"complete_continue", {}},
        {L"complete_main_menu", {}}, {L"fail_retry", {}}, {L"fail_choose_puzzle", {}},
        {L"tutorial_link_clues", {}},
    };
    static const std::vector<TextUse> all = [] {
        std::vector<TextUse> list = uses;
        // Numbered and per-set texts of the scripts: the level intros, the tutorials' popups
        // (popups per tutorial), the first set's journal, each set's arrival and end.
        std::vector<std::wstring> keys;
        for (int n = 1; n <= 5; ++n)
            for (const wchar_t* part : {L"_title", L"_text"})
                keys.push_back(L"intro_1_" + std::to_wstring(n) + part);
        const int popups[] = {5, 6, 4};
        for (int t = 1; t <= 3; ++t)
            for (int n = 1; n <= popups[t - 1]; ++n)
                keys.push_back(L"tutorial_" + std::to_wstring(t) + L"_" + std::to_wstring(n));
        for (int n = 1; n <= 3; ++n)
            keys.push_back(L"journal_" + std::to_wstring(n));
        for (const wchar_t* set : {L"meadow", L"coast", L"dunes", L"peaks", L"spires", L"curios", L"festival"})
            keys.push_back(std::wstring(L"arrive_") + set);
        for (const wchar_t* set : {L"meadow", L"coast", L"dunes", L"peaks", L"spires"})
            for (const wchar_t* part : {L"_title", L"_text"})
                keys.push_back(std::wstring(L"finished_") + set + part);
        for (const std::wstring& key : keys)
            list.push_back({key, {}});
        return list;
    }();
    return all;
}

// Labels of the game's standard button (the "Button" plate, font "button"), formatted.
const std::vector<TextUse> kButtonLabels = {
    {L"player_select_cancel", {}}, {L"player_select_delete", {}}, {L"player_select_play", {}},
    {L"delete_confirm", {}}, {L"delete_cancel", {}}, {L"extra_set_number", {99}}, {L"extra_sets_quit", {}},
    {L"puzzle_select_set", {}}, {L"puzzle_select_quit", {}}, {L"tutorial_ok", {}},
    {L"confirm_tutorial_confirm", {}}, {L"confirm_tutorial_cancel", {}}, {L"quit_to_puzzleselect_confirm", {}},
    {L"quit_to_puzzleselect_cancel", {}}, {L"options_close", {}}, {L"options_quit_game", {}},
    {L"options_return_to_game", {}}, {L"playing_options_menu", {}}, {L"notice_button", {}},
    {L"main_menu_play", {}}, {L"main_menu_extra_puzzles", {}}, {L"main_menu_tips", {}},
    {L"main_menu_options", {}}, {L"main_menu_credits", {}}, {L"main_menu_quit", {}}, {L"tips_close", {}},
    {L"credits_main_menu", {}}, {L"map_back", {}}, {L"intro_ok", {}}, {L"complete_continue", {}},
    {L"complete_main_menu", {}}, {L"fail_retry", {}}, {L"fail_choose_puzzle", {}},
};

// Keys made of a prefix and a number or name, for the numbers and names the content uses.
std::vector<std::wstring> NumberedTextKeys(const std::vector<Entry>& puzzles, const std::vector<Entry>& sets)
{
    std::vector<std::wstring> keys{L"difficulty0"};
    for (const Entry& e : puzzles)
        if (e.element == L"puzzle")
            keys.push_back(L"difficulty" + std::to_wstring(WStringToIntValue(e.Get(L"difficulty"))));
    for (const Entry& e : sets)
        if (e.element == L"set")
            keys.push_back(L"set_" + e.Get(L"name"));
    return keys;
}

TEST_F(ContentCheck, GameTextsExistAndFormatTheirArguments)
{
    ParseErrors errors;
    GameTexts texts;
    ASSERT_TRUE(ParseErrors::List().empty());
    for (const TextUse& use : GameTextUses()) {
        std::wstring text;
        if (!gLocalizedTexts.TryGet(use.key, &text) || text.empty()) {
            ADD_FAILURE() << Narrow(use.key) << " is missing";
            continue;
        }
        if (use.args.empty()) {
            // Shown as it stands: a '%' would read as a conversion wherever it is formatted.
            EXPECT_EQ(text.find(L'%'), std::wstring::npos) << Narrow(use.key) << " holds a '%'";
        } else {
            EXPECT_FALSE(SafeFormat(text, use.args).empty())
                << Narrow(use.key) << " = \"" << Narrow(text) << "\" does not take its " << use.args.size()
                << " arguments";
        }
    }
    for (const std::wstring& key : NumberedTextKeys(Read("puzzles.xml"), Read("sets.xml"))) {
        std::wstring text;
        EXPECT_TRUE(gLocalizedTexts.TryGet(key, &text) && !text.empty() && text.find(L'%') == std::wstring::npos)
            << Narrow(key) << " is missing or holds a '%'";
    }
}

// Every set of sets.xml has its shown puzzle names, one per puzzle of puzzles.xml, in order.
TEST_F(ContentCheck, PuzzleNamesFollowTheSetsAndTheirPuzzles)
{
    GameTexts texts;
    std::vector<std::wstring> setNames;
    for (const Entry& e : Read("sets.xml"))
        if (e.element == L"set")
            setNames.push_back(e.Get(L"name"));
    std::map<std::wstring, std::vector<std::wstring>> fileNames;
    std::wstring current;
    for (const Entry& e : Read("puzzles.xml")) {
        if (e.element == L"set")
            current = e.Get(L"name");
        else if (e.element == L"puzzle")
            fileNames[current].push_back(e.Get(L"name"));
    }
    EXPECT_EQ(texts.setOrder, setNames);
    for (const std::wstring& set : setNames) {
        EXPECT_EQ(texts.puzzleNames[set], fileNames[set]) << Narrow(set) << ": shown names against puzzles.xml";
    }
}

// The characters of every text are in every font (a missing glyph is drawn as nothing).
TEST_F(ContentCheck, EveryTextIsInTheFonts)
{
    GameTexts texts;
    std::set<wchar_t> used;
    gLocalizedTexts.ForEach([&](const std::wstring&, std::wstring& text) { used.insert(text.begin(), text.end()); });
    for (const auto& [set, names] : texts.puzzleNames)
        for (const std::wstring& name : names)
            used.insert(name.begin(), name.end());
    used.erase(L' ');
    used.erase(L'\n');
    fonttest::Reports reports;
    for (const Entry& e : Read("fonts.xml")) {
        if (e.element != L"font")
            continue;
        ImageFont font("fonts/" + Narrow(e.Get(L"path")), true, 1.0);
        ASSERT_TRUE(font.fontData->loaded);
        for (wchar_t c : used)
            EXPECT_GT(font.CharWidth(c), 0) << Narrow(e.Get(L"name")) << " lacks the character " << int(c);
    }
    fonttest::DeleteTableImages();
}

// Button labels fit the "Button" plate; the options' labels fit the dialog's paper.
TEST_F(ContentCheck, LabelsFitTheirPlates)
{
    GameTexts texts;
    std::map<std::wstring, std::string> fontPaths;
    for (const Entry& e : Read("fonts.xml"))
        if (e.element == L"font")
            fontPaths[e.Get(L"name")] = "fonts/" + Narrow(e.Get(L"path"));
    auto plate = Picture("images/ui/ButtonUp");
    auto dialog = Picture("images/ui/Dialog");
    auto slider = Picture("images/ui/Slider");
    auto checkbox = Picture("images/ui/Checkbox");
    ASSERT_TRUE(plate && dialog && slider && checkbox);
    fonttest::Reports reports;
    {
        ImageFont button(fontPaths[L"button"], true, 1.0);
        ASSERT_TRUE(button.fontData->loaded);
        for (const TextUse& use : kButtonLabels) {
            const std::wstring label = SafeFormat(gLocalizedTexts[use.key], use.args);
            EXPECT_LE(button.StringWidth(label), plate->width - 24) << Narrow(use.key) << " overflows its button";
        }
        // The options' boxes: 40 left of the sliders, which start at half the dialog less half
        // the track plus 10; the labels 5 right of the box, kept off the paper's edge.
        ImageFont menu(fontPaths[L"menu"], true, 1.0);
        ASSERT_TRUE(menu.fontData->loaded);
        const int labelX = dialog->width / 2 - slider->width / 2 + 10 - 40 + checkbox->width + 5;
        for (const wchar_t* key :
             {L"toggle_mode", L"disable_tips", L"custom_cursors", L"full_screen", L"stretch_screen"}) {
            EXPECT_LE(labelX + menu.StringWidth(gLocalizedTexts[key]), dialog->width - 40)
                << Narrow(key) << " runs off the options dialog";
        }
    }
    fonttest::DeleteTableImages();
}

struct GameConstants {
    std::map<std::wstring, int> ints;
    std::map<std::wstring, double> reals;
    std::map<std::wstring, std::array<int, 4>> colors;
    std::map<std::wstring, std::wstring> music; // tag -> track name
};

GameConstants ReadConstants(const std::vector<Entry>& entries)
{
    GameConstants c;
    for (const Entry& e : entries) {
        const std::wstring tag = e.Get(L"tag");
        if (e.element == L"int")
            c.ints[tag] = WStringToIntValue(e.Get(L"value"));
        else if (e.element == L"real")
            c.reals[tag] = WStringToFloatValue(e.Get(L"value"));
        else if (e.element == L"music")
            c.music[tag] = e.Get(L"value");
        else if (e.element == L"color")
            c.colors[tag] = {WStringToIntValue(e.Get(L"red")), WStringToIntValue(e.Get(L"green")),
                             WStringToIntValue(e.Get(L"blue")),
                             e.attributes.count(L"alpha") ? WStringToIntValue(e.Get(L"alpha")) : 255};
    }
    return c;
}

TEST_F(ContentCheck, GameConstantsKeepTheirRanges)
{
    const GameConstants c = ReadConstants(Read("constants.xml"));
    // The grid sizes of the first set's puzzles (the length of each grid's first row).
    struct FirstSetSizes : public Parser {
        std::vector<int> sizes;
        int mode = -1, set = -1;
        bool inGrid = false;
        void OnElementStart(const std::wstring& name) override
        {
            if (name == L"mode")
                ++mode, set = -1;
            set += name == L"set";
            inGrid = name == L"grid" && mode == 0 && set == 0;
        }
        void OnElementText(const std::wstring& text) override
        {
            if (inGrid)
                sizes.push_back(static_cast<int>(std::min(text.find(L' '), text.size())));
            inGrid = false;
        }
    } reader;
    reader.Load("puzzles.xml");
    const std::vector<int>& firstSet = reader.sizes;
    int mainSets = 0, mode = -1;
    for (const Entry& e : Read("sets.xml")) {
        mode += e.element == L"mode";
        mainSets += e.element == L"set" && mode == 0;
    }
    ASSERT_FALSE(firstSet.empty());
    ASSERT_GT(mainSets, 0);

    for (const wchar_t* name :
         {L"button-text-offset", L"max_intro_set", L"max_intro_puzzle", L"puzzle_select_button_flash_speed",
          L"puzzles_with_journal", L"max_hints", L"puzzles_without_shovel", L"puzzles_without_hints",
          L"starting_hints", L"tutorials", L"sets_before_extra_puzzles", L"jar_fill_speed", L"jar_empty_speed",
          L"jar_front_dx", L"jar_front_dy", L"art_reveal_speed", L"art_reveal_delay", L"shades"})
        EXPECT_TRUE(c.ints.count(name)) << Narrow(name) << " is not an integer constant";
    for (const wchar_t* name : {L"hint_reveal_speed", L"explosion_grid_speed_horiz", L"explosion_grid_speed_vert",
                                L"explosion_grid_spring_horiz", L"explosion_grid_spring_vert",
                                L"explosion_grid_dampening"})
        EXPECT_TRUE(c.reals.count(name)) << Narrow(name) << " is not a real constant";
    for (const wchar_t* name : {L"enter_name_highlight", L"highlight_color"})
        EXPECT_TRUE(c.colors.count(name)) << Narrow(name) << " is not a colour constant";
    for (const wchar_t* name : {L"puzzle_select_music", L"extra_puzzles_music"})
        EXPECT_TRUE(c.music.count(name) && !c.music.at(name).empty()) << Narrow(name) << " names no music track";
    if (::testing::Test::HasFailure())
        return;
    auto in = [&](const wchar_t* name, int low, int high) {
        const int v = c.ints.at(name);
        EXPECT_TRUE(v >= low && v <= high) << Narrow(name) << " = " << v << ", outside " << low << " to " << high;
    };
    const int first = static_cast<int>(firstSet.size());
    // The tutorial's puzzles lead the first set and were written for 5 x 5 grids.
    in(L"tutorials", 0, first);
    for (int i = 0; i < c.ints.at(L"tutorials") && i < first; ++i)
        EXPECT_EQ(firstSet[i], 5) << "tutorial puzzle " << i + 1 << " is not 5 x 5";
    in(L"puzzles_without_shovel", 0, first);
    in(L"puzzles_without_hints", 0, first);
    in(L"puzzles_with_journal", 0, first);
    in(L"max_intro_set", 0, mainSets - 1);
    in(L"max_intro_puzzle", 0, 26);
    // Set n (from 1) finished opens the extras: 0 would never open them.
    in(L"sets_before_extra_puzzles", 1, mainSets);
    // Hint icons lie 45 pixels apart in the HUD box.
    in(L"max_hints", 1, 4);
    in(L"starting_hints", 0, c.ints.at(L"max_hints"));
    // A flash period of 0 divides by zero; the fade time divides the tiles' alpha.
    in(L"puzzle_select_button_flash_speed", 1, 200);
    in(L"art_reveal_speed", 1, 100);
    in(L"art_reveal_delay", 0, 200);
    // A line's trails land 11 updates apart: a slower hint jar falls ever further behind.
    in(L"jar_fill_speed", 1, 11);
    in(L"jar_empty_speed", 1, 11);
    EXPECT_GT(c.reals.at(L"hint_reveal_speed"), 0.0) << "a hint icon would never uncover";

    // The grid's swing after the burst, at one step per update: it must turn back within a
    // second, stay near its place, and come to rest.
    const double damping = c.reals.at(L"explosion_grid_dampening");
    EXPECT_TRUE(damping > 0.0 && damping < 1.0) << "the swing would never settle";
    for (const auto& [speed, spring] : {std::pair{L"explosion_grid_speed_horiz", L"explosion_grid_spring_horiz"},
                                        std::pair{L"explosion_grid_speed_vert", L"explosion_grid_spring_vert"}}) {
        double x = 0.0, v = -c.reals.at(speed), farthest = 0.0;
        const double k = c.reals.at(spring);
        int turned = -1;
        for (int n = 1; n <= 300; ++n) {
            x += v;
            const double before = v;
            v = (-x * k + v) * damping;
            farthest = std::max(farthest, std::fabs(x));
            if (turned < 0 && before < 0.0 && v >= 0.0)
                turned = n;
        }
        EXPECT_TRUE(turned > 0 && turned <= 100) << Narrow(speed) << ": the grid does not swing back in a second";
        EXPECT_LE(farthest, 40.0) << Narrow(speed) << ": the grid swings too far";
        EXPECT_GE(farthest, 5.0) << Narrow(speed) << ": the jolt is not seen";
        EXPECT_LT(std::fabs(x), 1.0) << Narrow(speed) << ": the grid is not at rest after 3 seconds";
    }

    for (const auto& [name, rgba] : c.colors)
        for (int part : rgba)
            EXPECT_TRUE(part >= 0 && part <= 255) << Narrow(name) << " has a part outside 0 to 255";
    // The line highlight lies over the cells: they must show through it.
    const int alpha = c.colors.at(L"highlight_color")[3];
    EXPECT_TRUE(alpha > 0 && alpha < 200) << "highlight_color hides the cells or is invisible";
}

// The texts and constants the scripts look up by name exist: texts ("text", "template",
// "string" of "lookup"), notice prefixes ("notice-menu", "popup-text") with their title and
// text, and integer and real constants ("int", "float" of "lookup"). A value that names a
// script variable (one the game sets, one a variable command fills, or one "call" or "define"
// passes) stands for its value.
TEST_F(ContentCheck, TextsAndConstantsTheScriptsNameExist)
{
    GameTexts texts;
    const GameConstants c = ReadConstants(Read("constants.xml"));
    const auto files = Scripts();
    std::set<std::wstring> variables{L"puzzle_name", L"puzzle_id", L"puzzle_difficulty", L"puzzle_dim",
                                     L"puzzle_time", L"puzzle_mistakes", L"puzzle_hints", L"puzzle_info",
                                     L"time", L"version", L"next-set", L"lock-extra-puzzles", L"puzzles",
                                     L"object-image"};
    for (const auto& [file, entries] : files)
        for (const Entry& e : entries) {
            if (e.element != L"animation" && e.attributes.count(L"name"))
                variables.insert(e.Get(L"name"));
            if (e.element == L"call" || e.element == L"define")
                for (const auto& [attribute, value] : e.attributes)
                    if (attribute != L"animation")
                        variables.insert(attribute);
        }
    auto hasText = [](const std::wstring& key) {
        std::wstring text;
        return gLocalizedTexts.TryGet(key, &text) && !text.empty();
    };
    for (const auto& [file, entries] : files) {
        std::wstring script;
        for (const Entry& e : entries) {
            if (e.element == L"animation") {
                script = e.Get(L"name");
                continue;
            }
            const std::string where = file + ", " + Narrow(script) + ", " + Narrow(e.element) + ": ";
            auto named = [&](const wchar_t* attribute) {
                const std::wstring value = e.Get(attribute);
                return value.empty() || variables.count(value) ? std::wstring() : value;
            };
            const std::wstring lookup = e.Get(L"lookup");
            const bool looksUp = lookup != L"false" && lookup != L"0";
            if (e.element == L"notice-menu") {
                if (const std::wstring prefix = named(L"text"); !prefix.empty()) {
                    EXPECT_TRUE(hasText(prefix + L"_title") && hasText(prefix + L"_text"))
                        << where << "no notice texts for " << Narrow(prefix);
                }
                continue;
            }
            if (e.element == L"lookup") {
                if (const std::wstring key = named(L"string"); !key.empty()) {
                    EXPECT_TRUE(hasText(key)) << where << "no text " << Narrow(key);
                }
                if (const std::wstring key = named(L"int"); !key.empty()) {
                    EXPECT_TRUE(c.ints.count(key) || c.music.count(key)) << where << "no integer " << Narrow(key);
                }
                if (const std::wstring key = named(L"float"); !key.empty()) {
                    EXPECT_TRUE(c.reals.count(key)) << where << "no real " << Narrow(key);
                }
                continue;
            }
            if (const std::wstring prefix = named(L"popup-text"); !prefix.empty()) {
                EXPECT_TRUE(hasText(prefix + L"_title") && hasText(prefix + L"_text"))
                    << where << "no notice texts for " << Narrow(prefix);
            }
            for (const wchar_t* attribute : {L"text", L"template"}) {
                const std::wstring key = named(attribute);
                if (!key.empty() && looksUp) {
                    EXPECT_TRUE(hasText(key)) << where << "no text " << Narrow(key);
                }
            }
        }
    }
}

// The tracks the constants and sets.xml name are in the catalogue. The game's music comes with
// its pictures; until it is in assets.xml this check has nothing to hold them against.
TEST_F(ContentCheck, MusicTheGameNamesIsCatalogued)
{
    std::set<std::wstring> tracks;
    for (const Entry& e : Read("assets.xml"))
        if (e.element == L"music")
            tracks.insert(e.Get(L"name"));
    std::vector<std::wstring> named;
    for (const auto& [tag, track] : ReadConstants(Read("constants.xml")).music)
        named.push_back(track);
    for (const Entry& e : Read("sets.xml"))
        if (e.element == L"music")
            named.push_back(e.Get(L"name"));
    ASSERT_FALSE(named.empty());
    tracks.erase(L"title");
    if (tracks.empty())
        GTEST_SKIP() << "assets.xml holds none of the game's music yet";
    for (const std::wstring& track : named)
        EXPECT_TRUE(tracks.count(track)) << Narrow(track) << " is not a music entry of assets.xml";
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
