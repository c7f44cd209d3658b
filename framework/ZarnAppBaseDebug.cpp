// The debug keys and the diagnostics they start: screenshots, the image dump and the video
// statistics box. All of it runs on the main thread inside a key press.
#include "framework/ZarnAppBase.h"

#include "framework/DebugOverlay.h"
#include "framework/PathUtils.h"
#include "framework/PerfTimer.h"
#include "framework/Profiler.h"
#include "framework/StringUtils.h"
#include "graphics/D3DInterface.h"
#include "graphics/DeviceHold.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/JpegFile.h"
#include "graphics/PngFile.h"
#include "graphics/TextureData.h"
#include "platform/win32/Windows.h"
#include "sound/SoundManager.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kThumbSide = 64;

bool KeyHeld(WidgetManager* manager, int key)
{
    return manager && key >= 0 && key < 255 && manager->keyDown[key] != 0;
}

// Lends pixels to the writers without copying them and without giving them away.
class BorrowedPixels : public ImageData {
public:
    BorrowedPixels(uint32_t* pixels, int32_t w, int32_t h)
    {
        bits = pixels;
        width = w;
        height = h;
    }
    ~BorrowedPixels() override { bits = nullptr; }
};

// Byte counts are summed in 64 bits; a figure beyond the 32-bit range would show as nothing.
std::string Commas(int64_t value)
{
    if (value >= 0 && value <= INT_MAX)
        return WStringToString(CommaSeparate(static_cast<int>(value)));
    if (value < 0)
        return std::string();
    std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The number of "<prefix><number>.png", read as the runtime's "%d" would read it, but only
// when it fits and one more still fits.
bool ReadScreenshotNumber(const char* name, const char* prefix, int* number)
{
    const size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(name, prefix, prefixLength) != 0)
        return false;
    const char* start = name + prefixLength;
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    const char* digits = start;
    if (*digits == '+' || *digits == '-')
        ++digits;
    if (*digits < '0' || *digits > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(start, &end, 10);
    if (errno == ERANGE || value < INT_MIN || value >= INT_MAX)
        return false;
    *number = static_cast<int>(value);
    return true;
}

// The bytes an image holds, measured the same way for the dump and the statistics.
struct ImageMemory {
    Image* image = nullptr;
    int64_t cpuBytes = 0;
    int64_t surfaceBytes = 0;      // 2 bytes a pixel for a 16-bit surface format
    int64_t shownSurfaceBytes = 0; // always 4 bytes a pixel, as the dump's column shows it
    int64_t textureBytes = 0;
    int64_t Total() const { return cpuBytes + surfaceBytes + textureBytes; }
};

ImageMemory Measure(Image* image)
{
    ImageMemory m;
    m.image = image;
    const int64_t pixels = static_cast<int64_t>(std::max(image->width, 0)) * std::max(image->height, 0);
    if (image->bits) {
        m.cpuBytes = pixels * 4;
    } else {
        for (const CelRun& run : image->celRuns)
            m.cpuBytes += static_cast<int64_t>(std::max(run.count, 0)) * 4;
    }
    if (image->surface) {
        const bool wide = image->format == D3DFMT_A8R8G8B8 || image->format == D3DFMT_X8R8G8B8;
        m.surfaceBytes = pixels * (wide ? 4 : 2);
        m.shownSurfaceBytes = pixels * 4;
    }
    if (image->textureData)
        m.textureBytes = image->textureData->textureBytes;
    return m;
}

const char* TextureFormatName(int32_t format)
{
    if (format == D3DFMT_A8R8G8B8)
        return "A8R8G8B8";
    if (format == D3DFMT_A4R4G4B4)
        return "A4R4G4B4";
    return "";
}

// One line of the dump page: the text, a line end, and a flush so a crash keeps what was written.
void WriteLine(FILE* file, const std::string& text)
{
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

// The cells of one image's row in the dump page.
void WriteImageRow(FILE* page, const ImageMemory& m, const std::string& pictureName, const std::string& thumbName)
{
    const Image* image = m.image;
    const std::string none = "&nbsp;";
    const std::string side = std::to_string(kThumbSide);
    WriteLine(page, "<TD><A HREF=" + pictureName + "><IMG SRC=" + thumbName + " WIDTH=" + side + " HEIGHT=" + side +
                        "></A></TD>");
    WriteLine(page, "<TD ALIGN=RIGHT>" +
                        StrFormat("%d x %d<BR>%s bytes", image->width, image->height, Commas(m.Total()).c_str()) +
                        "</TD>");
    WriteLine(page, "<TD>" + (m.cpuBytes ? Commas(m.cpuBytes) + "mBits<BR>" : none) + "</TD>");
    WriteLine(page, "<TD>" + (image->surface ? Commas(m.shownSurfaceBytes) + "DDSurface<BR>" : none) + "</TD>");
    std::string texture = none;
    if (image->textureData)
        texture = Commas(m.textureBytes) + TextureFormatName(image->textureData->format) + "Texture<BR>" + "<BR>";
    WriteLine(page, "<TD>" + texture + "</TD>");
    WriteLine(page, "<TD>" + (image->filePath.empty() ? none : image->filePath) + "</TD>");
    WriteLine(page, "</TR>");
}

// Nearest-neighbour sample of the whole image into a 64 x 64 thumbnail.
void SampleThumbnail(const uint32_t* source, int32_t width, int32_t height, uint32_t* thumb)
{
    for (int ty = 0; ty < kThumbSide; ++ty) {
        const int64_t sy = static_cast<int64_t>((ty + 0.5) * height) / kThumbSide;
        for (int tx = 0; tx < kThumbSide; ++tx) {
            const int64_t sx = static_cast<int64_t>((tx + 0.5) * width) / kThumbSide;
            thumb[ty * kThumbSide + tx] = source[sy * width + sx];
        }
    }
}

} // namespace

bool ZarnAppBase::OnDebugKey(int key)
{
    const bool ctrl = KeyHeld(widgetManager, VK_CONTROL);
    const bool shift = KeyHeld(widgetManager, VK_SHIFT);

    switch (key) {
    case VK_F1:
        waitForVSync = !waitForVSync;
        return false;
    case VK_F2:
        if (!IsProfiling()) {
            ResetTiming();
            StartProfiling();
        } else {
            StopProfiling();
            ShowMessageBox(GetProfileReport(), "Perf Results");
            ResetTiming();
        }
        return false;
    case VK_F3:
        if (shift) {
            if (++fpsMode >= 2)
                fpsMode = 0;
            showFps = 1;
        } else {
            showFps = !showFps;
        }
        if (widgetManager)
            widgetManager->SetNeedsRedraw();
        if (showFps) {
            gPerfTimer.Start();
            gFpsFrameCount = 0;
            gFpsValue = 0;
            gFpsReset = true;
        }
        return false;
    case VK_F5:
        ResetTiming();
        return false;
    case VK_F8:
        ShowVideoStats();
        return true;
    case VK_F10:
        if (ctrl) {
            timeScale = timeScale == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            singleStep = 0;
            ResetTiming();
        } else {
            singleStep = 1;
        }
        return true;
    case VK_F11:
        if (shift)
            DumpImageList();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

void ZarnAppBase::TakeScreenshot()
{
    if (!d3dInterface)
        return;

    const std::string folder = "_screenshots";
    const std::string folderPath = folder + "/";
    const std::string prefix = "image";
    _mkdir(folder.c_str());

    int highest = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folderPath + "*.png").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            int number = 0;
            if (ReadScreenshotNumber(found.cFileName, prefix.c_str(), &number))
                highest = std::max(highest, number);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }

    if (Image* capture = d3dInterface->CaptureScreen()) {
        if (uint32_t* pixels = capture->GetBits()) {
            BorrowedPixels picture(pixels, capture->width, capture->height);
            // A picture that cannot be written is simply not there.
            WritePNGImage(folderPath + prefix + StrFormat("%d.png", highest + 1), &picture);
        }
        delete capture;
    }
    // The time spent writing is not lag to catch up.
    ResetTiming();
}

void ZarnAppBase::DumpImageList()
{
    const std::string folder = gAppDataFolder + "_dump";
    const std::string folderPath = folder + "/";
    // On a fresh set-up the data folder itself does not exist yet.
    MakeDirectories(gAppDataFolder);
    DeleteTree(folder);
    // Until a call fails: after a success that is the folder being there. Bounded, so a folder
    // that keeps vanishing cannot hold the program here.
    for (int attempt = 0; attempt < 50 && _mkdir(folder.c_str()) == 0; ++attempt)
        Sleep(100);

    const std::string pagePath = folderPath + "imagelist.html";
    FILE* page = std::fopen(pagePath.c_str(), "w");
    if (!page)
        return;

    int64_t totalMemory = 0, totalCpu = 0, totalSurface = 0, totalTexture = 0;
    {
        // Held while the images are listed and written: none may go away meanwhile. The
        // device lock comes first, as everywhere: device set-up holds it while it makes
        // images, which take the image-set lock, and reading pixels back takes it here.
        DeviceHold device;
        ScopedLock hold(imageLock);
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        WriteLine(page, std::string("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>") +
                            (local ? std::asctime(local) : "\n") + "</B></FONT><BR>");

        std::vector<ImageMemory> images;
        for (Image* image : imageSet) {
            if (image->isRenderTarget)
                continue;
            images.push_back(Measure(image));
            totalMemory += images.back().Total();
        }
        std::stable_sort(images.begin(), images.end(),
                         [](const ImageMemory& a, const ImageMemory& b) { return a.Total() > b.Total(); });

        WriteLine(page, "Total Image Allocation: " + Commas(totalMemory) +
                            " bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>");

        std::vector<uint32_t> thumb(kThumbSide * kThumbSide);
        int index = 0;
        for (const ImageMemory& m : images) {
            Image* image = m.image;
            const std::string pictureName = StrFormat("img%04d.png", index);
            const std::string thumbName = StrFormat("thumb%04d.jpg", index);
            ++index;
            totalCpu += m.cpuBytes;
            totalSurface += m.shownSurfaceBytes;
            totalTexture += m.textureBytes;

            if (&m != &images.front())
                WriteLine(page, "<TR>");
            WriteImageRow(page, m, pictureName, thumbName);

            // An image without pixels (or without area) keeps its row but gets no pictures.
            uint32_t* pixels = image->GetBits();
            if (!pixels || image->width <= 0 || image->height <= 0)
                continue;
            SampleThumbnail(pixels, image->width, image->height, thumb.data());
            BorrowedPixels thumbPicture(thumb.data(), kThumbSide, kThumbSide);
            WriteJPEGImage(folderPath + thumbName, &thumbPicture);
            BorrowedPixels picture(pixels, image->width, image->height);
            WritePNGImage(folderPath + pictureName, &picture);
        }
    }

    WriteLine(page, "<TD>Totals</TD>");
    WriteLine(page, "<TD>" + Commas(totalMemory) + "</TD>");
    WriteLine(page, "<TD>" + Commas(totalCpu) + "</TD>");
    WriteLine(page, "<TD>" + Commas(totalSurface) + "</TD>");
    WriteLine(page, "<TD>" + Commas(totalTexture) + "</TD>");
    WriteLine(page, "<TD>&nbsp;</TD>");
    WriteLine(page, "</TABLE></CENTER></BODY></HTML>");

    OpenURL(pagePath, false);
    std::fclose(page);
}

void ZarnAppBase::ShowVideoStats()
{
    std::map<int32_t, std::pair<int, int64_t>> textures; // format -> count, bytes
    int surfaces = 0, cpuImages = 0, imageCount = 0;
    int64_t surfaceBytes = 0, cpuBytes = 0;
    {
        ScopedLock hold(imageLock);
        imageCount = static_cast<int>(imageSet.size());
        for (Image* image : imageSet) {
            const ImageMemory m = Measure(image);
            if (image->textureData) {
                auto& entry = textures[image->textureData->format];
                ++entry.first;
                entry.second += m.textureBytes;
            }
            if (image->surface) {
                ++surfaces;
                surfaceBytes += m.surfaceBytes;
            }
            if (image->bits || !image->celRuns.empty()) {
                ++cpuImages;
                cpuBytes += m.cpuBytes;
            }
        }
    }

    const int sounds = soundManager ? soundManager->GetNumSounds() : 0;
    int64_t available = 0;
    D3DFORMAT imageFormat = D3DFMT_UNKNOWN;
    if (d3dInterface) {
        imageFormat = d3dInterface->imageFormat;
        if (d3dInterface->device)
            available = d3dInterface->device->GetAvailableTextureMem() >> 10;
    }
    const auto& argb = textures[D3DFMT_A8R8G8B8];

    std::string text;
    text += StrFormat("Num Images: %d\r\n", imageCount);
    text += StrFormat("Num Sounds: %d\r\n", sounds);
    text += StrFormat("Available Texture Memory: %s KB\r\n", Commas(available).c_str());
    text += StrFormat("Texture A8R8G8B8: %d - %s KB\r\n", argb.first, Commas(argb.second / 1024).c_str());
    text += StrFormat("Surface %s: %d - %s KB\r\n", imageFormat == D3DFMT_A8R8G8B8 ? "A8R8G8B8" : "A4R4G4B4",
                      surfaces, Commas(surfaceBytes / 1024).c_str());
    text += StrFormat("RAM: %d - %s KB\r\n", cpuImages, Commas(cpuBytes / 1024).c_str());
    ShowMessageBox(text, "Video Stats");
}
