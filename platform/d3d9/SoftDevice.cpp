// Direct3D 9 stand-in, the device: state calls, draws, surface operations and Present.
// Not provided: see SoftDevice.h.
#include "platform/d3d9/SoftDevice.h"

#include "platform/d3d9/DeviceMutex.h"
#include "platform/d3d9/PixelPipeline.h"
#include "platform/d3d9/PresentScaling.h"
#include "platform/d3d9/SoftShader.h"
#include "platform/d3d9/SoftTexture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <unistd.h>

namespace platform::d3d9 {

namespace {

// Rectangles that do not overlap give an inverted result, not a special value: spans 0 to 10 and
// 20 to 30 give left 20, right 10. Callers test IsEmpty before they use the result.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// An empty or inverted rectangle never fits, so callers that pass this check have a width and
// height of at least 1. StretchRect relies on that when it divides by the target's size.
bool FitsIn(const RECT& r, const SoftSurface& s)
{
    return !IsEmpty(r) && r.left >= 0 && r.top >= 0 && r.right <= s.Width() && r.bottom <= s.Height();
}

RECT WholeOf(const SoftSurface& s)
{
    return RECT{0, 0, s.Width(), s.Height()};
}

// Does no clipping of its own: r has to lie inside the surface already. ColorFill ensures it with
// FitsIn, Clear by intersecting with DrawClip.
void FillRect(SoftSurface& s, const RECT& r, uint32_t colour)
{
    s.Fill(r, colour | s.AlphaFill());
}

// v & (v - 1) clears the lowest set bit, so only a single-bit value leaves 0: 8 & 7 is 0, but 12 &
// 11 is 8. Zero would pass that test too, hence the separate check.
bool IsPowerOfTwo(UINT v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// out must not be a or b, since its elements are written while both inputs are still being read.
// With row vectors the product applies a first, then b.
void Multiply(const double a[4][4], const double b[4][4], double out[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
}

void ToDouble(const D3DMATRIX& m, double out[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = m.m[i][j];
}

} // namespace

HRESULT SoftDevice::Create(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                           const D3DCAPS9& caps, SoftDevice** device)
{
    *device = nullptr;
    SoftDevice* d = new (std::nothrow) SoftDevice(focusWindow, behaviorFlags, parameters, caps);
    if (!d)
        return E_OUTOFMEMORY;
    const HRESULT hr = SoftSurface::Create(parameters.BackBufferWidth, parameters.BackBufferHeight,
                                           parameters.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                                           false, nullptr, &d->backBuffer_);
    if (FAILED(hr)) {
        // The destructor tests every pointer before releasing it, so it copes with a device whose
        // setup stopped here.
        d->Release();
        return hr;
    }
    // The back buffer is held twice, once through backBuffer_ and once as the current render
    // target. The destructor releases both, and SetRenderTarget can drop the second without losing
    // the back buffer.
    d->backBuffer_->AddRef();
    d->state_.renderTarget = d->backBuffer_;
    d->state_.viewport = D3DVIEWPORT9{0, 0, parameters.BackBufferWidth, parameters.BackBufferHeight, 0.0f, 1.0f};
    d->state_.scissor = WholeOf(*d->backBuffer_);
    // The device window wins over the focus window; the focus window serves only when the
    // parameters name none.
    HWND window = parameters.hDeviceWindow ? parameters.hDeviceWindow : focusWindow;
    d->presenter_ = std::make_unique<FramePresenter>(window);
    *device = d;
    return D3D_OK;
}

SoftDevice::SoftDevice(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                       const D3DCAPS9& caps)
    : focusWindow_(focusWindow), behaviorFlags_(behaviorFlags), parameters_(parameters), caps_(caps)
{
    // The defaults have to come first: Create then puts the render target, viewport and scissor
    // rectangle of the back buffer on top of them.
    ResetPipelineState(state_);
}

// Gives back the one reference each occupied slot holds. A resource the caller also holds outlives
// the device.
SoftDevice::~SoftDevice()
{
    for (SoftTexture*& t : state_.textures)
        if (t)
            t->Release();
    if (state_.renderTarget)
        state_.renderTarget->Release();
    if (state_.pixelShader)
        state_.pixelShader->Release();
    if (state_.vertexShader)
        state_.vertexShader->Release();
    if (backBuffer_)
        backBuffer_->Release();
}

ULONG SoftDevice::AddRef()
{
    return ++refs_;
}

ULONG SoftDevice::Release()
{
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    const ULONG left = --refs_;
    if (left == 0) {
        // Only the last release takes the mutex, so that the destructor's releases do not overlap
        // a device call on another thread.
        DeviceGuard guard(DeviceMutex());
        delete this;
    }
    return left;
}

// The setters call this with the mutex held and before they check their arguments, so rejected
// calls are logged as well. Entries pile up until TakeCallLog or SetCallLog empties the list.
void SoftDevice::Log(StateCall::Kind kind, DWORD index, DWORD type, DWORD value)
{
    if (logging_)
        log_.push_back(StateCall{kind, index, type, value});
}

HRESULT SoftDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion)
{
    {
        // The lock ends with this block, before ShowIfMainThread, so device calls on other threads
        // do not wait for the window work.
        DeviceGuard guard(DeviceMutex());
        ++counts_.present;
        // Only a plain whole-frame present is accepted, outside a scene and with the back buffer
        // unlocked. The call has been counted by then, so the count includes refused presents.
        if (sourceRect || destRect || destWindowOverride || dirtyRegion || inScene_ || backBuffer_->IsLocked())
            return D3DERR_INVALIDCALL;
        // Asked for after the argument checks, so a malformed call reports D3DERR_INVALIDCALL
        // first, and before Take, so a failed present hands no frame to the presenter.
        const HRESULT failure = TakePresentFailure();
        if (FAILED(failure))
            return failure;
        presenter_->Take(*backBuffer_, nullptr, nullptr);
    }
    presenter_->ShowIfMainThread();
    return D3D_OK;
}

bool SoftDevice::PresentScalesInWindow()
{
    return presenter_->ScalesInWindow();
}

// Like Present, but with a part of the back buffer and a place to show it. The source must lie
// inside the back buffer; dest only has to be non-empty and is not compared with the window here.
// Refused where the presenter cannot scale in its window.
HRESULT SoftDevice::PresentScaled(const RECT& source, const RECT& dest)
{
    {
        DeviceGuard guard(DeviceMutex());
        ++counts_.present;
        if (inScene_ || backBuffer_->IsLocked() || !FitsIn(source, *backBuffer_) || IsEmpty(dest) ||
            !presenter_->ScalesInWindow())
            return D3DERR_INVALIDCALL;
        const HRESULT failure = TakePresentFailure();
        if (FAILED(failure))
            return failure;
        presenter_->Take(*backBuffer_, &source, &dest);
    }
    presenter_->ShowIfMainThread();
    return D3D_OK;
}

bool PresentScalesInWindow(IDirect3DDevice9* device)
{
    SoftDevice* d = AsSoft(device);
    return d && d->PresentScalesInWindow();
}

HRESULT PresentScaled(IDirect3DDevice9* device, const RECT& source, const RECT& dest)
{
    // A null device or one of another class gives a null pointer here, and so D3DERR_INVALIDCALL
    // instead of a crash.
    SoftDevice* d = AsSoft(device);
    return d ? d->PresentScaled(source, dest) : D3DERR_INVALIDCALL;
}

HRESULT SoftDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** backBuffer)
{
    DeviceGuard guard(DeviceMutex());
    if (!backBuffer)
        return D3DERR_INVALIDCALL;
    *backBuffer = nullptr;
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it. The out pointer was set to
    // null before the checks, so a refused call leaves no stale pointer behind.
    backBuffer_->AddRef();
    *backBuffer = backBuffer_;
    return D3D_OK;
}

HRESULT SoftDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* sharedHandle)
{
    DeviceGuard guard(DeviceMutex());
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // One level only: 0 (a whole chain) gets level 0 alone.
    if (sharedHandle || levels > 1 || (usage & ~D3DUSAGE_RENDERTARGET) != 0)
        return D3DERR_INVALIDCALL;
    // Default, managed and system memory are the pools provided; the next check keeps render
    // targets in the default pool alone.
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Zero sizes have to be turned away before the aspect ratio check below, which divides by the
    // smaller side.
    if (width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    // A limit of 0 in the caps means no limit, here and for the aspect ratio.
    if ((caps_.MaxTextureWidth && width > caps_.MaxTextureWidth) ||
        (caps_.MaxTextureHeight && height > caps_.MaxTextureHeight))
        return D3DERR_INVALIDCALL;
    // Sizes must be powers of two only where the caps ask for it without the conditional
    // exception. With that exception set, a size such as 640 by 480 gets through here.
    if ((caps_.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps_.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) &&
        (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
        return D3DERR_INVALIDCALL;
    if (caps_.MaxTextureAspectRatio &&
        std::max(width, height) / std::min(width, height) > caps_.MaxTextureAspectRatio)
        return D3DERR_INVALIDCALL;
    SoftTexture* t = nullptr;
    const HRESULT hr = SoftTexture::Create(width, height, usage, format, pool, &t);
    if (FAILED(hr))
        return hr;
    *texture = t;
    return D3D_OK;
}

HRESULT SoftDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                                       HANDLE* sharedHandle)
{
    DeviceGuard guard(DeviceMutex());
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (sharedHandle || multiSample != D3DMULTISAMPLE_NONE || multisampleQuality != 0)
        return D3DERR_INVALIDCALL;
    SoftSurface* s = nullptr;
    const HRESULT hr =
        SoftSurface::Create(width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, lockable != FALSE, nullptr, &s);
    if (FAILED(hr))
        return hr;
    *surface = s;
    return D3D_OK;
}

HRESULT SoftDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    DeviceGuard guard(DeviceMutex());
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (sharedHandle || (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_DEFAULT))
        return D3DERR_INVALIDCALL;
    SoftSurface* s = nullptr;
    // Only system memory surfaces are made lockable; default pool ones are reached through
    // UpdateSurface, StretchRect and ColorFill.
    const HRESULT hr = SoftSurface::Create(width, height, format, pool, 0, pool == D3DPOOL_SYSTEMMEM, nullptr, &s);
    if (FAILED(hr))
        return hr;
    *surface = s;
    return D3D_OK;
}

// Copies pixels one to one from system memory to the default pool. Both formats must be the same,
// because each pixel moves as a 32-bit word with no conversion beyond the target's alpha fill.
HRESULT SoftDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                  const POINT* destPoint)
{
    DeviceGuard guard(DeviceMutex());
    SoftSurface* src = AsSoft(source);
    SoftSurface* dst = AsSoft(dest);
    if (!src || !dst || src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT ||
        src->Format() != dst->Format() || src->IsLocked() || dst->IsLocked())
        return D3DERR_INVALIDCALL;
    const RECT from = sourceRect ? *sourceRect : WholeOf(*src);
    const POINT at = destPoint ? *destPoint : POINT{0, 0};
    // The target rectangle takes its size from the source, so nothing is scaled. A 10 by 5 source
    // placed at (3, 4) covers 3 to 13 across and 4 to 9 down, and has to fit entirely: it is
    // refused, not clipped.
    const RECT to{at.x, at.y, at.x + (from.right - from.left), at.y + (from.bottom - from.top)};
    if (!FitsIn(from, *src) || !FitsIn(to, *dst))
        return D3DERR_INVALIDCALL;
    dst->Touch(to);
    const uint32_t fill = dst->AlphaFill();
    for (LONG y = 0; y < from.bottom - from.top; ++y) {
        const uint32_t* s = src->Row(from.top + y) + from.left;
        uint32_t* d = dst->Row(to.top + y) + to.left;
        for (LONG x = 0; x < from.right - from.left; ++x)
            d[x] = s[x] | fill;
    }
    return D3D_OK;
}

// The way back from a render target to system memory. Size and format have to match exactly, which
// is what lets each row be copied whole at four bytes a pixel.
HRESULT SoftDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    DeviceGuard guard(DeviceMutex());
    SoftSurface* src = AsSoft(renderTarget);
    SoftSurface* dst = AsSoft(dest);
    if (!src || !dst || !src->IsRenderTarget() || dst->Pool() != D3DPOOL_SYSTEMMEM ||
        src->Width() != dst->Width() || src->Height() != dst->Height() || src->Format() != dst->Format() ||
        src->IsLocked() || dst->IsLocked())
        return D3DERR_INVALIDCALL;
    dst->Touch();
    for (int y = 0; y < src->Height(); ++y)
        std::memcpy(dst->Row(y), src->Row(y), size_t(src->Width()) * 4);
    return D3D_OK;
}

HRESULT SoftDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    DeviceGuard guard(DeviceMutex());
    SoftSurface* src = AsSoft(source);
    SoftSurface* dst = AsSoft(dest);
    // Source and target must differ, since pixels are written while the source is still being
    // read. Filtering is limited to none or point, because the loops below pick single pixels and
    // mix nothing.
    if (!src || !dst || src == dst || src->Pool() != D3DPOOL_DEFAULT || dst->Pool() != D3DPOOL_DEFAULT ||
        !dst->IsRenderTarget() || src->IsLocked() || dst->IsLocked() ||
        (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT))
        return D3DERR_INVALIDCALL;
    const RECT from = sourceRect ? *sourceRect : WholeOf(*src);
    const RECT to = destRect ? *destRect : WholeOf(*dst);
    if (!FitsIn(from, *src) || !FitsIn(to, *dst))
        return D3DERR_INVALIDCALL;
    // 64-bit sizes keep products such as (2 * x + 1) * sw from overflowing.
    const int64_t sw = from.right - from.left, sh = from.bottom - from.top;
    const int64_t dw = to.right - to.left, dh = to.bottom - to.top;
    dst->Touch(to);
    const uint32_t fill = dst->AlphaFill();
    // Four source rows shrunk to two: y = 0 gives 1 * 4 / 4 = 1 and y = 1 gives 3 * 4 / 4 = 3. Two
    // rows stretched to four give 0, 0, 1, 1. As 2 * y + 1 is below 2 * dh, the result stays below
    // sh and inside the source rectangle.
    for (int64_t y = 0; y < dh; ++y) {
        // The source pixel under the centre of each destination pixel.
        const int64_t sy = from.top + (2 * y + 1) * sh / (2 * dh);
        const uint32_t* s = src->Row(int(sy)) + from.left;
        uint32_t* d = dst->Row(int(to.top + y)) + to.left;
        // For equal widths the formula of the other branch comes down to x itself, so this branch
        // gives the same pixels without a division for each.
        if (sw == dw) {
            for (int64_t x = 0; x < dw; ++x)
                d[x] = s[x] | fill;
        } else {
            for (int64_t x = 0; x < dw; ++x)
                d[x] = s[(2 * x + 1) * sw / (2 * dw)] | fill;
        }
    }
    return D3D_OK;
}

HRESULT SoftDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    DeviceGuard guard(DeviceMutex());
    SoftSurface* s = AsSoft(surface);
    if (!s || s->Pool() != D3DPOOL_DEFAULT || s->IsLocked())
        return D3DERR_INVALIDCALL;
    // The viewport and scissor rectangle play no part here, unlike in Clear; a rectangle reaching
    // outside the surface is refused, not clipped.
    const RECT area = rect ? *rect : WholeOf(*s);
    if (!FitsIn(area, *s))
        return D3DERR_INVALIDCALL;
    FillRect(*s, area, color);
    return D3D_OK;
}

HRESULT SoftDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.renderTarget;
    // The log keeps the low 32 bits of the pointer, enough to compare entries with each other but
    // not to get the pointer back in a 64-bit process.
    Log(StateCall::RenderTarget, index, 0, DWORD(reinterpret_cast<uintptr_t>(renderTarget)));
    SoftSurface* s = AsSoft(renderTarget);
    if (index != 0 || !s || !s->IsRenderTarget())
        return D3DERR_INVALIDCALL;
    // The new target is referenced before the old one is released. If both are the same surface
    // and the device holds its last reference, the other order would destroy it in between.
    s->AddRef();
    if (state_.renderTarget)
        state_.renderTarget->Release();
    state_.renderTarget = s;
    // As Direct3D 9 does: the viewport and the scissor rectangle cover the new target.
    state_.viewport = D3DVIEWPORT9{0, 0, DWORD(s->Width()), DWORD(s->Height()), 0.0f, 1.0f};
    state_.scissor = WholeOf(*s);
    return D3D_OK;
}

// Scenes do not nest. The flag gates other calls: Draw needs an open scene, both kinds of present
// need a closed one, and Clear works either way.
HRESULT SoftDevice::BeginScene()
{
    DeviceGuard guard(DeviceMutex());
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT SoftDevice::EndScene()
{
    DeviceGuard guard(DeviceMutex());
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// The area that draws and clears may touch: the viewport cut to the target, and to the scissor
// rectangle when that test is on. Viewport 0 to 640 with scissor 600 to 700 leaves 600 to 640. The
// result may be empty, and a render target must be set.
RECT SoftDevice::DrawClip() const
{
    const D3DVIEWPORT9& v = state_.viewport;
    RECT r{LONG(v.X), LONG(v.Y), LONG(v.X + v.Width), LONG(v.Y + v.Height)};
    r = Intersect(r, WholeOf(*state_.renderTarget));
    if (state_.renderStates[D3DRS_SCISSORTESTENABLE])
        r = Intersect(r, state_.scissor);
    return r;
}

HRESULT SoftDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.clear;
    SoftSurface* target = state_.renderTarget;
    // Colour is the only thing to clear, so a depth or stencil flag fails the whole call and those
    // two values are ignored.
    if (flags != D3DCLEAR_TARGET || (count > 0 && !rects) || !target || target->IsLocked())
        return D3DERR_INVALIDCALL;
    const RECT area = DrawClip();
    if (count == 0 || !rects) {
        if (!IsEmpty(area))
            FillRect(*target, area, color);
        return D3D_OK;
    }
    for (DWORD i = 0; i < count; ++i) {
        // Each rectangle is cut to the drawable area, so one partly outside clears only its
        // visible part and one wholly outside is skipped without an error.
        const RECT r = Intersect(area, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        if (!IsEmpty(r))
            FillRect(*target, r, color);
    }
    return D3D_OK;
}

HRESULT SoftDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.transform;
    Log(StateCall::Transform, state, 0, 0);
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // World, view and projection are the transforms kept; they are stored as given and multiplied
    // together at each draw.
    switch (state) {
    case D3DTS_WORLD:
        state_.world = *matrix;
        return D3D_OK;
    case D3DTS_VIEW:
        state_.view = *matrix;
        return D3D_OK;
    case D3DTS_PROJECTION:
        state_.projection = *matrix;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT SoftDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.viewport;
    Log(StateCall::Viewport, 0, 0, 0);
    if (!viewport || !state_.renderTarget)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = *viewport;
    // The sums are made in 64 bits because X and Width are full 32-bit values: 0xFFFFFFFF + 2
    // would wrap to 1 and pass for a small viewport.
    const uint64_t right = uint64_t(v.X) + v.Width, bottom = uint64_t(v.Y) + v.Height;
    // The depth range is written as a negated condition so that a NaN, for which every comparison
    // is false, is refused too.
    if (v.Width == 0 || v.Height == 0 || right > uint64_t(state_.renderTarget->Width()) ||
        bottom > uint64_t(state_.renderTarget->Height()) || !(v.MinZ >= 0.0f && v.MinZ <= v.MaxZ && v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    state_.viewport = v;
    return D3D_OK;
}

HRESULT SoftDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.renderState;
    Log(StateCall::RenderState, 0, state, value);
    // Has to come before the store, since state is used directly as an array index.
    if (!IsValidRenderState(state, value))
        return D3DERR_INVALIDCALL;
    state_.renderStates[state] = value;
    return D3D_OK;
}

HRESULT SoftDevice::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.texture;
    Log(StateCall::Texture, stage, 0, DWORD(reinterpret_cast<uintptr_t>(texture)));
    SoftTexture* t = AsSoft(texture);
    // A null texture is valid and empties the stage, while a texture of another class is refused.
    // System memory textures cannot be drawn from; they serve as copies.
    if (stage >= DWORD(kMaxStages) || (texture && !t) || (t && t->Pool() == D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    // As in SetRenderTarget, referencing before releasing keeps a texture alive when it is set
    // again on its own stage.
    if (t)
        t->AddRef();
    if (state_.textures[stage])
        state_.textures[stage]->Release();
    state_.textures[stage] = t;
    return D3D_OK;
}

HRESULT SoftDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.textureStageState;
    Log(StateCall::TextureStageState, stage, type, value);
    if (stage >= DWORD(kMaxStages) || !IsValidStageState(type, value))
        return D3DERR_INVALIDCALL;
    state_.stages[stage][type] = value;
    return D3D_OK;
}

HRESULT SoftDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.samplerState;
    Log(StateCall::SamplerState, sampler, type, value);
    if (sampler >= DWORD(kMaxStages) || !IsValidSamplerState(type, value))
        return D3DERR_INVALIDCALL;
    state_.samplers[sampler][type] = value;
    return D3D_OK;
}

HRESULT SoftDevice::SetScissorRect(const RECT* rect)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.scissorRect;
    Log(StateCall::ScissorRect, 0, 0, 0);
    if (!rect)
        return D3DERR_INVALIDCALL;
    // Stored unchecked, even if it is empty or larger than the target: DrawClip cuts it down when
    // it is used. It has no effect until the scissor test is turned on.
    state_.scissor = *rect;
    return D3D_OK;
}

HRESULT SoftDevice::SetFVF(DWORD fvf)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.fvf;
    Log(StateCall::FVF, 0, 0, fvf);
    // Any value is accepted here; an unsupported format shows up only when Draw decodes it and
    // fails.
    state_.fvf = fvf;
    return D3D_OK;
}

HRESULT SoftDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    DeviceGuard guard(DeviceMutex());
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    // The function is tested for null and otherwise not read: the shader object is made without
    // it.
    if (!function)
        return D3DERR_INVALIDCALL;
    *shader = new (std::nothrow) SoftVertexShader();
    return *shader ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT SoftDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    DeviceGuard guard(DeviceMutex());
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    if (!function)
        return D3DERR_INVALIDCALL;
    *shader = new (std::nothrow) SoftPixelShader();
    return *shader ? D3D_OK : E_OUTOFMEMORY;
}

// Shared by both shader setters. A null shader empties the slot, a shader of another class is
// refused with the slot unchanged, and the new reference is taken before the old one is dropped,
// in case they are the same object.
template <class Interface, class Soft>
static HRESULT Bind(Interface*& slot, Interface* shader)
{
    if (shader && !dynamic_cast<Soft*>(shader))
        return D3DERR_INVALIDCALL;
    if (shader)
        shader->AddRef();
    if (slot)
        slot->Release();
    slot = shader;
    return D3D_OK;
}

HRESULT SoftDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.vertexShader;
    Log(StateCall::VertexShader, 0, 0, DWORD(reinterpret_cast<uintptr_t>(shader)));
    return Bind<IDirect3DVertexShader9, SoftVertexShader>(state_.vertexShader, shader);
}

HRESULT SoftDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    DeviceGuard guard(DeviceMutex());
    ++counts_.pixelShader;
    Log(StateCall::PixelShader, 0, 0, DWORD(reinterpret_cast<uintptr_t>(shader)));
    return Bind<IDirect3DPixelShader9, SoftPixelShader>(state_.pixelShader, shader);
}

UINT SoftDevice::GetAvailableTextureMem()
{
    // Textures live in ordinary memory: the machine's memory, within the 32-bit result. Not
    // what is free at the moment, so that the figure stays the same from call to call.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The product is formed in 64 bits and then capped, since the memory of most machines exceeds
    // what a UINT holds. Clearing the low 20 bits rounds down to whole megabytes, so the cap comes
    // out as 0xFFF00000.
    const uint64_t bytes = std::min<uint64_t>(uint64_t(pages) * uint64_t(pageSize), 0xFFFFFFFFull);
    return UINT(bytes & ~uint64_t(0xFFFFF));
}

// Works out where each vertex element lies. Position, diffuse and one texture set give diffuse at
// 12, uv[0] at 16 and a size of 24. Offsets of absent elements are left as the caller's layout has
// them, and Transform takes a negative one as absent.
bool SoftDevice::DecodeFVF(DWORD fvf, VertexLayout* layout)
{
    const DWORD known = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
    // Pretransformed positions, blend weights, specular and texture sets of other than two floats
    // all need bits outside the known ones, so they are refused and the fixed element sizes below
    // hold.
    if (!(fvf & D3DFVF_XYZ) || (fvf & ~known))
        return false;
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8)
        return false;
    UINT offset = 12;
    if (fvf & D3DFVF_NORMAL)
        offset += 12; // read past: lighting is not provided
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = int(offset);
        offset += 4;
    }
    for (UINT i = 0; i < sets; ++i) {
        // Sets beyond the stages provided are not read, but their bytes still count towards the
        // vertex size.
        if (i < UINT(kMaxStages))
            layout->uv[i] = int(offset);
        offset += 8;
    }
    layout->size = offset;
    return true;
}

// Fills vertices_ with clip-space positions and attributes for count vertices from first on. Entry
// i belongs to vertex first + i, which Draw has to allow for when it looks vertices up. Vertices
// shared by several triangles are transformed once.
void SoftDevice::Transform(const uint8_t* vertices, UINT stride, const VertexLayout& layout, UINT first, UINT count)
{
    double world[4][4], view[4][4], projection[4][4], wv[4][4], m[4][4];
    ToDouble(state_.world, world);
    ToDouble(state_.view, view);
    ToDouble(state_.projection, projection);
    Multiply(world, view, wv);
    Multiply(wv, projection, m);
    vertices_.resize(count);
    for (UINT i = 0; i < count; ++i) {
        const uint8_t* v = vertices + size_t(first + i) * stride;
        float p[3];
        // Copied out byte by byte in effect, as the caller's vertex data and stride need not be
        // aligned for floats.
        std::memcpy(p, v, sizeof p);
        ClipVertex& c = vertices_[i];
        // The position is a row vector with an implied fourth component of 1, so the matrix's last
        // row is added as it is.
        c.x = p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0];
        c.y = p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1];
        c.z = p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2];
        c.w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3];
        // Vertices without a colour count as opaque white. The channels are then stored in the
        // order alpha, red, green, blue.
        uint32_t diffuse = 0xFFFFFFFFu;
        if (layout.diffuse >= 0)
            std::memcpy(&diffuse, v + layout.diffuse, 4);
        c.attr[kAttrColour + 0] = float(diffuse >> 24);
        c.attr[kAttrColour + 1] = float((diffuse >> 16) & 0xFF);
        c.attr[kAttrColour + 2] = float((diffuse >> 8) & 0xFF);
        c.attr[kAttrColour + 3] = float(diffuse & 0xFF);
        for (int k = 0; k < kMaxStages; ++k) {
            float uv[2] = {0.0f, 0.0f};
            if (layout.uv[k] >= 0)
                std::memcpy(uv, v + layout.uv[k], sizeof uv);
            c.attr[kAttrUV + 2 * k] = uv[0];
            c.attr[kAttrUV + 2 * k + 1] = uv[1];
        }
    }
}

// Both public draw calls end up here with the mutex held. Everything is checked before the first
// pixel, so a refused draw leaves the target unchanged.
HRESULT SoftDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride,
                         const void* indices, D3DFORMAT indexFormat, UINT minIndex, UINT numVertices)
{
    ++counts_.draw;
    VertexLayout layout;
    SoftSurface* target = state_.renderTarget;
    // The order matters: DecodeFVF fills in layout.size, which the stride is compared with next. A
    // stride larger than the layout is fine; the extra bytes are skipped.
    if (!inScene_ || !vertices || primitiveCount == 0 || primitiveCount > caps_.MaxPrimitiveCount ||
        !DecodeFVF(state_.fvf, &layout) || stride < layout.size || !target || target->IsLocked())
        return D3DERR_INVALIDCALL;
    // Counts the vertices or indices the primitives use: 4 triangles take 12 as a list and 6 as a
    // strip or fan. 64 bits keep the multiplication by 3 from wrapping.
    uint64_t needed = 0;
    switch (type) {
    case D3DPT_LINESTRIP:
        needed = uint64_t(primitiveCount) + 1;
        break;
    case D3DPT_TRIANGLELIST:
        needed = uint64_t(primitiveCount) * 3;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        needed = uint64_t(primitiveCount) + 2;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    const uint16_t* index16 = nullptr;
    const uint32_t* index32 = nullptr;
    if (indices) {
        if (indexFormat == D3DFMT_INDEX16)
            index16 = static_cast<const uint16_t*>(indices);
        else if (indexFormat == D3DFMT_INDEX32)
            index32 = static_cast<const uint32_t*>(indices);
        else
            return D3DERR_INVALIDCALL;
        if (numVertices == 0 || numVertices > caps_.MaxVertexIndex + 1 ||
            uint64_t(minIndex) + numVertices > uint64_t(caps_.MaxVertexIndex) + 1)
            return D3DERR_INVALIDCALL;
        // Every index must name a vertex of the given range: nothing is read outside it.
        for (uint64_t i = 0; i < needed; ++i) {
            const UINT n = index16 ? index16[i] : index32[i];
            // The first test keeps n - minIndex from wrapping below zero. With minIndex 100 and
            // numVertices 4, indices 100 to 103 pass.
            if (n < minIndex || n - minIndex >= numVertices)
                return D3DERR_INVALIDCALL;
        }
        Transform(vertices, stride, layout, minIndex, numVertices);
    } else {
        Transform(vertices, stride, layout, 0, UINT(needed));
    }

    const RECT clip = DrawClip();
    // Nothing visible to draw is a success, not an error, but only after the arguments have passed
    // their checks.
    if (IsEmpty(clip))
        return D3D_OK;
    auto id = [&](UINT i) -> UINT { return index16 ? index16[i] : (index32 ? index32[i] : i); };
    // vertices_ starts at the lowest vertex of the range: with minIndex 100, index 102 is found at
    // vertices_[2].
    const UINT base = indices ? minIndex : 0;
    auto V = [&](UINT i) -> const ClipVertex& { return vertices_[id(i) - base]; };

    PixelPipeline pixels(state_, target);
    Rasterizer raster(pixels, state_.viewport, clip, state_.renderStates[D3DRS_CULLMODE], rasterScratch_);
    // Whatever this draw writes lies in the bounds the rasterizer reports at its end.
    struct TouchAfter {
        SoftSurface* target;
        Rasterizer& raster;
        // touchAfter is declared after raster and so destroyed before it, while Written() can
        // still be asked.
        ~TouchAfter() { target->Touch(raster.Written()); }
    } touchAfter{target, raster};
    switch (type) {
    case D3DPT_TRIANGLELIST:
        for (UINT t = 0; t < primitiveCount; ++t) {
            const UINT i = 3 * t;
            // A pair (a, b, c), (c, b, d) is one quad, as the sprite batches send them.
            if (indices && t + 1 < primitiveCount && id(i + 3) == id(i + 2) && id(i + 4) == id(i + 1)) {
                raster.DrawQuad(V(i), V(i + 1), V(i + 2), V(i + 5));
                ++t;
            } else {
                raster.DrawTriangle(V(i), V(i + 1), V(i + 2));
            }
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        for (UINT t = 0; t < primitiveCount; ++t) {
            // Two neighbouring triangles of a strip share an edge and go out as one quad, the
            // extra ++t stepping over the second. Three triangles on five vertices become the quad
            // 0, 1, 2, 3 and the triangle 2, 3, 4.
            if (t % 2 == 0 && t + 1 < primitiveCount) {
                raster.DrawQuad(V(t), V(t + 1), V(t + 2), V(t + 3));
                ++t;
            } else if (t % 2 == 0) {
                raster.DrawTriangle(V(t), V(t + 1), V(t + 2));
            } else {
                raster.DrawTriangle(V(t + 1), V(t), V(t + 2)); // odd triangles keep the strip's winding
            }
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT t = 0; t < primitiveCount; ++t)
            raster.DrawTriangle(V(0), V(t + 1), V(t + 2));
        break;
    case D3DPT_LINESTRIP:
        // Each joint is drawn once, as the first pixel of its next segment; the strip's last
        // pixel is drawn.
        for (UINT t = 0; t < primitiveCount; ++t)
            raster.DrawLine(V(t), V(t + 1), t + 1 == primitiveCount);
        break;
    }
    return D3D_OK;
}

HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride)
{
    DeviceGuard guard(DeviceMutex());
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertexData), vertexStride, nullptr,
                D3DFMT_UNKNOWN, 0, 0);
}

HRESULT SoftDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT vertexStride)
{
    DeviceGuard guard(DeviceMutex());
    // Checked here because Draw takes null indices to mean a draw without indices and would read
    // the vertices in order.
    if (!indexData)
        return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertexData), vertexStride, indexData, indexFormat,
                minVertexIndex, numVertices);
}

// The texture, shader and target pointers are copied without taking references, so they stay valid
// only as long as something else holds those objects.
void SoftDevice::Snapshot(DeviceStateSnapshot* s) const
{
    DeviceGuard guard(DeviceMutex());
    std::copy(std::begin(state_.renderStates), std::end(state_.renderStates), s->renderStates);
    for (int k = 0; k < kMaxStages; ++k) {
        std::copy(std::begin(state_.stages[k]), std::end(state_.stages[k]), s->stages[k]);
        std::copy(std::begin(state_.samplers[k]), std::end(state_.samplers[k]), s->samplers[k]);
        s->textures[k] = state_.textures[k];
    }
    s->world = state_.world;
    s->view = state_.view;
    s->projection = state_.projection;
    s->viewport = state_.viewport;
    s->scissor = state_.scissor;
    s->fvf = state_.fvf;
    s->renderTarget = state_.renderTarget;
    s->pixelShader = state_.pixelShader;
    s->vertexShader = state_.vertexShader;
    s->inScene = inScene_;
    s->focusWindow = focusWindow_;
    s->behaviorFlags = behaviorFlags_;
    s->presentParameters = parameters_;
    s->calls = counts_;
}

void SoftDevice::ResetCallCounts()
{
    DeviceGuard guard(DeviceMutex());
    counts_ = StateCallCounts();
}

void SoftDevice::SetCallLog(bool on)
{
    DeviceGuard guard(DeviceMutex());
    logging_ = on;
    // The list is emptied when logging is turned off as well as on, so the calls have to be taken
    // before switching it off.
    log_.clear();
}

std::vector<StateCall> SoftDevice::TakeCallLog()
{
    DeviceGuard guard(DeviceMutex());
    std::vector<StateCall> out;
    // Swapping hands over the entries without copying them and leaves the log empty; logging
    // itself goes on as before.
    out.swap(log_);
    return out;
}

bool SoftDevice::CopyPresentedFrame(PresentedFrame* frame) const
{
    return presenter_->CopyFrame(frame);
}

SoftDevice* AsSoft(IDirect3DDevice9* device)
{
    return device ? dynamic_cast<SoftDevice*>(device) : nullptr;
}

} // namespace platform::d3d9
