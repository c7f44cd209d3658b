#pragma once
// Base of the text readers: opens a file through the Pak file functions, picks the encoding
// from its byte-order mark and hands out one character at a time. A file without a mark is
// read as UTF-8 (a file edited by hand is usually that), where a byte that starts no valid
// sequence stands for itself, as in a single-byte file.
#include <cstdint>
#include <string>
#include <vector>

struct PakFile;

class EncodingParser {
public:
    enum Reader { READER_UNMARKED, READER_UTF8, READER_UTF16 };

    std::string fileName;
    std::wstring errorText;
    int lineNum = 0;
    PakFile* file = nullptr;
    bool hasFailed = false;
    std::vector<wchar_t> putBack; // the last element is read first
    Reader reader = READER_UTF8;
    bool atStart = false;
    bool swapBytes = false;

    EncodingParser();
    virtual void Init();
    virtual ~EncodingParser();
    EncodingParser(const EncodingParser&) = delete;
    EncodingParser& operator=(const EncodingParser&) = delete;

    bool OpenFile(const std::string& path);
    // The next character; false at the end of the file or on a decoding error.
    bool GetChar(wchar_t* out)
    {
        // Most characters are one byte: decoded here without a call.
        if (putBack.empty() && readPos < readEnd) {
            uint8_t b = readBuffer[readPos];
            if (b < 0x80 && reader != READER_UTF16) {
                ++readPos;
                atStart = false;
                if (b == '\n')
                    ++lineNum;
                *out = static_cast<wchar_t>(b);
                return true;
            }
        }
        return GetCharSlow(out);
    }
    void Fail(const std::wstring& text);

    bool HasFailed() const { return hasFailed; }
    std::wstring GetErrorText() const { return errorText; }
    int GetCurrentLineNum() const { return lineNum; }
    std::string GetFileName() const { return fileName; }

private:
    enum Decoded { DECODED_CHAR, DECODED_END, DECODED_BAD };

    // Bytes are fetched in blocks: one call into the file functions per character would
    // dominate the parse time.
    uint8_t readBuffer[4096];
    size_t readPos = 0;
    size_t readEnd = 0;
    // A UTF-16 unit read ahead after a lone high surrogate, or -1.
    int32_t pendingUnit = -1;

    bool GetCharSlow(wchar_t* out);
    void CloseFile();
    bool NextByte(uint8_t* out);
    // Unmarked: a bad sequence gives its first byte as a character and reads on after it.
    Decoded ReadUtf8(wchar_t* out, bool unmarked);
    Decoded ReadUtf16(wchar_t* out);
    bool ReadUnit16(uint32_t* out);
};
