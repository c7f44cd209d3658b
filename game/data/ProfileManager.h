#pragma once
// The eight player profiles: reading and writing profiles.xml in the profiles folder, the
// selection, and creating, renaming and clearing slots. The reader (the constructor) runs on
// the loading thread after puzzles.xml; everything else on the main thread.
//
// profiles.xml is UTF-16LE with a byte-order mark, without line breaks, with all eight slots.
// It is replaced through a flushed temporary file in the same folder, so a failed or
// interrupted save leaves the old file whole; a file that did not parse is kept as
// profiles.xml.bak (or the first free profiles.xml.bak.N) before the first save over it.
// Counts and indices that depend on the content (unlock counts, the current country) are kept
// as read and limited where they are used, so a profile made with more content keeps its
// progress; negative ones read as 0. Elements without their parent, a ninth profile and a
// third mode are ignored. A stored name is held to the name entry's rules.
#include "framework/Parser.h"
#include "game/data/ProfileRecord.h"

#include <array>
#include <string>

class ProfileManager : public Parser {
public:
    int32_t currentProfile = -1;
    int32_t currentMode = -1;
    int32_t currentSet = -1;
    int32_t currentPuzzle = -1;

    // Makes the eight fresh slots, reads profiles.xml and selects the stored profile.
    ProfileManager();
    void OnElementStart(const std::wstring& name) override;

    static std::string GetProfilesPath();
    static void SaveProfiles();
    static ProfileState* GetSelectedState();
    static void SelectProfile(int index);
    static void RenameProfile(int index, const std::wstring& name);
    static void SetProfileName(int index, const std::wstring& name);
    static void CreateProfile(const std::wstring& name);
    // Destroys the slots and drops the selection (deferred destructors may still look).
    static void ClearProfiles();

    // Saving switched off stays off for every later save (the quit-without-saving code).
    static void SetSavingEnabled(bool enabled);
    static bool IsSavingEnabled();

private:
    // The whole file: the mark, then the text, as UTF-16LE bytes.
    static std::string BuildProfilesFile();
    // The slots whose stored name the name rules changed.
    std::array<bool, kProfileSlots> nameChanged{};

    ProfileState* ReadingState();
    SetProgress* ReadingSet();
    void KeepChangedNamesApart();
};
