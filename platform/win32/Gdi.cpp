/*
 * Keeps bitmaps, and whatever objects other code registers, in one table keyed by handle, and
 * makes device contexts that hold only a window handle. New objects enter through
 * RegisterGdiObject. LookupGdiObject returns a shared owner and DeleteObject gives up the table's
 * share, so an object still in use outlives its handle. One mutex guards objects and contexts and
 * is not recursive, so code that holds it must not call RegisterGdiObject, LookupGdiObject or
 * GetDeviceCaps.
 */
#include "platform/win32/Gdi.h"
#include "platform/win32/Errors.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace {

// Read by GetDeviceCaps after it has dropped the table lock, hence atomic. One value serves both
// axes and every context.
std::atomic<int> gLogPixels{96};

struct DeviceContext {
    HWND window = nullptr;
};

// Objects are shared with whoever looked them up; contexts are owned by the set alone, from GetDC
// until ReleaseDC.
struct GdiTable {
    std::mutex mutex;
    std::map<HGDIOBJ, std::shared_ptr<platform::GdiObject>> objects;
    std::set<DeviceContext*> contexts;
};

GdiTable& Table()
{
    // Never deleted, so destructors of static objects can still release handles while the program
    // exits.
    static GdiTable* table = new GdiTable;
    return *table;
}

} // namespace

HDC GetDC(HWND window)
{
    auto* dc = new DeviceContext{window};
    GdiTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.contexts.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND, HDC dc)
{
    auto* context = reinterpret_cast<DeviceContext*>(dc);
    GdiTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The pointer is only compared until the set confirms it, so a foreign or already released
    // context returns 0 without being dereferenced.
    if (!table.contexts.erase(context))
        return 0;
    delete context;
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    {
        GdiTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        if (!table.contexts.count(reinterpret_cast<DeviceContext*>(dc)))
            return 0;
    }
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return gLogPixels.load();
    default:
        return 0;
    }
}

// The product is formed in 64 bits, so only the final result can overflow. Half the denominator is
// added to the magnitude before dividing: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives
// -3. A zero denominator and a result outside int both return -1, which can also be a genuine
// result.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    // Widened before the negation, because -INT_MIN does not fit an int.
    long long half = (denominator < 0 ? -static_cast<long long>(denominator) : denominator) / 2;
    // Rounds half away from zero, as the platform does.
    bool negative = (product < 0) != (denominator < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long result = magnitude / (denominator < 0 ? -static_cast<long long>(denominator) : denominator);
    if (negative)
        result = -result;
    if (result > INT_MAX || result < INT_MIN)
        return -1;
    return static_cast<int>(result);
}

namespace {

// Pixels start as zeros. Callers check the sides first, so stride * height stays small.
HBITMAP NewBitmap(int width, int height, int bitsPerPixel, bool bottomUp, size_t stride)
{
    auto bitmap = std::make_unique<platform::GdiBitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->bottomUp = bottomUp;
    bitmap->stride = stride;
    bitmap->bits.assign(stride * static_cast<size_t>(height), 0);
    return platform::RegisterGdiObject(std::move(bitmap));
}

// Cursor-sized bitmaps are all the system makes; the cap keeps a bad header from asking for
// gigabytes.
const int kMaxSide = 4096;

} // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before any check, so each failure below leaves the caller a null pointer.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // The height limits apply to both signs, which also keeps the negation further down from
    // overflowing.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 ||
        (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biWidth > kMaxSide || header.biHeight > kMaxSide ||
        header.biHeight < -kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (header.biCompression == BI_BITFIELDS && header.biSize >= sizeof(BITMAPV5HEADER)) {
        // Only the layout the system asks for: 0xAARRGGBB words.
        const auto* v5 = reinterpret_cast<const BITMAPV5HEADER*>(&info->bmiHeader);
        if (v5->bV5RedMask != 0x00FF0000u || v5->bV5GreenMask != 0x0000FF00u || v5->bV5BlueMask != 0x000000FFu) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    int width = header.biWidth;
    int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    HBITMAP bitmap = NewBitmap(width, height, 32, header.biHeight > 0, static_cast<size_t>(width) * 4);
    // The caller draws straight into the vector's storage, so bits must not be resized while the
    // bitmap lives.
    if (bits) {
        auto object = std::static_pointer_cast<platform::GdiBitmap>(platform::LookupGdiObject(bitmap));
        *bits = object->bits.data();
    }
    return bitmap;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Monochrome rows round up to whole 16-bit words: width 16 takes 2 bytes, width 17 gives (17 +
    // 15) / 16 = 2 words, so 4 bytes.
    size_t stride = bitsPerPixel == 1 ? static_cast<size_t>((width + 15) / 16) * 2 : static_cast<size_t>(width) * 4;
    HBITMAP bitmap = NewBitmap(width, height, static_cast<int>(bitsPerPixel), false, stride);
    if (bits) {
        auto object = std::static_pointer_cast<platform::GdiBitmap>(platform::LookupGdiObject(bitmap));
        // The source must supply stride * height bytes, padding included: 128 for a 32 by 32
        // monochrome bitmap.
        std::memcpy(object->bits.data(), bits, object->bits.size());
    }
    return bitmap;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Declared before the lock so that it is destroyed after the unlock: the destructor of a
    // derived object may then use this table without deadlock.
    std::shared_ptr<platform::GdiObject> doomed;
    GdiTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(object);
    if (it == table.objects.end())
        return FALSE;
    doomed = std::move(it->second);
    table.objects.erase(it);
    return TRUE;
}

namespace platform {

HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObject> object)
{
    std::shared_ptr<GdiObject> shared(std::move(object));
    // The handle is the object's own address, taken before the share moves into the table.
    HGDIOBJ handle = shared.get();
    GdiTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.objects[handle] = std::move(shared);
    return handle;
}

std::shared_ptr<GdiObject> LookupGdiObject(HGDIOBJ object)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(object);
    return it == table.objects.end() ? nullptr : it->second;
}

// With 0, GetDeviceCaps would answer as it does for an unknown context.
void SetLogPixels(int dotsPerInch) { gLogPixels = dotsPerInch; }

} // namespace platform
