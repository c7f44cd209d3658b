/*
 * Keeps one picture in several forms, a pixel buffer (bits), run-length words per cel, textures
 * and a Direct3D 9 surface, and moves pixels between them on demand. A draw into the image takes
 * deviceLock, makes its surface the render target through BeginDrawInto, lets D3DInterface draw,
 * then calls DropBits, since the surface now holds the newest pixels. GetBits later reads them
 * back, while SetBits goes the other way and drops the surface. changeCount ties the forms
 * together: PurgeBits trusts a texture only while its uploadedChangeCount equals it.
 */
#include "graphics/Image.h"

#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/DXError.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"
#include "graphics/ShaderEffect.h"
#include "graphics/TextureData.h"
#include "platform/d3dx9/D3DX9.h"

#include <algorithm>
#include <cstring>
#include <memory>

D3DMATRIX gProjectionMatrix{};

namespace {

// Counts are stored in words whose top byte is 0.
constexpr uint32_t kMaxRunCount = 0x00FFFFFF;

// Both sides are widened before the product: 50000 by 50000 is 2,500,000,000, past the range of
// int32_t. A side of zero or less gives 0 instead of wrapping to a huge size.
size_t PixelCount(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Scales each colour channel by alpha / 255, rounding down, so none ends up above alpha:
// 0x80FF4020 has alpha 128 and becomes 0x80802010. Alpha 0 gives plain 0, so the colour under a
// fully transparent pixel is lost.
uint32_t PremultiplyPixel(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    uint32_t r = ((p >> 16) & 0xFF) * a / 255;
    uint32_t g = ((p >> 8) & 0xFF) * a / 255;
    uint32_t b = (p & 0xFF) * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Locked surface rows into rows of width pixels, by the surface's format.
void ConvertFromSurface(uint32_t* dest, int32_t destWidth, const D3DLOCKED_RECT& locked, D3DFORMAT format,
                        int32_t copyWidth, int32_t copyHeight)
{
    const auto* src = static_cast<const uint8_t*>(locked.pBits);
    if (format == D3DFMT_A8R8G8B8) {
        // A single copy works only when the rows have no padding and are taken whole; otherwise
        // each row starts at its own offset on both sides.
        if (locked.Pitch == destWidth * 4 && copyWidth == destWidth) {
            std::memcpy(dest, src, PixelCount(copyWidth, copyHeight) * 4);
            return;
        }
        for (int32_t y = 0; y < copyHeight; ++y)
            std::memcpy(dest + static_cast<size_t>(y) * destWidth, src + static_cast<size_t>(y) * locked.Pitch,
                        static_cast<size_t>(copyWidth) * 4);
    } else if (format == D3DFMT_X8R8G8B8) {
        // The top byte of X8R8G8B8 is undefined, so alpha is forced to 255.
        for (int32_t y = 0; y < copyHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * locked.Pitch);
            uint32_t* out = dest + static_cast<size_t>(y) * destWidth;
            for (int32_t x = 0; x < copyWidth; ++x)
                out[x] = row[x] | 0xFF000000u;
        }
    } else if (format == D3DFMT_A4R4G4B4) {
        for (int32_t y = 0; y < copyHeight; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(src + static_cast<size_t>(y) * locked.Pitch);
            uint32_t* out = dest + static_cast<size_t>(y) * destWidth;
            for (int32_t x = 0; x < copyWidth; ++x) {
                uint32_t p = row[x];
                out[x] = 0xFF000000u | ((p & 0x0F00) << 12) | ((p & 0x00F0) << 8) | ((p & 0x000F) << 4);
            }
        }
    }
}

} // namespace

Image::Image(bool renderTarget)
{
    isRenderTarget = renderTarget ? 1 : 0;
    // deviceOnly makes GetBits return null rather than read back the surface; AttachSurface clears
    // it again.
    if (renderTarget) {
        flags = IMAGEFLAG_MINSUBDIVIDE | IMAGEFLAG_RENDERTARGET;
        deviceOnly = 1;
    }
    if (gZarnApp)
        d3d = gZarnApp->d3dInterface;
    if (d3d)
        format = static_cast<int32_t>(d3d->imageFormat);
    ZarnAppBase::AddImageToSet(this);
    if (d3d)
        d3d->AddImage(this);
}

Image::~Image()
{
    if (surface) {
        if (d3d && d3d->renderTarget == this) {
            ScopedLock lock(d3d->deviceLock);
            d3d->EndScene();
        }
        surface->Release();
        surface = nullptr;
    }
    DeleteTexture();
    if (d3d)
        d3d->RemoveImage(this);
    ZarnAppBase::RemoveImageFromSet(this);
    delete[] bits;
    bits = nullptr;
    celRuns.clear();
}

// Makes a zeroed, thus transparent, buffer for the current width and height, plus one guard word
// behind the last pixel: 4 by 3 gives 13 words with the guard at index 12. An empty image still
// gets one word, so bits is not null. The size must be set before the call.
void Image::AllocateBits()
{
    delete[] bits;
    size_t count = PixelCount(width, height);
    bits = new uint32_t[count + 1]();
    bits[count] = kImageGuardWord;
}

// Sets the size and frees the buffer without making a new one; GetBits allocates it when first
// asked. Negative sizes count as 0.
void Image::Create(int32_t newWidth, int32_t newHeight)
{
    delete[] bits;
    bits = nullptr;
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    BitsChanged();
}

// Copies the caller's pixels and marks the other forms as outdated through BitsChanged. Passing
// the image's own buffer returns at once, with size and premultiplied untouched, because
// AllocateBits could free the source before it is read. Null pixels give a transparent image.
void Image::SetBits(const uint32_t* pixels, int32_t newWidth, int32_t newHeight, bool premultiply)
{
    if (pixels != nullptr && pixels == bits)
        return;
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    // A buffer is made also when none exists at an unchanged size (after a purge or a
    // run-length conversion); copying into null would crash.
    if (newWidth != width || newHeight != height || bits == nullptr) {
        width = newWidth;
        height = newHeight;
        AllocateBits();
    }
    premultiplied = premultiply ? 1 : 0;
    size_t count = PixelCount(width, height);
    if (pixels == nullptr)
        std::fill(bits, bits + count, 0u);
    else if (!premultiply)
        std::memcpy(bits, pixels, count * 4);
    else
        for (size_t i = 0; i < count; ++i)
            bits[i] = PremultiplyPixel(pixels[i]);
    bits[count] = kImageGuardWord;

    // A single-frame image keeps only its runs, so the buffer goes once EncodeCelRuns has read it,
    // and GetBits then returns null.
    if (flags & IMAGEFLAG_SINGLEFRAME) {
        EncodeCelRuns();
        delete[] bits;
        bits = nullptr;
    }
    BitsChanged();
}

// Packs each cel row by row: a visible pixel is stored as it is, a run of transparent ones as one
// count. The top byte tells them apart, being above 0 only in a pixel. Three transparent pixels,
// 0xFF112233 and one more transparent pixel give 3, 0xFF112233, 1. Runs go on across row ends.
// bits must still exist here.
void Image::EncodeCelRuns()
{
    int32_t cols = std::max(numCols, 1);
    int32_t rows = std::max(numRows, 1);
    std::vector<CelRun> runs(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    std::vector<uint32_t> words;
    for (size_t cel = 0; cel < runs.size(); ++cel) {
        Rect r = GetCelRect(static_cast<int32_t>(cel));
        words.clear();
        uint32_t pending = 0;
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            const uint32_t* row = bits + static_cast<size_t>(y) * width;
            for (int32_t x = r.x; x < r.x + r.width; ++x) {
                uint32_t p = row[x];
                // A pixel with alpha 0 would read back as a count: it is stored transparent.
                if ((p >> 24) == 0) {
                    // A full count is written out and a new one begun, or it would spill into the
                    // alpha byte: 16,777,216 transparent pixels give 0x00FFFFFF and then 1.
                    if (pending == kMaxRunCount) {
                        words.push_back(pending);
                        pending = 0;
                    }
                    ++pending;
                    continue;
                }
                if (pending) {
                    words.push_back(pending);
                    pending = 0;
                }
                words.push_back(p);
            }
        }
        // Trailing transparency is stored too, so the words account for the whole cel: a fully
        // transparent 8 by 8 cel is the single word 64.
        if (pending)
            words.push_back(pending);
        runs[cel].count = static_cast<int32_t>(words.size());
        runs[cel].words.reset(new uint32_t[std::max<size_t>(words.size(), 1)]);
        std::copy(words.begin(), words.end(), runs[cel].words.get());
    }
    celRuns = std::move(runs);
}

// Returns the pixels in memory, fetching them if needed; the pointer belongs to the image and can
// be freed by SetBits, PurgeBits or the next draw. Without a surface, a new buffer is filled from
// the texture or with zeros; with one, the surface is read back. Null comes back for run-encoded
// images, for deviceOnly images that have a surface and when a device call fails, so callers must
// test it.
uint32_t* Image::GetBits()
{
    if (bits)
        return bits;
    if (!celRuns.empty())
        return nullptr;
    if (!surface) {
        AllocateBits();
        // RecoverBits writes through GetBits, which now returns the new buffer.
        if (textureData && d3d && d3d->RecoverBits(this))
            return bits;
        std::fill(bits, bits + PixelCount(width, height), 0u);
        return bits;
    }
    if (deviceOnly || !d3d || !d3d->device)
        return nullptr;

    ScopedLock lock(d3d->deviceLock);
    // The open scene is ended first so that the copy includes the draws already made into this
    // image.
    if (drawnInto && d3d->renderTarget == this)
        d3d->EndScene();
    IDirect3DSurface9* source = GetSurface();
    if (!source)
        return nullptr;
    // GetRenderTargetData needs a system memory surface of the same size and format as its target;
    // that copy can then be locked.
    IDirect3DSurface9* copy = nullptr;
    HRESULT hr = d3d->device->CreateOffscreenPlainSurface(surfaceDesc.Width, surfaceDesc.Height, surfaceDesc.Format,
                                                          D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (CheckDXError("CreateImageSurface", hr) || !copy)
        return nullptr;
    hr = d3d->device->GetRenderTargetData(source, copy);
    if (CheckDXError("GetBits::GetRenderTargetData", hr)) {
        copy->Release();
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (CheckDXError("GetBits::LockRect", hr) || !locked.pBits) {
        copy->Release();
        return nullptr;
    }
    if (!bits)
        AllocateBits();
    int32_t copyWidth = std::min<int32_t>(width, static_cast<int32_t>(surfaceDesc.Width));
    int32_t copyHeight = std::min<int32_t>(height, static_cast<int32_t>(surfaceDesc.Height));
    ConvertFromSurface(bits, width, locked, surfaceDesc.Format, copyWidth, copyHeight);
    CheckDXError("GetBits::UnlockRect", copy->UnlockRect());
    copy->Release();
    // Draws leave changeCount alone; the first read-back after them counts them all as one change,
    // so a texture uploaded earlier no longer matches.
    if (drawnInto) {
        ++changeCount;
        drawnInto = 0;
    }
    return bits;
}

// Called when the memory side has changed: textures no longer match changeCount, and the outdated
// surface is released so that EnsureSurface makes a new one. Unlike ReleaseSurface, it reads
// nothing back, as the old content is not wanted.
void Image::BitsChanged()
{
    ++changeCount;
    if (surface) {
        // A render target left pointing at a released surface would take the next draws.
        if (d3d && d3d->renderTarget == this) {
            ScopedLock lock(d3d->deviceLock);
            d3d->EndScene();
            d3d->renderTarget = nullptr;
        }
        surface->Release();
        surface = nullptr;
    }
    if ((flags & IMAGEFLAG_RENDERTARGET) && !deviceOnly && (bits || textureData))
        bitsDirty = 1;
}

// Called after a draw: the surface is now newer than the buffer, so the next GetBits must read
// back. Pointers obtained from GetBits earlier are invalid afterwards.
void Image::DropBits()
{
    drawnInto = 1;
    delete[] bits;
    bits = nullptr;
}

// Frees the buffer when an up-to-date texture can restore it later through RecoverBits. If the
// texture is absent or behind, the buffer stays and purgePending remains 1. Images with an
// attached surface or run-encoded pixels are left alone.
void Image::PurgeBits()
{
    if (surfaceAttached || (flags & IMAGEFLAG_SINGLEFRAME))
        return;
    purgePending = 1;
    if (surface) {
        // Without a read-back the surface is the only copy: keep it.
        if (!GetBits())
            return;
        ReleaseSurface();
    }
    // Only a texture that holds the current pixels may stand in for them.
    if (textureData && textureData->format != 0 && textureData->uploadedChangeCount == changeCount) {
        delete[] bits;
        bits = nullptr;
        purgePending = 0;
    }
}

// The texture may be the last copy of purged pixels, so a caller that needs them runs GetBits
// first, as PrepareRenderTarget does.
void Image::DeleteTexture()
{
    delete textureData;
    textureData = nullptr;
    flags &= ~static_cast<uint32_t>(IMAGEFLAG_TEXTURESURFACE);
    if ((flags & IMAGEFLAG_RENDERTARGET) && !deviceOnly)
        bitsDirty = 1;
}

// Saves the pixels to bits before giving up the surface. The result of GetBits is not checked: on
// a deviceOnly image nothing is read back and the drawn content is lost, which is why PurgeBits
// tests GetBits before it comes here.
void Image::ReleaseSurface()
{
    if (!surface)
        return;
    if (!bits)
        GetBits();
    if (!surface)
        return;
    if (d3d && d3d->renderTarget == this) {
        ScopedLock lock(d3d->deviceLock);
        d3d->EndScene();
        d3d->renderTarget = nullptr;
    }
    surface->Release();
    surface = nullptr;
}

// Takes a reference of its own, so the caller still releases the one it holds. surfaceAttached
// keeps PurgeBits and PrepareRenderTarget away from the image, whose size and format now follow
// the surface. Clearing deviceOnly lets GetBits read it back.
void Image::AttachSurface(IDirect3DSurface9* newSurface)
{
    if (surface)
        surface->Release();
    surface = newSurface;
    surfaceAttached = 1;
    if (surface) {
        surface->AddRef();
        if (!CheckDXError("GetDesc", surface->GetDesc(&surfaceDesc))) {
            width = static_cast<int32_t>(surfaceDesc.Width);
            height = static_cast<int32_t>(surfaceDesc.Height);
            format = static_cast<int32_t>(surfaceDesc.Format);
        }
    }
    deviceOnly = 0;
}

void Image::PrepareRenderTarget()
{
    if (surfaceAttached)
        return;
    // GetBits must run while the texture or surface still holds the pixels; the next two calls
    // give up both.
    GetBits();
    DeleteTexture();
    ReleaseSurface();
}

IDirect3DSurface9* Image::GetSurface()
{
    if (!surface)
        EnsureSurface();
    return surface;
}

// Makes a surface that can be drawn into, by one of two routes. A render target image uses level 0
// of its own one-piece texture, so what is drawn can be sampled without a copy. Other images get a
// separate surface, filled from bits. On false, surface is null.
bool Image::EnsureSurface()
{
    if (surface)
        return true;
    if (width <= 0 || height <= 0 || !d3d || !d3d->device)
        return false;

    // FillRect and others arrive here with deviceLock already held, so the lock must let the same
    // thread enter again.
    ScopedLock lock(d3d->deviceLock);
    IDirect3DDevice9* device = d3d->device;
    if (isRenderTarget) {
        PrepareRenderTarget();
        if (!d3d->EnsureTexture(this) || !textureData)
            return false;
        // Only a texture in a single piece has one surface for the whole image; with several
        // pieces a separate render target is made.
        if (textureData->pieces.size() == 1 && textureData->pieces[0].texture) {
            HRESULT hr = textureData->pieces[0].texture->GetSurfaceLevel(0, &surface);
            if (CheckDXError("GetSurfaceLevel", hr))
                surface = nullptr;
            else
                flags |= IMAGEFLAG_TEXTURESURFACE;
        } else {
            D3DFORMAT textureFormat = textureData->format ? static_cast<D3DFORMAT>(textureData->format)
                                                          : D3DFMT_A8R8G8B8;
            HRESULT hr = d3d->CreateRenderTarget(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                 textureFormat, &surface);
            std::string context = StrFormat("Error creating render target [%d,%d]", width, height);
            if (CheckDXError(context.c_str(), hr))
                surface = nullptr;
        }
        if (!surface)
            return false;
        surface->GetDesc(&surfaceDesc);
        return true;
    }

    HRESULT hr = d3d->CreateRenderTarget(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                         static_cast<D3DFORMAT>(format), &surface);
    std::string context = StrFormat("Error creating surface [%d,%d]", width, height);
    if (CheckDXError(context.c_str(), hr) || !surface) {
        surface = nullptr;
        return false;
    }
    surface->GetDesc(&surfaceDesc);

    if (!bits && textureData) {
        // Recovered through GetBits, which must find the buffer rather than read the new surface.
        AllocateBits();
        if (!d3d->RecoverBits(this)) {
            delete[] bits;
            bits = nullptr;
        }
    }
    // A new render target has undefined content, so an image without pixels starts as transparent
    // black.
    if (!bits) {
        CheckDXError("ColorFill", device->ColorFill(surface, nullptr, 0));
        return true;
    }

    // UpdateSurface copies from system memory to the default pool, so the pixels go through a
    // lockable surface first.
    IDirect3DSurface9* upload = nullptr;
    hr = device->CreateOffscreenPlainSurface(surfaceDesc.Width, surfaceDesc.Height, surfaceDesc.Format,
                                             D3DPOOL_SYSTEMMEM, &upload, nullptr);
    bool ok = !CheckDXError("CreateOffscreenPlainSurface", hr) && upload;
    if (ok) {
        D3DLOCKED_RECT locked{};
        hr = upload->LockRect(&locked, nullptr, D3DLOCK_DISCARD);
        ok = !CheckDXError("LockRect", hr) && locked.pBits;
        if (ok) {
            auto* dest = static_cast<uint8_t*>(locked.pBits);
            int32_t copyWidth = std::min<int32_t>(width, static_cast<int32_t>(surfaceDesc.Width));
            int32_t copyHeight = std::min<int32_t>(height, static_cast<int32_t>(surfaceDesc.Height));
            if (surfaceDesc.Format == D3DFMT_A8R8G8B8 || surfaceDesc.Format == D3DFMT_X8R8G8B8) {
                if (locked.Pitch == width * 4 && copyWidth == width)
                    std::memcpy(dest, bits, PixelCount(copyWidth, copyHeight) * 4);
                else
                    for (int32_t y = 0; y < copyHeight; ++y)
                        std::memcpy(dest + static_cast<size_t>(y) * locked.Pitch,
                                    bits + static_cast<size_t>(y) * width, static_cast<size_t>(copyWidth) * 4);
            } else {
                // Packs to 16 bits by keeping the upper 4 bits of each channel, alpha first:
                // 0x80FF4020 becomes 0x8F42.
                for (int32_t y = 0; y < copyHeight; ++y) {
                    auto* row = reinterpret_cast<uint16_t*>(dest + static_cast<size_t>(y) * locked.Pitch);
                    const uint32_t* in = bits + static_cast<size_t>(y) * width;
                    for (int32_t x = 0; x < copyWidth; ++x) {
                        uint32_t p = in[x];
                        row[x] = static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) |
                                                       ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
                    }
                }
            }
            CheckDXError("UnlockRect", upload->UnlockRect());
            CheckDXError("Update Surface", device->UpdateSurface(upload, nullptr, surface, nullptr));
        }
    }
    if (upload)
        upload->Release();
    if (!ok) {
        // A surface that never received the pixels would stand in for them later.
        surface->Release();
        surface = nullptr;
        return false;
    }
    return true;
}

// Makes this image the render target, creating its surface if needed. Callers hold deviceLock,
// since target, viewport and projection are shared by the whole device. After false, a caller must
// neither draw nor call DropBits, which would free the buffer although no newer pixels exist.
bool Image::BeginDrawInto()
{
    if (!d3d || !GetSurface())
        return false;
    if (d3d->renderTarget == this)
        return true;
    d3d->EndScene();
    Image* previous = d3d->renderTarget;
    // An outgoing target without IMAGEFLAG_RENDERTARGET has its drawn pixels read into bits now,
    // which also moves its changeCount so that its texture counts as outdated.
    if (previous && !(previous->flags & IMAGEFLAG_RENDERTARGET))
        previous->GetBits();
    d3d->renderTarget = this;
    CheckDXError("SetRenderTarget", d3d->device->SetRenderTarget(0, surface));

    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    float sw = static_cast<float>(surfaceDesc.Width);
    float sh = static_cast<float>(surfaceDesc.Height);
    // The projection maps the whole surface, so the viewport must cover the whole surface too:
    // with the image's size a larger surface would draw scaled.
    D3DVIEWPORT9 viewport{0, 0, surfaceDesc.Width, surfaceDesc.Height, 0.0f, 1.0f};
    CheckDXError("SetViewport", d3d->device->SetViewport(&viewport));

    D3DXMATRIX projection;
    // Together with the translation below, this maps one unit at z = 0 to one surface pixel, y
    // pointing down. The image lies at distance 2w, so x meets the near plane at (x - w/2) / 2w,
    // and 0 gives -0.25, the left edge. For w 200 and a 256 wide surface, x 256 gives 156 / 400 =
    // 0.39, equal to the right edge 0.25 * 312 / 200. The far plane at 4w leaves depth for
    // transformed draws.
    D3DXMatrixPerspectiveOffCenterLH(&projection, -0.25f, 0.25f * (2 * sw - w) / w, 0.25f * (2 * sh - h) / w,
                                     -0.25f * h / w, 1.0f, 4 * w);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, -w / 2, -h / 2, 2 * w);
    D3DXMATRIX combined;
    D3DXMatrixMultiply(&combined, &translation, &projection);
    // The global is set before UpdateProjection, which is handed no matrix.
    gProjectionMatrix = combined;
    d3d->device->SetTransform(D3DTS_PROJECTION, &gProjectionMatrix);
    ShaderEffect::UpdateProjection();
    return true;
}

void Image::Clear()
{
    // An existing surface is filled directly, without a change of render target. Otherwise
    // ClearRect goes through BeginDrawInto, which makes the surface first.
    if (surface && d3d && d3d->device) {
        ScopedLock lock(d3d->deviceLock);
        CheckDXError("ColorFill", d3d->device->ColorFill(surface, nullptr, 0));
        DropBits();
        return;
    }
    Rect whole(0, 0, width, height);
    ClearRect(&whole);
}

// Untextured draws.

void Image::FillPolygon(const POINT* points, int32_t count, const FRect* clip, const Color* colour,
                        const DrawState* state, int32_t dx, int32_t dy, int32_t)
{
    if (!d3d)
        return;
    // The lock spans target switch, draw and DropBits, so no other thread that takes it can change
    // the target in between. The other untextured draws follow the same pattern.
    ScopedLock lock(d3d->deviceLock);
    if (!BeginDrawInto())
        return;
    d3d->FillPolygon(points, count, clip, colour, state, dx, dy);
    DropBits();
}

void Image::FillRect(const Rect* rect, const Color* colour, const DrawState* state)
{
    if (!d3d)
        return;
    ScopedLock lock(d3d->deviceLock);
    if (!BeginDrawInto())
        return;
    d3d->FillRect(rect, colour, state);
    DropBits();
}

void Image::ClearRect(const Rect* rect)
{
    if (!d3d)
        return;
    ScopedLock lock(d3d->deviceLock);
    if (!BeginDrawInto())
        return;
    d3d->ClearRect(rect);
    DropBits();
}

void Image::DrawLinesInto(const std::vector<std::pair<float, float>>& points, const FRect* clip,
                          const Color* colour, const DrawState* state, bool antialiased)
{
    if (!d3d)
        return;
    ScopedLock lock(d3d->deviceLock);
    if (!BeginDrawInto())
        return;
    // Render states persist on the device, so this one is set for each call, on or off, instead of
    // being inherited from the last.
    d3d->device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, antialiased ? TRUE : FALSE);
    d3d->DrawLines(points, clip, colour, state);
    DropBits();
}

void Image::DrawLine(float x1, float y1, float x2, float y2, const Color* colour, const DrawState* state)
{
    DrawLinesInto({{x1, y1}, {x2, y2}}, nullptr, colour, state, false);
}

void Image::DrawPolyLine(const std::vector<std::pair<float, float>>& points, const FRect* clip, const Color* colour,
                         const DrawState* state)
{
    DrawLinesInto(points, clip, colour, state, false);
}

void Image::DrawLineAA(float x1, float y1, float x2, float y2, const Color* colour, const DrawState* state)
{
    DrawLinesInto({{x1, y1}, {x2, y2}}, nullptr, colour, state, true);
}

// Textured draws: the source's textures are made current before the device lock, then this
// image becomes the render target and the device layer's wrapper draws.

namespace {

// Wraps what a textured draw needs around the actual call. The constructor enters deviceLock and
// makes dest the target; the destructor, which runs after the draw when the caller's scope ends,
// drops the outdated bits and then leaves the lock. The object tests as false when the source is
// null or not an Image, or when the target cannot be set, and then nothing may be drawn.
class TexturedDrawScope {
public:
    TexturedDrawScope(Image* dest, ImageInterface* src, ImageInterface* second = nullptr)
        : dest_(dest), source_(dynamic_cast<Image*>(src))
    {
        D3DInterface* d3d = dest->d3d;
        if (!d3d || !d3d->ready || !source_)
            return;
        if (second) {
            second_ = dynamic_cast<Image*>(second);
            if (!second_)
                return;
        }
        d3d->EnsureTexture(source_);
        // lock_ is set before BeginDrawInto can fail, so the destructor leaves the lock on that
        // path too.
        lock_ = &d3d->deviceLock;
        lock_->Enter();
        if (!dest->BeginDrawInto())
            return;
        if (second_)
            d3d->EnsureTexture(second_);
        ok_ = true;
    }
    ~TexturedDrawScope()
    {
        if (ok_)
            dest_->DropBits();
        if (lock_)
            lock_->Leave();
    }
    TexturedDrawScope(const TexturedDrawScope&) = delete;
    TexturedDrawScope& operator=(const TexturedDrawScope&) = delete;

    explicit operator bool() const { return ok_; }
    Image* source() const { return source_; }
    Image* second() const { return second_; }

private:
    Image* dest_;
    Image* source_;
    Image* second_ = nullptr;
    CriticalSection* lock_ = nullptr;
    bool ok_ = false;
};

} // namespace

void Image::DrawAt(ImageInterface* src, float x, float y, const FRect* source, const Color* colour,
                   const DrawState* state)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->Blt(scope.source(), x, y, source, colour, state);
}

void Image::DrawClipped(ImageInterface* src, float x, float y, const FRect* source, const FRect* clip,
                        const Color* colour, const DrawState* state)
{
    TexturedDrawScope scope(this, src);
    if (!scope)
        return;
    if (state->hasTransform) {
        // The device clips a transformed draw with the scissor.
        Matrix4 identity;
        d3d->BltMatrix(scope.source(), clip, colour, state, source, &identity, x, y, false);
        return;
    }
    FRect dest(x, y, source->width, source->height);
    FRect r = dest.Intersection(*clip);
    if (r.width == dest.width && r.height == dest.height) {
        d3d->Blt(scope.source(), x, y, source, colour, state);
        return;
    }
    if (r.width <= 0 || r.height <= 0)
        return;
    // Moves the source by what the clip cuts off at left and top. With x 90, a 20 wide source at 0
    // and a clip starting at 100, r.x is 100 and the part starts at 10, 10 wide.
    FRect part(source->x + r.x - x, source->y + r.y - y, r.width, r.height);
    d3d->Blt(scope.source(), r.x, r.y, &part, colour, state);
}

void Image::DrawRotated(ImageInterface* src, float x, float y, const FRect* source, const FRect* clip,
                        const Color* colour, const DrawState* state, double angle, float centreX, float centreY)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltRotated(scope.source(), x, y, clip, colour, state, centreX, centreY, source, angle);
}

void Image::DrawStretched(ImageInterface* src, const FRect* dest, const FRect* source, const FRect* clip,
                          const Color* colour, const DrawState* state)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltStretched(scope.source(), dest, source, clip, colour, state, false);
}

void Image::DrawWithMatrix(ImageInterface* src, float x, float y, const Matrix4* matrix, const FRect* clip,
                           const Color* colour, const DrawState* state, const FRect* source)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltMatrix(scope.source(), clip, colour, state, source, matrix, x, y, true);
}

void Image::DrawTrianglesTextured(ImageInterface* src, const TexturedTriangle* triangles, int32_t count, int32_t,
                                  const Color* colour, const DrawState* state, float x, float y)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltTriangles(scope.source(), triangles, count, colour, state, x, y);
}

void Image::DrawMirrored(ImageInterface* src, float x, float y, const FRect* source, const Color* colour,
                         const DrawState* state)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltMirrored(scope.source(), source, x, y, colour, state);
}

void Image::DrawStretchedMirrored(ImageInterface* src, const FRect* dest, const FRect* source, const FRect* clip,
                                  const Color* colour, const DrawState* state)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltStretched(scope.source(), dest, source, clip, colour, state, true);
}

void Image::DrawDualTexture(ImageInterface* src, float x, float y, const FRect* source, ImageInterface* second,
                            const FRect* secondRect, const Color* colour, const DrawState* state)
{
    TexturedDrawScope scope(this, src, second);
    if (scope)
        d3d->BltDualTexture(scope.source(), scope.second(), x, y, source, secondRect, colour, state);
}

void Image::DrawDualTextureClipped(ImageInterface* src, float x, float y, const FRect* source,
                                   ImageInterface* second, const FRect* secondRect, const FRect* clip,
                                   const Color* colour, const DrawState* state)
{
    TexturedDrawScope scope(this, src, second);
    if (!scope)
        return;
    FRect dest(x, y, source->width, source->height);
    FRect r = dest.Intersection(*clip);
    if (r.width == dest.width && r.height == dest.height) {
        d3d->BltDualTexture(scope.source(), scope.second(), x, y, source, secondRect, colour, state);
        return;
    }
    if (r.width <= 0 || r.height <= 0)
        return;
    // The second texture may cover another size, so the cut is scaled. With a 20 wide source and a
    // 40 wide secondRect, sx is 2: 10 pixels cut at the left skip 20 in the second texture, and
    // the remaining 10 cover 20.
    float sx = secondRect->width / source->width;
    float sy = secondRect->height / source->height;
    FRect part(source->x + r.x - x, source->y + r.y - y, r.width, r.height);
    FRect secondPart(secondRect->x + (r.x - x) * sx, secondRect->y + (r.y - y) * sy, r.width * sx, r.height * sy);
    d3d->BltDualTexture(scope.source(), scope.second(), r.x, r.y, &part, &secondPart, colour, state);
}

void Image::DrawBatch(ImageInterface* src, const std::vector<BatchRecord>& records, const DrawState* state)
{
    // One scope covers all records, so the lock, the texture check and the target switch happen
    // once per batch, not once per record.
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltBatch(scope.source(), records, state);
}

void Image::DrawBatchDualTexture(ImageInterface* src, ImageInterface* second,
                                 const std::vector<DualTextureBatchRecord>& records, const DrawState* state)
{
    TexturedDrawScope scope(this, src, second);
    if (scope)
        d3d->BltBatchDualTexture(scope.source(), scope.second(), records, state);
}

void Image::DrawPolygonTextured(ImageInterface* src, const Matrix4* matrix, const FRect* source, int32_t columns,
                                int32_t rows, const FRect* clip, const Color* colour, const DrawState* state,
                                float x, float y)
{
    TexturedDrawScope scope(this, src);
    if (scope)
        d3d->BltGrid(scope.source(), clip, matrix, source, columns, rows, colour, state, x, y);
}

// Returns a new image that the caller must delete, or null when the file cannot be loaded. The
// decoded data is freed on return, as SetBits has copied it.
Image* Image::LoadFromFile(const std::string& path, bool premultiply, int32_t columns, int32_t rows,
                           uint32_t flags)
{
    std::unique_ptr<ImageData> data(LoadImageData(path, true));
    if (!data)
        return nullptr;
    auto* image = new Image(false);
    image->filePath = path;
    // Grid and flags must be in place before SetBits, which tests for IMAGEFLAG_SINGLEFRAME and
    // may run EncodeCelRuns, where numCols and numRows set the number of cels.
    image->numCols = columns;
    image->numRows = rows;
    image->flags = flags;
    image->SetBits(data->bits, data->width, data->height, premultiply);
    // Without an up-to-date texture nothing is freed yet; purgePending then records the request.
    image->PurgeBits();
    return image;
}
