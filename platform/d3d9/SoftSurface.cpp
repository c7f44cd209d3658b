// Direct3D 9 stand-in, surfaces: storage, description, locks and reference counting.
// Not provided: formats other than A8R8G8B8 and X8R8G8B8.
#include "platform/d3d9/SoftSurface.h"

#include "platform/d3d9/BlendKernels.h"
#include "platform/d3d9/DeviceMutex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace platform::d3d9 {

namespace {

// Allocates the pixels of a surface, hands them out through locks and tracks what was written to
// them. Each write raises version_, which makes cached opacity runs stale, and grows bounding
// rectangles that let Fill skip pixels already holding the value. LockRect and UnlockRect must
// alternate, and the lock state lives in the surface rather than in the device mutex, which is
// held just for the length of each call. Reference counts go to the container when there is one.
constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

bool SoftSurface::IsSupportedFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

HRESULT SoftSurface::Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                            bool lockable, IUnknown* container, SoftSurface** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t(width) * height > kMaxPixels || !IsSupportedFormat(format))
        return D3DERR_INVALIDCALL;

    SoftSurface* s = new (std::nothrow) SoftSurface();
    if (!s)
        return E_OUTOFMEMORY;
    // No reference is taken on the container. AddRef and Release of this surface forward to it, so
    // it has to outlive the surface.
    s->container_ = container;
    s->desc_.Format = format;
    s->desc_.Type = D3DRTYPE_SURFACE;
    s->desc_.Usage = usage;
    s->desc_.Pool = pool;
    s->desc_.MultiSampleType = D3DMULTISAMPLE_NONE;
    s->desc_.MultiSampleQuality = 0;
    s->desc_.Width = width;
    s->desc_.Height = height;
    s->lockable_ = lockable;
    // Rounds the row up to a multiple of 16 pixels: a width of 100 gives 115 & ~15 = 112, while
    // 1024 stays 1024.
    s->pitchPixels_ = static_cast<int>((width + 15) & ~15u);
    s->alphaFill_ = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    const size_t bytes = size_t(s->pitchPixels_) * height * 4;
    void* pixels = nullptr;
    // Blocks of 2 MiB or more are aligned to a huge page, others to 64 bytes: 1024 x 768 takes 3
    // MiB and gets the large alignment, 256 x 256 takes 256 KiB and does not. The pointer is reset
    // on failure because posix_memalign need not leave it null.
    if (posix_memalign(&pixels, bytes >= kHugePage ? kHugePage : 64, bytes) != 0)
        pixels = nullptr;
#if defined(MADV_HUGEPAGE)
    // A frame-sized surface is written whole every frame: large pages spare a page-table walk
    // every few rows.
    if (pixels && bytes >= kHugePage)
        madvise(pixels, bytes, MADV_HUGEPAGE);
#endif
    s->pixels_ = static_cast<uint32_t*>(pixels);
    if (!s->pixels_) {
        s->container_ = nullptr;
        delete s;
        return E_OUTOFMEMORY;
    }
    // Defined contents (transparent black) keep every result reproducible; they are the first
    // whole fill.
    s->fillValue_ = s->alphaFill_;
    if (s->alphaFill_ == 0) {
        std::memset(s->pixels_, 0, bytes);
    } else {
        const size_t count = bytes / 4;
        for (size_t i = 0; i < count; ++i)
            s->pixels_[i] = s->alphaFill_;
    }
    *surface = s;
    return D3D_OK;
}

// alphaFill_ is not applied here, so for X8R8G8B8 the value must already carry alpha 0xFF.
// Example: after a whole fill and a draw that touched (10,10)-(50,50), a second whole fill with
// the same value rewrites just those 40 x 40 pixels.
void SoftSurface::Fill(const RECT& area, uint32_t value)
{
    const bool whole = area.left == 0 && area.top == 0 && area.right == Width() && area.bottom == Height();
    RECT part = area;
    if (filled_ && fillValue_ == value) {
        // Outside what was written since the last whole fill the pixels hold value already.
        part = RECT{std::max(area.left, sinceFill_.left), std::max(area.top, sinceFill_.top),
                    std::min(area.right, sinceFill_.right), std::min(area.bottom, sinceFill_.bottom)};
        if (part.left >= part.right || part.top >= part.bottom)
            part = RECT{};
        // Touch is not used here because sinceFill_ need not grow: the pixels return to the fill
        // value. The runs and the present still have to learn of the change.
        ++version_;
        Grow(&changed_, part);
    } else {
        Touch(part);
    }
    for (LONG y = part.top; y < part.bottom; ++y)
        FillRow(Row(y) + part.left, value, int(part.right - part.left));
    // Only a whole fill may empty sinceFill_; after a partial one, pixels outside the area can
    // still differ from fillValue_.
    if (whole) {
        filled_ = true;
        fillValue_ = value;
        sinceFill_ = RECT{};
    }
}

SoftSurface::~SoftSurface()
{
    std::free(pixels_);
}

ULONG SoftSurface::AddRef()
{
    if (container_)
        return container_->AddRef();
    return ++refs_;
}

ULONG SoftSurface::Release()
{
    if (container_)
        return container_->Release();
    // Reached only without a container; a texture level is destroyed through DestroyLevel instead.
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SoftSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    DeviceGuard guard(DeviceMutex());
    // One lock at a time: a second one fails until UnlockRect, even for a separate rectangle.
    if (!locked || !lockable_ || locked_)
        return D3DERR_INVALIDCALL;
    RECT area{0, 0, Width(), Height()};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > Width() || rect->bottom > Height() ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    locked_ = true;
    lockReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    // Marks the whole surface, even for a partial lock. UnlockRect marks it again, since the
    // caller writes between the two calls and runs or changed bounds may be taken meanwhile.
    if (!lockReadOnly_)
        Touch();
    lockedRect_ = area;
    locked->Pitch = pitchPixels_ * 4;
    // Points at the top left pixel of the locked area, while Pitch remains that of the full
    // surface row.
    locked->pBits = Row(area.top) + area.left;
    return D3D_OK;
}

HRESULT SoftSurface::UnlockRect()
{
    DeviceGuard guard(DeviceMutex());
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    if (!lockReadOnly_)
        Touch();
    // Whatever the caller wrote into the unused byte of an X8R8G8B8 surface reads as 0xFF.
    if (alphaFill_ != 0 && !lockReadOnly_) {
        for (LONG y = lockedRect_.top; y < lockedRect_.bottom; ++y) {
            uint32_t* row = Row(y);
            for (LONG x = lockedRect_.left; x < lockedRect_.right; ++x)
                row[x] |= alphaFill_;
        }
    }
    return D3D_OK;
}

// Rebuilds the runs of one row and stamps them with version_. Rows start at version 0 and the
// surface at 1, so a new row never passes as current. The returned reference is overwritten when
// the same row is computed again.
const std::vector<uint32_t>& SoftSurface::ComputeOpacityRuns(int y)
{
    if (runs_.empty())
        runs_.resize(size_t(Height()));
    RowRuns& row = runs_[size_t(y)];
    row.version = version_;
    row.runs.clear();
    // Runs under this length cost more to switch than to blend.
    constexpr int kShortest = 16;
    const uint32_t* p = Row(y);
    const int w = Width();
    // Empty means the whole pixel is 0; a pixel with alpha 0 but some colour, such as 0x00FFFFFF,
    // counts as Other.
    auto kindOf = [](uint32_t px) { return px >= 0xFF000000u ? Opaque : (px == 0 ? Empty : Other); };
    int x = 0;
    while (x < w) {
        const uint32_t kind = kindOf(p[x]);
        int end = x + 1;
        while (end < w && kindOf(p[end]) == kind)
            ++end;
        // Example for a row of 40: 20 opaque, 5 empty and 15 translucent pixels. The opaque run is
        // stored as 20 << 2 | 1 = 81, the short empty one becomes Other ending at 25 (100), and
        // the translucent one extends it to 40 (160), leaving 81 and 160.
        const uint32_t stored = (kind != Other && end - x < kShortest) ? uint32_t(Other) : kind;
        // A run of the same kind as the previous one extends it.
        if (!row.runs.empty() && (row.runs.back() & 3) == stored)
            row.runs.back() = (uint32_t(end) << 2) | stored;
        else
            row.runs.push_back((uint32_t(end) << 2) | stored);
        x = end;
    }
    return row.runs;
}

SoftSurface* AsSoft(IDirect3DSurface9* surface)
{
    // The dynamic_cast yields null for a surface of another class, so callers can reject it.
    return surface ? dynamic_cast<SoftSurface*>(surface) : nullptr;
}

} // namespace platform::d3d9
