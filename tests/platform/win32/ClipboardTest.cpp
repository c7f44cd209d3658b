/*
 * Runs whole copy and paste rounds through the clipboard and checks the global memory blocks that
 * carry the data. Copy stores one text in a narrow and a wide block, and the two paste helpers
 * open the clipboard again and read one form each. The tests share one clipboard, which refuses a
 * second open, so each round has to close it before the next begins.
 */
#include "platform/win32/Clipboard.h"
#include "platform/win32/CodePages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The framework's copy: the narrow text and its wide form, both with terminators.
void Copy(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Drops the earlier contents, so both formats come from the same text.
    ASSERT_TRUE(EmptyClipboard());
    // One byte more for the terminator. Once SetClipboardData succeeds the clipboard owns the
    // block, so it is not freed here.
    HGLOBAL narrow = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    std::memcpy(GlobalLock(narrow), text.c_str(), text.size() + 1);
    GlobalUnlock(narrow);
    EXPECT_NE(SetClipboardData(CF_TEXT, narrow), nullptr);
    // With length -1 the count includes the terminator: "Anna" gives 5, which is then multiplied
    // by the size of wchar_t.
    int wideLength = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), -1, nullptr, 0);
    HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(wideLength) * sizeof(wchar_t));
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), -1, static_cast<LPWSTR>(GlobalLock(wide)), wideLength);
    GlobalUnlock(wide);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, wide), nullptr);
    EXPECT_TRUE(CloseClipboard());
}

// An empty clipboard gives "", while the marker text shows that opening failed.
std::string PasteNarrow()
{
    std::string result;
    if (!OpenClipboard(nullptr))
        return "<not opened>";
    // The handle still belongs to the clipboard, so the text is copied out before closing and the
    // block is not freed.
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        const char* text = static_cast<const char*>(GlobalLock(data));
        if (text)
            result = text;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return result;
}

std::wstring PasteWide()
{
    std::wstring result;
    if (!OpenClipboard(nullptr))
        return L"<not opened>";
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data)
        result = static_cast<const wchar_t*>(GlobalLock(data));
    CloseClipboard();
    return result;
}

TEST(ClipboardTest, CopyAndPasteInBothForms)
{
    const char* const texts[] = {"Anna", "caf\xC3\xA9 \xE2\x82\xAC", "two\nlines"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Copy(text);
        EXPECT_EQ(PasteNarrow(), text);
        std::wstring wide(64, L'\0');
        // Drops the terminator from the count, so "Anna" compares as 4 characters, not 5.
        wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), 64)) - 1);
        EXPECT_EQ(PasteWide(), wide);
    }
}

TEST(ClipboardTest, OpenCloseRulesAndEmptyClipboard)
{
    // The clipboard is closed here, so emptying, closing and reading must each be refused.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // one user at a time
    EXPECT_EQ(SetClipboardData(8, GlobalAlloc(GMEM_MOVEABLE, 4)), nullptr); // a format not offered
    EXPECT_TRUE(CloseClipboard());

    Copy("kept");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(PasteNarrow(), "");

    // A block without a terminator is read only up to its end.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL raw = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(raw), "abc", 3);
    GlobalUnlock(raw);
    EXPECT_NE(SetClipboardData(CF_TEXT, raw), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(PasteNarrow(), "abc");
}

TEST(ClipboardTest, GlobalMemoryBlocks)
{
    HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 10);
    ASSERT_NE(movable, nullptr);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(movable));
    ASSERT_NE(bytes, nullptr);
    // A movable block's handle is not its address; a fixed block's handle is, as the lock below
    // shows.
    EXPECT_NE(static_cast<void*>(bytes), movable);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(GlobalSize(movable), 10u);
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_EQ(GlobalLock(fixed), fixed);
    EXPECT_EQ(GlobalFree(movable), nullptr);
    // The freed handle must be recognised as dead. GlobalFree returns null on success and the
    // handle itself on failure.
    EXPECT_EQ(GlobalLock(movable), nullptr);
    EXPECT_EQ(GlobalFree(movable), movable);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
}

} // namespace
