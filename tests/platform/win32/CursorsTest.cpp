/*
 * Builds cursors from monochrome masks and from a colour bitmap, reads them back as 32-bit pixels,
 * and checks the shared standard cursors. Masks turns a drawing in text into the two bit masks
 * that CreateCursor takes, so the expected pixels can be read from the same rows. The colour test
 * follows one picture from a bottom-up bitmap section to the top-down image, then tries requests
 * that must fail. The last test tracks the current cursor through SetCursor's return values, so
 * the order of its calls matters.
 */
#include "platform/win32/Cursors.h"
#include "platform/win32/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds 32 x 32 masks from rows of '.', '#' and 'o' (transparent, black, white).
void Masks(const std::vector<std::string>& rows, std::vector<uint8_t>* andMask, std::vector<uint8_t>* xorMask)
{
    // Four bytes hold the 32 pixels of a row. AND bits of 1 with XOR bits of 0 mean transparent,
    // so only drawn pixels need changing.
    andMask->assign(32 * 4, 0xFF);
    xorMask->assign(32 * 4, 0x00);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            // The leftmost pixel is the highest bit: x = 11 falls in byte 1 with bit 0x80 >> 3 =
            // 0x10.
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            size_t i = y * 4 + x / 8;
            if (rows[y][x] != '.')
                (*andMask)[i] &= static_cast<uint8_t>(~bit);
            if (rows[y][x] == 'o')
                (*xorMask)[i] |= bit;
        }
}

TEST(CursorsTest, MonochromeCursorFromMasks)
{
    std::vector<std::string> rows(32, std::string(32, '.'));
    rows[4] = "...........##...................";
    rows[5] = "..........#oo#..................";
    // The white pixel in the last corner uses the very last bit of the masks.
    rows[31] = "...............................o";
    std::vector<uint8_t> andMask, xorMask;
    Masks(rows, &andMask, &xorMask);
    HCURSOR hand = CreateCursor(nullptr, 11, 4, 32, 32, andMask.data(), xorMask.data());
    ASSERT_NE(hand, nullptr);
    platform::CursorImage image;
    ASSERT_TRUE(platform::GetCursorImage(hand, &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotX, 11);
    EXPECT_EQ(image.hotY, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            uint32_t expected = c == '.' ? 0x00000000u : c == '#' ? 0xFF000000u : 0xFFFFFFFFu;
            ASSERT_EQ(image.pixels[static_cast<size_t>(y) * 32 + x], expected) << x << "," << y;
        }
    EXPECT_TRUE(DestroyCursor(hand));
    // The handle is dead after the first call, for a second destroy as well as for reading the
    // image.
    EXPECT_FALSE(DestroyCursor(hand));
    EXPECT_FALSE(platform::GetCursorImage(hand, &image));
}

TEST(CursorsTest, ColourCursorFromABottomUpDibSection)
{
    const int w = 3;
    const int h = 2;
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof(header);
    // Win32 fixes this structure at 124 bytes, so a field of another width would show here.
    EXPECT_EQ(sizeof(header), 124u);
    header.bV5Width = w;
    header.bV5Height = h; // rows bottom-up
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    HDC dc = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, dc);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(bits, nullptr);
    // Opaque, half transparent and clear pixels: the image must keep the colour of 0x80445566 as
    // it is, not scaled by its alpha.
    const uint32_t top[w] = {0xFF112233, 0x80445566, 0x00000000};
    const uint32_t bottom[w] = {0xFFAABBCC, 0xFF000000, 0xFFFFFFFF};
    // The image's top row goes to the section's last row.
    std::memcpy(static_cast<uint32_t*>(bits) + w, top, sizeof(top));
    std::memcpy(bits, bottom, sizeof(bottom));
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    ASSERT_NE(mask, nullptr);
    // FALSE asks for a cursor, not an icon. The hot spot's y of 7 lies outside a picture 2 rows
    // high and is expected back as 1.
    ICONINFO info = {FALSE, 2, 7, mask, color};
    HCURSOR cursor = CreateIconIndirect(&info);
    ASSERT_NE(cursor, nullptr);
    // The bitmaps go before the image is read, so the cursor needs its own copy of the pixels.
    EXPECT_TRUE(DeleteObject(mask));
    EXPECT_TRUE(DeleteObject(color));
    EXPECT_FALSE(DeleteObject(color));

    platform::CursorImage image;
    ASSERT_TRUE(platform::GetCursorImage(cursor, &image));
    ASSERT_EQ(image.pixels.size(), 6u);
    EXPECT_EQ(image.pixels[0], top[0]);
    EXPECT_EQ(image.pixels[1], top[1]);
    EXPECT_EQ(image.pixels[2], top[2]);
    EXPECT_EQ(image.pixels[3], bottom[0]);
    EXPECT_EQ(image.pixels[5], bottom[2]);
    EXPECT_EQ(image.hotX, 2);
    EXPECT_EQ(image.hotY, 1); // kept inside the picture
    EXPECT_TRUE(DestroyCursor(cursor));

    // Bad requests fail cleanly.
    ICONINFO icon = {TRUE, 0, 0, mask, color};
    EXPECT_EQ(CreateIconIndirect(&icon), nullptr);
    // Unlike the icon request, this one asks for a cursor, so the deleted bitmaps are the reason
    // to refuse it.
    ICONINFO stale = {FALSE, 0, 0, mask, color};
    EXPECT_EQ(CreateIconIndirect(&stale), nullptr);
    BITMAPINFO huge = {};
    huge.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // 100000 x 100000 pixels of 4 bytes come to 40,000,000,000 bytes, more than 32 bits can count.
    huge.bmiHeader.biWidth = 100000;
    huge.bmiHeader.biHeight = 100000;
    huge.bmiHeader.biBitCount = 32;
    EXPECT_EQ(CreateDIBSection(nullptr, &huge, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // bits still held the first section's pointer, so null proves that the failed call cleared it.
    EXPECT_EQ(bits, nullptr);
}

TEST(CursorsTest, StandardCursorsAreMadeOnceAndSetCursorReportsThePrevious)
{
    LPCSTR ids[] = {IDC_ARROW, IDC_IBEAM, IDC_NO, IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE};
    std::vector<HCURSOR> cursors;
    for (LPCSTR id : ids) {
        HCURSOR cursor = LoadCursorA(nullptr, id);
        ASSERT_NE(cursor, nullptr);
        // Loading an id again gives the same handle, while the loop below checks that different
        // ids never share one.
        EXPECT_EQ(LoadCursorA(nullptr, id), cursor);
        for (HCURSOR other : cursors)
            EXPECT_NE(other, cursor);
        cursors.push_back(cursor);
    }
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "IDI_MAIN_ICON"), nullptr);

    HCURSOR arrow = cursors[0];
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow); // hidden
    EXPECT_EQ(SetCursor(cursors[1]), nullptr);
    // A standard cursor is shared: destroying it leaves it usable.
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_EQ(SetCursor(arrow), cursors[1]);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
}

} // namespace
