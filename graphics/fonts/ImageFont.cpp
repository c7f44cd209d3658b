/*
 * Measures and draws text with the layers of a shared, reference-counted FontData. Point size,
 * scale and tags decide which layers apply; the setters only clear layersValid, and Prepare
 * rebuilds the active layers before the next measurement or draw. A rebuild uses a layer's own
 * sheet or makes a resized one, and combines the line metrics. DrawStringEx turns each character
 * into one pool record per layer that has its block, chains the records by order and replays the
 * chains on the Graphics. The pool is process-wide, so the whole call holds gFontRenderLock.
 */
#include "graphics/fonts/ImageFont.h"

#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/FontRenderRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A sheet made for a new size holds every glyph in one row; sizes beyond this would take
// more memory than any real font needs, and are given no sheet.
constexpr int64_t kMaxScaledSheetPixels = int64_t(1) << 26;

bool Contains(const std::vector<std::wstring>& list, const std::wstring& item)
{
    // The match is exact, so both sides must be lower-cased already.
    return std::find(list.begin(), list.end(), item) != list.end();
}

// text x multiplier / 255 + addend, in 64 bits and limited to 0..255 at both ends: a
// negative or oversized result would spill into the neighbouring components when packed.
int32_t LayerComponent(int32_t text, int32_t multiplier, int32_t addend)
{
    // For example, 200 x 128 / 255 + 20 gives 100 + 20 = 120, while 200 x 255 / 255 + 100 gives
    // 300 and is limited to 255.
    const int64_t value = static_cast<int64_t>(text) * multiplier / 255 + addend;
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 255));
}

} // namespace

ImageFont::ImageFont(const std::string& path, bool batch, double fontScale) : Font()
{
    batchText = batch ? 1 : 0;
    scale = fontScale;
    fontData = new FontData();
    fontData->AddRef();
    fontData->batchText = batchText;
    fontData->Load(path, gZarnApp);
    // The default size is known only after Load, and the layers are chosen by point size, so these
    // steps must keep this order. After a failed load no layers are generated.
    pointSize = fontData->defaultPointSize;
    GenerateActiveFontLayers();
    layersValid = 1;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), fontData(other.fontData), pointSize(other.pointSize), tags(other.tags),
      layersValid(other.layersValid), scale(other.scale)
{
    fontData->AddRef();
    // Stale layers are not worth copying: the copy starts with none and its own Prepare builds
    // them.
    if (layersValid)
        for (const ActiveFontLayer& layer : other.activeLayers)
            activeLayers.emplace_back(layer);
}

ImageFont::~ImageFont()
{
    // Active layers point into the layers of fontData, and Release may delete those, so they must
    // go first.
    activeLayers.clear();
    fontData->Release();
    fontData = nullptr;
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

// Tells whether the layer's numbers apply as they stand. A layer of point size 24 is unscaled in a
// font of size 12 at scale 2.0; a layer without a point size looks at the scale alone.
bool ImageFont::IsUnscaled(const FontLayer& layer) const
{
    if (layer.pointSize != 0)
        return static_cast<double>(pointSize) * scale == static_cast<double>(layer.pointSize);
    return scale == 1.0;
}

int32_t ImageFont::Scaled(const FontLayer& layer, int64_t value) const
{
    if (IsUnscaled(layer))
        return Clamp32(value);
    double target = scale, base = 1.0;
    if (layer.pointSize != 0) {
        target = static_cast<double>(pointSize) * scale;
        base = static_cast<double>(layer.pointSize);
    }
    // Truncation is towards zero: at size 18, scale 1.0, a value of 7 from a layer of size 12
    // becomes 10.5 and then 10, and -7 becomes -10. NaN and out-of-range results are dealt with
    // before the cast, which is undefined for them.
    const double scaled = std::trunc(static_cast<double>(value) * target / base);
    if (std::isnan(scaled))
        return 0;
    return static_cast<int32_t>(std::clamp(scaled, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

uint32_t ImageFont::MapChar(wchar_t ch) const
{
    const uint32_t code = static_cast<uint32_t>(ch);
    // Only codes below 256 go through the descriptor's table; higher ones are used unchanged.
    return code < 256 ? fontData->charMap[code] : code;
}

void ImageFont::GenerateActiveFontLayers()
{
    // Without a loaded descriptor the function leaves the active layers and metrics as they are.
    if (!fontData || !fontData->loaded)
        return;
    activeLayers.clear();
    ascent = ascentPadding = height = lineSpacingOffset = 0;
    bool first = true;
    for (FontLayer& layer : fontData->layers) {
        // The range is tested against the point size before scaling, so changing the scale alone
        // never switches layers.
        if (pointSize < layer.minPointSize || (layer.maxPointSize != -1 && pointSize > layer.maxPointSize))
            continue;
        bool applies = true;
        // The font must carry every required tag and none of the excluded ones. A layer with
        // neither list applies whatever the tags are.
        for (const std::wstring& tag : layer.requiredTags)
            applies = applies && Contains(tags, tag);
        for (const std::wstring& tag : tags)
            applies = applies && !Contains(layer.excludedTags, tag);
        if (!applies)
            continue;

        activeLayers.emplace_back();
        ActiveFontLayer& active = activeLayers.back();
        active.baseLayer = &layer;
        // At natural size the layer's own sheet is borrowed and its rectangles are copied. Any
        // scale other than 1.0 gets a separate sheet, even where IsUnscaled holds and the glyphs
        // keep their size.
        if (scale == 1.0 && (layer.pointSize == 0 || layer.pointSize == pointSize)) {
            active.image = layer.image;
            for (int h = 0; h < 256; ++h) {
                if (!layer.chars[h])
                    continue;
                active.rects[h].reset(new Rect[256]);
                for (int c = 0; c < 256; ++c)
                    active.rects[h][c] = layer.chars[h][c].rect;
            }
        } else {
            MakeScaledSheet(layer, &active);
        }

        ascent = std::max(ascent, Scaled(layer, layer.ascent));
        height = std::max(height, Scaled(layer, layer.height));
        const int32_t padding = Scaled(layer, layer.ascentPadding);
        const int32_t spacingOffset = Scaled(layer, layer.lineSpacingOffset);
        // The first layer sets these two outright, since the initial zero would distort the
        // result: paddings 3 and 5 must give 3, not 0, and spacing offsets -4 and -2 must give -2.
        ascentPadding = first ? padding : std::min(ascentPadding, padding);
        lineSpacingOffset = first ? spacingOffset : std::max(lineSpacingOffset, spacingOffset);
        first = false;
    }
}

void ImageFont::MakeScaledSheet(const FontLayer& layer, ActiveFontLayer* active)
{
    // Every glyph side by side in one row, in block and then character order.
    int64_t rowWidth = 0, rowHeight = 0;
    for (int h = 0; h < 256; ++h) {
        if (!layer.chars[h])
            continue;
        active->rects[h].reset(new Rect[256]);
        for (int c = 0; c < 256; ++c) {
            const Rect& glyph = layer.chars[h][c].rect;
            const int32_t w = std::max(Scaled(layer, glyph.width), 0);
            const int32_t ht = std::max(Scaled(layer, glyph.height), 0);
            // Rectangles are recorded before the sheet is known to be possible, so text can still
            // be measured and placed when no image is made. Widths of 10, 12 and 8 start at x 0,
            // 10 and 22.
            active->rects[h][c] = Rect(Clamp32(rowWidth), 0, w, ht);
            rowWidth += w;
            rowHeight = std::max<int64_t>(rowHeight, ht);
        }
    }
    // The width is tested first, which keeps the product within 64 bits. A row 64 pixels high may
    // be up to 1,048,576 wide.
    if (rowWidth > INT32_MAX || rowWidth * rowHeight > kMaxScaledSheetPixels)
        return;
    auto* sheet = new Image(false);
    sheet->Create(static_cast<int32_t>(rowWidth), static_cast<int32_t>(rowHeight));
    active->image = sheet;
    active->ownsImage = 1;
    if (!layer.image || rowWidth == 0 || rowHeight == 0)
        return;

    // Visits glyphs in the order they were laid out, so x never decreases. Those empty on the
    // sheet or after scaling are skipped.
    auto eachGlyph = [&](auto&& draw) {
        for (int h = 0; h < 256; ++h) {
            if (!layer.chars[h])
                continue;
            for (int c = 0; c < 256; ++c) {
                const Rect& dest = active->rects[h][c];
                const Rect& source = layer.chars[h][c].rect;
                if (dest.width > 0 && dest.height > 0 && source.width > 0 && source.height > 0)
                    draw(dest, source);
            }
        }
    };

    if (rowWidth <= gMaxTextureWidth && rowHeight <= gMaxTextureHeight) {
        Graphics g(sheet);
        eachGlyph([&](const Rect& dest, const Rect& source) { g.DrawImageStretchedTo(layer.image, dest, source); });
        return;
    }

    // The row is larger than a texture: draw through a window of texture size and copy each
    // window into the sheet's pixels.
    const int32_t windowWidth = static_cast<int32_t>(std::min<int64_t>(rowWidth, gMaxTextureWidth));
    const int32_t windowHeight = static_cast<int32_t>(std::min<int64_t>(rowHeight, gMaxTextureHeight));
    if (windowWidth <= 0 || windowHeight <= 0)
        return;
    uint32_t* pixels = sheet->GetBits();
    if (!pixels)
        return;
    Image window(false);
    window.Create(windowWidth, windowHeight);
    Rect place(0, 0, windowWidth, windowHeight);
    auto copyWindow = [&]() {
        const uint32_t* drawn = window.GetBits();
        if (!drawn)
            return;
        // The last window may reach past the sheet's right edge; only the columns that exist are
        // copied, at four bytes per pixel.
        const int32_t columns = std::min(windowWidth, sheet->width - place.x);
        for (int32_t y = 0; y < windowHeight && place.y + y < sheet->height && columns > 0; ++y)
            std::memcpy(pixels + static_cast<size_t>(place.y + y) * sheet->width + place.x,
                        drawn + static_cast<size_t>(y) * windowWidth, static_cast<size_t>(columns) * 4);
    };
    eachGlyph([&](const Rect& dest, const Rect& source) {
        const bool inside = dest.x >= place.x && dest.y >= place.y && dest.x + dest.width <= place.x + place.width &&
                            dest.y + dest.height <= place.y + place.height;
        // A glyph crossing the window's edge starts a new window at its own corner. With a window
        // of 1024 from x 0, a glyph at 1000 of width 40 ends at 1040, so the window is saved,
        // cleared and moved to 1000. The next copy overwrites columns 1000 to 1023, where the old
        // window held no glyph.
        if (!inside) {
            copyWindow();
            window.Clear();
            place.x = dest.x;
            place.y = dest.y;
        }
        Graphics g(&window);
        // The shift turns sheet coordinates into window coordinates: with the window at 1000, a
        // glyph at 1000 is drawn at 0.
        g.Translate(static_cast<float>(-place.x), static_cast<float>(-place.y));
        g.DrawImageStretchedTo(layer.image, dest, source);
    });
    // Glyphs since the last move exist only in the window until this copy.
    copyWindow();
    sheet->BitsChanged();
}

void ImageFont::Prepare()
{
    if (layersValid)
        return;
    GenerateActiveFontLayers();
    layersValid = 1;
}

// Returns the advance of ch plus the gap after prev, taken from the widest layer; prev 0 means no
// gap. Width 10, spacing 1 and kerning -3 give 8. The result is never negative, and is 0 when no
// active layer has the character's block.
int32_t ImageFont::KernedCharWidth(wchar_t ch, wchar_t prev)
{
    Prepare();
    const uint32_t code = MapChar(ch);
    const uint32_t before = prev != 0 ? MapChar(prev) : 0;
    bool found = false;
    int64_t widest = 0;
    for (const ActiveFontLayer& active : activeLayers) {
        const FontLayer& layer = *active.baseLayer;
        const CharData* entry = layer.GetCharData(code);
        if (!entry)
            continue;
        int64_t advance = Scaled(layer, entry->width);
        if (prev != 0)
            if (const CharData* previous = layer.GetCharData(before))
                advance += Scaled(layer, static_cast<int64_t>(layer.spacing) + previous->GetKerning(code));
        widest = found ? std::max(widest, advance) : advance;
        found = true;
    }
    return found ? Clamp32(std::max<int64_t>(widest, 0)) : 0;
}

int32_t ImageFont::CharWidth(wchar_t ch) { return KernedCharWidth(ch, 0); }

int32_t ImageFont::StringWidth(const std::wstring& text)
{
    int64_t width = 0;
    // Each gap is counted with its right-hand character, so the first one has none.
    for (size_t i = 0; i < text.size(); ++i)
        width += KernedCharWidth(text[i], i > 0 ? text[i - 1] : 0);
    return Clamp32(width);
}

void ImageFont::DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                           const FRect& clip)
{
    DrawStringEx(g, x, y, text, colour, clip, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                             const FRect&, std::list<Rect>* charRects, int32_t* width)
{
    // Held until the glyphs are drawn, because the records and chains belong to this call until
    // then.
    ScopedLock hold(gFontRenderLock);
    std::fill(std::begin(gFontOrderHeads), std::end(gFontOrderHeads), nullptr);
    std::fill(std::begin(gFontOrderTails), std::end(gFontOrderTails), nullptr);
    if (charRects)
        charRects->clear();
    if (!fontData->loaded) {
        if (width)
            *width = 0;
        return;
    }
    Prepare();

    const Color textColour = Color::Multiply(colour, color);
    std::vector<Color> layerColours;
    layerColours.reserve(activeLayers.size());
    for (const ActiveFontLayer& active : activeLayers) {
        const FontLayer& layer = *active.baseLayer;
        // Colours are worked out once per layer rather than once per glyph.
        layerColours.emplace_back(LayerComponent(textColour.red, layer.colorMult.red, layer.colorAdd.red),
                                  LayerComponent(textColour.green, layer.colorMult.green, layer.colorAdd.green),
                                  LayerComponent(textColour.blue, layer.colorMult.blue, layer.colorAdd.blue),
                                  LayerComponent(textColour.alpha, layer.colorMult.alpha, layer.colorAdd.alpha));
    }

    int64_t pen = x;
    int used = 0;
    bool full = false;
    for (size_t i = 0; i < text.size() && !full; ++i) {
        const uint32_t code = MapChar(text[i]);
        const uint32_t next = i + 1 < text.size() ? MapChar(text[i + 1]) : 0;
        int64_t newPen = pen;
        size_t layerIndex = 0;
        for (const ActiveFontLayer& active : activeLayers) {
            // Counted before the skip below, so that the index stays in step with layerColours
            // when a layer lacks the character.
            const size_t index = layerIndex++;
            const FontLayer& layer = *active.baseLayer;
            const CharData* entry = layer.GetCharData(code);
            if (!entry)
                continue;
            const int64_t kern = entry->GetKerning(next);
            int64_t glyphX, glyphY, advance, kerning;
            if (IsUnscaled(layer)) {
                // y is the baseline: with y 100, ascent 20 and a character offset of 3 the glyph's
                // top is at 83.
                glyphX = pen + layer.offsetX + entry->offsetX;
                glyphY = static_cast<int64_t>(y) + layer.offsetY - layer.ascent + entry->offsetY;
                advance = entry->width;
                kerning = next != 0 ? layer.spacing + kern : 0;
            } else {
                // Offsets are added up before scaling, so they are truncated once. The height
                // above the baseline is what scales: at scale 2.0 the same glyph has its top at
                // 100 - 34 = 66.
                glyphX = pen + Scaled(layer, static_cast<int64_t>(layer.offsetX) + entry->offsetX);
                glyphY = y - static_cast<int64_t>(
                                 Scaled(layer, static_cast<int64_t>(layer.ascent) - layer.offsetY - entry->offsetY));
                advance = Scaled(layer, entry->width);
                kerning = next != 0 ? Scaled(layer, layer.spacing + kern) : 0;
            }
            // A character order of 1 on a base order of 3 is limited to 2 and lands in bucket 4.
            const int order = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(entry->order) + layer.baseOrder, -2, 2));
            // A full pool ends the text early. With three layers, 1365 characters fill 4095
            // records and the next one gets only its first layer; the width then covers the text
            // reached.
            if (used == kFontRenderPoolSize) {
                full = true;
                break;
            }
            FontRenderRecord& record = gFontRenderPool[used++];
            record.image = active.image;
            record.x = Clamp32(glyphX);
            record.y = Clamp32(glyphY);
            const Rect* source = active.GetRect(code);
            record.src = source ? *source : Rect();
            record.drawMode = layer.drawMode;
            record.color = layerColours[index];
            record.next = nullptr;
            const int bucket = order + 2;
            // Appending at the tail keeps text order, and layer order within a character, inside
            // each bucket.
            if (gFontOrderTails[bucket])
                gFontOrderTails[bucket]->next = &record;
            else
                gFontOrderHeads[bucket] = &record;
            gFontOrderTails[bucket] = &record;
            // One rectangle per record, so a character with several layers adds several.
            if (charRects)
                charRects->emplace_back(record.x, record.y, record.src.width, record.src.height);
            // All layers of a character start at the same pen, and the largest advance moves it: 8
            // and 10 move it by 10. It never moves left.
            newPen = std::max(newPen, pen + advance + kerning);
        }
        pen = newPen;
    }
    if (width)
        *width = Clamp32(pen - x);
    // A null Graphics is allowed for callers who want only the rectangles or the width.
    if (!g || used == 0)
        return;

    // Batched draws replay by image and draw mode, not in the order made: what was drawn
    // before the text goes out first, and the glyphs go out in runs of one sheet and mode,
    // so they keep their order buckets whatever the batch does. Nothing is left recorded
    // afterwards: a scaled sheet may be regenerated or freed by the next measurement.
    g->FlushBatch();
    const GraphicsState saved(*g);
    g->SetTintImages(true);
    if (batchText)
        g->SetBatching(true, 0);
    // Read before the loop, which overwrites the mode, so that -1 keeps meaning the caller's mode.
    const int32_t graphicsMode = g->GetDrawMode();
    Image* runImage = nullptr;
    int32_t runMode = 0;
    for (int bucket = 0; bucket < kFontOrderBuckets; ++bucket)
        for (FontRenderRecord* record = gFontOrderHeads[bucket]; record; record = record->next) {
            if (!record->image)
                continue;
            const int32_t mode = record->drawMode == -1 ? graphicsMode : record->drawMode;
            // Sheets A, A, B, A flush twice here: before B and before the last A.
            if (runImage && (record->image != runImage || mode != runMode))
                g->FlushBatch();
            runImage = record->image;
            runMode = mode;
            g->SetDrawMode(mode);
            g->SetColor(record->color);
            g->DrawImage(record->image, record->x, record->y, record->src);
        }
    g->FlushBatch();
    // Restored only after the final flush, so the caller gets back its own colour, mode and
    // batching.
    g->CopyState(saved);
}

void ImageFont::SetPointSize(int32_t size)
{
    pointSize = size;
    // The rebuild waits for Prepare, so several changes in a row cost one rebuild.
    layersValid = 0;
}

int32_t ImageFont::GetPointSize() { return pointSize; }

void ImageFont::SetScale(double newScale)
{
    scale = newScale;
    layersValid = 0;
}

int32_t ImageFont::GetDefaultPointSize() { return fontData->defaultPointSize; }

bool ImageFont::AddTag(const std::wstring& tag)
{
    // A tag already present changes nothing and keeps the active layers valid.
    if (HasTag(tag))
        return false;
    // Stored in lower case to match the layers' tag lists.
    tags.push_back(WStringToLower(tag));
    layersValid = 0;
    return true;
}

bool ImageFont::RemoveTag(const std::wstring& tag)
{
    auto found = std::find(tags.begin(), tags.end(), WStringToLower(tag));
    if (found == tags.end())
        return false;
    // Erasing one entry is enough, because AddTag admits no duplicates.
    tags.erase(found);
    layersValid = 0;
    return true;
}

bool ImageFont::HasTag(const std::wstring& tag) { return Contains(tags, WStringToLower(tag)); }

std::wstring ImageFont::GetDefine(const std::wstring& name)
{
    DataElement* value = fontData->GetDefine(name);
    // An unknown name gives an empty string.
    return value ? DescParser::DataElementToString(value) : std::wstring();
}
