#pragma once
// Direct3D 9 stand-in, surfaces: 32-bit pixel storage (A8R8G8B8 or X8R8G8B8) with a pitch
// rounded up to 16 pixels, locks with or without a rectangle, and the flags the device checks
// (pool, render-target usage, lockable). X8R8G8B8 surfaces always hold alpha 0xFF.
// A surface that is a texture level shares the texture's reference count. For unscaled blits
// it keeps, per row and computed on first use, the runs of opaque, empty and other pixels,
// dropped whenever anything writes into the surface; and the bounds of what was written, so a
// present copies and a whole fill refills only what changed.
// Not provided: other formats, multisampling, device contexts.
#include "platform/d3d9/D3D9.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace platform::d3d9 {

class SoftSurface final : public IDirect3DSurface9 {
public:
    // Largest side and pixel count of any surface: keeps every size computation in range.
    static constexpr UINT kMaxSide = 16384;
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

    // Only A8R8G8B8 and X8R8G8B8 are accepted. The new surface holds one reference, or
    // shares the reference count of container (a texture) when one is given.
    static HRESULT Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                          bool lockable, IUnknown* container, SoftSurface** surface);
    static bool IsSupportedFormat(D3DFORMAT format);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    int Width() const { return static_cast<int>(desc_.Width); }
    int Height() const { return static_cast<int>(desc_.Height); }
    int PitchPixels() const { return pitchPixels_; }
    D3DFORMAT Format() const { return desc_.Format; }
    D3DPOOL Pool() const { return desc_.Pool; }
    bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
    bool IsLocked() const { return locked_; }
    // The alpha every stored pixel is ORed with: 0xFF000000 for X8R8G8B8, else 0.
    uint32_t AlphaFill() const { return alphaFill_; }
    uint32_t* Row(int y) { return pixels_ + static_cast<size_t>(y) * pitchPixels_; }
    const uint32_t* Row(int y) const { return pixels_ + static_cast<size_t>(y) * pitchPixels_; }

    // Destroys a texture level; only its texture calls it.
    void DestroyLevel() { delete this; }

    // Every writer calls one of these first: they drop the cached opacity runs and record the
    // area written, for the present (what changed since the last one) and for whole fills (what
    // differs from the last one). An empty area only drops the runs.
    void Touch() { Touch(RECT{0, 0, Width(), Height()}); }
    void Touch(const RECT& area)
    {
        ++version_;
        Grow(&changed_, area);
        Grow(&sinceFill_, area);
    }
    // The bounding rectangle of what was written since the last call (empty for nothing).
    RECT TakeChanged()
    {
        const RECT r = changed_;
        changed_ = RECT{};
        return r;
    }
    // Stores value in the pixels of area (inside the surface); where the surface was last filled
    // whole with the same value (it starts so), only what was written since is filled again.
    void Fill(const RECT& area, uint32_t value);

    // Runs of one row: end column (exclusive) << 2 | kind. Runs shorter than a few pixels are
    // folded into Other, so a run list stays short.
    enum RunKind : uint32_t { Other = 0, Opaque = 1, Empty = 2 };
    const std::vector<uint32_t>& OpacityRuns(int y)
    {
        if (!runs_.empty() && runs_[size_t(y)].version == version_)
            return runs_[size_t(y)].runs;
        return ComputeOpacityRuns(y);
    }

private:
    SoftSurface() = default;
    static void Grow(RECT* r, const RECT& area)
    {
        if (area.left >= area.right || area.top >= area.bottom)
            return;
        if (r->left >= r->right || r->top >= r->bottom) {
            *r = area;
            return;
        }
        r->left = area.left < r->left ? area.left : r->left;
        r->top = area.top < r->top ? area.top : r->top;
        r->right = area.right > r->right ? area.right : r->right;
        r->bottom = area.bottom > r->bottom ? area.bottom : r->bottom;
    }
    ~SoftSurface() override;
    const std::vector<uint32_t>& ComputeOpacityRuns(int y);

    IUnknown* container_ = nullptr;
    std::atomic<ULONG> refs_{1};
    D3DSURFACE_DESC desc_{};
    bool lockable_ = false;
    bool locked_ = false;
    bool lockReadOnly_ = false;
    RECT lockedRect_{};
    int pitchPixels_ = 0;
    uint32_t alphaFill_ = 0;
    uint32_t* pixels_ = nullptr;
    uint64_t version_ = 1;
    RECT changed_{};
    bool filled_ = true; // every pixel held fillValue_ when sinceFill_ was last emptied
    uint32_t fillValue_ = 0;
    RECT sinceFill_{};
    struct RowRuns {
        uint64_t version = 0;
        std::vector<uint32_t> runs;
    };
    std::vector<RowRuns> runs_;
};

// The implementation behind an interface pointer made by this stand-in; null for null.
SoftSurface* AsSoft(IDirect3DSurface9* surface);

} // namespace platform::d3d9
