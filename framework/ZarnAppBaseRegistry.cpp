// The user's settings in the registry under HKEY_CURRENT_USER\<registryRoot><registryKey>.
#include "framework/ZarnAppBase.h"

#include "framework/PathUtils.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

#include <algorithm>
#include <cmath>

namespace {

// The key path and value name; a name with backslashes addresses a sub-key.
void SplitValuePath(const std::string& root, const std::string& valueName, std::string* path, std::string* name)
{
    *path = root;
    *name = valueName;
    // Splits at the last backslash, so all earlier parts join the path: Scores\Best opens the
    // sub-key Scores and names the value Best.
    size_t slash = valueName.rfind('\\');
    if (slash != std::string::npos) {
        *path += "\\" + valueName.substr(0, slash);
        *name = valueName.substr(slash + 1);
    }
}

} // namespace

// Percent to the nearest whole number: truncation would let a volume creep down at every
// save (0.29 is stored as 28.999...).
int ZarnAppBase::VolumeToPercent(double volume)
{
    // The clamp comes first, so the result stays between 0 and 100; 1.7 gives 100.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
}

// Out-of-range percentages are limited as well: 250 gives 1.0 and -5 gives 0.0.
double ZarnAppBase::PercentToVolume(int percent) { return std::clamp(percent / 100.0, 0.0, 1.0); }

// Base of the typed writers. Returns false without touching the registry when registryKey is
// empty; otherwise it stores size bytes under the given type and reports whether that succeeded.
bool ZarnAppBase::RegistryWrite(const std::string& valueName, uint32_t type, const void* data, uint32_t size)
{
    if (registryKey.empty())
        return false;
    std::string path;
    std::string name;
    SplitValuePath(RemoveTrailingSlash(registryRoot + registryKey), valueName, &path, &name);

    HKEY key = nullptr;
    // The existing key is tried first with write access only. Creation is the fallback and also
    // makes missing parent keys.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
        // The class parameter is a non-const string, so a writable array is passed and not a
        // literal.
        char keyClass[] = "Key";
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
    }
    LONG result = RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Goes through the global application object, so it returns false while none is set.
bool ZarnAppBase::RegistryWriteString(const std::string& valueName, const std::string& text)
{
    ZarnAppBase* app = gZarnApp;
    if (!app)
        return false;
    // The stored size counts the terminating zero, as readers of REG_SZ expect.
    return app->RegistryWrite(valueName, REG_SZ, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

bool ZarnAppBase::RegistryWriteInteger(const std::string& valueName, int value)
{
    // A negative value is stored by its bit pattern, and RegistryReadInteger converts it back: -5
    // is kept as 0xFFFFFFFB.
    uint32_t word = static_cast<uint32_t>(value);
    return RegistryWrite(valueName, REG_DWORD, &word, sizeof(word));
}

bool ZarnAppBase::RegistryWriteBoolean(const std::string& valueName, bool value)
{
    return RegistryWriteInteger(valueName, value ? 1 : 0);
}

// On entry size holds the buffer's capacity, on return the value's size. Once the key is open,
// type and size are written even if the query fails, so callers must check the result first.
bool ZarnAppBase::RegistryRead(const std::string& valueName, uint32_t* type, void* data, uint32_t* size)
{
    if (registryKey.empty())
        return false;
    std::string path;
    std::string name;
    SplitValuePath(RemoveTrailingSlash(registryRoot + registryKey), valueName, &path, &name);

    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD valueType = 0;
    DWORD valueSize = size ? *size : 0;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &valueType, static_cast<LPBYTE>(data), &valueSize);
    RegCloseKey(key);
    if (type)
        *type = valueType;
    if (size)
        *size = valueSize;
    return result == ERROR_SUCCESS;
}

bool ZarnAppBase::RegistryReadInteger(const std::string& valueName, int* out)
{
    uint32_t type = 0;
    uint32_t word = 0;
    uint32_t size = sizeof(word);
    // A value of another type or length is refused and out keeps its old content, which lets
    // callers hold on to their defaults.
    if (!RegistryRead(valueName, &type, &word, &size) || type != REG_DWORD || size != sizeof(word))
        return false;
    *out = static_cast<int>(word);
    return true;
}

bool ZarnAppBase::RegistryReadBoolean(const std::string& valueName, bool* out)
{
    int value = 0;
    if (!RegistryReadInteger(valueName, &value))
        return false;
    *out = value != 0;
    return true;
}

// Loads each setting on its own: a missing or mistyped value leaves that member as it was and the
// others are still read. registryRead is set even when there is no key to read from.
void ZarnAppBase::ReadFromRegistry()
{
    registryRead = 1;
    if (registryKey.empty())
        return;

    // Stored values are clamped to what the program can use: the store is a file the user
    // may edit, and nothing downstream checks these again.
    int value = 0;
    if (RegistryReadInteger("DataVersion", &value))
        dataVersion = value;
    if (RegistryReadInteger("MusicVolume", &value))
        musicVolume = PercentToVolume(value);
    if (RegistryReadInteger("SfxVolume", &value))
        sfxVolume = PercentToVolume(value);
    // Stored as a flag but held as a count, so it is limited to 0 or 1 before further mutes are
    // added to it.
    if (RegistryReadInteger("Muted", &value))
        muteCount = std::clamp(value, 0, 1);
    if (RegistryReadInteger("MouseSpeed", &value))
        mouseSpeed = std::clamp(value, 0, 20);
    // The sense is inverted: 0 means windowed and any other number full screen, matching
    // WriteToRegistry.
    if (RegistryReadInteger("ScreenMode", &value))
        windowed = value == 0;
    if (RegistryReadInteger("StretchFullscreen", &value))
        stretchFullscreen = value == 1;
    if (RegistryReadInteger("PreferredX", &value))
        preferredX = std::clamp(value, -32768, 32767);
    if (RegistryReadInteger("PreferredY", &value))
        preferredY = std::clamp(value, -32768, 32767);
    if (RegistryReadInteger("CustomCursors", &value))
        SetCustomCursors(value != 0);
    if (RegistryReadInteger("WaitForVSync", &value))
        waitForVSync = value != 0;
    RegistryReadInteger("InProgress", &value);

    // Stays 1 until WriteToRegistry sets it to 0, so it remains 1 if the program ends without
    // saving. A screen saver run leaves it alone.
    if (!isScreenSaver)
        RegistryWriteInteger("InProgress", 1);
}

// Saves the members in the form ReadFromRegistry expects. Results are not checked, so one failed
// write does not stop the rest.
void ZarnAppBase::WriteToRegistry()
{
    if (isScreenSaver)
        return;
    RegistryWriteInteger("DataVersion", dataVersion);
    RegistryWriteInteger("MusicVolume", VolumeToPercent(musicVolume));
    RegistryWriteInteger("SfxVolume", VolumeToPercent(sfxVolume));
    // Mutes counted in autoMuteCount are left out: counts of 1 and 1 store 0, while 2 and 1 store
    // 1. A program closed while automatically muted therefore does not start muted.
    RegistryWriteInteger("Muted", muteCount - autoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("MouseSpeed", mouseSpeed);
    RegistryWriteInteger("ScreenMode", windowed ? 0 : 1);
    RegistryWriteBoolean("StretchFullscreen", stretchFullscreen != 0);
    RegistryWriteInteger("PreferredX", preferredX);
    RegistryWriteInteger("PreferredY", preferredY);
    RegistryWriteBoolean("CustomCursors", customCursors != 0);
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", waitForVSync != 0);
}
