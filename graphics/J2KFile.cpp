/*
 * Decodes JPEG 2000 pictures through function pointers looked up in the module gJ2KModule. The
 * first read that opens its file binds the codec under a lock; later reads reuse the pointers
 * until the module is unloaded. The codec pulls its input through callbacks over an open PakFile
 * and writes straight into the new image's pixels, which are then made opaque.
 */
#include "graphics/J2KFile.h"

#include "framework/PakFile.h"
#include "platform/win32/Modules.h"

#include <cstdio>
#include <memory>
#include <mutex>

HMODULE gJ2KModule = nullptr;

namespace {

// The callback record handed to the codec; the user data is the open PakFile.
struct J2KCallbacks {
    int (*seek)(void* userData, long position);
    long (*read)(void* buffer, long count, void* userData);
    void (*close)(void* userData);
};

typedef int (*J2KGetVersionFn)();
typedef void* (*J2KOpenCustomFn)(void* userData, J2KCallbacks* callbacks);
typedef void* (*J2KOpenFileFn)(const char* path);
typedef void (*J2KCloseFn)(void* handle);
typedef int (*J2KGetInfoFn)(void* handle, int* width, int* height, int* third);
typedef int (*J2KGetResolutionDimensionsFn)(void* handle, int resolution, int* width, int* height);
typedef int (*J2KDecodeFn)(void* handle, unsigned char** buffer, int* size, const char* options, int* pitch);
typedef int (*J2KGetLastErrorFn)();
typedef const char* (*J2KGetErrorStrFn)(int error);

const int kMinimumVersion = 0x120000;

// Binding happens on whichever thread reads the first such file; the lock keeps two
// loading threads from binding at once.
std::mutex gJ2KBindLock;
// True while the pointers below do not belong to the current module. Guarded by gJ2KBindLock, like
// the binding itself.
bool gJ2KUnbound = true;
J2KGetVersionFn gJ2KGetVersion = nullptr;
J2KOpenCustomFn gJ2KOpenCustom = nullptr;
J2KOpenFileFn gJ2KOpenFile = nullptr;
J2KCloseFn gJ2KClose = nullptr;
J2KGetInfoFn gJ2KGetInfo = nullptr;
J2KGetResolutionDimensionsFn gJ2KGetResolutionDimensions = nullptr;
J2KDecodeFn gJ2KDecode = nullptr;
J2KGetLastErrorFn gJ2KGetLastError = nullptr;
J2KGetErrorStrFn gJ2KGetErrorStr = nullptr;

template <typename Fn>
bool Bind(Fn* target, const char* name)
{
    *target = reinterpret_cast<Fn>(GetProcAddress(gJ2KModule, name));
    return *target != nullptr;
}

// A later module must be bound afresh: the old entry points belong to the freed one.
void UnloadLocked()
{
    if (gJ2KModule)
        FreeLibrary(gJ2KModule);
    gJ2KModule = nullptr;
    gJ2KUnbound = true;
}

// True when the codec is bound and usable.
bool BindJ2KCodec()
{
    std::lock_guard<std::mutex> lock(gJ2KBindLock);
    if (!gJ2KModule)
        return false;
    if (!gJ2KUnbound)
        return true;
    gJ2KUnbound = false;
    // Bind stands to the left of each && so that it runs even after an earlier lookup has failed.
    // One missing entry point is enough to reject the codec.
    bool bound = Bind(&gJ2KGetVersion, "_J2K_getVersion@0");
    bound = Bind(&gJ2KOpenCustom, "_J2K_OpenCustom@8") && bound;
    bound = Bind(&gJ2KOpenFile, "_J2K_OpenFile@4") && bound;
    bound = Bind(&gJ2KClose, "_J2K_Close@4") && bound;
    bound = Bind(&gJ2KGetInfo, "_J2K_GetInfo@16") && bound;
    bound = Bind(&gJ2KGetResolutionDimensions, "_J2K_GetResolutionDimensions@16") && bound;
    bound = Bind(&gJ2KDecode, "_J2K_Decode@20") && bound;
    bound = Bind(&gJ2KGetLastError, "_J2K_getLastError@0") && bound;
    bound = Bind(&gJ2KGetErrorStr, "_J2K_getErrorStr@4") && bound;
    // The order matters: the version function is called only once every pointer is known to be
    // set. A version equal to the minimum is accepted.
    if (!bound || gJ2KGetVersion() < kMinimumVersion) {
        UnloadLocked();
        return false;
    }
    return true;
}

int J2KSeek(void* userData, long position)
{
    return PakFSeek(static_cast<PakFile*>(userData), static_cast<int32_t>(position), SEEK_SET);
}

long J2KRead(void* buffer, long count, void* userData)
{
    // Answered before the cast to size_t, which would turn a negative count into a huge one.
    if (count <= 0)
        return 0;
    return PakFRead(buffer, 1, static_cast<size_t>(count), static_cast<PakFile*>(userData));
}

void J2KClose(void*)
{
    // The reader closes the file itself.
}

// Closes the file on every way out of ReadJ2KImage, including an exception from the pixel
// allocation.
struct J2KFileCloser {
    PakFile* file;
    ~J2KFileCloser() { PakFClose(file); }
};

} // namespace

void UnloadJ2KCodec()
{
    std::lock_guard<std::mutex> lock(gJ2KBindLock);
    UnloadLocked();
}

ImageData* ReadJ2KImage(const std::string& path)
{
    if (!gJ2KModule)
        return nullptr;
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    J2KFileCloser closer{file};
    if (!BindJ2KCodec())
        return nullptr;

    J2KCallbacks callbacks = {J2KSeek, J2KRead, J2KClose};
    void* handle = gJ2KOpenCustom(file, &callbacks);
    if (!handle)
        return nullptr;
    // Declared after the file closer and so destroyed before it: the codec handle is closed while
    // the file its callbacks read from is still open.
    struct HandleCloser {
        void* handle;
        ~HandleCloser() { gJ2KClose(handle); }
    } handleCloser{handle};

    int width = 0, height = 0, third = 0;
    if (gJ2KGetInfo(handle, &width, &height, &third) != 0)
        return nullptr;
    // Replaces the sizes from the call above, so the limit check has to come after this one.
    gJ2KGetResolutionDimensions(handle, 0, &width, &height);
    // The codec's sizes come from the file like any header's.
    if (!ImageSizeAllowed(width, height))
        return nullptr;

    auto image = std::make_unique<ImageData>();
    image->bits = AllocateImageBits(width, height);
    image->width = width;
    image->height = height;
    unsigned char* buffer = reinterpret_cast<unsigned char*>(image->bits);
    // Fits an int because of the size check: at most 2^28 pixels give 2^30 bytes.
    int size = width * height * 4;
    int pitch = width * 4;
    if (gJ2KDecode(handle, &buffer, &size, "bpp=4,rl=0", &pitch) != 0)
        return nullptr;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
        image->bits[i] |= 0xFF000000u;
    // Until here the unique_ptr owns the image, so a failed decode frees the pixels as well.
    return image.release();
}
