/*
 * Carries out font descriptor commands, building up a set of layers, a character map and a table
 * of named values. Load prepares the path and the error prefix, then runs LoadDescriptor.
 * HandleCommand finds a command by its first word, checks the parameter count, converts parameters
 * with the Get helpers and stores the result or passes the work to a Command method. Failures end
 * in Error, which returns false so that it can be returned directly. Order matters: a layer must
 * be created before a command names it, and its image must be set before its image map.
 */
#include "graphics/fonts/FontData.h"

#include "engine/content/AssetImages.h"
#include "framework/PathUtils.h"
#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Image.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The texts of the reports, misspellings included: content and tools match them.
const char kUnknownCommand[] = "Unknown Command";
const char kInvalidCount[] = "Invalid Number of Parameters";
const char kInvalidType[] = "Invalid Paramater Type";
const char kSizeMismatch[] = "List Size Mismatch";
const char kLayerExists[] = "Layer Already Exists";
const char kUndefinedLayer[] = "Undefined Layer";
const char kImageNotSet[] = "Layer image not set";
const char kOutOfBounds[] = "Image rectangle out of bounds";

enum Command {
    CMD_DEFINE,
    CMD_CREATE_HORZ_SPAN_RECT_LIST,
    CMD_SET_DEFAULT_POINT_SIZE,
    CMD_SET_CHAR_MAP,
    CMD_CREATE_LAYER,
    CMD_CREATE_LAYER_FROM,
    CMD_LAYER_REQUIRE_TAGS,
    CMD_LAYER_EXCLUDE_TAGS,
    CMD_LAYER_POINT_RANGE,
    CMD_LAYER_SET_POINT_SIZE,
    CMD_LAYER_SET_IMAGE,
    CMD_LAYER_SET_DRAW_MODE,
    CMD_LAYER_SET_COLOR_MULT,
    CMD_LAYER_SET_COLOR_ADD,
    CMD_LAYER_SET_ASCENT,
    CMD_LAYER_SET_ASCENT_PADDING,
    CMD_LAYER_SET_LINE_SPACING_OFFSET,
    CMD_LAYER_SET_OFFSET,
    CMD_LAYER_SET_CHAR_WIDTHS,
    CMD_LAYER_SET_SPACING,
    CMD_LAYER_SET_IMAGE_MAP,
    CMD_LAYER_SET_CHAR_OFFSETS,
    CMD_LAYER_SET_KERNING_PAIRS,
    CMD_LAYER_SET_BASE_ORDER,
    CMD_LAYER_SET_CHAR_ORDERS,
};

struct CommandEntry {
    const char* word;
    size_t count; // parameters, the command word included
    Command command;
};

// The count must match exactly. Define has 3: the command word, the name and the value.
const CommandEntry kCommands[] = {
    {"Define", 3, CMD_DEFINE},
    {"CreateHorzSpanRectList", 4, CMD_CREATE_HORZ_SPAN_RECT_LIST},
    {"SetDefaultPointSize", 2, CMD_SET_DEFAULT_POINT_SIZE},
    {"SetCharMap", 3, CMD_SET_CHAR_MAP},
    {"CreateLayer", 2, CMD_CREATE_LAYER},
    {"CreateLayerFrom", 3, CMD_CREATE_LAYER_FROM},
    {"LayerRequireTags", 3, CMD_LAYER_REQUIRE_TAGS},
    {"LayerExcludeTags", 3, CMD_LAYER_EXCLUDE_TAGS},
    {"LayerPointRange", 4, CMD_LAYER_POINT_RANGE},
    {"LayerSetPointSize", 3, CMD_LAYER_SET_POINT_SIZE},
    {"LayerSetImage", 3, CMD_LAYER_SET_IMAGE},
    {"LayerSetDrawMode", 3, CMD_LAYER_SET_DRAW_MODE},
    {"LayerSetColorMult", 3, CMD_LAYER_SET_COLOR_MULT},
    {"LayerSetColorAdd", 3, CMD_LAYER_SET_COLOR_ADD},
    {"LayerSetAscent", 3, CMD_LAYER_SET_ASCENT},
    {"LayerSetAscentPadding", 3, CMD_LAYER_SET_ASCENT_PADDING},
    {"LayerSetLineSpacingOffset", 3, CMD_LAYER_SET_LINE_SPACING_OFFSET},
    {"LayerSetOffset", 3, CMD_LAYER_SET_OFFSET},
    {"LayerSetCharWidths", 4, CMD_LAYER_SET_CHAR_WIDTHS},
    {"LayerSetSpacing", 3, CMD_LAYER_SET_SPACING},
    {"LayerSetImageMap", 4, CMD_LAYER_SET_IMAGE_MAP},
    {"LayerSetCharOffsets", 4, CMD_LAYER_SET_CHAR_OFFSETS},
    {"LayerSetKerningPairs", 4, CMD_LAYER_SET_KERNING_PAIRS},
    {"LayerSetBaseOrder", 3, CMD_LAYER_SET_BASE_ORDER},
    {"LayerSetCharOrders", 4, CMD_LAYER_SET_CHAR_ORDERS},
};

// Null for a null element or a list. The isList test is what makes the downcast valid, so callers
// go through here or AsList instead of casting themselves.
const SingleDataElement* AsWord(const DataElement* value)
{
    return value && !value->isList ? static_cast<const SingleDataElement*>(value) : nullptr;
}

const ListDataElement* AsList(const DataElement* value)
{
    return value && value->isList ? static_cast<const ListDataElement*>(value) : nullptr;
}

// Command words match without regard to ASCII letter case only.
bool SameWord(const std::wstring& text, const char* word)
{
    size_t i = 0;
    for (; word[i]; ++i) {
        // The text ended before the word did, so a mere prefix such as "Def" does not match
        // "Define".
        if (i >= text.size())
            return false;
        wchar_t a = text[i];
        char b = word[i];
        if (a >= L'A' && a <= L'Z')
            a = a - L'A' + L'a';
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != static_cast<wchar_t>(b))
            return false;
    }
    // Text left over after the word is a mismatch too, which keeps "CreateLayerFrom" from matching
    // "CreateLayer".
    return i == text.size();
}

int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A colour component of a descriptor: value x 255 truncated, not limited to 0..255; only the
// conversion to an integer is kept in range, where it would otherwise be undefined.
int32_t ColorComponent(double value)
{
    // 0.5 gives 127.5 and so 127; 2.0 gives 510 and stays 510.
    const double scaled = std::trunc(value * 255.0);
    // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
    // becomes 0 here.
    if (std::isnan(scaled))
        return 0;
    return static_cast<int32_t>(std::clamp(scaled, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// At most the first 255 bytes, never ending inside a UTF-8 sequence.
std::string FirstBytes(const std::string& text)
{
    if (text.size() <= 255)
        return text;
    size_t end = 255;
    // Byte values 10xxxxxx continue a UTF-8 character. If a three-byte character fills bytes 254
    // to 256, byte 255 is a continuation, so end moves back to 254 and the whole character is left
    // out.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Makes the code unsigned, so that a platform with a signed wchar_t cannot produce a negative
// index into the character tables.
uint32_t CodeOf(wchar_t ch) { return static_cast<uint32_t>(ch); }

} // namespace

// The map starts as the identity: a character that no SetCharMap command names maps to itself.
FontData::FontData()
{
    for (int i = 0; i < 256; ++i)
        charMap[i] = static_cast<uint16_t>(i);
}

// The defines table owns its values; each was allocated or duplicated for it by the command that
// stored it.
FontData::~FontData()
{
    for (auto& entry : defines)
        delete entry.second;
    defines.clear();
}

// Returns whether this call tried to load, not whether it worked: a broken descriptor still gives
// true, with loaded left at 0. A second call after a successful load changes nothing and returns
// false.
bool FontData::Load(const std::string& descriptorPath, ZarnAppBase* application)
{
    if (loaded)
        return false;
    app = application;
    commandText.clear();
    errorPrefix = "Font Descriptor Error in " + descriptorPath + "\r\n";
    path = descriptorPath;
    // The path and prefix must be in place by now, since CommandSetImage resolves names against
    // path and Error puts errorPrefix before each report.
    loaded = LoadDescriptor(path) ? 1 : 0;
    return true;
}

void FontData::AddRef() { ++refCount; }

// Deletes the object when the count reaches zero, so it must live on the heap and the caller must
// not touch it after its last Release.
void FontData::Release()
{
    if (--refCount <= 0)
        delete this;
}

// Always returns false, whether or not a report was shown. Without an application the error is
// silent, but the command still fails.
bool FontData::Error(const std::string& text)
{
    if (!app)
        return false;
    std::string report = errorPrefix + FirstBytes(text);
    // The line number and the command are added only while a command text is set; the message and
    // the command are each cut to 255 bytes.
    if (!commandText.empty())
        report += " on Line " + std::to_string(GetCurrentLineNum()) + ":\r\n\r\n" +
                  FirstBytes(WStringToString(commandText));
    app->ShowFatalError(report);
    return false;
}

// Layer names are stored in lower case, so the word is lowered before the look-up. An unknown name
// is reported here, whereas a list parameter only returns false and leaves the report to the
// caller.
bool FontData::GetLayer(const DataElement* param, FontLayer** out)
{
    *out = nullptr;
    const SingleDataElement* word = AsWord(param);
    if (!word)
        return false;
    auto found = layersByName.find(WStringToLower(word->text));
    if (found == layersByName.end()) {
        Error(kUndefinedLayer);
        return false;
    }
    *out = found->second;
    return true;
}

// Takes the word as written, without looking it up among the defines, and lowers it so that names
// differing only in case are the same.
bool FontData::GetName(const DataElement* param, std::wstring* out)
{
    const SingleDataElement* word = AsWord(param);
    if (!word)
        return Error(kInvalidType);
    *out = WStringToLower(word->text);
    return true;
}

// Adds the type error to any failure, so an unknown layer name gives two reports: first the
// undefined layer, then the invalid type.
bool FontData::GetLayerParam(const DataElement* param, FontLayer** out)
{
    if (!GetLayer(param, out))
        return Error(kInvalidType);
    return true;
}

bool FontData::GetInt(const DataElement* param, int* out)
{
    // Read from the word's own text: no define look-up, no quote removal.
    const SingleDataElement* word = AsWord(param);
    *out = 0;
    if (!word || word->text.empty() || !WStringToInt(word->text, out))
        return Error(kInvalidType);
    return true;
}

// This wrapper and the ones below add the type report to a conversion that itself only returns
// false. Commands that must go on past a bad item call the conversion directly and report once at
// the end.
bool FontData::GetText(const DataElement* param, std::wstring* out)
{
    if (!DataToString(param, out))
        return Error(kInvalidType);
    return true;
}

bool FontData::GetInts(const DataElement* param, std::vector<int>* out)
{
    if (!DataToIntVector(param, out))
        return Error(kInvalidType);
    return true;
}

bool FontData::GetNumbers(const DataElement* param, std::vector<double>* out)
{
    if (!DataToDoubleVector(param, out))
        return Error(kInvalidType);
    return true;
}

bool FontData::GetTexts(const DataElement* param, std::vector<std::wstring>* out)
{
    if (!DataToStringVector(param, out))
        return Error(kInvalidType);
    return true;
}

// Resolves only the outer list for the caller; the inner lists are converted one at a time by the
// command, so that one malformed item does not reject the rest.
bool FontData::GetListOfLists(const DataElement* param, ListDataElement* out)
{
    if (!Dereference(param, out))
        return Error(kInvalidType);
    return true;
}

// Works in two stages: commands that need no layer are finished in the first switch, and the
// second runs with the layer already found. The result is false once an error has stopped the
// command or spoiled part of it.
bool FontData::HandleCommand(const ListDataElement& params)
{
    const SingleDataElement* word = params.items.empty() ? nullptr : AsWord(params.items[0]);
    if (!word)
        return Error(kUnknownCommand);
    const CommandEntry* entry = nullptr;
    for (const CommandEntry& candidate : kCommands)
        if (SameWord(word->text, candidate.word)) {
            entry = &candidate;
            break;
        }
    if (!entry)
        return Error(kUnknownCommand);
    // This check is what allows the code below and the Command methods to index the parameters
    // without testing the size again.
    if (params.items.size() != entry->count)
        return Error(kInvalidCount);
    const std::vector<DataElement*>& p = params.items;

    switch (entry->command) {
    case CMD_DEFINE:
        return CommandDefine(params);
    case CMD_CREATE_HORZ_SPAN_RECT_LIST:
        return CommandCreateHorzSpanRectList(params);
    case CMD_SET_DEFAULT_POINT_SIZE: {
        // Read into a local first, because GetInt writes 0 on failure and would otherwise wipe the
        // current default.
        int value = 0;
        if (!GetInt(p[1], &value))
            return false;
        defaultPointSize = value;
        return true;
    }
    case CMD_SET_CHAR_MAP:
        return CommandSetCharMap(params);
    case CMD_CREATE_LAYER:
        return CommandCreateLayer(params, false);
    case CMD_CREATE_LAYER_FROM:
        return CommandCreateLayer(params, true);
    default:
        break;
    }

    // Every other command works on a layer named by its first parameter.
    FontLayer* layer = nullptr;
    if (!GetLayerParam(p[1], &layer))
        return false;

    // Commands that set one integer only choose the field here; the shared code after the switch
    // reads and stores the value. A new command of this kind needs a table entry and a case that
    // sets intField and breaks.
    int32_t FontLayer::*intField = nullptr;
    switch (entry->command) {
    case CMD_LAYER_REQUIRE_TAGS:
    case CMD_LAYER_EXCLUDE_TAGS: {
        std::vector<std::wstring> tags;
        if (!GetTexts(p[2], &tags))
            return false;
        std::vector<std::wstring>& target =
            entry->command == CMD_LAYER_REQUIRE_TAGS ? layer->requiredTags : layer->excludedTags;
        // Tags are appended, so repeating the command adds to the earlier tags instead of
        // replacing them.
        for (const std::wstring& tag : tags)
            target.push_back(WStringToLower(tag));
        return true;
    }
    case CMD_LAYER_POINT_RANGE: {
        int minimum = 0, maximum = 0;
        // Both ends are read before either is stored, so a bad second number leaves the old range
        // whole.
        if (!GetInt(p[2], &minimum) || !GetInt(p[3], &maximum))
            return false;
        layer->minPointSize = minimum;
        layer->maxPointSize = maximum;
        return true;
    }
    case CMD_LAYER_SET_IMAGE:
        return CommandSetImage(layer, p[2]);
    case CMD_LAYER_SET_DRAW_MODE: {
        int mode = 0;
        if (!GetInt(p[2], &mode))
            return false;
        if (mode != 0 && mode != 1)
            return Error(kInvalidType);
        layer->drawMode = mode;
        return true;
    }
    case CMD_LAYER_SET_COLOR_MULT:
    case CMD_LAYER_SET_COLOR_ADD: {
        std::vector<double> rgba;
        if (!GetNumbers(p[2], &rgba))
            return false;
        // All four components are required; there is no default for a missing alpha.
        if (rgba.size() != 4)
            return Error(kInvalidType);
        Color& target = entry->command == CMD_LAYER_SET_COLOR_MULT ? layer->colorMult : layer->colorAdd;
        target = Color(ColorComponent(rgba[0]), ColorComponent(rgba[1]), ColorComponent(rgba[2]),
                       ColorComponent(rgba[3]));
        return true;
    }
    case CMD_LAYER_SET_OFFSET: {
        std::vector<int> offset;
        if (!GetInts(p[2], &offset))
            return false;
        if (offset.size() != 2)
            return Error(kInvalidType);
        layer->offsetX = offset[0];
        layer->offsetY = offset[1];
        return true;
    }
    case CMD_LAYER_SET_CHAR_WIDTHS:
        return CommandSetCharValues(layer, params, &CharData::width);
    case CMD_LAYER_SET_CHAR_ORDERS:
        return CommandSetCharValues(layer, params, &CharData::order);
    case CMD_LAYER_SET_IMAGE_MAP:
        return CommandSetImageMap(layer, params);
    case CMD_LAYER_SET_CHAR_OFFSETS:
        return CommandSetCharOffsets(layer, params);
    case CMD_LAYER_SET_KERNING_PAIRS:
        return CommandSetKerningPairs(layer, params);
    case CMD_LAYER_SET_POINT_SIZE:
        intField = &FontLayer::pointSize;
        break;
    case CMD_LAYER_SET_ASCENT:
        intField = &FontLayer::ascent;
        break;
    case CMD_LAYER_SET_ASCENT_PADDING:
        intField = &FontLayer::ascentPadding;
        break;
    case CMD_LAYER_SET_LINE_SPACING_OFFSET:
        intField = &FontLayer::lineSpacingOffset;
        break;
    case CMD_LAYER_SET_SPACING:
        intField = &FontLayer::spacing;
        break;
    case CMD_LAYER_SET_BASE_ORDER:
        intField = &FontLayer::baseOrder;
        break;
    default:
        return Error(kUnknownCommand);
    }
    int value = 0;
    if (!GetInt(p[2], &value))
        return false;
    // Reached only by cases that set intField; every other case has returned by now.
    layer->*intField = value;
    return true;
}

// Stores a named value in one of three ways: a list is stored with its references resolved, a word
// naming a define stores a copy of that define's value, and any other word is stored as it is.
bool FontData::CommandDefine(const ListDataElement& params)
{
    std::wstring name;
    if (!GetName(params.items[1], &name))
        return false;
    if (IsLiteral(name))
        return Error(kInvalidType);
    const DataElement* source = params.items[2];
    DataElement* value = nullptr;
    if (const ListDataElement* list = AsList(source)) {
        auto* resolved = new ListDataElement();
        // A failed dereference has recorded its own text; it is not reported.
        if (!DereferenceList(list, resolved)) {
            // Nothing owns the partly filled list yet, so it must be freed here.
            delete resolved;
            return false;
        }
        value = resolved;
    } else if (DataElement* defined = GetDefine(AsWord(source)->text)) {
        // The copy gives each name its own value: redefining or deleting one name leaves the
        // others intact.
        value = defined->Duplicate();
    } else {
        value = source->Duplicate();
    }
    // The new value is made first: it may be a copy of the define it replaces.
    auto existing = defines.find(name);
    // The table holds raw pointers, so overwriting the entry without this delete would leak the
    // old value.
    if (existing != defines.end())
        delete existing->second;
    defines[name] = value;
    return true;
}

// Cuts a horizontal strip into adjoining rectangles and defines them as a list, each item having
// the four-number shape that CommandSetImageMap expects. A strip at x 10, y 5 with height 20 and
// widths 8 and 6 gives (10, 5, 8, 20) and (18, 5, 6, 20). An empty width list defines an empty
// list.
bool FontData::CommandCreateHorzSpanRectList(const ListDataElement& params)
{
    std::wstring name;
    std::vector<int> rect, widths;
    if (!GetName(params.items[1], &name) || !GetInts(params.items[2], &rect))
        return false;
    if (rect.size() != 4)
        return Error(kInvalidType);
    if (!GetInts(params.items[3], &widths))
        return false;
    auto* list = new ListDataElement();
    // Sums in 64 bits: long width lists must not wrap.
    int64_t x = rect[0];
    for (int width : widths) {
        auto* entry = new ListDataElement();
        const long long values[4] = {x, rect[1], width, rect[3]};
        for (long long v : values)
            entry->items.push_back(new SingleDataElement(StringToWString(StrFormat("%lld", v))));
        list->items.push_back(entry);
        // Each rectangle starts where the one before it ended.
        x += width;
    }
    auto existing = defines.find(name);
    if (existing != defines.end())
        delete existing->second;
    defines[name] = list;
    return true;
}

// Pairs the two lists by position. A length mismatch changes nothing, but an item that is not
// exactly one character is skipped while the others still take effect, and one error is reported
// at the end.
bool FontData::CommandSetCharMap(const ListDataElement& params)
{
    std::vector<std::wstring> from, to;
    if (!GetTexts(params.items[1], &from) || !GetTexts(params.items[2], &to))
        return false;
    if (from.size() != to.size())
        return Error(kSizeMismatch);
    bool badItem = false;
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i].size() != 1 || to[i].size() != 1) {
            badItem = true;
            continue;
        }
        // The mask keeps the index within the 256 entries that the constructor fills.
        charMap[CodeOf(from[i][0]) & 0xFF] = static_cast<uint16_t>(CodeOf(to[i][0]) & 0xFF);
    }
    return badItem ? Error(kInvalidType) : true;
}

// Must be called right after the new layer is appended, since it registers the last one. The name
// must already be in lower case to be found by GetLayer.
void FontData::EnterLayer(const std::wstring& name)
{
    // A taken name leaves the new layer unnamed: it draws, but no command reaches it.
    if (layersByName.count(name)) {
        Error(kLayerExists);
        return;
    }
    // The map keeps the address of the element, so layers must not move its elements when it
    // grows.
    layersByName[name] = &layers.back();
}

// Makes an empty layer, or a copy of an existing one that later commands can then change. A name
// already in use is reported, but the command still returns true.
bool FontData::CommandCreateLayer(const ListDataElement& params, bool fromLayer)
{
    std::wstring name;
    if (!GetName(params.items[1], &name))
        return false;
    if (!fromLayer) {
        layers.emplace_back(this);
    } else {
        FontLayer* source = nullptr;
        // Looked up before anything is appended, so an unknown source leaves the layer list
        // unchanged.
        if (!GetLayerParam(params.items[2], &source))
            return false;
        layers.emplace_back(*source);
    }
    EnterLayer(name);
    return true;
}

// An image that cannot be had is not an error here: the layer gets a null image, and a later image
// map command reports it.
bool FontData::CommandSetImage(FontLayer* layer, const DataElement* param)
{
    std::wstring name;
    if (!GetText(param, &name))
        return false;
    // Relative names are taken from the descriptor's folder; the table keeps the name as written,
    // so descriptors naming the same text share one image.
    const std::string file = ResolvePath(WStringToString(name), GetFileDir(path));
    Image* image = GetAssetImage(file, name);
    // Set on the image object itself, so every layer drawing from the same image is affected.
    if (batchText && image)
        image->flags |= IMAGEFLAG_MINSUBDIVIDE;
    layer->image = image;
    return true;
}

// Serves both widths and orders; field selects which member of the character record receives the
// value.
bool FontData::CommandSetCharValues(FontLayer* layer, const ListDataElement& params, int32_t CharData::*field)
{
    std::vector<std::wstring> chars;
    std::vector<int> values;
    if (!GetTexts(params.items[2], &chars) || !GetInts(params.items[3], &values))
        return false;
    if (chars.size() != values.size())
        return Error(kSizeMismatch);
    // Remembers a malformed item without stopping, so the valid characters before and after it
    // still get their values.
    bool badItem = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].size() != 1) {
            badItem = true;
            continue;
        }
        if (CharData* entry = layer->GetOrCreateCharData(CodeOf(chars[i][0])))
            entry->*field = values[i];
    }
    return badItem ? Error(kInvalidType) : true;
}

// Gives each listed character its rectangle on the sheet, then works out the layer's height.
// Malformed items are skipped and reported at the end, but a rectangle outside the sheet stops the
// command at once, with the rectangles before it already stored.
bool FontData::CommandSetImageMap(FontLayer* layer, const ListDataElement& params)
{
    std::vector<std::wstring> chars;
    ListDataElement rects;
    if (!GetTexts(params.items[2], &chars) || !GetListOfLists(params.items[3], &rects))
        return false;
    if (chars.size() != rects.items.size())
        return Error(kSizeMismatch);
    // The bounds test below needs the sheet's size.
    if (!layer->image)
        return Error(kImageNotSet);
    const int64_t sheetWidth = layer->image->width;
    const int64_t sheetHeight = layer->image->height;
    bool badItem = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> r;
        if (chars[i].size() != 1 || !DataToIntVector(rects.items[i], &r) || r.size() != 4) {
            badItem = true;
            continue;
        }
        // Widened to 64 bits so that x + w and y + h cannot overflow. On a sheet 256 wide, x 250
        // with w 6 just fits, and w 7 is refused.
        const int64_t x = r[0], y = r[1], w = r[2], h = r[3];
        // A negative size would pass the edge test and reach outside the sheet when drawn.
        if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > sheetWidth || y + h > sheetHeight)
            return Error(kOutOfBounds);
        if (CharData* entry = layer->GetOrCreateCharData(CodeOf(chars[i][0])))
            entry->rect = Rect(r[0], r[1], r[2], r[3]);
    }
    // The height covers every character of the layer, not only those listed now. A glyph 20 high
    // with offsetY 3 counts as 23. Offsets count as they stand at this moment, as
    // CommandSetCharOffsets does not recompute the height.
    int64_t tallest = 0;
    for (const auto& block : layer->chars) {
        if (!block)
            continue;
        for (int c = 0; c < 256; ++c)
            tallest = std::max<int64_t>(tallest, static_cast<int64_t>(block[c].rect.height) + block[c].offsetY);
    }
    layer->height = Clamp32(tallest);
    return badItem ? Error(kInvalidType) : true;
}

// Takes one x, y pair for each character and creates the character's record if needed, so offsets
// may be given before the image map.
bool FontData::CommandSetCharOffsets(FontLayer* layer, const ListDataElement& params)
{
    std::vector<std::wstring> chars;
    ListDataElement offsets;
    if (!GetTexts(params.items[2], &chars) || !GetListOfLists(params.items[3], &offsets))
        return false;
    if (chars.size() != offsets.items.size())
        return Error(kSizeMismatch);
    bool badItem = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> xy;
        if (chars[i].size() != 1 || !DataToIntVector(offsets.items[i], &xy) || xy.size() != 2) {
            badItem = true;
            continue;
        }
        if (CharData* entry = layer->GetOrCreateCharData(CodeOf(chars[i][0]))) {
            entry->offsetX = xy[0];
            entry->offsetY = xy[1];
        }
    }
    return badItem ? Error(kInvalidType) : true;
}

// Each item is a two-character text: the value is stored in the first character's record, under
// the second.
bool FontData::CommandSetKerningPairs(FontLayer* layer, const ListDataElement& params)
{
    std::vector<std::wstring> pairs;
    std::vector<int> values;
    if (!GetTexts(params.items[2], &pairs) || !GetInts(params.items[3], &values))
        return false;
    if (pairs.size() != values.size())
        return Error(kSizeMismatch);
    bool badItem = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].size() != 2) {
            badItem = true;
            continue;
        }
        // Looks up without creating, so the first character needs a record from an earlier
        // command, such as the one setting widths.
        CharData* first = layer->GetCharData(CodeOf(pairs[i][0]));
        // A first character without an entry ends the command, which still succeeds.
        if (!first)
            break;
        // Kerning is kept in a signed byte: -3 becomes 0xFD and reads back as -3, while 200 would
        // read back as -56.
        first->SetKerning(CodeOf(pairs[i][1]), static_cast<int8_t>(values[i] & 0xFF));
    }
    // A malformed pair met before the loop ended early still makes the command fail.
    return badItem ? Error(kInvalidType) : true;
}
