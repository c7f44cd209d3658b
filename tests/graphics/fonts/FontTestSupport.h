#pragma once
// Shared by the bitmap-font tests: descriptors written into the test's folder, the reports
// of the fatal-error box collected, and sheet images handed out by name in place of files.
#include "engine/content/AssetImages.h"
#include "engine/content/ContentTables.h"
#include "graphics/Image.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fonttest {

// Deletes the pictures the content table holds (font sheets among them) and empties it; the
// table owns them, and they must go before the device that holds their textures.
inline void DeleteTableImages()
{
    gImages.ForEach([](const std::wstring&, Image*& image) {
        delete image;
        image = nullptr;
    });
    gImages.Clear();
}

// Writes a descriptor below the working folder; returns its path.
inline std::string WriteDescriptor(const std::string& text, const std::string& path = "fonts/test.txt")
{
    ovltest::WriteFile(path, text);
    return path;
}

// The texts shown in "FATAL ERROR" boxes while it lives.
class Reports {
public:
    std::vector<std::string> texts;
    Reports()
    {
        platform::SetMessageBoxHook([this](const std::string& caption, const std::string& text, UINT) {
            if (caption == "FATAL ERROR")
                texts.push_back(text);
            return 0;
        });
    }
    ~Reports() { platform::SetMessageBoxHook(nullptr); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    // The error texts alone: what lies between the descriptor line and " on Line".
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const std::string& text : texts) {
            size_t start = text.find("\r\n");
            start = start == std::string::npos ? 0 : start + 2;
            const size_t end = text.find(" on Line ", start);
            errors.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
        return errors;
    }
};

// Sheets by content name: a look-up of a name that was not offered fails, as a missing file.
class Sheets {
public:
    struct Request {
        std::string path;
        std::wstring name;
    };
    std::vector<Request> requests;

    Sheets()
    {
        Current() = this;
        SetAssetImageGetter(&Sheets::Get);
    }
    ~Sheets()
    {
        SetAssetImageGetter(nullptr);
        Current() = nullptr;
    }
    Sheets(const Sheets&) = delete;
    Sheets& operator=(const Sheets&) = delete;

    // An image of that size with every pixel set, or the given pixels.
    Image* Offer(const std::wstring& name, int width, int height, const std::vector<uint32_t>& pixels = {})
    {
        auto image = std::make_unique<Image>(false);
        std::vector<uint32_t> bits = pixels;
        if (bits.empty())
            bits.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
        image->SetBits(bits.data(), width, height, false);
        Image* raw = image.get();
        images[name] = std::move(image);
        return raw;
    }

private:
    std::map<std::wstring, std::unique_ptr<Image>> images;

    static Sheets*& Current()
    {
        static Sheets* current = nullptr;
        return current;
    }
    static Image* Get(const std::string& path, const std::wstring& name)
    {
        Sheets* self = Current();
        self->requests.push_back({path, name});
        auto found = self->images.find(name);
        return found == self->images.end() ? nullptr : found->second.get();
    }
};

} // namespace fonttest
