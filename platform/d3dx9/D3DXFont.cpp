/*
 * Draws text on a Direct3D 9 device by rendering glyphs once into texture pages and drawing
 * clipped quads from them. D3DXCreateFontA opens a face and wraps it in a SoftFont, whose
 * DrawTextW splits the text into lines and either measures them or passes them to Draw. Draw asks
 * Glyph for each character, which on first use renders it and lets Store pack it into a page; the
 * quads are then drawn page by page while StateKeeper guards the caller's device state. The font's
 * mutex, held through DrawTextW, protects the glyph cache and the pages.
 */
#include "platform/d3dx9/D3DXFont.h"

#include "platform/d3d9/TestControls.h"
#include "platform/d3dx9/D3DX9.h"
#include "platform/win32/FontEngine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Field order and types must follow kFontFVF: position, diffuse colour, one texture coordinate
// pair. The size is also the stride given to DrawPrimitiveUP, 12 + 4 + 8 = 24 bytes, so padding
// would shift the vertices.
struct FontVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(FontVertex) == 24);
// D3DFVF_XYZ positions pass through the device's transforms, which this code does not set; they
// have to map the rectangle's units to pixels.
constexpr DWORD kFontFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Triangles per draw call, well below any primitive limit the device reports.
constexpr size_t kTrianglesPerDraw = 8192;

// Guards the two variables below, which are shared by all fonts and threads.
std::mutex gFailMutex;
int gFailCount = 0;
HRESULT gFailResult = S_OK;

int PageSide()
{
    const D3DCAPS9 caps = platform::d3d9::CurrentCaps();
    // The side is the largest power of two within 512 and both device maxima, which also suits
    // devices limited to power-of-two textures. Maxima of 300 x 1000 give 300 and then 256; a
    // reported maximum of 0 falls back to 256.
    int side = static_cast<int>(std::min<DWORD>({512u, caps.MaxTextureWidth, caps.MaxTextureHeight}));
    if (side <= 0)
        side = 256;
    int pow2 = 1;
    while (pow2 * 2 <= side)
        pow2 *= 2;
    return pow2;
}

// Remembers each state it changes and puts them all back, so the callers' state caches stay true.
class StateKeeper {
public:
    explicit StateKeeper(IDirect3DDevice9* device) : device_(device)
    {
        // The snapshot has to be taken before the first change. Where the device offers none,
        // known_ stays false, the setters pass every value on and the destructor restores nothing.
        known_ = platform::d3d9::GetDeviceState(device, &saved_);
        for (int stage = 0; stage < 2; ++stage) {
            savedTextures_[stage] = known_ ? saved_.textures[stage] : nullptr;
            // The device lets go of a texture when another is bound: hold it until it is back.
            if (savedTextures_[stage])
                savedTextures_[stage]->AddRef();
        }
    }

    ~StateKeeper()
    {
        if (known_) {
            for (int stage = 0; stage < 2; ++stage)
                if (texturesChanged_[stage])
                    device_->SetTexture(stage, savedTextures_[stage]);
            if (fvfChanged_)
                device_->SetFVF(saved_.fvf);
            for (const auto& [type, value] : stageChanges_)
                device_->SetTextureStageState(0, type, value);
            for (const auto& [type, value] : samplerChanges_)
                device_->SetSamplerState(0, type, value);
        }
        // The references are dropped after the textures are bound again; the other order could
        // destroy a texture before its return.
        for (IDirect3DTexture9* texture : savedTextures_)
            if (texture)
                texture->Release();
    }

    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture)
    {
        // Marked before the call, so the old texture is bound again even if this call fails.
        texturesChanged_[stage] = true;
        return device_->SetTexture(stage, texture);
    }

    void SetFVF(DWORD fvf)
    {
        if (known_ && saved_.fvf == fvf)
            return;
        fvfChanged_ = true;
        device_->SetFVF(fvf);
    }

    void SetStage(D3DTEXTURESTAGESTATETYPE type, DWORD value)
    {
        // The comparison is with the snapshot, not with a value set since, which is enough because
        // Draw sets each type once per keeper.
        if (known_ && saved_.stages[0][type] == value)
            return;
        stageChanges_.emplace(type, known_ ? saved_.stages[0][type] : value);
        device_->SetTextureStageState(0, type, value);
    }

    void SetSampler(D3DSAMPLERSTATETYPE type, DWORD value)
    {
        if (known_ && saved_.samplers[0][type] == value)
            return;
        samplerChanges_.emplace(type, known_ ? saved_.samplers[0][type] : value);
        device_->SetSamplerState(0, type, value);
    }

private:
    // No reference is taken: the keeper lives inside Draw, and the font holds the device.
    IDirect3DDevice9* device_;
    platform::d3d9::DeviceStateSnapshot saved_;
    bool known_ = false;
    IDirect3DTexture9* savedTextures_[2] = {};
    bool texturesChanged_[2] = {};
    bool fvfChanged_ = false;
    std::map<D3DTEXTURESTAGESTATETYPE, DWORD> stageChanges_;
    std::map<D3DSAMPLERSTATETYPE, DWORD> samplerChanges_;
};

class SoftFont final : public ID3DXFont {
public:
    SoftFont(IDirect3DDevice9* device, std::shared_ptr<platform::ScaledFace> face)
        : device_(device), face_(std::move(face)), pageSide_(PageSide())
    {
        device_->AddRef();
    }

    ULONG AddRef() override { return ++refs_; }

    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override
    {
        // Drawing through a sprite is not supported, and 0 is the failure result.
        if (sprite || !text || !rect)
            return 0;
        // A negative count means the text is zero-terminated; otherwise count characters are read,
        // with no search for a terminator.
        const size_t length = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
        std::lock_guard<std::mutex> lock(mutex_);

        std::vector<std::pair<size_t, size_t>> lines; // start, end
        if (length > 0) {
            size_t start = 0;
            // Running to i == length closes the last line, and testing that first keeps
            // text[length] from being read. "ab\nc" gives (0, 2) and (3, 4); "ab\n" gives (0, 2)
            // and an empty line (3, 3), which still adds to the height.
            for (size_t i = 0; i <= length; ++i)
                if (i == length || text[i] == L'\n') {
                    lines.emplace_back(start, i);
                    start = i + 1;
                }
        }
        const int64_t lineHeight = face_->CellHeight();
        const int64_t total = static_cast<int64_t>(lines.size()) * lineHeight;

        // Measuring uses advances alone, so it renders no glyph and leaves the device untouched.
        // Left and top stay as given; empty text gives a rectangle of no size and returns 0.
        if (format & DT_CALCRECT) {
            int64_t widest = 0;
            for (const auto& [start, end] : lines) {
                int64_t width = 0;
                for (size_t i = start; i < end; ++i)
                    width += face_->Advance(static_cast<uint32_t>(text[i]));
                widest = std::max(widest, width);
            }
            rect->right = Clamp(rect->left + widest);
            rect->bottom = Clamp(rect->top + total);
            return static_cast<INT>(std::min<int64_t>(total, INT32_MAX));
        }
        if (lines.empty())
            return 0;
        // A failure in any page or batch makes the result 0, though other batches may already be
        // drawn.
        if (!Draw(text, lines, *rect, color))
            return 0;
        return static_cast<INT>(std::min<int64_t>(total, INT32_MAX));
    }

private:
    struct CachedGlyph {
        int page = -1; // -1: nothing to draw (a blank, or a glyph larger than a page)
        int x = 0, y = 0, width = 0, rows = 0;
        int left = 0, top = 0;
        int advance = 0;
    };
    // shelfX and shelfY are the next free corner, and shelfHeight is the tallest glyph on the
    // current shelf. The page owns one reference to its texture, released by the font's
    // destructor.
    struct Page {
        IDirect3DTexture9* texture = nullptr;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };

    ~SoftFont() override
    {
        for (Page& page : pages_)
            if (page.texture)
                page.texture->Release();
        device_->Release();
    }

    // Saturates rather than wraps when a measured edge leaves the 32-bit range.
    static LONG Clamp(int64_t value)
    {
        return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    }

    const CachedGlyph& Glyph(uint32_t codePoint)
    {
        auto found = glyphs_.find(codePoint);
        if (found != glyphs_.end())
            return found->second;
        // The entry is made before rendering, so a character that fails to render is remembered
        // too and not tried again. References into an unordered_map survive later insertions, so
        // the returned one stays valid as the cache grows.
        CachedGlyph& cached = glyphs_[codePoint];
        platform::FontGlyph glyph;
        if (!face_->RenderGlyph(codePoint, &glyph)) {
            cached.advance = face_->Advance(codePoint);
            return cached;
        }
        cached.advance = glyph.advance;
        cached.left = glyph.left;
        cached.top = glyph.top;
        if (glyph.width > 0 && glyph.rows > 0)
            Store(glyph, &cached);
        return cached;
    }

    // Shelf packing with a one-texel gap, so filtered sampling never reaches a neighbour.
    void Store(const platform::FontGlyph& glyph, CachedGlyph* cached)
    {
        // A glyph needs its gap as well, so a 512 page takes at most 511 texels a side. Returning
        // early leaves page at -1, which Draw skips after moving the pen.
        if (glyph.width + 1 > pageSide_ || glyph.rows + 1 > pageSide_)
            return;
        Page* page = pages_.empty() ? nullptr : &pages_.back();
        // Opens a new shelf below the tallest glyph when the row is full: on a 512 page with
        // shelfX 500, a width of 12 needs 513.
        if (page && page->shelfX + glyph.width + 1 > pageSide_) {
            page->shelfY += page->shelfHeight + 1;
            page->shelfX = 0;
            page->shelfHeight = 0;
        }
        // Only the last page is ever filled; once a glyph does not fit there, a new page is
        // started.
        if (!page || page->shelfY + glyph.rows + 1 > pageSide_) {
            Page fresh;
            if (FAILED(device_->CreateTexture(pageSide_, pageSide_, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                              &fresh.texture, nullptr)) ||
                !fresh.texture)
                return;
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(fresh.texture->LockRect(0, &locked, nullptr, 0))) {
                // Cleared texels keep the gaps transparent. Rows are stepped by Pitch, which may
                // exceed the row's own bytes.
                for (int y = 0; y < pageSide_; ++y)
                    std::memset(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, 0,
                                static_cast<size_t>(pageSide_) * 4);
                fresh.texture->UnlockRect(0);
            }
            pages_.push_back(fresh);
            // push_back may move the pages, so the pointer is taken afresh.
            page = &pages_.back();
        }
        const RECT area{page->shelfX, page->shelfY, page->shelfX + glyph.width, page->shelfY + glyph.rows};
        D3DLOCKED_RECT locked{};
        if (FAILED(page->texture->LockRect(0, &locked, &area, 0)))
            return;
        for (int y = 0; y < glyph.rows; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
            const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(y) * glyph.width;
            for (int x = 0; x < glyph.width; ++x) {
                const uint32_t c = coverage[x];
                // Coverage goes into all four channels, 0x80 becoming 0x80808080, so modulating by
                // the vertex colour scales colour and alpha alike.
                row[x] = (c << 24) | (c << 16) | (c << 8) | c;
            }
        }
        page->texture->UnlockRect(0);
        // Filled in only after the texels are written; until then the glyph counts as not
        // drawable.
        cached->page = static_cast<int>(pages_.size()) - 1;
        cached->x = page->shelfX;
        cached->y = page->shelfY;
        cached->width = glyph.width;
        cached->rows = glyph.rows;
        page->shelfX += glyph.width + 1;
        page->shelfHeight = std::max(page->shelfHeight, glyph.rows);
    }

    bool Draw(LPCWSTR text, const std::vector<std::pair<size_t, size_t>>& lines, const RECT& rect, D3DCOLOR color)
    {
        // An empty rectangle clips everything away and counts as success, so DrawTextW still
        // returns the text height.
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            return true;
        const int64_t lineHeight = face_->CellHeight();
        const int64_t ascent = face_->Ascent();
        const float side = static_cast<float>(pageSide_);
        // Grouping by page keeps texture changes to one per page. The glyphs are all stored during
        // this first pass, before any device state is changed.
        std::map<int, std::vector<FontVertex>> quads; // by page

        for (size_t line = 0; line < lines.size(); ++line) {
            const int64_t baseline = rect.top + static_cast<int64_t>(line) * lineHeight + ascent;
            int64_t pen = rect.left;
            for (size_t i = lines[line].first; i < lines[line].second && pen < rect.right; ++i) {
                const CachedGlyph& g = Glyph(static_cast<uint32_t>(text[i]));
                const int64_t x0 = pen + g.left, y0 = baseline - g.top;
                // The pen moves before the skips below, so blanks and clipped glyphs still take
                // their space.
                pen += g.advance;
                if (g.page < 0)
                    continue;
                // The quad is cut to the rectangle and the texture coordinates are cut by the same
                // amount. With left 10, a glyph at x0 8 of width 6 covers 10 to 14 and samples
                // from g.x + 2 to g.x + 6.
                const int64_t cx0 = std::max<int64_t>(x0, rect.left), cy0 = std::max<int64_t>(y0, rect.top);
                const int64_t cx1 = std::min<int64_t>(x0 + g.width, rect.right);
                const int64_t cy1 = std::min<int64_t>(y0 + g.rows, rect.bottom);
                if (cx0 >= cx1 || cy0 >= cy1)
                    continue;
                const float u0 = (g.x + static_cast<float>(cx0 - x0)) / side;
                const float u1 = (g.x + static_cast<float>(cx1 - x0)) / side;
                const float v0 = (g.y + static_cast<float>(cy0 - y0)) / side;
                const float v1 = (g.y + static_cast<float>(cy1 - y0)) / side;
                // Pixel centres lie on whole coordinates: the quad's edges lie half a pixel before.
                const float px0 = static_cast<float>(cx0) - 0.5f, py0 = static_cast<float>(cy0) - 0.5f;
                const float px1 = static_cast<float>(cx1) - 0.5f, py1 = static_cast<float>(cy1) - 0.5f;
                std::vector<FontVertex>& v = quads[g.page];
                v.push_back({px0, py0, 0, color, u0, v0});
                v.push_back({px1, py0, 0, color, u1, v0});
                v.push_back({px0, py1, 0, color, u0, v1});
                v.push_back({px1, py0, 0, color, u1, v0});
                v.push_back({px1, py1, 0, color, u1, v1});
                v.push_back({px0, py1, 0, color, u0, v1});
            }
        }
        if (quads.empty())
            return true;

        bool ok = true;
        // Created only when there is something to draw; its destructor restores the state on
        // return, after the last draw call.
        StateKeeper keeper(device_);
        keeper.SetFVF(kFontFVF);
        keeper.SetStage(D3DTSS_COLOROP, D3DTOP_MODULATE);
        keeper.SetStage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
        keeper.SetStage(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        keeper.SetStage(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        keeper.SetStage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        keeper.SetStage(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        keeper.SetSampler(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        keeper.SetSampler(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        keeper.SetSampler(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        keeper.SetSampler(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // Keeps a texture the caller bound to stage 1 out of these draws; the keeper binds it
        // again.
        keeper.SetTexture(1, nullptr);
        for (const auto& [page, vertices] : quads) {
            if (FAILED(keeper.SetTexture(0, pages_[page].texture))) {
                ok = false;
                continue;
            }
            // Batches hold whole triangles. 5000 glyphs on one page make 30000 vertices, drawn as
            // 8192 and then 1808 triangles.
            for (size_t first = 0; first < vertices.size(); first += kTrianglesPerDraw * 3) {
                const size_t count = std::min(kTrianglesPerDraw * 3, vertices.size() - first);
                if (FAILED(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(count / 3),
                                                    &vertices[first], sizeof(FontVertex))))
                    ok = false;
            }
        }
        return ok;
    }

    std::atomic<ULONG> refs_{1};
    IDirect3DDevice9* device_; // one reference
    std::shared_ptr<platform::ScaledFace> face_;
    const int pageSide_;
    std::mutex mutex_;
    std::unordered_map<uint32_t, CachedGlyph> glyphs_;
    // Pages are only added until the font is destroyed, so the indices in the glyph cache stay
    // valid.
    std::vector<Page> pages_;
};

} // namespace

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT, UINT weight, UINT, BOOL italic, DWORD, DWORD,
                        DWORD, DWORD, LPCSTR faceName, ID3DXFont** font)
{
    if (font)
        *font = nullptr;
    {
        // The block frees the mutex before the face is opened. A pending failure is used up before
        // the arguments are checked, so a call with a null device consumes one too.
        std::lock_guard<std::mutex> lock(gFailMutex);
        if (gFailCount > 0) {
            --gFailCount;
            return gFailResult;
        }
    }
    if (!device || !font)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<platform::ScaledFace> face = platform::OpenScaledFace(
        faceName ? faceName : "", height, weight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(weight), italic != 0);
    if (!face)
        return D3DXERR_INVALIDDATA;
    *font = new SoftFont(device, std::move(face));
    return S_OK;
}

namespace platform::d3dx9 {

void FailNextFontCreations(int count, HRESULT result)
{
    std::lock_guard<std::mutex> lock(gFailMutex);
    gFailCount = std::max(count, 0);
    gFailResult = result;
}

} // namespace platform::d3dx9
