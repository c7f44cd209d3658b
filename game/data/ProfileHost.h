#pragma once
// What the profiles need of the application: the folder they live in, the player name the
// scripts show, and whether the program runs as a screensaver (nothing is saved then). The
// game's application object installs its own host; the default keeps the profiles in the
// framework's data folder and the name in its own field.
#include <string>

class ProfileHost {
public:
    std::wstring playerName; // the default host's player name

    virtual ~ProfileHost();
    // A folder path ending in a separator; created on demand.
    virtual std::string GetProfilesFolder();
    virtual void SetPlayerName(const std::wstring& name);
    virtual bool IsScreenSaver();
};

ProfileHost* GetProfileHost();
// Null restores the default host; the caller keeps ownership of its host.
void SetProfileHost(ProfileHost* host);
