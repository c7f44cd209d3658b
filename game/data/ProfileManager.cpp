#include "game/data/ProfileManager.h"

#include "framework/Debug.h"
#include "framework/PathUtils.h"
#include "framework/StringUtils.h"
#include "game/data/ProfileHost.h"
#include "game/data/ProfileName.h"
#include "game/data/PuzzleStats.h"
#include "platform/win32/Errors.h"
#include "platform/win32/FileMapping.h"
#include "platform/win32/Files.h"

#include <algorithm>

namespace {

// Over eleven years of play: no player gets there, and the credits still fit it.
constexpr int kMaxPlayHours = 99999;

bool gSavingEnabled = true;
// The file at the profiles path did not parse: it is kept aside (KeepAside) before it is replaced.
bool gKeepDamagedFile = false;

// Problems with the player's data go to the log as well as the debugger.
void ReportProblem(const std::wstring& text)
{
    DebugPrint(L"%s\n", text.c_str());
    LogLine(text, true);
}

std::wstring EscapeName(const std::wstring& name)
{
    std::wstring out;
    for (wchar_t c : name) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

bool FileExists(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

// Moves the damaged file to profiles.xml.bak, or to the first free profiles.xml.bak.N when an
// earlier backup exists: a backup is never replaced, so the first damage the player meets
// stays there.
bool KeepAside(const std::string& path, std::string* backup)
{
    for (int n = 0; n < 100; ++n) {
        *backup = path + ".bak";
        if (n)
            *backup += "." + std::to_string(n);
        if (MoveFileExA(path.c_str(), backup->c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

// The new file goes to a temporary name beside the old one and is renamed over it only once
// it is whole on the disk.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".tmp";
    if (!WriteWhole(temporary, bytes)) {
        DeleteFileA(temporary.c_str());
        ReportProblem(L"profiles: could not write " + StringToWString(temporary) + L"; the old file is kept");
        return false;
    }
    if (gKeepDamagedFile && FileExists(path)) {
        std::string backup;
        if (!KeepAside(path, &backup)) {
            DeleteFileA(temporary.c_str());
            ReportProblem(L"profiles: could not keep the damaged " + StringToWString(path) + L" as " +
                          StringToWString(backup) + L"; nothing saved");
            return false;
        }
        ReportProblem(L"profiles: the damaged " + StringToWString(path) + L" is kept as " + StringToWString(backup));
    }
    gKeepDamagedFile = false;
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        ReportProblem(L"profiles: could not replace " + StringToWString(path) + L"; the old file is kept");
        return false;
    }
    return true;
}

} // namespace

ProfileManager::ProfileManager()
{
    gSelectedProfile = -1;
    gCurrentProfileState = nullptr;
    gProfiles.assign(kProfileSlots, ProfileRecord());
    const std::string path = GetProfilesPath();
    gKeepDamagedFile = Parse(path) == PARSE_SYNTAX_ERROR;
    if (gKeepDamagedFile) {
        ReportProblem(L"profiles: " + StringToWString(path) + L" is damaged; what was read before the fault is used");
    }
    KeepChangedNamesApart();
    SelectProfile(gSelectedProfile);
}

void ProfileManager::KeepChangedNamesApart()
{
    // A name that the rules cut may meet another player's, or be left empty, which would free
    // the slot of a player with progress: a number then tells it apart. Names that were
    // stored equal stay equal.
    for (size_t i = 0; i < gProfiles.size(); ++i) {
        if (!nameChanged[i])
            continue;
        auto taken = [this, i](const std::wstring& name) {
            for (size_t j = 0; j < gProfiles.size(); ++j) {
                if (j != i && (j < i || !nameChanged[j]) && gProfiles[j].name == name)
                    return true;
            }
            return false;
        };
        std::wstring& name = gProfiles[i].name;
        const std::wstring base = name;
        for (int n = base.empty() ? 1 : 2; name.empty() || taken(name); ++n) {
            const std::wstring number = std::to_wstring(n);
            name = base.substr(0, kMaxProfileNameLength - number.size()) + number;
        }
        ReportProblem(L"profiles: the name in slot " + std::to_wstring(i + 1) +
                      L" broke the name rules; it reads as \"" + name + L"\"");
    }
}

ProfileState* ProfileManager::ReadingState()
{
    if (currentProfile < 0 || currentProfile >= static_cast<int32_t>(gProfiles.size()))
        return nullptr;
    return &gProfiles[static_cast<size_t>(currentProfile)].state;
}

SetProgress* ProfileManager::ReadingSet()
{
    ProfileState* state = ReadingState();
    if (!state || currentMode < 0 || currentMode >= kModeCount || currentSet < 0)
        return nullptr;
    auto& known = state->progress[static_cast<size_t>(currentMode)];
    if (static_cast<size_t>(currentSet) < known.size())
        return &known[static_cast<size_t>(currentSet)];
    auto& unknown = state->unknownSets[static_cast<size_t>(currentMode)];
    const size_t extra = static_cast<size_t>(currentSet) - known.size();
    if (unknown.size() <= extra)
        unknown.resize(extra + 1);
    return &unknown[extra];
}

void ProfileManager::OnElementStart(const std::wstring& name)
{
    if (name == L"profiles") {
        gSelectedProfile = GetIntAttribute(L"selected");
    } else if (name == L"profile") {
        // A ninth profile and everything in it has no slot.
        ++currentProfile;
        currentMode = kModeCount; // no mode before this profile's state
        currentSet = -1;
        if (currentProfile < static_cast<int32_t>(gProfiles.size())) {
            const std::wstring& stored = GetAttribute(L"name");
            std::wstring name = ApplyProfileNameRules(stored);
            nameChanged[static_cast<size_t>(currentProfile)] = name != stored;
            gProfiles[static_cast<size_t>(currentProfile)].name = std::move(name);
        }
    } else if (name == L"state") {
        ProfileState* state = ReadingState();
        if (!state)
            return;
        state->playTime.started = GetAttributeBool(L"started");
        state->madeMistake = GetIntAttribute(L"made-mistake") != 0;
        state->seenHint = GetIntAttribute(L"seen-hint") != 0;
        state->disableTips = GetIntAttribute(L"disable-tips") != 0;
        state->toggleMode = GetIntAttribute(L"toggle-mode") != 0;
        // Limited where it is used: a profile made with more sets keeps its place.
        state->currentCountry = std::max(0, GetIntAttribute(L"current-country"));
        // Counted on from here: a value near the integer's end would overflow.
        state->playTime.hours = std::clamp(GetIntAttribute(L"hours"), 0, kMaxPlayHours);
        state->playTime.minutes = std::clamp(GetIntAttribute(L"minutes"), 0, 59);
        state->playTime.centiseconds = std::clamp(GetIntAttribute(L"centiseconds"), 0, 5999);
        currentMode = -1;
        currentSet = -1;
    } else if (name == L"mode") {
        if (currentMode < kModeCount)
            ++currentMode;
        currentSet = -1;
    } else if (name == L"set") {
        currentPuzzle = -1;
        if (!ReadingState() || currentMode < 0 || currentMode >= kModeCount) {
            currentSet = -1;
            return;
        }
        ++currentSet;
        SetProgress* set = ReadingSet();
        // Limited to the set's puzzles where it is used: a profile made with more of them keeps
        // its progress.
        set->unlock = std::max(0, GetIntAttribute(L"unlock"));
        set->introduced = GetIntAttribute(L"introduced") != 0;
    } else if (name == L"puzzle") {
        SetProgress* set = ReadingSet();
        if (!set)
            return;
        ++currentPuzzle;
        if (set->puzzles.size() < static_cast<size_t>(currentPuzzle) + 1)
            set->puzzles.resize(static_cast<size_t>(currentPuzzle) + 1);
        PuzzleProgress& puzzle = set->puzzles[static_cast<size_t>(currentPuzzle)];
        puzzle.completed = GetIntAttribute(L"completed") != 0;
        puzzle.bestTime = GetIntAttribute(L"best-time");
    }
}

std::string ProfileManager::GetProfilesPath()
{
    std::string path = GetProfileHost()->GetProfilesFolder() + "profiles.xml";
    // Here this keeps the file private to the user; a failure (no file yet) is ignored.
    GrantEveryoneAccess(path);
    return path;
}

std::string ProfileManager::BuildProfilesFile()
{
    std::wstring text = L"\xFEFF";
    text += WStrFormat(L"<profiles selected=\"%d\">", gSelectedProfile);
    for (const ProfileRecord& profile : gProfiles) {
        text += L"<profile name=\"" + EscapeName(profile.name) + L"\">";
        profile.state.WriteXml(&text);
        text += L"</profile>";
    }
    text += L"</profiles>";
    std::string bytes;
    AppendUtf16Le(bytes, text);
    return bytes;
}

void ProfileManager::SaveProfiles()
{
    if (gProfiles.empty() || !gSavingEnabled || GetProfileHost()->IsScreenSaver())
        return;
    // Profiles sized from missing puzzles would write every set as unknown or lost.
    if (!gPuzzleFileLoaded) {
        ReportProblem(L"profiles: not saved, since puzzles.xml did not load");
        return;
    }
    ReplaceFile(GetProfilesPath(), BuildProfilesFile());
}

ProfileState* ProfileManager::GetSelectedState()
{
    if (gSelectedProfile < 0 || gSelectedProfile >= static_cast<int32_t>(gProfiles.size()))
        return nullptr;
    return &gProfiles[static_cast<size_t>(gSelectedProfile)].state;
}

void ProfileManager::SelectProfile(int index)
{
    gSelectedProfile = index;
    gCurrentProfileState = GetSelectedState();
    if (gCurrentProfileState)
        GetProfileHost()->SetPlayerName(gProfiles[static_cast<size_t>(index)].name);
}

void ProfileManager::RenameProfile(int index, const std::wstring& name)
{
    if (index < 0 || index >= static_cast<int>(gProfiles.size()))
        return;
    ProfileRecord& profile = gProfiles[static_cast<size_t>(index)];
    // A new name is a new player.
    if (profile.name != name) {
        profile.name = name;
        profile.state = ProfileState();
    }
    if (index == gSelectedProfile)
        GetProfileHost()->SetPlayerName(name);
}

void ProfileManager::SetProfileName(int index, const std::wstring& name)
{
    if (index >= 0 && index < static_cast<int>(gProfiles.size()))
        RenameProfile(index, name);
}

void ProfileManager::CreateProfile(const std::wstring& name)
{
    if (gProfiles.empty())
        return;
    size_t slot = gProfiles.size() - 1;
    for (size_t i = 0; i < gProfiles.size(); ++i) {
        if (gProfiles[i].name.empty()) {
            slot = i;
            break;
        }
    }
    SelectProfile(static_cast<int>(slot));
    RenameProfile(static_cast<int>(slot), name);
}

void ProfileManager::ClearProfiles()
{
    gProfiles.clear();
    gSelectedProfile = -1;
    gCurrentProfileState = nullptr;
}

void ProfileManager::SetSavingEnabled(bool enabled) { gSavingEnabled = enabled; }

bool ProfileManager::IsSavingEnabled() { return gSavingEnabled; }
