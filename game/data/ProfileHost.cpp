/*
 * Gives callers one current host: the installed one, or a static default while none is installed.
 * Only a pointer is held, so an installed host must be replaced before it is destroyed.
 */
#include "game/data/ProfileHost.h"

#include "framework/PathUtils.h"
#include "framework/ZarnAppBase.h"

namespace {

ProfileHost gDefaultHost;
ProfileHost* gHost = nullptr;

} // namespace

ProfileHost::~ProfileHost() = default;

std::string ProfileHost::GetProfilesFolder()
{
    std::string folder = GetAppDataFolder();
    if (!folder.empty())
        MakeDirectories(folder);
    return folder;
}

void ProfileHost::SetPlayerName(const std::wstring& name) { playerName = name; }

bool ProfileHost::IsScreenSaver() { return gZarnApp && gZarnApp->isScreenSaver; }

ProfileHost* GetProfileHost() { return gHost ? gHost : &gDefaultHost; }

void SetProfileHost(ProfileHost* host) { gHost = host; }
