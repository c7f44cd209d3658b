// The program's XML parser against expat on the same generated file of a few MB; and the
// parser's cost per item under a deep path of long names, which must not grow with the path.
#include "bench/BenchRatio.h"
#include "framework/XMLParser.h"

#include <cstdio>
#include <expat.h>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Times XMLParser and expat on one generated file, and XMLParser again on files that differ in how
// many elements stay open. main writes the generated text to gPath and its size to gBytes before
// the run, then prints the ratio of the first two. ParseEveryIteration holds the loop shared by
// both XMLParser benchmarks, while BM_Expat does the matching work through callbacks that add to
// an ExpatCounts. Every iteration opens its file and builds its parser anew, so both sides pay for
// file reading and set-up.
std::string gPath;
size_t gBytes = 0;
std::string gFolder;

std::string Generate()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<assets>\n";
    char line[512];
    for (int group = 0; group < 200; ++group) {
        // Groups 0, 3, 6 and so on are "intro", the others "game": 67 and 133 of the 200.
        std::snprintf(line, sizeof(line), "  <group name=\"group_%03d\" load=\"%s\">\n", group,
                      group % 3 ? "game" : "intro");
        xml += line;
        for (int i = 0; i < 100; ++i) {
            // Unique over the whole file, from 0 to 19999: group 12 with i 34 gives 1234, written
            // as image_01234.
            int id = group * 100 + i;
            std::snprintf(line, sizeof(line),
                          "    <image id=\"image_%05d\" path=\"images/tiles/tile_%05d.png\" cols=\"%d\" "
                          "rows=\"2\" premultiply=\"true\" alpha=\"0.%d\"/>\n",
                          id, id, 1 + i % 8, i % 10);
            xml += line;
            // 25 texts a group, each with an entity, so the parsers also have to decode character
            // data.
            if (i % 4 == 0) {
                std::snprintf(line, sizeof(line),
                              "    <text key=\"text_%05d\">Solve the puzzle &amp; reveal picture %d</text>\n", id, id);
                xml += line;
            }
            // Ten a group. With the 20,000 images, 5,000 texts, 200 groups and the root, these
            // 2,000 sounds bring the file to 27,201 elements.
            if (i % 10 == 0) {
                std::snprintf(line, sizeof(line),
                              "    <!-- sounds of set %d -->\n    <sound id=\"sound_%05d\" path=\"sounds/s%d.ogg\" "
                              "volume=\"0.85\" pan=\"-%d\" />\n",
                              i, id, id, i);
                xml += line;
            }
        }
        xml += "  </group>\n";
    }
    xml += "</assets>\n";
    return xml;
}

// Parses the file whole at every iteration, counting its elements into items; false (the
// benchmark marked failed) when it cannot be opened or read.
bool ParseEveryIteration(benchmark::State& state, const std::string& path, size_t* items)
{
    for (auto _ : state) {
        XMLParser parser;
        if (!parser.OpenFile(path)) {
            state.SkipWithError("cannot open");
            return false;
        }
        XMLElement element;
        while (parser.NextElement(&element))
            ++*items;
        // NextElement returns false at the end of the file and after an error alike, so this check
        // tells a whole parse from a broken one.
        if (parser.HasFailed()) {
            state.SkipWithError("parse failed");
            return false;
        }
    }
    return true;
}

void BM_XMLParser(benchmark::State& state)
{
    // Runs on over all iterations and is never reset, as it only has to keep the parsing from
    // being optimised away.
    size_t items = 0;
    if (!ParseEveryIteration(state, gPath, &items))
        return;
    benchmark::DoNotOptimize(items);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gBytes));
}

struct ExpatCounts {
    size_t elements = 0;
    size_t attributes = 0;
    size_t textBytes = 0;
};

void XMLCALL OnStart(void* data, const XML_Char*, const XML_Char** attributes)
{
    auto* counts = static_cast<ExpatCounts*>(data);
    ++counts->elements;
    // expat passes names and values alternately, ended by a null pointer, so a step of two counts
    // pairs: an image element has 12 pointers before the null and adds 6.
    for (const XML_Char** a = attributes; *a; a += 2)
        ++counts->attributes;
}

void XMLCALL OnEnd(void*, const XML_Char*) {}

void XMLCALL OnText(void* data, const XML_Char*, int length)
{
    // The text has no terminator and one run may arrive in several calls, so the lengths are
    // summed.
    static_cast<ExpatCounts*>(data)->textBytes += static_cast<size_t>(length);
}

void BM_Expat(benchmark::State& state)
{
    ExpatCounts counts;
    std::string block(65536, '\0');
    for (auto _ : state) {
        FILE* file = std::fopen(gPath.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot open");
            return;
        }
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        bool ok = true;
        for (;;) {
            size_t got = std::fread(block.data(), 1, block.size(), file);
            // A short read marks the end. If the size is an exact multiple of the block, one more
            // read returns 0 and an empty final block is passed; a file of 131072 bytes takes
            // three calls.
            bool last = got < block.size();
            if (XML_Parse(parser, block.data(), static_cast<int>(got), last) == XML_STATUS_ERROR) {
                ok = false;
                break;
            }
            if (last)
                break;
        }
        // Both are released before ok is looked at, so a failed parse leaves nothing open.
        XML_ParserFree(parser);
        std::fclose(file);
        if (!ok) {
            state.SkipWithError("expat failed");
            return;
        }
    }
    benchmark::DoNotOptimize(counts);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gBytes));
}

// 20,000 empty elements inside as many open elements as the argument, each named by 256
// characters: the time per item stays the same from 1 to the parser's cap.
void BM_XMLParserUnderOpenPath(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    const std::string name(256, 'n');
    std::string xml;
    // At depth 255 the open names alone come to 65,280 characters, while at depth 1 they are 256.
    // A parser that rebuilt the path for each item would show the difference in its time per item.
    for (int i = 0; i < depth; ++i)
        xml += "<" + name + ">";
    for (int i = 0; i < 20000; ++i)
        xml += "<i/>";
    for (int i = 0; i < depth; ++i)
        xml += "</" + name + ">";
    // The depth in the name gives each argument its own file.
    const std::string path = gFolder + "/path" + std::to_string(depth) + ".xml";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(xml.data(), 1, xml.size(), out) != xml.size()) {
        if (out)
            std::fclose(out);
        state.SkipWithError("cannot write");
        return;
    }
    // Closing flushes the buffered text, which has to be on disk before the parser opens the file
    // by path.
    std::fclose(out);
    size_t items = 0;
    if (!ParseEveryIteration(state, path, &items))
        return;
    benchmark::DoNotOptimize(items);
    // items is already the total of all iterations, so unlike the byte counts it is not multiplied
    // by them.
    state.SetItemsProcessed(static_cast<int64_t>(items));
}

BENCHMARK(BM_XMLParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLParserUnderOpenPath)->Arg(1)->Arg(16)->Arg(255)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("ovl-bench-xml-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    gFolder = folder.string();
    gPath = (folder / "large.xml").string();
    std::string xml = Generate();
    gBytes = xml.size();
    FILE* out = std::fopen(gPath.c_str(), "wb");
    if (!out || std::fwrite(xml.data(), 1, xml.size(), out) != xml.size()) {
        std::fprintf(stderr, "cannot write %s\n", gPath.c_str());
        return 1;
    }
    std::fclose(out);
    std::printf("XML file: %zu bytes\n", gBytes);

    // Returns 1 when either benchmark has no time, for example because a filter on the command
    // line left it out.
    int result = benchratio::RunAndPrintRatio(argc, argv, "BM_XMLParser", "BM_Expat",
                                              "XMLParser time / expat time", 3.0);
    std::filesystem::remove_all(folder);
    return result;
}
