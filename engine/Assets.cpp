/*
 * Fills the image, sound, voice and music tables from "assets.xml" in two passes. The first loads
 * the entries outside the game group and counts those in it; the second loads the game group,
 * advances the loading bar per entry and then resolves the image aliases. The group maps remember
 * where a loaded name came from, so that a later group cannot take it over. Intro pictures and
 * sounds are also queued by name for ReleaseIntroGroup, and FreeAll empties everything.
 */
#include "engine/Assets.h"

#include "engine/GameApp.h"
#include "engine/content/AssetImages.h"
#include "engine/content/ContentTables.h"
#include "framework/Debug.h"
#include "framework/StringUtils.h"
#include "graphics/Image.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <set>

// Alias name to picture name. Entries are only noted while reading and enter gImages in
// ResolveAliases; they stay here afterwards so that a release can find them.
std::map<std::wstring, std::wstring> gImageAliases;
// Names of intro pictures waiting for ReleaseIntroGroup, each listed once. The sound queue works
// the same way.
std::deque<std::wstring> gImageReleaseQueue;
std::deque<std::wstring> gSoundReleaseQueue;

namespace {

// The group each loaded name came from, by kind. Only the loader touches these, and its
// passes never overlap.
std::map<std::wstring, AssetGroup> gImageGroups;
std::map<std::wstring, AssetGroup> gSoundGroups;
std::map<std::wstring, AssetGroup> gVoiceGroups;
std::map<std::wstring, AssetGroup> gMusicGroups;

// These three give null while the app or its interface is missing; loading then stores an empty
// entry and releasing does nothing.
SoundManager* Sounds() { return gZarnApp ? gZarnApp->soundManager : nullptr; }
MusicInterface* Music() { return gZarnApp ? gZarnApp->musicInterface : nullptr; }
MusicInterface* Voices() { return gGameApp ? gGameApp->voiceInterface : nullptr; }

// Whether an entry of that name may be loaded in this group. A name loaded in an earlier group
// is refused; one loaded in this group is released by release() and replaced.
template <typename Release>
bool Claim(std::map<std::wstring, AssetGroup>& groups, const wchar_t* kind, const std::wstring& name,
           AssetGroup group, Release release)
{
    auto it = groups.find(name);
    if (it != groups.end()) {
        // A name from the persistent group met again in the game group is refused and keeps its
        // first content. Met twice in one group, the later entry wins.
        if (it->second != group) {
            DebugPrint(L"assets.xml: %s \"%s\" is already loaded; the later entry is ignored\r\n", kind,
                       name.c_str());
            return false;
        }
        release();
    }
    // Recorded before the load is tried, so a name whose file fails to load still belongs to its
    // group.
    groups[name] = group;
    return true;
}

void ReleaseSoundId(int32_t id)
{
    // A negative id marks an entry that never loaded, so there is nothing to release.
    if (id >= 0 && Sounds())
        Sounds()->ReleaseSound(id);
}

void UnloadTrack(MusicInterface* music, int32_t id)
{
    if (id >= 0 && music)
        music->UnloadMusic(id);
}

template <typename V> V TableValue(ContentTable<V>& table, const std::wstring& name, V fallback)
{
    V value = fallback;
    table.TryGet(name, &value);
    return value;
}

} // namespace

Assets::Assets(bool isFirstPass) : firstPass(isFirstPass)
{
    Load("assets.xml");
    // Aliases wait for the second pass because their pictures may belong to the game group, which
    // is loaded only then.
    if (!firstPass && !gImageAliases.empty())
        ResolveAliases();
}

void Assets::OnElementStart(const std::wstring& name)
{
    if (name == L"assets")
        return;
    if (name == L"intro" || name == L"persistent" || name == L"game") {
        group = name == L"intro" ? ASSETGROUP_INTRO : name == L"persistent" ? ASSETGROUP_PERSISTENT : ASSETGROUP_GAME;
        return;
    }
    // Fragments apply from here on only: a game entry read before its "dynamic" element is not
    // held back by it.
    if (name == L"dynamic") {
        // An empty fragment is in every path: it would drop the whole game group.
        if (!GetAttribute(L"path").empty())
            dynamicPaths.push_back(GetAttribute(L"path"));
        return;
    }

    const std::wstring& entryName = GetAttribute(L"name");
    const std::wstring widePath = GetAttribute(L"path") + L"/" + entryName;
    // Ids are taken before any of the returns below, so an entry that is skipped or only counted
    // still uses up its number and those after it keep theirs. Images and aliases stay at -1.
    int32_t id = -1;
    if (name == L"sound")
        id = soundCounter++;
    else if (name == L"voice")
        id = voiceCounter++;
    else if (name == L"music")
        id = musicCounter++;

    // A fragment matches anywhere in the joined path: "boss" holds back "images/boss/arm". Such
    // entries are neither loaded nor counted. Music and aliases are not held back.
    if (group == ASSETGROUP_GAME && (name == L"image" || name == L"sound" || name == L"voice")) {
        for (const std::wstring& fragment : dynamicPaths)
            if (widePath.find(fragment) != std::wstring::npos)
                return;
    }

    if (group == ASSETGROUP_GAME) {
        if (firstPass) {
            // Both passes apply the same filter above, so this count matches the number of steps
            // the second pass makes.
            ++gameEntryCount;
            return;
        }
        LoadEntry(name, entryName, widePath, id);
        // The step is made even when the entry failed to load or was refused, or the bar would
        // stop short of its total.
        if (gGameApp)
            gGameApp->AdvanceLoadingStep();
        return;
    }
    if (firstPass)
        LoadEntry(name, entryName, widePath, id);
}

// Hands the entry to the loader of its kind; an unknown kind loads nothing. An alias repeated
// under the same name replaces the earlier target.
void Assets::LoadEntry(const std::wstring& kind, const std::wstring& name, const std::wstring& widePath, int32_t id)
{
    const std::string path = WStringToString(widePath);
    if (kind == L"image")
        LoadImageEntry(name, path);
    else if (kind == L"alias")
        gImageAliases[name] = GetAttribute(L"image");
    else if (kind == L"sound")
        LoadSoundEntry(name, path, id);
    else if (kind == L"voice")
        LoadVoiceEntry(name, path, id);
    else if (kind == L"music")
        LoadMusicEntry(name, path, id);
}

void Assets::LoadImageEntry(const std::wstring& name, const std::string& path)
{
    if (!Claim(gImageGroups, L"image", name, group, [&] {
            Image* old = nullptr;
            if (gImages.TryGet(name, &old)) {
                // The table lets go of the picture before it is deleted, so a lookup by name
                // cannot return freed memory.
                gImages.Set(name, nullptr);
                delete old;
            }
        }))
        return;
    ImageRecord record;
    record.path = path;
    record.name = name;
    // Fewer than one cel a side would divide the cel sizes by zero.
    record.cols = std::max(1, GetIntAttributeOr(L"cols", 1));
    record.rows = std::max(1, GetIntAttributeOr(L"rows", 1));
    // Premultiplying is on unless the attribute is present and turns it off.
    record.premultiply = HasAttribute(L"premultiply") ? GetAttributeBool(L"premultiply") : true;
    if (GetAttributeBool(L"minsubdivide"))
        record.flags |= IMAGEFLAG_MINSUBDIVIDE;
    // A single frame brings the minimal subdivision with it, whether or not that was asked for.
    if (GetAttributeBool(L"singleframe"))
        record.flags |= IMAGEFLAG_MINSUBDIVIDE | IMAGEFLAG_SINGLEFRAME;

    Image* image = gZarnApp ? gZarnApp->GetImage(record.path, record.premultiply, record.cols, record.rows, record.flags)
                            : Image::LoadFromFile(record.path, record.premultiply, record.cols, record.rows,
                                                  static_cast<uint32_t>(record.flags));
    if (image)
        image->wideName = name;
    // A failed load is stored as null, so the name exists in the table but shows no picture.
    gImages.Set(name, image);
    if (group == ASSETGROUP_INTRO &&
        std::find(gImageReleaseQueue.begin(), gImageReleaseQueue.end(), name) == gImageReleaseQueue.end())
        gImageReleaseQueue.push_back(name);
}

void Assets::LoadSoundEntry(const std::wstring& name, const std::string& path, int32_t id)
{
    if (!Claim(gSoundGroups, L"sound", name, group, [&] { ReleaseSoundId(TableValue(gSounds, name, -1)); }))
        return;
    SoundRecord record{path, id};
    // An id out of range is not passed to the sound manager. The name is still stored, with -1.
    if (!SoundManager::IsValidId(record.id)) {
        DebugPrint(L"assets.xml: sound \"%s\" is past the last sound id\r\n", name.c_str());
        record.id = -1;
    } else if (!Sounds() || !Sounds()->LoadSound(record.id, record.path)) {
        record.id = -1;
    }
    gSounds.Set(name, record.id);
    if (group == ASSETGROUP_INTRO &&
        std::find(gSoundReleaseQueue.begin(), gSoundReleaseQueue.end(), name) == gSoundReleaseQueue.end())
        gSoundReleaseQueue.push_back(name);
}

void Assets::LoadVoiceEntry(const std::wstring& name, const std::string& path, int32_t id)
{
    if (!Claim(gVoiceGroups, L"voice", name, group, [&] { UnloadTrack(Voices(), TableValue(gVoices, name, -1)); }))
        return;
    MusicInterface* voices = Voices();
    // The ".wav" file is tried only when the ".ogg" one does not load; a voice found in neither
    // gets -1.
    const bool loaded = voices && (voices->LoadMusic(id, path + ".ogg") || voices->LoadMusic(id, path + ".wav"));
    gVoices.Set(name, loaded ? id : -1);
}

void Assets::LoadMusicEntry(const std::wstring& name, const std::string& path, int32_t id)
{
    if (!Claim(gMusicGroups, L"music", name, group, [&] { UnloadTrack(Music(), TableValue(gMusic, name, -1)); }))
        return;
    const bool loaded = Music() && Music()->LoadMusic(id, path + ".ogg");
    gMusic.Set(name, loaded ? id : -1);
}

void Assets::ResolveAliases()
{
    for (const auto& [alias, target] : gImageAliases) {
        // An alias under the name of a picture would hide that picture and leak it.
        if (gImageGroups.count(alias)) {
            DebugPrint(L"assets.xml: alias \"%s\" names a picture; ignored\r\n", alias.c_str());
            continue;
        }
        // The alias shares the pointer and owns nothing, which is why the code that frees pictures
        // must expect one under several names.
        gImages.Set(alias, gImages[target]);
    }
}

// Works in three steps: take the queued names out of the table, drop what still refers to their
// pictures, then delete them. The set keeps a picture from being deleted twice.
void Assets::ReleaseIntroGroup()
{
    std::set<Image*> released;
    std::set<std::wstring> releasedNames;
    while (!gImageReleaseQueue.empty()) {
        const std::wstring name = gImageReleaseQueue.front();
        gImageReleaseQueue.pop_front();
        Image* image = nullptr;
        if (!gImages.TryGet(name, &image))
            continue;
        gImages.Erase(name);
        // Forgetting the group frees the name, so that a later group may load an entry under it.
        gImageGroups.erase(name);
        releasedNames.insert(name);
        if (image)
            released.insert(image);
    }
    // Aliases and cursors that show a released picture would point at freed memory: they go
    // before the pictures do.
    for (auto it = gImageAliases.begin(); it != gImageAliases.end();) {
        Image* shown = nullptr;
        const bool hasEntry = gImages.TryGet(it->first, &shown);
        // The name test finds aliases not yet resolved, which have no table entry, and those of
        // pictures that failed to load. The pointer test finds entries that share a released
        // picture.
        if (releasedNames.count(it->second) || (hasEntry && released.count(shown))) {
            // When a picture has the alias's name, the table entry belongs to that picture and
            // must stay.
            if (!gImageGroups.count(it->first))
                gImages.Erase(it->first);
            it = gImageAliases.erase(it);
        } else {
            ++it;
        }
    }
    if (gZarnApp)
        for (int i = 0; i < 13; ++i)
            if (gZarnApp->cursorImages[i] && released.count(gZarnApp->cursorImages[i]))
                gZarnApp->SetCursorImage(i, nullptr);
    for (Image* image : released)
        delete image;

    while (!gSoundReleaseQueue.empty()) {
        const std::wstring name = gSoundReleaseQueue.front();
        gSoundReleaseQueue.pop_front();
        int32_t id = -1;
        if (!gSounds.TryGet(name, &id))
            continue;
        // The id is only known through the table, so the sound is released before its entry is
        // erased.
        ReleaseSoundId(id);
        gSounds.Erase(name);
        gSoundGroups.erase(name);
    }
}

void Assets::FreeAll()
{
    // Alias entries go first, except where the name belongs to a real picture, so that mostly
    // owning entries are left for the deletion below.
    for (const auto& entry : gImageAliases)
        if (!gImageGroups.count(entry.first))
            gImages.Erase(entry.first);
    gImageAliases.clear();

    std::set<Image*> deleted;
    gImages.ForEach([&](const std::wstring&, Image* image) {
        // The insert reports true only the first time a pointer is met, so a picture under two
        // names is deleted once.
        if (image && deleted.insert(image).second)
            delete image;
    });
    gImages.Clear();

    // For sounds, voices and music alike, the ids must be released before the table that holds
    // them is cleared.
    gSounds.ForEach([](const std::wstring&, int32_t id) { ReleaseSoundId(id); });
    gSounds.Clear();
    gVoices.ForEach([](const std::wstring&, int32_t id) { UnloadTrack(Voices(), id); });
    gVoices.Clear();
    gMusic.ForEach([](const std::wstring&, int32_t id) { UnloadTrack(Music(), id); });
    gMusic.Clear();

    gImageReleaseQueue.clear();
    gSoundReleaseQueue.clear();
    // With the groups forgotten, a new load may claim any name again.
    gImageGroups.clear();
    gSoundGroups.clear();
    gVoiceGroups.clear();
    gMusicGroups.clear();
}

Image* Assets::GetImage(const std::string& path, const std::wstring& name) { return GetAssetImage(path, name); }
