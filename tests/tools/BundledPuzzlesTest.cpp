// The bundled puzzle files agree with each other and with the art tiles: what the game loads
// without checking (the sets of puzzles.xml and sets.xml correspond by position, the art
// values name cels of the tile sheet) is checked here. The solver's verdict on each puzzle
// is the nonocheck test's.
#include "graphics/PngFile.h"
#include "tests/support/TestSupport.h"
#include "tools/nonocheck/PuzzleFile.h"

#include "framework/StringUtils.h"
#include "framework/XMLParser.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The "shades" constant the content gives the art tiles.
constexpr int kShades = 4;

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

std::vector<Element> StartTags(const std::string& path)
{
    std::vector<Element> tags;
    XMLParser parser;
    EXPECT_TRUE(parser.OpenFile(path)) << path;
    XMLElement element;
    while (parser.NextElement(&element)) {
        if (element.type != XMLElement::TYPE_START)
            continue;
        Element tag{WStringToString(element.value), {}};
        for (const auto& [name, value] : element.attributes)
            tag.attributes[WStringToString(name)] = WStringToString(value);
        tags.push_back(std::move(tag));
    }
    EXPECT_FALSE(parser.HasFailed()) << path << ": " << WStringToString(parser.GetErrorText());
    return tags;
}

} // namespace

TEST(BundledPuzzles, SetsPuzzlesAndArtAgree)
{
    std::vector<nono::PuzzleEntry> puzzles;
    std::string error;
    ASSERT_TRUE(nono::ReadPuzzleFile(ovltest::SourcePath("content/properties/puzzles.xml"), &puzzles, &error))
        << error;

    // The sets of each mode in sets.xml, and the names puzzles.xml gives its sets.
    std::vector<std::vector<std::string>> setNames, puzzleSetNames;
    for (const Element& tag : StartTags(ovltest::SourcePath("content/properties/sets.xml"))) {
        if (tag.name == "mode")
            setNames.emplace_back();
        else if (tag.name == "set" && !setNames.empty())
            setNames.back().push_back(tag.attributes.count("name") ? tag.attributes.at("name") : "");
    }
    for (const Element& tag : StartTags(ovltest::SourcePath("content/properties/puzzles.xml"))) {
        if (tag.name == "mode")
            puzzleSetNames.emplace_back();
        else if (tag.name == "set" && !puzzleSetNames.empty())
            puzzleSetNames.back().push_back(tag.attributes.count("name") ? tag.attributes.at("name") : "");
    }
    ASSERT_EQ(setNames.size(), 2u);
    EXPECT_EQ(puzzleSetNames, setNames);

    std::map<std::pair<int, int>, int> perSet;
    for (const nono::PuzzleEntry& p : puzzles)
        ++perSet[{p.mode, p.set}];
    for (int mode = 0; mode < 2; ++mode) {
        for (size_t set = 0; set < setNames[static_cast<size_t>(mode)].size(); ++set) {
            int count = perSet[{mode, static_cast<int>(set)}];
            // Labels run from A to Z.
            EXPECT_TRUE(count >= 1 && count <= 26) << "mode " << mode << " set " << set << ": " << count;
        }
    }

    std::unique_ptr<ImageData> tiles(ReadPNGImage(ovltest::SourcePath("content/images/game/ArtTiles.png")));
    ASSERT_TRUE(tiles);
    int cels = tiles->width / tiles->height; // square cels in one row
    for (const nono::PuzzleEntry& p : puzzles) {
        std::string label = nono::PuzzleLabel(p);
        ASSERT_EQ(nono::CheckShape(p), "") << label;
        EXPECT_FALSE(p.name.empty()) << label;
        for (size_t r = 0; r < p.grid.size(); ++r) {
            for (size_t c = 0; c < p.grid.size(); ++c) {
                int art = p.art[r][c];
                // The picture shows on every solid cell and only there.
                if (p.grid[r][c] == '1') {
                    EXPECT_TRUE(art >= 0 && art < cels * kShades) << label << " at " << r << "," << c << ": " << art;
                } else {
                    EXPECT_EQ(art, -1) << label << " at " << r << "," << c;
                }
            }
        }
    }
}

TEST(BundledPuzzles, EveryGridSizeHasItsRules)
{
    std::map<int, Element> bySize;
    for (const Element& tag : StartTags(ovltest::SourcePath("content/properties/game.xml"))) {
        if (tag.name == "grid")
            bySize[std::atoi(tag.attributes.at("size").c_str())] = tag;
    }
    for (int size : {5, 10, 15, 20}) {
        ASSERT_TRUE(bySize.count(size)) << size;
        for (const char* key : {"hints", "hint-reward", "mistakes"}) {
            const auto& attributes = bySize[size].attributes;
            EXPECT_TRUE(attributes.count(key) && std::atoi(attributes.at(key).c_str()) > 0) << size << " " << key;
        }
    }
}
