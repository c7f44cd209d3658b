#pragma once
// Path and folder utilities. Both '/' and '\\' separate components.
#include <string>

std::string GetFileName(const std::string& path);
std::string GetFileDir(const std::string& path);
std::string RemoveTrailingSlash(const std::string& path);
std::string ResolvePath(std::string path, const std::string& base);
// Creates every folder along the path (private to the user); failures are ignored.
void MakeDirectories(const std::string& path);
// Deletes the folder and everything in it; never follows symbolic links.
bool DeleteTree(const std::string& path);
// Here this makes the file or folder private to the user (0600 or 0700) instead of opening
// it to everyone; true when the path exists and the mode was set.
bool GrantEveryoneAccess(const std::string& path);

// The application-data folder, ending in a separator once set.
extern std::string gAppDataFolder;
std::string GetAppDataFolder();
void SetAppDataFolder(const std::string& folder);
