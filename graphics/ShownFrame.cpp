/*
 * Tells whether the screen image has changed since the frame last kept, by comparing the two pixel
 * for pixel in system memory. Differs has Capture read the screen into one surface and compares it
 * with the other; Keep then swaps the surfaces, so it must follow the Differs whose picture is to
 * be kept. Two flags record which surface holds a valid picture, and a failed read or lock counts
 * as a difference.
 */
#include "graphics/ShownFrame.h"

#include "graphics/D3DInterface.h"
#include "graphics/Image.h"

#include <cstring>
#include <utility>

ShownFrame::~ShownFrame() { Release(); }

void ShownFrame::Release()
{
    if (fresh)
        fresh->Release();
    if (kept)
        kept->Release();
    fresh = kept = nullptr;
    device = nullptr;
    Forget();
}

void ShownFrame::Forget()
{
    freshCurrent = false;
    keptValid = false;
}

bool ShownFrame::Capture(D3DInterface* d3d)
{
    if (!d3d || !d3d->device || !d3d->screenImage)
        return false;
    ScopedLock lock(d3d->deviceLock);
    IDirect3DSurface9* screen = d3d->screenImage->GetSurface();
    if (!screen)
        return false;
    D3DSURFACE_DESC desc{};
    if (FAILED(screen->GetDesc(&desc)))
        return false;
    // A new device or a screen of another size: the surfaces are made again.
    D3DSURFACE_DESC keptDesc{};
    if (device != d3d->device || !fresh || FAILED(fresh->GetDesc(&keptDesc)) || keptDesc.Width != desc.Width ||
        keptDesc.Height != desc.Height || keptDesc.Format != desc.Format) {
        // Release also clears both flags through Forget, so the first comparison after a rebuild
        // reports a difference.
        Release();
        // GetRenderTargetData needs a system-memory target with the size and format of the render
        // target.
        if (FAILED(d3d->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                            &fresh, nullptr)) ||
            FAILED(d3d->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                            &kept, nullptr))) {
            Release();
            return false;
        }
        device = d3d->device;
    }
    d3d->EndScene();
    return SUCCEEDED(d3d->device->GetRenderTargetData(screen, fresh));
}

bool ShownFrame::Differs(D3DInterface* d3d)
{
    freshCurrent = Capture(d3d);
    if (!freshCurrent) {
        keptValid = false;
        return true;
    }
    if (!keptValid)
        return true;
    D3DSURFACE_DESC desc{};
    fresh->GetDesc(&desc);
    D3DLOCKED_RECT a{}, b{};
    if (FAILED(fresh->LockRect(&a, nullptr, D3DLOCK_READONLY)))
        return true;
    if (FAILED(kept->LockRect(&b, nullptr, D3DLOCK_READONLY))) {
        fresh->UnlockRect();
        return true;
    }
    bool differs = false;
    // Four bytes per pixel; the padding that Pitch may add to a row is not compared.
    const size_t rowBytes = static_cast<size_t>(desc.Width) * 4;
    for (UINT y = 0; y < desc.Height && !differs; ++y)
        differs = std::memcmp(static_cast<const char*>(a.pBits) + static_cast<size_t>(y) * a.Pitch,
                              static_cast<const char*>(b.pBits) + static_cast<size_t>(y) * b.Pitch, rowBytes) != 0;
    kept->UnlockRect();
    fresh->UnlockRect();
    return differs;
}

void ShownFrame::Keep()
{
    keptValid = freshCurrent;
    // Swapping avoids copying pixels: the next Capture overwrites the surface that was kept until
    // now.
    if (freshCurrent)
        std::swap(fresh, kept);
    freshCurrent = false;
}
