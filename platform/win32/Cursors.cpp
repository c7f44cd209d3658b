/*
 * Keeps cursor objects behind opaque handles and shows them through SDL. Standard cursors are
 * created once per id and shared; the others are built from masks or bitmaps into 32-bit ARGB
 * pixels and belong to the caller until DestroyCursor. The matching SDL cursor is made late, when
 * SetCursor first needs it with video running. A single table, guarded by its mutex, records the
 * live objects and the current one, and handles are checked against it before they are
 * dereferenced.
 */
#include "platform/win32/Cursors.h"
#include "platform/win32/Errors.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

namespace {

struct CursorObject {
    bool standard = false;
    SDL_SystemCursor systemId = SDL_SYSTEM_CURSOR_ARROW;
    // Stays empty for standard cursors, which are described by systemId alone.
    platform::CursorImage image;
    SDL_Cursor* sdl = nullptr;
    // Set once creation has been attempted, so a cursor that SDL refused is not tried again on
    // each SetCursor.
    bool sdlTried = false;
};

struct CursorTable {
    std::mutex mutex;
    // Holds standard and created cursors alike; a handle that is not in here is rejected by
    // pointer value, without reading what it points to.
    std::set<CursorObject*> live;
    std::map<int, CursorObject*> standard; // by resource id
    CursorObject* current = nullptr;
};

CursorTable& Table()
{
    static CursorTable* table = new CursorTable;
    return *table;
}

// Leaves the output unset for an unknown id, so the result has to be checked before it is used.
bool StandardCursor(int id, SDL_SystemCursor* out)
{
    switch (id) {
    case 32512: *out = SDL_SYSTEM_CURSOR_ARROW; return true;
    case 32513: *out = SDL_SYSTEM_CURSOR_IBEAM; return true;
    case 32514: *out = SDL_SYSTEM_CURSOR_WAIT; return true;
    case 32642: *out = SDL_SYSTEM_CURSOR_SIZENWSE; return true;
    case 32643: *out = SDL_SYSTEM_CURSOR_SIZENESW; return true;
    case 32644: *out = SDL_SYSTEM_CURSOR_SIZEWE; return true;
    case 32645: *out = SDL_SYSTEM_CURSOR_SIZENS; return true;
    case 32646: *out = SDL_SYSTEM_CURSOR_SIZEALL; return true;
    case 32648: *out = SDL_SYSTEM_CURSOR_NO; return true;
    case 32649: *out = SDL_SYSTEM_CURSOR_HAND; return true;
    default: return false;
    }
}

// Caller holds the lock; main thread (SDL makes cursors there).
SDL_Cursor* SDLCursorOf(CursorObject* cursor)
{
    // Before video is up this returns without setting sdlTried, which leaves the cursor free to be
    // created on a later call.
    if (cursor->sdlTried || !SDL_WasInit(SDL_INIT_VIDEO))
        return cursor->sdl;
    cursor->sdlTried = true;
    if (cursor->standard) {
        cursor->sdl = SDL_CreateSystemCursor(cursor->systemId);
    } else if (!cursor->image.pixels.empty()) {
        // The surface borrows the pixel vector instead of copying it, so the vector must not
        // change or go away until the surface is freed below. The row pitch is width * 4 because
        // the pixels are packed without padding.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            cursor->image.pixels.data(), cursor->image.width, cursor->image.height, 32, cursor->image.width * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            cursor->sdl = SDL_CreateColorCursor(surface, cursor->image.hotX, cursor->image.hotY);
            SDL_FreeSurface(surface);
        }
    }
    return cursor->sdl;
}

HCURSOR AddCursor(platform::CursorImage image)
{
    auto* cursor = new CursorObject;
    // Moves the hot spot inside the image: 40 in a 32-wide cursor becomes 31, and a negative one
    // becomes 0. The inner max keeps the upper bound from dropping below the lower one, which
    // std::clamp does not allow.
    image.hotX = std::clamp(image.hotX, 0, std::max(0, image.width - 1));
    image.hotY = std::clamp(image.hotY, 0, std::max(0, image.height - 1));
    cursor->image = std::move(image);
    CursorTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.live.insert(cursor);
    return reinterpret_cast<HCURSOR>(cursor);
}

// The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
bool Bit(const uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// AND 1 XOR 0 is transparent, AND 0 gives black (XOR 0) or white (XOR 1); AND 1 XOR 1 would
// invert the screen, which colour cursors cannot, so it is black.
uint32_t MaskPixel(bool andBit, bool xorBit)
{
    if (andBit && !xorBit)
        return 0x00000000u;
    if (!andBit && xorBit)
        return 0xFFFFFFFFu;
    return 0xFF000000u;
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    SDL_SystemCursor system;
    // A name up to 0xFFFF is a resource id carried in the pointer; a larger value would be a real
    // string, and named resources are not supported.
    if (instance || id > 0xFFFF || !StandardCursor(static_cast<int>(id), &system)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    CursorTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // A reference to the map's slot, so filling it below also registers the cursor and later loads
    // of the same id return the same handle.
    CursorObject*& cursor = table.standard[static_cast<int>(id)];
    if (!cursor) {
        cursor = new CursorObject;
        cursor->standard = true;
        cursor->systemId = system;
        table.live.insert(cursor);
    }
    return reinterpret_cast<HCURSOR>(cursor);
}

// Fails for every name, so callers must cope with a null icon.
HICON LoadIconA(HINSTANCE, LPCSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andMask, const void* xorMask)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andMask || !xorMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Mask rows are padded to 16 bits, as the platform's are.
    size_t stride = static_cast<size_t>((width + 15) / 16) * 2;
    platform::CursorImage image;
    image.width = width;
    image.height = height;
    image.hotX = hotX;
    image.hotY = hotY;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const auto* a = static_cast<const uint8_t*>(andMask);
    const auto* x = static_cast<const uint8_t*>(xorMask);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            image.pixels[static_cast<size_t>(row) * width + col] =
                MaskPixel(Bit(a + row * stride, col), Bit(x + row * stride, col));
    return AddCursor(std::move(image));
}

// Builds cursors only; a request for an icon (fIcon set) is refused. The pixels are copied out of
// the bitmaps, so the cursor does not depend on them afterwards.
HICON CreateIconIndirect(PICONINFO info)
{
    if (!info || info->fIcon || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto mask = std::dynamic_pointer_cast<platform::GdiBitmap>(platform::LookupGdiObject(info->hbmMask));
    auto color = info->hbmColor
                     ? std::dynamic_pointer_cast<platform::GdiBitmap>(platform::LookupGdiObject(info->hbmColor))
                     : nullptr;
    // The mask must be 1 bit deep and a given colour bitmap 32 bits. They must also match in size,
    // because the mask is later indexed with the colour image's coordinates.
    if (!mask || mask->bitsPerPixel != 1 || (info->hbmColor && (!color || color->bitsPerPixel != 32)) ||
        (color && (color->width != mask->width || color->height != mask->height))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    platform::CursorImage image;
    image.width = mask->width;
    // Without a colour bitmap the mask holds two stacked halves, so a 32 by 64 mask makes a 32 by
    // 32 cursor.
    image.height = color ? color->height : mask->height / 2;
    image.hotX = static_cast<int>(info->xHotspot);
    image.hotY = static_cast<int>(info->yHotspot);
    // A mask only one row high halves to 0 and is caught here.
    if (image.height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (color) {
        bool anyAlpha = false;
        for (int row = 0; row < image.height; ++row) {
            // A DIB with a positive height keeps its top row last.
            int source = color->bottomUp ? image.height - 1 - row : row;
            const uint8_t* bits = color->bits.data() + static_cast<size_t>(source) * color->stride;
            for (int col = 0; col < image.width; ++col) {
                // Bytes lie in the order blue, green, red, alpha: 10 20 30 FF in hexadecimal
                // becomes 0xFF302010, the ARGB layout the SDL surface expects.
                uint32_t pixel = static_cast<uint32_t>(bits[col * 4]) | static_cast<uint32_t>(bits[col * 4 + 1]) << 8 |
                                 static_cast<uint32_t>(bits[col * 4 + 2]) << 16 |
                                 static_cast<uint32_t>(bits[col * 4 + 3]) << 24;
                // Decided for the whole image: a single nonzero alpha byte makes the bitmap's own
                // alpha count everywhere and the mask is ignored.
                anyAlpha = anyAlpha || (pixel >> 24) != 0;
                image.pixels[static_cast<size_t>(row) * image.width + col] = pixel;
            }
        }
        // Without any alpha the mask says what is opaque (AND 0).
        if (!anyAlpha)
            for (int row = 0; row < image.height; ++row)
                for (int col = 0; col < image.width; ++col)
                    if (!Bit(mask->bits.data() + static_cast<size_t>(row) * mask->stride, col))
                        image.pixels[static_cast<size_t>(row) * image.width + col] |= 0xFF000000u;
    } else {
        // A monochrome cursor: the AND mask above the XOR mask in one bitmap.
        for (int row = 0; row < image.height; ++row)
            for (int col = 0; col < image.width; ++col)
                image.pixels[static_cast<size_t>(row) * image.width + col] =
                    MaskPixel(Bit(mask->bits.data() + static_cast<size_t>(row) * mask->stride, col),
                              Bit(mask->bits.data() + static_cast<size_t>(row + image.height) * mask->stride, col));
    }
    return reinterpret_cast<HICON>(AddCursor(std::move(image)));
}

// Returns the previous cursor, as a handle that can be passed back to restore it. Null hides the
// pointer, and an unknown handle changes nothing and returns the current one.
HCURSOR SetCursor(HCURSOR cursor)
{
    CursorTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto* object = reinterpret_cast<CursorObject*>(cursor);
    if (object && !table.live.count(object))
        return reinterpret_cast<HCURSOR>(table.current);
    HCURSOR previous = reinterpret_cast<HCURSOR>(table.current);
    table.current = object;
    // Without video the choice is only recorded; nothing is shown until SetCursor is called again
    // with video running.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return previous;
    if (!object) {
        SDL_ShowCursor(SDL_DISABLE);
        return previous;
    }
    SDL_Cursor* sdl = SDLCursorOf(object);
    // If SDL could not make the cursor, its default one is shown so that the pointer does not
    // vanish.
    SDL_SetCursor(sdl ? sdl : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
    return previous;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CursorTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto* object = reinterpret_cast<CursorObject*>(cursor);
    if (!object || !table.live.count(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The id map still points to these objects, so deleting one would leave LoadCursorA returning
    // a dead handle.
    if (object->standard)
        return TRUE; // shared: the standard cursors stay
    // SDL has to stop using the cursor before it is freed. The current handle becomes null, so the
    // next SetCursor does not return a deleted object as the previous one.
    if (table.current == object) {
        table.current = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetCursor(SDL_GetDefaultCursor());
    }
    if (object->sdl)
        SDL_FreeCursor(object->sdl);
    table.live.erase(object);
    delete object;
    return TRUE;
}

namespace platform {

// Copies the pixels under the lock, so the result outlives the cursor. A standard cursor gives
// true with an empty image, and a null image pointer merely tests whether the handle is live.
bool GetCursorImage(HCURSOR cursor, CursorImage* image)
{
    CursorTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto* object = reinterpret_cast<CursorObject*>(cursor);
    if (!object || !table.live.count(object))
        return false;
    if (image)
        *image = object->image;
    return true;
}

} // namespace platform
