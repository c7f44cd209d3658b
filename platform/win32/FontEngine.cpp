/*
 * Finds a font file for a family name, opens it at one pixel size and serves its metrics, advances
 * and glyph coverage. OpenScaledFace asks fontconfig first and fixed DejaVu files second, turns
 * the requested height into a pixel size, and passes the FreeType face to a FreeTypeFace, which
 * owns it from then on. Glyph work goes through the face's single glyph slot: LoadGlyph fills it,
 * and the advance or bitmap must be read before the next load. The recursive engine lock covers
 * all of this, along with the font cache.
 */
#include "platform/win32/FontEngine.h"
#include "platform/win32/Debug.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace platform {
namespace {

// FreeType objects are not safe to share between threads, and fonts are made on the loading
// thread while the main thread draws: one lock serialises every FreeType and fontconfig call.
std::recursive_mutex& EngineMutex()
{
    // Recursive because OpenScaledFace holds it while the FreeTypeFace constructor may call
    // Advance, which locks again. It is never deleted, so a face destroyed late in process exit
    // can still lock it.
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

FT_Library Library()
{
    // Tried once: a failure is kept as null, and every later OpenScaledFace then returns null.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

// What a font request resolved to. index picks a face inside a file that holds several; embolden
// and oblique tell LoadGlyph to make up a style the file lacks.
struct ResolvedFace {
    std::string file;
    int index = 0;
    std::string family;
    bool embolden = false;
    bool oblique = false;
};

// The caller must hold the engine lock, which is what guards the cache. Failures are not cached,
// so the same request is looked up again next time.
bool Resolve(const std::string& faceName, int weight, bool italic, ResolvedFace* out)
{
    using Key = std::tuple<std::string, bool, bool>;
    static std::map<Key, ResolvedFace>* cache = new std::map<Key, ResolvedFace>;
    // Weight counts only as bold or not: 400 and 500 share one cache entry, 600 and 700 another.
    const bool bold = weight >= 600;
    const Key key(faceName, bold, italic);
    auto found = cache->find(key);
    if (found != cache->end()) {
        *out = found->second;
        return true;
    }
    static const bool initialised = [] {
        if (!FcInit())
            return false;
        // The configuration lives for the process; handing it back at exit keeps leak checks quiet.
        std::atexit(FcFini);
        return true;
    }();
    if (!initialised)
        return false;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    const std::string family = faceName.empty() ? "sans-serif" : faceName;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configuration's rules,
    // such as aliases, and the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // This yields the closest font, not necessarily the family asked for, so the family name is
    // read back from the match below.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;

    ResolvedFace resolved;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) {
        FcPatternDestroy(match);
        return false;
    }
    // The string belongs to the pattern, so it is copied before the pattern is destroyed.
    resolved.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        resolved.index = index;
    FcChar8* matchedFamily = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily)
        resolved.family = reinterpret_cast<const char*>(matchedFamily);
    // The configuration says when the chosen face needs bold or slant made up; without such
    // rules the face's own weight and slant decide.
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) {
        resolved.embolden = embolden == FcTrue;
    } else {
        // Stays regular if the match states no weight. A bold request that found a medium face is
        // thickened; one that found a demibold or bold face is not.
        int matchedWeight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
        resolved.embolden = bold && matchedWeight < FC_WEIGHT_DEMIBOLD;
    }
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // A face that is already slanted is left alone, or it would be slanted twice.
    resolved.oblique = italic && slant == FC_SLANT_ROMAN;
    FcPatternDestroy(match);

    (*cache)[key] = resolved;
    *out = resolved;
    return true;
}

// The face's Windows ascent and descent in font units; the horizontal header's when the
// face has no Windows metrics.
void WindowsMetrics(FT_Face face, long* winAscent, long* winDescent)
{
    *winAscent = *winDescent = 0;
    // The table belongs to the face, so nothing is freed here.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        *winAscent = os2->usWinAscent;
        *winDescent = os2->usWinDescent;
    }
    // The header's descender is negative below the baseline, so its sign is turned: -400 becomes
    // 400.
    if (*winAscent == 0 && *winDescent == 0) {
        *winAscent = face->ascender;
        *winDescent = -face->descender;
    }
}

// Converts font units to pixels: 1901 units at 16 pixels with 2048 units per em is 14.85, so 15.
int RoundScaled(long units, int ppem, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * ppem / unitsPerEm));
}

// One face at one pixel size. The size must be set on the FT_Face before construction, because the
// constructor may measure a glyph.
class FreeTypeFace final : public ScaledFace {
public:
    FreeTypeFace(FT_Face face, const ResolvedFace& resolved, int ppem, int weight, bool italic)
        : face_(face), resolved_(resolved), ppem_(ppem), weight_(weight), italic_(italic)
    {
        ComputeMetrics();
    }

    ~FreeTypeFace() override
    {
        // Closing a face changes the shared library object, and the last reference may be dropped
        // on any thread.
        std::lock_guard<std::recursive_mutex> lock(EngineMutex());
        FT_Done_Face(face_);
    }

    int Ppem() const override { return ppem_; }
    int Ascent() const override { return ascent_; }
    int Descent() const override { return descent_; }
    int AverageWidth() const override { return averageWidth_; }
    // The weight that was requested, which may differ from that of the font found.
    int Weight() const override { return weight_; }
    bool Italic() const override { return italic_; }
    std::string FamilyName() const override { return resolved_.family; }
    std::string FilePath() const override { return resolved_.file; }

    int Advance(uint32_t codePoint) override
    {
        std::lock_guard<std::recursive_mutex> lock(EngineMutex());
        auto found = advances_.find(codePoint);
        if (found != advances_.end())
            return found->second;
        int advance = 0;
        if (LoadGlyph(codePoint))
            advance = RoundedAdvance();
        // A glyph that fails to load is stored as 0 as well, so it is not tried again.
        advances_[codePoint] = advance;
        return advance;
    }

    // Clears the result first. If the glyph loads but cannot be rendered, it returns false with
    // just the advance set.
    bool RenderGlyph(uint32_t codePoint, FontGlyph* glyph) override
    {
        std::lock_guard<std::recursive_mutex> lock(EngineMutex());
        *glyph = FontGlyph();
        if (!LoadGlyph(codePoint))
            return false;
        glyph->advance = RoundedAdvance();
        FT_GlyphSlot slot = face_->glyph;
        // Outlines are turned into 8-bit coverage; a slot that already holds a bitmap is used as
        // it is.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        glyph->width = static_cast<int>(bitmap.width);
        glyph->rows = static_cast<int>(bitmap.rows);
        // Starts at zero, so a pixel mode not handled below gives a blank glyph. A glyph without
        // ink, such as a space, has no pixels and skips the loops.
        glyph->coverage.assign(static_cast<size_t>(glyph->width) * glyph->rows, 0);
        const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        for (int y = 0; y < glyph->rows; ++y) {
            // Source rows may be padded, so they are stepped by pitch, while the output rows are
            // packed at exactly the glyph's width.
            const unsigned char* row = bitmap.buffer + static_cast<size_t>(y) * pitch;
            uint8_t* out = glyph->coverage.data() + static_cast<size_t>(y) * glyph->width;
            for (int x = 0; x < glyph->width; ++x) {
                // Gray bytes are copied. Mono rows hold eight pixels per byte, leftmost in the
                // highest bit: x = 10 reads byte 1 with mask 0x20.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    out[x] = row[x];
                else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
        }
        return true;
    }

private:
    void ComputeMetrics()
    {
        // Stands in when the face states no em size, and keeps the divisions from dividing by
        // zero.
        const int unitsPerEm = face_->units_per_EM > 0 ? face_->units_per_EM : 2048;
        long winAscent = 0, winDescent = 0, averageUnits = 0;
        WindowsMetrics(face_, &winAscent, &winDescent);
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)))
            averageUnits = os2->xAvgCharWidth;
        // The cell is rounded as a whole: it then grows with every pixel size (the Windows
        // metrics span more than the em), so a cell height names one pixel size.
        ascent_ = RoundScaled(winAscent, ppem_, unitsPerEm);
        // Descent is what remains of the rounded cell. With 1901 and 483 units of 2048 at 15
        // pixels, the ascent is 14 and the cell 17, so the descent is 3; rounding it alone would
        // give 4 and a cell of 18.
        descent_ = RoundScaled(winAscent + winDescent, ppem_, unitsPerEm) - ascent_;
        // Without an average in the font, the advance of 'x' is used.
        averageWidth_ = averageUnits > 0 ? RoundScaled(averageUnits, ppem_, unitsPerEm) : Advance('x');
    }

    // Leaves the glyph in face_->glyph, replacing the previous one; the caller holds the lock.
    // Index 0 is the font's missing-glyph shape, so an unknown or out-of-range code point still
    // loads something.
    bool LoadGlyph(uint32_t codePoint)
    {
        const FT_UInt index = codePoint <= 0x10FFFF ? FT_Get_Char_Index(face_, codePoint) : 0;
        // Embedded bitmaps are passed over, so the made-up slant and weight have an outline to
        // work on.
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return false;
        if (resolved_.oblique)
            FT_GlyphSlot_Oblique(face_->glyph);
        // Emboldening also widens the advance. Advance and RenderGlyph both load through here, so
        // measured and drawn widths agree.
        if (resolved_.embolden)
            FT_GlyphSlot_Embolden(face_->glyph);
        return true;
    }

    // FreeType counts advances in 1/64 pixel, and adding 32 rounds to the nearest: 500 is 7.81
    // pixels and gives 532 >> 6 = 8.
    int RoundedAdvance() const { return static_cast<int>((face_->glyph->advance.x + 32) >> 6); }

    FT_Face face_;
    ResolvedFace resolved_;
    int ppem_;
    int weight_;
    bool italic_;
    int ascent_ = 0;
    int descent_ = 0;
    int averageWidth_ = 0;
    // Entries stay valid for the object's life because its pixel size does not change.
    std::unordered_map<uint32_t, int> advances_;
};

// The cell height GDI gives a face at a pixel size.
int CellHeightAt(FT_Face face, int ppem)
{
    const int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    long winAscent = 0, winDescent = 0;
    WindowsMetrics(face, &winAscent, &winDescent);
    // Must match the rounding in ComputeMetrics, or PpemForCellHeight would pick sizes whose real
    // cell differs.
    return RoundScaled(winAscent + winDescent, ppem, unitsPerEm);
}

// A positive height is a cell height: the pixel size whose cell is exactly that tall, so a
// font made from a measured cell height draws at the measured size.
int PpemForCellHeight(FT_Face face, int cellHeight)
{
    const int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    long winAscent = 0, winDescent = 0;
    WindowsMetrics(face, &winAscent, &winDescent);
    // At least 1, so a face with empty metrics does not cause a division by zero.
    const long cellUnits = std::max(1L, winAscent + winDescent);
    // A height of 19 with a cell of 2384 units and 2048 per em gives 16.32, so 16, whose cell is
    // indeed 19.
    const int estimate = std::max(1, static_cast<int>(std::lround(static_cast<double>(cellHeight) * unitsPerEm / cellUnits)));
    // Rounding can put the estimate slightly off, so it is tried first, then one and two sizes up
    // and down. If none fits exactly, the estimate stands.
    for (int delta = 0; delta <= 2; ++delta) {
        if (CellHeightAt(face, estimate + delta) == cellHeight)
            return estimate + delta;
        if (estimate - delta >= 1 && CellHeightAt(face, estimate - delta) == cellHeight)
            return estimate - delta;
    }
    return estimate;
}

// Sizes beyond this are refused: glyph bitmaps grow with the square of the size.
const int kMaxPixelSize = 2048;
// Used when the caller passes height 0.
const int kDefaultPixelSize = 16;

// fonts-dejavu-core is a required package: its files stand in, by path, when fontconfig
// knows no font at all (configured to none, or its configuration broken). Said once.
bool ResolveFallback(int weight, bool italic, ResolvedFace* out)
{
    // The same threshold as in Resolve, so both routes agree on what is bold.
    const bool bold = weight >= 600;
    static const char* const kFiles[2][2] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"},
    };
    ResolvedFace resolved;
    // The flags index the table as 0 or 1. Each style has its own file, so embolden and oblique
    // stay false.
    resolved.file = kFiles[bold][italic];
    resolved.family = "DejaVu Sans";
    if (access(resolved.file.c_str(), R_OK) != 0)
        return false;
    // A plain flag is enough, because OpenScaledFace calls this with the engine lock held.
    static bool told = false;
    if (!told) {
        told = true;
        ReportProblem("fonts: the font configuration offers no fonts; using DejaVu Sans from "
                      "/usr/share/fonts/truetype/dejavu/");
    }
    *out = resolved;
    return true;
}

} // namespace

// A negative height is a pixel size and a positive one a cell height. Returns null when no font
// can be opened or sized.
std::shared_ptr<ScaledFace> OpenScaledFace(const std::string& faceName, int height, int weight, bool italic)
{
    std::lock_guard<std::recursive_mutex> lock(EngineMutex());
    FT_Library library = Library();
    if (!library)
        return nullptr;
    ResolvedFace resolved;
    FT_Face face = nullptr;
    bool found = Resolve(faceName, weight, italic, &resolved) &&
                 FT_New_Face(library, resolved.file.c_str(), resolved.index, &face) == 0 && face;
    // The fallback also covers a font that fontconfig names but FreeType cannot open.
    if (!found) {
        face = nullptr;
        if (!ResolveFallback(weight, italic, &resolved) ||
            FT_New_Face(library, resolved.file.c_str(), resolved.index, &face) != 0 || !face)
            return nullptr;
    }
    int ppem = kDefaultPixelSize;
    // -20 gives 20 pixels and -5000 gives 2048. Comparing before negating avoids overflow for the
    // lowest int.
    if (height < 0)
        ppem = height < -kMaxPixelSize ? kMaxPixelSize : -height;
    else if (height > 0)
        ppem = PpemForCellHeight(face, std::min(height, kMaxPixelSize * 2));
    // Needed for cell heights, whose matching pixel size can still lie above the limit.
    ppem = std::clamp(ppem, 1, kMaxPixelSize);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
        // No object owns the face yet, so it is released by hand on this path.
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_shared<FreeTypeFace>(face, resolved, ppem, weight, italic);
}

} // namespace platform
