#pragma once
// The loader of "assets.xml": pictures, sound effects, voice tracks and music tracks in three
// groups. The first pass (main thread, in Init) loads the intro and persistent groups and only
// counts the game group; the second pass (loading thread) loads the game group, one loading
// step per entry, and resolves the picture aliases. Sounds, voices and music are numbered by
// their place among the entries of their kind in the file, so both passes agree on every id.
// A name loaded in one group is refused in a later group (the first wins); a name met again in
// its own group replaces the earlier entry, which is released.
#include "framework/Parser.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class Image;

enum AssetGroup : int32_t {
    ASSETGROUP_INTRO = 0,
    ASSETGROUP_PERSISTENT = 1,
    ASSETGROUP_GAME = 2,
};

struct ImageRecord {
    std::string path;
    std::wstring name;
    int32_t cols = 1;
    int32_t rows = 1;
    int32_t flags = 0;
    bool premultiply = true;
};

struct SoundRecord {
    std::string path;
    int32_t id = -1;
};

class Assets : public Parser {
public:
    int32_t gameEntryCount = 0;
    bool firstPass;
    std::vector<std::wstring> dynamicPaths;
    AssetGroup group = ASSETGROUP_INTRO;

    explicit Assets(bool firstPass);

    void OnElementStart(const std::wstring& name) override;

    static void ReleaseIntroGroup();
    static void FreeAll();
    // The picture under name, loaded from path when the table has none (or a failed one).
    static Image* GetImage(const std::string& path, const std::wstring& name);

private:
    // Entries of each kind met so far in this pass: the next one's id.
    int32_t soundCounter = 0;
    int32_t voiceCounter = 0;
    int32_t musicCounter = 0;

    void LoadEntry(const std::wstring& kind, const std::wstring& name, const std::wstring& widePath, int32_t id);
    void LoadImageEntry(const std::wstring& name, const std::string& path);
    void LoadSoundEntry(const std::wstring& name, const std::string& path, int32_t id);
    void LoadVoiceEntry(const std::wstring& name, const std::string& path, int32_t id);
    void LoadMusicEntry(const std::wstring& name, const std::string& path, int32_t id);
    void ResolveAliases();
};

extern std::map<std::wstring, std::wstring> gImageAliases;
extern std::deque<std::wstring> gImageReleaseQueue;
extern std::deque<std::wstring> gSoundReleaseQueue;
