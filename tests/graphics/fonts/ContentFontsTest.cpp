// The game's own bitmap fonts (content/fonts, named in content/properties/fonts.xml) drawn
// through the software device as the program draws them: each shows its letters in the colour
// fonts.xml gives it, and its outline, where it has one, in ink whatever that colour is.
// OVL_CONTENT_PICTURE names a PNG file to write the frame to, for looking at the fonts.
#include "tests/graphics/RenderFixture.h"
#include "tests/graphics/fonts/FontTestSupport.h"

#include "engine/content/ContentTables.h"
#include "framework/Parser.h"
#include "framework/StringUtils.h"
#include "graphics/Graphics.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"
#include "graphics/PngFile.h"
#include "graphics/fonts/ActiveFontLayer.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

using namespace rendertest;

namespace {

// What one font element of fonts.xml says: the font's name, its description file and the colour
// its letters take.
struct FontEntry {
    std::wstring name, path;
    Color colour;
};

// Collects the font elements in file order while Parse runs, as it calls OnElementStart for the
// elements it meets. A colour channel that is left out counts as 255, so a font with no colour at
// all is opaque white.
class FontList : public Parser {
public:
    std::vector<FontEntry> fonts;
    void OnElementStart(const std::wstring& name) override
    {
        if (name == L"font")
            fonts.push_back({GetAttribute(L"name"), GetAttribute(L"path"),
                             Color(GetIntAttributeOr(L"red", 255), GetIntAttributeOr(L"green", 255),
                                   GetIntAttributeOr(L"blue", 255), GetIntAttributeOr(L"alpha", 255))});
    }
};

// The integer constants of constants.xml.
class IntConstants : public Parser {
public:
    std::map<std::wstring, int> values;
    void OnElementStart(const std::wstring& name) override
    {
        // A tag that occurs twice keeps its last value.
        if (name == L"int")
            values[GetAttribute(L"tag")] = GetIntAttribute(L"value");
    }
};

// The texts of localization.xml's "id" and "pair" elements.
class Texts : public Parser {
public:
    std::map<std::wstring, std::wstring> values;
    void OnElementStart(const std::wstring& name) override
    {
        if (name == L"id")
            values[GetAttribute(L"tag")] = GetAttribute(L"value");
        // A pair holds two texts under one tag, so it is stored under two keys: "quit" gives
        // "quit_title" and "quit_text".
        if (name == L"pair") {
            values[GetAttribute(L"tag") + L"_title"] = GetAttribute(L"title");
            values[GetAttribute(L"tag") + L"_text"] = GetAttribute(L"text");
        }
    }
};

// The colour expected of the outlines, 74, 50, 34 in decimal. The button label font below is given
// the same one.
constexpr int kInkRed = 0x4a, kInkGreen = 0x32, kInkBlue = 0x22;

// Loads the real pictures and fonts of the content and draws them on an 800 x 600 screen. The
// fonts are owned here, the pictures by the base fixture.
class ContentFontsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
    }
    void TearDown() override
    {
        // Fonts go first, then the images they were built from, and the device last in the base
        // class, so nothing is destroyed while something above it is still in use.
        fonts.clear();
        fonttest::DeleteTableImages();
        RenderTest::TearDown();
    }

    // A picture of the content, owned by the fixture.
    Image* Picture(const std::string& relative)
    {
        // The decoded data is freed on return; its pixels are copied into a new image before that.
        // A missing file records a failure and gives null, which the callers either assert on or
        // skip.
        std::unique_ptr<ImageData> data(LoadImageData(ovltest::SourcePath("content/" + relative), false));
        EXPECT_TRUE(data) << relative;
        if (!data)
            return nullptr;
        std::vector<uint32_t> pixels(data->bits, data->bits + (size_t)data->width * data->height);
        return NewImage(data->width, data->height, pixels, true);
    }
    void DrawPicture(Graphics& g, const std::string& relative, int x, int y)
    {
        if (Image* image = Picture(relative))
            g.DrawImage(image, x, y);
    }
    // The first and last rows of a picture with a mostly opaque pixel.
    static std::pair<int, int> OpaqueRows(const std::string& relative)
    {
        std::unique_ptr<ImageData> data(LoadImageData(ovltest::SourcePath("content/" + relative), false));
        // Both stay -1 when the file does not load or has no such pixel. Rows are visited from the
        // top, so first is set once and last is overwritten until the final match.
        int first = -1, last = -1;
        for (int y = 0; data && y < data->height; ++y)
            for (int x = 0; x < data->width; ++x)
                if ((data->bits[(size_t)y * data->width + x] >> 24) > 128) {
                    first = first < 0 ? y : first;
                    last = y;
                }
        return {first, last};
    }
    ImageFont* LoadFont(const std::string& file, const Color& colour)
    {
        // The vector holds pointers, so the font returned stays where it is when more fonts are
        // added.
        fonts.push_back(std::make_unique<ImageFont>(ovltest::SourcePath("content/fonts/" + file), true, 1.0));
        fonts.back()->color = colour;
        EXPECT_TRUE(fonts.back()->fontData->loaded) << file;
        return fonts.back().get();
    }
    void WritePicture(const std::vector<uint32_t>& px, const std::string& suffix)
    {
        // Without the variable nothing is written, so an ordinary run leaves no files behind.
        const char* path = std::getenv("OVL_CONTENT_PICTURE");
        if (!path)
            return;
        std::string file = path;
        // The suffix goes in front of the extension: "fonts.png" becomes "fonts-dialog.png". Four
        // characters are dropped unseen, so the path has to end in an extension of that length.
        if (!suffix.empty())
            file = file.substr(0, file.size() - 4) + suffix + ".png";
        EXPECT_TRUE(WriteScreenPicture(file, px, 800, 600));
    }

    // Compares the three colour channels one by one and ignores alpha. A difference equal to the
    // tolerance still counts as near.
    static bool Near(uint32_t pixel, int r, int gr, int b, int tolerance)
    {
        return std::abs(int((pixel >> 16) & 0xFF) - r) <= tolerance &&
               std::abs(int((pixel >> 8) & 0xFF) - gr) <= tolerance && std::abs(int(pixel & 0xFF) - b) <= tolerance;
    }

    // Whether a pixel of the band y0..y1 is within the tolerance of the colour.
    static bool BandHas(const std::vector<uint32_t>& px, int y0, int y1, int r, int g, int b, int tolerance = 10)
    {
        // y1 is not included, and the band has to lie on the screen, as the pixels are indexed
        // without a check.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x)
                if (Near(px[(size_t)y * 800 + x], r, g, b, tolerance))
                    return true;
        return false;
    }

    std::vector<std::unique_ptr<ImageFont>> fonts;
};

TEST_F(ContentFontsTest, EachFontDrawsInItsColourWithAnInkOutline)
{
    FontList list;
    // The list comes from fonts.xml itself, so a font added there is tested without a change here.
    list.Parse(ovltest::SourcePath("content/properties/fonts.xml"));
    ASSERT_FALSE(list.fonts.empty());

    Graphics g(d3d->screenImage);
    // Half the screen parchment, half teal: the grounds the fonts are drawn on.
    g.SetColor(Color(0xF3, 0xE6, 0xC8));
    g.FillRect(0, 0, 800, 600);
    g.SetColor(Color(0x1F, 0x5E, 0x63));
    g.FillRect(400, 0, 400, 600);

    // The rows one font was drawn on, and whether it has an outline to look for.
    struct Band {
        FontEntry entry;
        int top, bottom;
        bool outlined;
    };
    std::vector<Band> bands;
    int y = 8;
    for (const FontEntry& entry : list.fonts) {
        fonts.push_back(std::make_unique<ImageFont>(
            ovltest::SourcePath("content/fonts/" + std::string(entry.path.begin(), entry.path.end())), true, 1.0));
        ImageFont* font = fonts.back().get();
        ASSERT_TRUE(font->fontData->loaded) << std::string(entry.name.begin(), entry.name.end());
        font->color = entry.colour;
        // DrawString places text by its baseline, so adding the ascent puts the top of the letters
        // at y.
        const int ascent = font->GetAscent();
        g.SetFont(font);
        g.SetColor(gColorWhite);
        g.DrawString(entry.name + L": Quay 3-B", 10, y + ascent);
        // An accented letter and a dash from outside ASCII, drawn on the teal half as the first
        // string is on the parchment.
        g.DrawString(L"Caf\u00e9 \u2014 Ovelindra!", 410, y + ascent);
        // A band ends 6 rows below the font's height while the next font starts 10 below it, so
        // bands share no row and a colour found in one belongs to its own font. A layer named
        // "outline" is what makes a font count as outlined.
        bands.push_back({entry, y, y + font->height + 6, font->fontData->layersByName.count(L"outline") > 0});
        y += font->height + 10;
        // Keeps the bands on the screen, which BandHas relies on when it reads them.
        ASSERT_LT(y, 560) << "the fonts no longer fit one picture";
    }

    // A dialog as the program lays it out, to look at the fonts where they are used.
    DrawPicture(g, "images/ui/Dialog.png", 10, y);
    Font* menu = fonts.front().get();
    g.SetFont(menu);
    g.SetColor(gColorWhite);
    // Centred 240 pixels to the right of the dialog's left edge, which is at x = 10.
    g.DrawString(L"Leave Ovelindra?", 10 + 240 - menu->StringWidth(L"Leave Ovelindra?") / 2, y + 60);
    std::vector<uint32_t> px = ReadScreen();

    for (const Band& band : bands) {
        const std::string name(band.entry.name.begin(), band.entry.name.end());
        const Color& c = band.entry.colour;
        // A tolerance of 10 in each channel lets a letter pass if at least one of its pixels is
        // close to the full colour; blended edge pixels need not match.
        EXPECT_TRUE(BandHas(px, band.top, band.bottom, c.red, c.green, c.blue)) << name << ": no letter in its colour";
        if (band.outlined) {
            EXPECT_TRUE(BandHas(px, band.top, band.bottom, kInkRed, kInkGreen, kInkBlue))
                << name << ": no ink outline";
        }
    }

    WritePicture(px, "");
}

// The quit confirmation as the dialogs place it: the text between the ribbon and the
// buttons, the buttons on the scroll's paper, the close seal inside the picture.
TEST_F(ContentFontsTest, ConfirmationFitsItsScroll)
{
    IntConstants constants;
    constants.Parse(ovltest::SourcePath("content/properties/constants.xml"));
    Texts texts;
    texts.Parse(ovltest::SourcePath("content/properties/localization.xml"));
    // Looking up a missing name in these maps adds it with the value 0 or an empty text and raises
    // no error. That is why the bodies are checked for being empty further down.
    auto& c = constants.values;
    Image* dialog = Picture("images/ui/Dialog.png");
    Image* button = Picture("images/ui/ButtonUp.png");
    Image* close = Picture("images/ui/CloseButtonUp.png");
    ASSERT_TRUE(dialog && button && close);
    ImageFont* menu = LoadFont("menu.txt", Color(255, 246, 224));
    ImageFont* label = LoadFont("button.txt", Color(74, 50, 34));

    const int W = dialog->width, H = dialog->height;
    const int dx = (800 - W) / 2, dy = (600 - H) / 2;
    // Measured on the dialog picture: the ribbon ends at row 80, and the paper stops 20 pixels
    // short of either side and 36 short of the bottom. A new picture with other margins needs new
    // numbers here.
    const int ribbonBottom = 80, paperLeft = 20, paperRight = W - 20, paperBottom = H - 36;

    // The text block of every confirmation and notice, by the dialogs' placement rule (a
    // player's name at its longest in the deletion's); the tallest is drawn below.
    Graphics scratch(d3d->screenImage);
    scratch.SetFont(menu);
    // The left margin is taken off on both sides.
    const int textWidth = W - 2 * c[L"dialog_text_x"];
    const int buttonY = c[L"confirm_button_y"];
    std::wstring text, title;
    // Starts below zero so that the first dialog is taken whatever its height.
    int textHeight = -1, textY = 0;
    // Confirmations place their buttons at "confirm_button_y", notices at "notice_button_y".
    const std::pair<const wchar_t*, bool> dialogs[] = {
        {L"quit", true}, {L"delete", true}, {L"confirm_tutorial", true}, {L"quit_to_puzzleselect", true},
        {L"mistake", false}, {L"no_windowed_mode", false}, {L"hint_intro", false},
        {L"completed_extra_puzzle_set", false}, {L"completed_final_extra_puzzle_set", false},
        {L"unlocked_extra_puzzles", false}, {L"incorrect_tile", false}, {L"blank_tile", false},
        {L"clue_help", false}};
    for (const auto& [prefix, confirmation] : dialogs) {
        const std::wstring key = prefix;
        const std::string name = WStringToString(key);
        std::wstring body = texts.values[key + L"_text"];
        // The placeholder gets a ten-letter name before the text is measured, since the name can
        // push words onto another line.
        if (size_t at = body.find(L"%s"); at != std::wstring::npos)
            body.replace(at, 2, L"Wennaleigh");
        const int height = Graphics::GetWordWrappedHeight(&scratch, textWidth, body, -1, nullptr);
        const int top = c[confirmation ? L"confirm_button_y" : L"notice_button_y"];
        // Centres the text block between the bottom of the title line and the top of the buttons.
        // If the title line ended at 90, the buttons began at 290 and the text were 100 high, (90
        // + 290 - 100) * 0.5 = 140 would leave 50 free above and below.
        const int y = static_cast<int>(
            ((c[L"dialog_title_y"] - menu->GetAscent()) + menu->GetLineSpacing() + top - height) * 0.5);
        EXPECT_FALSE(body.empty()) << name << " has no text";
        // Allows for a first line that rises an ascent above y, which is stricter than comparing y
        // itself.
        EXPECT_GE(y - menu->GetAscent(), ribbonBottom) << name << ": the text runs into the ribbon";
        EXPECT_LE(y + height, top) << name << ": the text runs into the buttons";
        EXPECT_LE(menu->StringWidth(texts.values[key + L"_title"]), 300)
            << name << ": the title is wider than the ribbon";
        // Text, title, height and position are taken over together so that the picture below shows
        // one real dialog. On equal heights the earlier one stays.
        if (height > textHeight)
            text = body, title = texts.values[key + L"_title"], textHeight = height, textY = y;
    }
    EXPECT_LE(buttonY + button->height, paperBottom) << "the buttons hang off the paper";
    EXPECT_LE(430 + button->height, paperBottom) << "the options dialog's buttons (at y 430) hang off the paper";
    // The two buttons are centred 100 pixels left and right of the middle, so their outer edges
    // are what could leave the paper.
    EXPECT_GE(W / 2 - 100 - button->width / 2, paperLeft) << "the cancel button leaves the paper";
    EXPECT_LE(W / 2 + 100 + button->width / 2, paperRight) << "the confirm button leaves the paper";
    EXPECT_LE(c[L"notice_button_y"] + button->height, paperBottom) << "the notice button hangs off the paper";
    // "close-x" is the middle of the seal and "close-y" its top, as the drawing below uses them
    // too. The seal may hang up to 10 pixels below the ribbon.
    EXPECT_GE(c[L"close-x"] - close->width / 2, 0);
    EXPECT_LE(c[L"close-x"] + close->width / 2, W) << "the close seal leaves the picture";
    EXPECT_LE(c[L"close-y"] + close->height, ribbonBottom + 10);
    const int titleWidth = menu->StringWidth(title);

    // Draw it over the title screen, to look at.
    Graphics g(d3d->screenImage);
    DrawPicture(g, "images/title/TitleBackground.png", 0, 0);
    // Darkens the title screen behind the dialog: an alpha of 96 covers it with black at about 38
    // percent.
    g.SetColor(Color(0, 0, 0, 96));
    g.FillRect(0, 0, 800, 600);
    g.SetColor(gColorWhite);
    g.DrawImage(dialog, dx, dy);
    g.DrawImage(close, dx + c[L"close-x"] - close->width / 2, dy + c[L"close-y"]);
    g.SetFont(menu);
    g.DrawString(title, dx + W / 2 - titleWidth / 2, dy + c[L"dialog_title_y"]);
    g.DrawWrappedText(Rect(dx + c[L"dialog_text_x"], dy + textY, textWidth, H), text, -1, 0, nullptr, -1, nullptr,
                      100000, nullptr);
    // The confirm button stands to the right of the middle and the cancel button to the left.
    for (auto [centre, key] : {std::pair{W / 2 + 100, L"quit_confirm"}, std::pair{W / 2 - 100, L"quit_cancel"}}) {
        const int bx = dx + centre - button->width / 2, by = dy + buttonY;
        g.SetColor(gColorWhite);
        g.DrawImage(button, bx, by);
        g.SetFont(label);
        const int A = label->GetAscent(), BH = button->height;
        // Takes the visible letters as five sixths of the ascent high and centres those in the
        // button. With an ascent of 24 and a button 50 high, (24 + 50 - 4 - 1) / 2 = 34, so
        // letters 20 high span rows 14 to 34, before the offset from the constants is added.
        const int baseline = (A + BH - A / 6 - 1) / 2 + c[L"button-text-offset"];
        const std::wstring& words = texts.values[key];
        g.DrawString(words, bx + button->width / 2 - label->StringWidth(words) / 2, by + baseline);
    }
    WritePicture(ReadScreen(), "-dialog");
}

// The options dialog's controls where the options screen puts them: sliders at y 152, 188 and
// 224 left-aligned on c - W / 2 + 10 (W the track's width), checkboxes 40 to their left from
// y 271 to 403 with their labels beside them, buttons at y 430: all on the scroll's paper.
TEST_F(ContentFontsTest, OptionsControlsFitTheScroll)
{
    Image* dialog = Picture("images/ui/Dialog.png");
    Image* track = Picture("images/ui/Slider.png");
    Image* thumb = Picture("images/ui/Slider_Thumb.png");
    Image* box = Picture("images/ui/Checkbox.png");
    Image* ticked = Picture("images/ui/Checkbox_checked.png");
    Image* button = Picture("images/ui/ButtonUp.png");
    ASSERT_TRUE(dialog && track && thumb && box && ticked && button);
    Texts texts;
    texts.Parse(ovltest::SourcePath("content/properties/localization.xml"));
    ImageFont* menu = LoadFont("menu.txt", Color(255, 246, 224));
    ImageFont* label = LoadFont("button.txt", Color(74, 50, 34));

    const int W = dialog->width, H = dialog->height, c = W / 2;
    const int paperLeft = 20, paperRight = W - 20, paperBottom = H - 36, ribbonBottom = 80;
    const int sliderX = c - track->width / 2 + 10, boxX = sliderX - 40;
    // Checkboxes and sliders must keep 8 pixels clear of the paper's edges.
    EXPECT_GE(boxX, paperLeft + 8) << "the checkboxes leave the paper";
    EXPECT_LE(sliderX + track->width, paperRight - 8) << "the sliders leave the paper";
    // The icons are taken to start 20 pixels to the left of the track.
    EXPECT_GE(sliderX - 20, paperLeft) << "the sliders' icons leave the paper";
    EXPECT_GE(152, ribbonBottom) << "the first slider lies on the ribbon";
    // Compares the visible parts, not the picture sizes, since both pictures may have transparent
    // rows: the last opaque row of the checkbox at 403 must lie above the first opaque row of the
    // button at 430.
    EXPECT_LT(403 + OpaqueRows("images/ui/Checkbox.png").second, 430 + OpaqueRows("images/ui/ButtonUp.png").first)
        << "the last checkbox runs into the buttons";
    EXPECT_LE(430 + button->height, paperBottom);

    Graphics g(d3d->screenImage);
    DrawPicture(g, "images/title/TitleBackground.png", 0, 0);
    g.SetColor(Color(0, 0, 0, 96));
    g.FillRect(0, 0, 800, 600);
    g.SetColor(gColorWhite);
    const int dx = (800 - W) / 2, dy = (600 - H) / 2;
    g.DrawImage(dialog, dx, dy);
    g.SetFont(menu);
    const std::wstring heading = texts.values[L"options_title"];
    g.DrawString(heading, dx + c - menu->StringWidth(heading) / 2, dy + 60);
    const int sliderY[] = {152, 188, 224};
    // Sample positions for the picture, from 0 at the left end to 1 at the right.
    const double value[] = {0.7, 0.45, 0.5};
    for (int i = 0; i < 3; ++i) {
        const int y = dy + sliderY[i], h = thumb->height;
        // The thumb sets the height of the row, and the track is centred on it.
        g.DrawImage(track, dx + sliderX, y + (h - track->height) / 2);
        // The thumb travels the track's width less its own, so at 1 it ends flush with the track.
        // A track of 200 and a thumb of 20 at 0.7 would put it at 126.
        g.DrawImage(thumb, dx + sliderX + int((track->width - thumb->width) * value[i]), y);
    }
    const wchar_t* labels[] = {L"toggle_mode", L"disable_tips", L"custom_cursors", L"full_screen", L"stretch_screen"};
    for (int i = 0; i < 5; ++i) {
        // A step of 33 takes the five rows from 271 to 403, the position checked above.
        const int y = dy + 271 + 33 * i;
        // Odd rows are drawn ticked, so the picture shows both states.
        g.DrawImage(i % 2 ? ticked : box, dx + boxX, y);
        g.DrawString(texts.values[labels[i]], dx + boxX + box->width + 5, y + 22);
    }
    g.DrawImage(button, dx + c - button->width / 2, dy + 430);
    g.SetFont(label);
    const int A = label->GetAscent();
    const std::wstring close = texts.values[L"options_close"];
    g.DrawString(close, dx + c - label->StringWidth(close) / 2, dy + 430 + (A + button->height - A / 6 - 1) / 2);
    WritePicture(ReadScreen(), "-options");
}

// An outlined font's outline is its letters widened by the pen: their advances make room for
// it, so that wherever two letters of the game's texts stand side by side, or a space apart,
// the outlines of the two do not run into each other.
TEST_F(ContentFontsTest, OutlinesOfNeighbouringLettersStayApart)
{
    FontList list;
    list.Parse(ovltest::SourcePath("content/properties/fonts.xml"));
    Texts texts;
    texts.Parse(ovltest::SourcePath("content/properties/localization.xml"));
    // Two characters that follow each other in a text, or the two either side of one space.
    std::set<std::wstring> pairs;
    for (const auto& [key, text] : texts.values)
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == L' ')
                continue;
            // For "a b" the second letter is two places on, and the pair is kept with its space,
            // three characters long. A space at the end of the text, or two in a row, gives no
            // pair.
            const size_t next = text[i + 1] == L' ' ? i + 2 : i + 1;
            if (next < text.size() && text[next] != L' ')
                pairs.insert(text.substr(i, next - i + 1));
        }
    ASSERT_FALSE(pairs.empty());
    int outlined = 0;
    std::set<std::wstring> seenPaths;
    for (const FontEntry& entry : list.fonts) {
        // Entries that share a file have the same letters and differ in colour, so one check per
        // file is enough.
        if (!seenPaths.insert(entry.path).second)
            continue;
        ImageFont* font = LoadFont(WStringToString(entry.path), entry.colour);
        auto outline = font->fontData->layersByName.find(L"outline");
        if (outline == font->fontData->layersByName.end())
            continue;
        ++outlined;
        // Must run before the layers are counted and searched, since the loops below read the list
        // it fills.
        font->GenerateActiveFontLayers();
        const ActiveFontLayer* pen = nullptr;
        // layer becomes the outline's place in the drawing order and layers the number of
        // rectangles a character gets. Both are needed to find a character's outline among the
        // rectangles drawn.
        size_t layer = 0, layers = font->activeLayers.size();
        for (const ActiveFontLayer& active : font->activeLayers) {
            if (active.baseLayer == outline->second)
                break;
            ++layer;
        }
        for (const ActiveFontLayer& active : font->activeLayers)
            if (active.baseLayer == outline->second)
                pen = &active;
        // Ends the test if the outline has no pixels to look at, as the lambda below reads them
        // directly.
        ASSERT_TRUE(pen && pen->image && pen->image->bits) << WStringToString(entry.name);
        // The outline's alpha at a point of the screen, for a glyph drawn at the rectangle.
        auto alpha = [&](const Rect& at, const Rect& source, int x, int y) -> uint32_t {
            // Outside the glyph's rectangle there is no outline. Inside it, the distance from the
            // corner on the screen is the distance from the corner in the font image, as the fonts
            // are loaded at scale 1.0.
            if (x < at.x || y < at.y || x >= at.x + at.width || y >= at.y + at.height)
                return 0;
            const int sx = source.x + x - at.x, sy = source.y + y - at.y;
            return pen->image->bits[static_cast<size_t>(sy) * pen->image->width + sx] >> 24;
        };
        std::vector<std::wstring> touching;
        for (const std::wstring& pair : pairs) {
            std::list<Rect> drawn;
            int32_t width = 0;
            // With no Graphics to draw on, the call serves to report where each layer of the text
            // would go. The advances and any kerning are therefore those of real drawing.
            font->DrawStringEx(nullptr, 0, 100, pair, entry.colour, FRect(0, 0, 800, 600), &drawn, &width);
            // Copied from the list because the rectangles are picked by index below.
            const std::vector<Rect> at(drawn.begin(), drawn.end());
            if (at.size() != pair.size() * layers)
                continue; // a character some layer lacks: EveryTextIsInTheFonts tells
            // The rectangles come character by character with the layers side by side. For "a b"
            // with 2 layers and the outline as layer 0, the six entries give index 0 for the first
            // letter and 2 * 2 + 0 = 4 for the last.
            const Rect& first = at[layer];
            const Rect& last = at[(pair.size() - 1) * layers + layer];
            // The mask keeps the index within 256 entries. A character above 0xFF would be looked
            // up as a different letter, so such pairs are dropped just below.
            const Rect* firstSource = pen->GetRect(font->fontData->charMap[pair.front() & 0xFF]);
            const Rect* lastSource = pen->GetRect(font->fontData->charMap[pair.back() & 0xFF]);
            if (!firstSource || !lastSource || pair.front() > 0xFF || pair.back() > 0xFF)
                continue;
            bool meet = false;
            // Walks over the area the two rectangles share, which is empty when they stand apart.
            // The outlines meet where both are more than half opaque at the same pixel, so faint
            // edges may overlap.
            for (int y = std::max(first.y, last.y); !meet && y < std::min(first.y + first.height, last.y + last.height); ++y)
                for (int x = std::max(first.x, last.x); !meet && x < std::min(first.x + first.width, last.x + last.width); ++x)
                    meet = alpha(first, *firstSource, x, y) > 128 && alpha(last, *lastSource, x, y) > 128;
            if (meet)
                touching.push_back(pair);
        }
        std::string examples;
        // Names at most 12 pairs, while the message still gives the full count.
        for (size_t i = 0; i < touching.size() && i < 12; ++i)
            examples += " \"" + WStringToString(touching[i]) + "\"";
        EXPECT_TRUE(touching.empty()) << WStringToString(entry.name) << ": the outlines of " << touching.size() << " of "
                                      << pairs.size() << " neighbours run into each other, as in" << examples;
    }
    // Without this the test would pass having compared nothing if the outline layer were renamed.
    EXPECT_GT(outlined, 0) << "no outlined font";
}

} // namespace
