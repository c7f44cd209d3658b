// The registries of device-holding objects, textures of images, cursors and screen capture.
#include "graphics/D3DInterface.h"

#include "framework/ConfigStats.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/TextureData.h"
#include "graphics/WidgetHooks.h"
#include "platform/win32/Cursors.h"
#include "platform/win32/Gdi.h"

#include <algorithm>
#include <cstring>

void D3DInterface::AddImage(Image* image)
{
    ScopedLock hold(imageSetLock);
    images.insert(image);
}

// Takes the two locks one after the other, so the method itself never holds both. With
// renderTarget cleared, the next attempt to open a scene fails instead of using an image that is
// going away.
void D3DInterface::RemoveImage(Image* image)
{
    deviceLock.Enter();
    if (renderTarget == image)
        renderTarget = nullptr;
    deviceLock.Leave();
    ScopedLock hold(imageSetLock);
    images.erase(image);
}

void D3DInterface::AddFont(SysFont* font)
{
    ScopedLock hold(deviceLock);
    fonts.insert(font);
}

void D3DInterface::RemoveFont(SysFont* font)
{
    ScopedLock hold(deviceLock);
    fonts.erase(font);
}

void D3DInterface::AddShader(ShaderEffect* effect)
{
    ScopedLock hold(deviceLock);
    effects.insert(effect);
}

void D3DInterface::RemoveShader(ShaderEffect* effect)
{
    ScopedLock hold(deviceLock);
    effects.erase(effect);
}

bool D3DInterface::EnsureTexture(Image* image)
{
    if (!device)
        return false;
    bool madeNow = false;
    bool purge = false;
    if (!image->textureData) {
        image->textureData = new TextureData();
        madeNow = true;
        purge = image->purgePending;
    }
    const bool ok = image->textureData->CreateTextures(device, nullptr, image);
    // The image's own pixels are given up only once their upload has succeeded, and only by the
    // call that made the TextureData.
    if (madeNow && purge && ok)
        image->PurgeBits();
    return ok;
}

bool D3DInterface::RecoverBits(Image* image)
{
    // Callers off the main thread (loaders) must not read textures that a device recovery
    // is releasing.
    ScopedLock hold(deviceLock);
    // The textures must be a true copy of the image. If uploadedChangeCount differs from
    // changeCount, the image has changed since the upload, and reading back would overwrite newer
    // pixels with older ones.
    TextureData* data = image->textureData;
    if (!data || image->deviceOnly || ((image->flags & IMAGEFLAG_RENDERTARGET) && image->surface) ||
        data->uploadedChangeCount != image->changeCount)
        return false;
    // The pixels of the whole image: a single-frame image's textures hold only one cel.
    if (data->regionX != 0 || data->regionY != 0 || data->regionWidth != image->width ||
        data->regionHeight != image->height)
        return false;
    for (int32_t r = 0; r < data->rows; ++r) {
        for (int32_t c = 0; c < data->columns; ++c) {
            // Pieces are stored row by row: with 3 columns, row 1 column 2 is index 1 * 3 + 2 = 5.
            TexturePiece& piece = data->pieces[(size_t)r * data->columns + c];
            D3DLOCKED_RECT locked{};
            // Never copy through a failed lock: the read-back gives up.
            if (!piece.texture ||
                CheckDXError("RecoverBits::LockRect", piece.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
                return false;
            const int32_t x = data->pieceWidth * c;
            const int32_t y = data->pieceHeight * r;
            // Keeps the last column and row inside the image. With pieceWidth 256 and an image 300
            // wide, column 1 starts at 256 and copies at most 44 pixels.
            const int32_t w = std::min(image->width - x, piece.width);
            const int32_t h = std::min(image->height - y, piece.height);
            if (w > 0 && h > 0)
                CopyPixelRect(image, static_cast<const uint32_t*>(locked.pBits), locked.Pitch, x, y, w, h);
            CheckDXError("RecoverBits::UnlockRect", piece.texture->UnlockRect(0));
        }
    }
    return true;
}

// The source is read from its first pixel; x and y apply to the image only. Nothing is clipped
// here, so the caller must pass a rectangle that lies inside the image.
void CopyPixelRect(Image* image, const uint32_t* sourceRows, int32_t sourcePitch, int32_t x, int32_t y,
                   int32_t width, int32_t height)
{
    uint32_t* bits = image->GetBits();
    if (!bits || !sourceRows || width <= 0 || height <= 0)
        return;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(sourceRows);
    // sourcePitch counts bytes and may exceed the pixels of a row: at width 100 and pitch 512,
    // each step copies 400 bytes and moves the source on by 512.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(bits + (size_t)(y + row) * image->width + x, src + (size_t)row * sourcePitch, (size_t)width * 4);
}

namespace {

// A Windows cursor of the image's pixels with the given hot spot; null when the image has no
// pixels or the bitmaps cannot be made.
HCURSOR BuildCursor(Image* image, int32_t hotX, int32_t hotY)
{
    const int32_t width = image->width, height = image->height;
    const uint32_t* pixels = width > 0 && height > 0 ? image->GetBits() : nullptr;
    if (!pixels)
        return nullptr;
    // The V5 header can carry an alpha mask, which lets the cursor have partly transparent pixels.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(BITMAPV5HEADER);
    header.bV5Width = width;
    header.bV5Height = height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    HDC dc = GetDC(nullptr);
    void* sectionBits = nullptr;
    HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                      &sectionBits, nullptr, 0);
    ReleaseDC(nullptr, dc);
    if (!colour || !sectionBits) {
        if (colour)
            DeleteObject(colour);
        return nullptr;
    }
    // Bottom-up section: the image's top row goes to the section's last row.
    uint32_t* rows = static_cast<uint32_t*>(sectionBits);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(rows + (size_t)(height - 1 - y) * width, pixels + (size_t)y * width, (size_t)width * 4);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HCURSOR cursor = nullptr;
    if (mask) {
        // The hot spot counts only with fIcon FALSE. CreateIconIndirect copies both bitmaps, so
        // they are deleted here whether or not it succeeds; the returned cursor is the caller's to
        // keep.
        ICONINFO info{};
        info.fIcon = FALSE;
        info.xHotspot = (DWORD)hotX;
        info.yHotspot = (DWORD)hotY;
        info.hbmMask = mask;
        info.hbmColor = colour;
        cursor = CreateIconIndirect(&info);
        DeleteObject(mask);
    }
    DeleteObject(colour);
    return cursor;
}

} // namespace

bool D3DInterface::SetCursorImage(Image* image, bool* software)
{
    ScopedLock hold(deviceLock);
    if (image == cursorImage) {
        if (software)
            *software = softwareCursor;
        return softwareCursor;
    }
    cursorImage = image;
    if (!image) {
        if (software)
            *software = softwareCursor;
        softwareCursor = 0;
        return true;
    }
    cursorWidget = nullptr;
    auto spot = gCursorHotSpots.find(image->wideName);
    // An image without an entry in gCursorHotSpots is drawn by the layer, with its centre as the
    // hot spot: 33 by 20 gives 16, 10. One with an entry is tried as a Windows cursor first.
    softwareCursor = spot == gCursorHotSpots.end();
    if (softwareCursor) {
        cursorHotX = image->width / 2;
        cursorHotY = image->height / 2;
    } else {
        cursorHotX = spot->second.x;
        cursorHotY = spot->second.y;
        auto built = hardwareCursors.find(image);
        HCURSOR cursor = built != hardwareCursors.end() ? built->second : nullptr;
        if (!cursor) {
            cursor = BuildCursor(image, cursorHotX, cursorHotY);
            // Only a cursor that was built is kept for reuse; after a failure, a later selection
            // of the image tries again.
            if (cursor)
                hardwareCursors[image] = cursor;
        }
        if (cursor) {
            if (software)
                *software = false;
            ::SetCursor(cursor);
            return false;
        }
        // No pixels to build a Windows cursor from: the layer draws the image itself.
        softwareCursor = 1;
        cursorHotX = image->width / 2;
        cursorHotY = image->height / 2;
    }
    if (software)
        *software = true;
    Redraw();
    return true;
}

void D3DInterface::SetCustomCursor(Widget* widget)
{
    ScopedLock hold(deviceLock);
    cursorWidget = widget;
    softwareCursor = widget != nullptr;
    if (widget) {
        HideCursorWidget(widget);
        // Cleared so that a later return to the same image is not taken for "no change" by the
        // early exit in SetCursorImage.
        cursorImage = nullptr;
    }
    Redraw();
}

void D3DInterface::SetCursorPos(int32_t x, int32_t y)
{
    cursorX = x;
    cursorY = y;
    if (!softwareCursor || !ready)
        return;
    // Does not wait, so a cursor move is not held up while another thread has the device. The
    // position is already stored, so a later frame can use it.
    if (!deviceLock.TryEnter())
        return;
    // Checked again under the lock: the device may have gone meanwhile. Without a cursor drawn
    // by the layer a present would show the same frame again.
    if (DrawsCursor() && ready)
        Present();
    deviceLock.Leave();
}

Image* D3DInterface::CaptureScreen()
{
    ScopedLock hold(deviceLock);
    if (!screenImage)
        return nullptr;
    // Ownership of the new image passes to the caller.
    Image* capture = new Image(false);
    capture->Create(screenImage->width, screenImage->height);
    Graphics g(capture);
    // With blending off, the screen's pixels replace those of the new image, alpha included,
    // instead of being combined with them.
    g.SetDrawMode(DRAWMODE_OPAQUE);
    g.DrawImage(screenImage, 0, 0);
    return capture;
}
