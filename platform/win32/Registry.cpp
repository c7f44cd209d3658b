#include "platform/win32/Registry.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PathMap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const size_t kMaxFileBytes = 16u << 20;
const DWORD kMaxValueBytes = 1u << 20;

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string bytes;
};

struct Key {
    std::string path; // as first written, components joined by '\'
    std::map<std::string, Value> values; // by lower-case name
};

// One file's keys, by lower-case path relative to the product key ("" is that key itself).
using Store = std::map<std::string, Key>;

// An open key: the store's folder and the path inside it.
struct OpenKey {
    std::string folder;
    std::vector<std::string> path;
};

std::mutex gMutex; // guards gOpenKeys and serialises this process's writers
std::set<OpenKey*> gOpenKeys;

std::string ConfigHome()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config";
}

std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "\\" : "") + parts[i];
    return out;
}

bool SafeFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Resolves key + subKey into an open key; false when the path lies outside what exists here.
bool Resolve(HKEY key, LPCSTR subKey, OpenKey* out)
{
    std::vector<std::string> parts = Split(subKey ? subKey : "");
    if (key == HKEY_CURRENT_USER) {
        if (parts.size() < 3 || Lower(parts[0]) != "software" || !SafeFolderName(parts[1]) ||
            !SafeFolderName(parts[2]))
            return false;
        // Key names ignore case; the folders on disk are found the same way.
        out->folder = platform::MapPath(ConfigHome() + "/" + parts[1] + "/" + parts[2]);
        out->path.assign(parts.begin() + 3, parts.end());
        return true;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    auto* open = reinterpret_cast<OpenKey*>(key);
    if (!gOpenKeys.count(open))
        return false;
    out->folder = open->folder;
    out->path = open->path;
    out->path.insert(out->path.end(), parts.begin(), parts.end());
    return true;
}

HKEY NewHandle(const OpenKey& key)
{
    auto* open = new OpenKey(key);
    std::lock_guard<std::mutex> lock(gMutex);
    gOpenKeys.insert(open);
    return reinterpret_cast<HKEY>(open);
}

// Text form: [" path "] sections, then "name"=dword:XXXXXXXX, "name"=sz:"text" or
// "name"=hex(type):bytes lines.
std::string Escape(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[5];
            std::snprintf(buffer, sizeof(buffer), "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted, escaped string starting at text[pos] (the opening quote).
bool Unquote(const std::string& text, size_t& pos, std::string* out)
{
    if (pos >= text.size() || text[pos] != '"')
        return false;
    ++pos;
    out->clear();
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (pos >= text.size())
            return false;
        char e = text[pos++];
        if (e == '\\' || e == '"') {
            *out += e;
        } else if (e == 'x' && pos + 2 <= text.size() && HexDigit(text[pos]) >= 0 && HexDigit(text[pos + 1]) >= 0) {
            *out += static_cast<char>(HexDigit(text[pos]) * 16 + HexDigit(text[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

std::string Serialize(const Store& store)
{
    std::ostringstream out;
    out << "# Settings store; written by the program, replaced whole on every change.\n";
    for (const auto& entry : store) {
        out << "[\"" << Escape(entry.second.path) << "\"]\n";
        for (const auto& v : entry.second.values) {
            const Value& value = v.second;
            out << '"' << Escape(value.name) << "\"=";
            if (value.type == REG_DWORD && value.bytes.size() == 4) {
                DWORD number;
                std::memcpy(&number, value.bytes.data(), 4);
                char buffer[16];
                std::snprintf(buffer, sizeof(buffer), "dword:%08x", number);
                out << buffer;
            } else if (value.type == REG_SZ) {
                out << "sz:\"" << Escape(value.bytes) << '"';
            } else {
                out << "hex(" << value.type << "):";
                for (unsigned char c : value.bytes) {
                    char buffer[3];
                    std::snprintf(buffer, sizeof(buffer), "%02x", c);
                    out << buffer;
                }
            }
            out << '\n';
        }
    }
    return out.str();
}

bool ParseValue(const std::string& line, Value* value)
{
    size_t pos = 0;
    if (!Unquote(line, pos, &value->name) || pos >= line.size() || line[pos] != '=')
        return false;
    std::string rest = line.substr(pos + 1);
    if (rest.compare(0, 6, "dword:") == 0) {
        std::string digits = rest.substr(6);
        if (digits.size() != 8)
            return false;
        DWORD number = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            number = number * 16 + static_cast<DWORD>(d);
        }
        value->type = REG_DWORD;
        value->bytes.assign(reinterpret_cast<const char*>(&number), 4);
        return true;
    }
    if (rest.compare(0, 3, "sz:") == 0) {
        size_t p = 3;
        value->type = REG_SZ;
        return Unquote(rest, p, &value->bytes) && p == rest.size();
    }
    if (rest.compare(0, 4, "hex(") == 0) {
        size_t close = rest.find("):");
        if (close == std::string::npos || close == 4)
            return false;
        std::string type = rest.substr(4, close - 4);
        if (type.size() > 10 || type.find_first_not_of("0123456789") != std::string::npos)
            return false;
        unsigned long long number = std::strtoull(type.c_str(), nullptr, 10);
        if (number > 0xFFFFFFFFull)
            return false;
        std::string hex = rest.substr(close + 2);
        if (hex.size() % 2)
            return false;
        value->type = static_cast<DWORD>(number);
        value->bytes.clear();
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = HexDigit(hex[i]);
            int lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            value->bytes += static_cast<char>(hi * 16 + lo);
        }
        return true;
    }
    return false;
}

bool Parse(const std::string& text, Store* store)
{
    store->clear();
    std::istringstream in(text);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t pos = 1;
            std::string path;
            if (!Unquote(line, pos, &path) || pos + 1 != line.size() || line[pos] != ']')
                return false;
            Key& key = (*store)[Lower(path)];
            key.path = path;
            current = &key;
            continue;
        }
        Value value;
        if (!current || !ParseValue(line, &value))
            return false;
        current->values[Lower(value.name)] = value;
    }
    return true;
}

std::string StorePath(const std::string& folder) { return folder + "/settings.reg"; }

enum class LoadResult { Missing, Loaded, Damaged };

LoadResult ReadStore(const std::string& folder, Store* store)
{
    store->clear();
    std::string path = StorePath(folder);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return LoadResult::Missing;
    if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxFileBytes)
        return LoadResult::Damaged;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return LoadResult::Damaged;
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), store) ? LoadResult::Loaded : LoadResult::Damaged;
}

void MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0700);
}

// Holds the store's write lock (between processes) for its lifetime.
class StoreLock {
public:
    explicit StoreLock(const std::string& folder, bool create)
    {
        if (create)
            MakeFolders(folder);
        fd_ = open((folder + "/settings.reg.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A damaged store is moved aside once, so nothing is saved over what the user may want back.
void KeepDamagedAside(const std::string& folder)
{
    std::string path = StorePath(folder);
    if (std::rename(path.c_str(), (path + ".bak").c_str()) == 0)
        std::fprintf(stderr, "settings store %s could not be read; kept as %s.bak\n", path.c_str(), path.c_str());
}

// Reads the store for reading only; a damaged one is put aside and reads as empty.
void LoadForReading(const std::string& folder, Store* store)
{
    if (ReadStore(folder, store) != LoadResult::Damaged)
        return;
    std::lock_guard<std::mutex> guard(gMutex);
    StoreLock lock(folder, false);
    if (lock.held() && ReadStore(folder, store) == LoadResult::Damaged)
        KeepDamagedAside(folder);
    store->clear();
}

bool WriteAtomically(const std::string& folder, const Store& store)
{
    std::string path = StorePath(folder);
    std::string temp = path + ".tmp";
    std::string text = Serialize(store);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Loads, changes and writes back the store under its lock.
template <typename Change> LONG Modify(const std::string& folder, Change change)
{
    std::lock_guard<std::mutex> guard(gMutex);
    StoreLock lock(folder, true);
    if (!lock.held())
        return ERROR_ACCESS_DENIED;
    Store store;
    if (ReadStore(folder, &store) == LoadResult::Damaged) {
        KeepDamagedAside(folder);
        store.clear();
    }
    LONG result = change(store);
    if (result != ERROR_SUCCESS)
        return result;
    return WriteAtomically(folder, store) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Enters the key and its parents; true when the key itself was new.
bool AddKey(Store& store, const std::vector<std::string>& path)
{
    bool created = false;
    for (size_t n = 0; n <= path.size(); ++n) {
        std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<long>(n));
        std::string joined = Join(prefix);
        auto it = store.find(Lower(joined));
        if (it == store.end()) {
            store[Lower(joined)].path = joined;
            created = n == path.size();
        }
    }
    return created;
}

} // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey open;
    if (!Resolve(key, subKey, &open))
        return key == HKEY_CURRENT_USER ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    Store store;
    LoadForReading(open.folder, &store);
    if (!store.count(Lower(Join(open.path))))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(open);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) { return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result); }

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey open;
    if (!Resolve(key, subKey, &open))
        return key == HKEY_CURRENT_USER ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
    bool created = false;
    LONG status = Modify(open.folder, [&](Store& store) {
        created = AddKey(store, open.path);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(open);
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if ((!data && size) || size > kMaxValueBytes)
        return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (key == HKEY_CURRENT_USER || !Resolve(key, nullptr, &open))
        return ERROR_INVALID_HANDLE;
    Value value;
    value.name = valueName ? valueName : "";
    value.type = type;
    value.bytes.assign(reinterpret_cast<const char*>(data), size);
    return Modify(open.folder, [&](Store& store) {
        AddKey(store, open.path); // the key may have gone from the file meanwhile
        store[Lower(Join(open.path))].values[Lower(value.name)] = value;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (key == HKEY_CURRENT_USER || !Resolve(key, nullptr, &open))
        return ERROR_INVALID_HANDLE;
    Store store;
    LoadForReading(open.folder, &store);
    auto k = store.find(Lower(Join(open.path)));
    if (k == store.end())
        return ERROR_FILE_NOT_FOUND;
    auto v = k->second.values.find(Lower(valueName ? valueName : ""));
    if (v == k->second.values.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& value = v->second;
    if (type)
        *type = value.type;
    DWORD length = static_cast<DWORD>(value.bytes.size());
    if (data) {
        if (*size < length) {
            *size = length;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value.bytes.data(), length);
    }
    if (size)
        *size = length;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(gMutex);
    auto* open = reinterpret_cast<OpenKey*>(key);
    if (!gOpenKeys.erase(open))
        return ERROR_INVALID_HANDLE;
    delete open;
    return ERROR_SUCCESS;
}
