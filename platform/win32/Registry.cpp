/*
 * Keeps a per-user settings tree in one text file per product folder, with a copy in memory. A
 * handle holds only a folder and a key path; the open, create, set and query calls resolve it,
 * take gMutex and go through Refresh, which reads the file again when its stamp has changed.
 * Record alters the copy and queues a Change, and Flush later takes the lock file, refreshes and
 * replaces the file by rename. Flushes come from RegFlushKey, RegCloseKey, FlushRegistry and
 * normal process exit. Resolve and NewHandle lock gMutex themselves, so call them without holding
 * it.
 */
#include "platform/win32/Registry.h"
#include "platform/win32/Debug.h"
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

// The file limit is 16 MiB and the value limit 1 MiB. A file above its limit is moved aside
// unread, and a larger value is refused when it is set.
const size_t kMaxFileBytes = 16u << 20;
const DWORD kMaxValueBytes = 1u << 20;

std::string Lower(const std::string& text)
{
    // Folds ASCII letters only and ignores the locale, so the map keys built from a name do not
    // depend on the program's language settings.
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
    // The map keys are lower case for look-up; this spelling is what goes back into the file, so
    // the case the user chose survives a rewrite.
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
// A handle is the address of a heap OpenKey. It is dereferenced only after being found in this
// set, so a closed or made-up handle is refused without reading its memory.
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
    // Empty components are dropped, so "\A\\B\" gives A and B and names the same key as "A\B".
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
    // These names become folders on disk, so a slash or ".." would lead outside the configuration
    // folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Resolves key + subKey into an open key; false when the path lies outside what exists here.
bool Resolve(HKEY key, LPCSTR subKey, OpenKey* out)
{
    // From the current-user root, "Software\Acme\Tool\View" gives the folder Acme/Tool under the
    // configuration home and the key path "View". Fewer than three components name no store. Below
    // an open handle, the components are simply appended to the handle's own path.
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
    // Taken here because the handle set is read, so a caller that already holds gMutex would
    // deadlock.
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
    // The handle owns this copy until RegCloseKey deletes it. Nothing ties it to an entry in the
    // store, so it stays usable when the store is read again.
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
    // The unsigned type matters: with a signed char, bytes from 0x80 up would compare below 0x20
    // and be escaped as control characters.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Values are stored one per line, so a raw line feed would split one. A terminating
            // NUL counted in a string's size is written as \x00 and comes back on reading. The
            // buffer fits the four characters and the end mark.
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
        // pos now stands just past the closing quote, which lets the callers check what follows:
        // '=' after a name, ']' after a section, or the end of the line after a string value.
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
    // The text ended before a closing quote, as in a line cut short; out may already hold part of
    // the string.
    return false;
}

std::string Serialize(const Store& store)
{
    std::ostringstream out;
    out << "# Settings store; written by the program, replaced whole on every change.\n";
    // Keys without values still get their section line, so a key that was only created is found
    // again after a restart. The maps are sorted, so equal stores give equal text.
    for (const auto& entry : store) {
        out << "[\"" << Escape(entry.second.path) << "\"]\n";
        for (const auto& v : entry.second.values) {
            const Value& value = v.second;
            out << '"' << Escape(value.name) << "\"=";
            // A REG_DWORD whose size is not 4 falls through to the hex form, which keeps its type
            // and exact bytes. A proper one holding 10 is written as dword:0000000a.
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
    // compare with a length stops at the end of a shorter text, so a line with too few characters
    // just fails to match.
    if (rest.compare(0, 6, "dword:") == 0) {
        std::string digits = rest.substr(6);
        // Exactly eight digits fill 32 bits, so the sum below cannot overflow.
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
        // Anything after the closing quote makes the line damaged, not partly accepted.
        return Unquote(rest, p, &value->bytes) && p == rest.size();
    }
    if (rest.compare(0, 4, "hex(") == 0) {
        size_t close = rest.find("):");
        // A close of 4 means nothing stands between the brackets, as in "hex():".
        if (close == std::string::npos || close == 4)
            return false;
        std::string type = rest.substr(4, close - 4);
        // Ten digits cover the largest 32-bit number and always fit strtoull's 64 bits, so only
        // the range check after it is needed.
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
        // Two digits make one byte: "0aff" gives 0x0a and 0xff. The even-length check above keeps
        // hex[i + 1] inside the text.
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

// Reads the text line by line: every well-formed value is kept; a damaged line is skipped
// and its number noted (values under a damaged section line are skipped with it, since
// their key is unknown). Lines may end in CR LF when the file was edited by hand.
void Parse(const std::string& text, Store* store, std::vector<size_t>* badLines)
{
    store->clear();
    badLines->clear();
    std::istringstream in(text);
    std::string line;
    Key* current = nullptr;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t pos = 1;
            std::string path;
            // The length is tested before line[pos] is read, and it also refuses text after the
            // bracket.
            if (!Unquote(line, pos, &path) || pos + 1 != line.size() || line[pos] != ']') {
                badLines->push_back(number);
                current = nullptr;
                continue;
            }
            // A section that appears twice continues the same key, with the later spelling of its
            // path. Pointers to map elements survive later insertions, so current stays valid.
            Key& key = (*store)[Lower(path)];
            key.path = path;
            current = &key;
            continue;
        }
        Value value;
        if (!current || !ParseValue(line, &value)) {
            badLines->push_back(number);
            continue;
        }
        // When a name appears twice in a key, in whatever case, the later line wins.
        current->values[Lower(value.name)] = value;
    }
}

std::string StorePath(const std::string& folder) { return folder + "/settings.reg"; }

// What identifies one version of the file: a write by any process changes it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec changed = {};
    struct timespec modified = {};
    bool operator==(const FileStamp& o) const
    {
        // The size alone would miss an edit of equal length. A replacement by rename normally
        // brings another inode, and an edit in place moves the change time even if the
        // modification time is set back.
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    // A missing file yields the default stamp. Two of those compare equal, so a store that has no
    // file yet is not reloaded on each call.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.changed = st.st_ctim;
    stamp.modified = st.st_mtim;
    return stamp;
}

// A change made here and not yet in the file: a key made, or a value set.
struct Change {
    std::vector<std::string> path;
    // When false, the change only makes the key and value is ignored.
    bool hasValue = false;
    Value value;
};

// One store as this process sees it: the file as last read or written, with this process's
// unwritten changes on top.
struct Cached {
    Store store;
    bool loaded = false;
    FileStamp stamp;
    std::vector<Change> pending;
    bool rewrite = false; // the file holds damaged lines: replace it with the clean form
    // Set at the first failed save and cleared by the next good one, so a lasting fault gives one
    // message instead of one per key closed.
    bool failureReported = false;
};

std::map<std::string, Cached> gStores; // by folder; guarded by gMutex

// Keeps the damaged file as settings.reg.bak, or the first free settings.reg.bak.N when an
// earlier backup exists: a backup is never replaced, so the user's first damage stays there.
// settings.reg.bak, then settings.reg.bak.1, .2, ...
std::string BackupName(const std::string& path, int n)
{
    // n is 0 for the plain ".bak" name; the callers count up to 99, which gives a hundred names
    // per store.
    std::string name = path + ".bak";
    if (n) {
        name += '.';
        name += std::to_string(n);
    }
    return name;
}

void KeepBackup(const std::string& path, const std::string& bytes)
{
    for (int n = 0; n < 100; ++n) {
        std::string backup = BackupName(path, n);
        // A copy, not a link: an editor that writes the store in place would change a link too.
        int fd = open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // O_EXCL makes testing for a free name and claiming it one step. A taken name moves on
            // to the next; other errors, such as a read-only folder, would hit every name, so the
            // search ends.
            if (errno == EEXIST)
                continue;
            break;
        }
        bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        // The call stands left of && so that fsync and close run even after an earlier failure;
        // otherwise the descriptor would leak.
        ok = fsync(fd) == 0 && ok;
        ok = close(fd) == 0 && ok;
        if (ok) {
            platform::ReportProblem("settings store " + path + ": damaged version kept as " + backup);
            return;
        }
        // Removes the incomplete copy, so that it neither passes for a backup nor uses up a name.
        unlink(backup.c_str());
        break;
    }
    platform::ReportProblem("settings store " + path + ": no backup of the damaged version could be kept");
}

// Moves a store that cannot be read at all out of the way, under the first free backup name.
void MoveAside(const std::string& path)
{
    for (int n = 0; n < 100; ++n) {
        std::string backup = BackupName(path, n);
        // link fails when the target name exists, whereas rename would overwrite an older backup.
        // The original name is removed only after the second one is in place.
        if (link(path.c_str(), backup.c_str()) == 0) {
            unlink(path.c_str());
            platform::ReportProblem("settings store " + path + ": kept as " + backup);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    platform::ReportProblem("settings store " + path + ": it could not be kept aside");
}

// Enters the key and its parents; true when the key itself was new.
bool AddKey(Store& store, const std::vector<std::string>& path)
{
    bool created = false;
    // For A\B this enters the product key itself (n = 0), then A, then A\B. Only the last round
    // can set created to true, so newly made parents do not count.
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

void Apply(Store& store, const Change& change)
{
    // Comes first so that a value still finds its key, with all parents, if the file just read
    // does not contain it.
    AddKey(store, change.path);
    if (change.hasValue)
        store[Lower(Join(change.path))].values[Lower(change.value.name)] = change.value;
}

// Reads the file when it changed since this process last saw it (or was never read), and
// lays this process's pending changes over it. Caller holds gMutex.
Cached& Refresh(const std::string& folder)
{
    // The first use of a folder creates an empty, unloaded entry. Map references stay valid as
    // other folders are added.
    Cached& cached = gStores[folder];
    std::string path = StorePath(folder);
    FileStamp stamp = StampOf(path);
    if (cached.loaded && stamp == cached.stamp)
        return cached;
    cached.loaded = true;
    // The stamp was taken before the content is read. If another process writes in between, the
    // next stamp differs and the file is read again, instead of old text passing as current.
    cached.stamp = stamp;
    cached.store.clear();
    cached.rewrite = false;
    if (!stamp.exists)
        return cached;
    struct stat st;
    bool regular = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string text;
    bool whole = false;
    if (regular && static_cast<size_t>(st.st_size) <= kMaxFileBytes) {
        // O_NONBLOCK keeps the open from hanging if the path has turned into a FIFO since the
        // check above.
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            char buffer[65536];
            ssize_t n;
            whole = true;
            while ((n = read(fd, buffer, sizeof(buffer))) != 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                // The size is checked again while reading, because the file may have grown since
                // stat. A negative n is caught first, so the cast never sees it.
                if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
                    whole = false;
                    break;
                }
                text.append(buffer, static_cast<size_t>(n));
            }
            close(fd);
        }
    }
    if (!regular) {
        platform::ReportProblem("settings store " + path + " is not a regular file; it is not read");
    } else if (!whole) {
        platform::ReportProblem("settings store " + path + " is too large or unreadable; its values are not used");
        MoveAside(path);
    } else {
        std::vector<size_t> bad;
        Parse(text, &cached.store, &bad);
        if (!bad.empty()) {
            std::string lines;
            // Names at most five lines: seven damaged lines from 3 to 9 read "3, 4, 5, 6, 7 and 2
            // more".
            for (size_t i = 0; i < bad.size() && i < 5; ++i)
                lines += (i ? ", " : "") + std::to_string(bad[i]);
            if (bad.size() > 5)
                lines += " and " + std::to_string(bad.size() - 5) + " more";
            platform::ReportProblem("settings store " + path + ": damaged line" + (bad.size() > 1 ? "s " : " ") +
                                    lines + " skipped, the other values kept");
            // Copied from the text in memory, and done before rewrite is set, because the next
            // flush replaces the file and drops the damaged lines.
            KeepBackup(path, text);
            cached.rewrite = true;
        }
    }
    // Replayed in the order they were made, so of two settings of the same value the later one
    // wins.
    for (const Change& change : cached.pending)
        Apply(cached.store, change);
    return cached;
}

void MakeFolders(const std::string& path)
{
    // For "/a/b" this makes "/a" and then "/a/b". Results are ignored since most folders exist
    // already; a real failure shows when the lock file is opened.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0700);
}

// Holds the store's write lock (between processes) for its lifetime. A lock another process
// keeps for longer than a few seconds is reported as in the way instead of waited for.
class StoreLock {
public:
    explicit StoreLock(const std::string& folder)
    {
        MakeFolders(folder);
        // The lock sits on a file of its own because settings.reg is replaced by rename: a lock on
        // that file would stay with the old inode, and another process could lock the new one at
        // the same time.
        fd_ = open((folder + "/settings.reg.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = std::strerror(errno);
            return;
        }
        // Tries without blocking, with 10 ms between attempts, so it gives up after 300 waits,
        // about three seconds. Errors other than a busy lock or an interrupted call end it at
        // once.
        for (int attempt = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; ++attempt) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || attempt >= 300) {
                error_ = errno == EWOULDBLOCK ? "another process holds its lock" : std::strerror(errno);
                close(fd_);
                fd_ = -1;
                return;
            }
            usleep(10000);
        }
    }
    ~StoreLock()
    {
        // Closing the descriptor releases the flock. The lock file itself stays on disk for the
        // next writer.
        if (fd_ >= 0)
            close(fd_);
    }
    // Must be checked before writing, since the constructor reports failure only through this and
    // error().
    bool held() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

bool WriteAtomically(const std::string& folder, const Store& store, std::string* error)
{
    std::string path = StorePath(folder);
    // In the same folder, so the rename stays within one file system and is atomic: Refresh reads
    // without the file lock and sees either the old text or the new one. The fixed name needs the
    // StoreLock that Flush holds, or two writers would share it.
    std::string temp = path + ".tmp";
    std::string text = Serialize(store);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text; done moves on by what was accepted and the loop
        // sends the rest.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? std::strerror(errno) : "nothing written";
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so a crash should not leave the real name on a
    // file whose content never arrived.
    bool ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Writes this process's changes into the file, merged with what other processes wrote
// meanwhile. Caller holds gMutex. A failure is reported once per store and the changes stay
// pending, so a later flush may still save them.
LONG Flush(const std::string& folder)
{
    Cached& cached = gStores[folder];
    // With nothing to save, neither the folder nor the lock file is created.
    if (cached.pending.empty() && !cached.rewrite)
        return ERROR_SUCCESS;
    StoreLock lock(folder);
    std::string error = lock.error();
    if (lock.held()) {
        // Reads again only once the lock is held, so no process that respects the lock can write
        // between this read and the replacement.
        Cached& current = Refresh(folder);
        if (WriteAtomically(folder, current.store, &error)) {
            current.pending.clear();
            current.rewrite = false;
            // Takes our own write as already seen; otherwise the next Refresh would parse the file
            // just written.
            current.stamp = StampOf(StorePath(folder));
            current.failureReported = false;
            return ERROR_SUCCESS;
        }
    }
    if (!cached.failureReported) {
        cached.failureReported = true;
        platform::ReportProblem("settings could not be saved to " + StorePath(folder) + ": " + error);
    }
    return ERROR_ACCESS_DENIED;
}

void FlushAll()
{
    std::lock_guard<std::mutex> lock(gMutex);
    // The folder already has its entry, so the look-up inside Flush inserts nothing while this
    // loop runs.
    for (auto& entry : gStores)
        Flush(entry.first);
}

// Unsaved changes reach the file when the process ends normally.
void EnsureExitFlush()
{
    static std::once_flag once;
    // Exit handlers run in reverse order with the destructors of globals. Registering at the first
    // change, when gStores already exists, makes the flush run before gStores is destroyed.
    std::call_once(once, [] { std::atexit(FlushAll); });
}

void Record(Cached& cached, Change change)
{
    // Caller holds gMutex. The copy is changed at once, so later queries in this process see the
    // value, while the file waits for a flush; many settings in a row thus cost one write.
    EnsureExitFlush();
    Apply(cached.store, change);
    cached.pending.push_back(std::move(change));
}

} // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey open;
    // A path that cannot lie in a store is reported as a missing key under the root, but under any
    // other key the handle itself is at fault. The access rights are not kept, so a key opened for
    // reading can also be written.
    if (!Resolve(key, subKey, &open))
        return key == HKEY_CURRENT_USER ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    {
        // The inner block ends the lock before NewHandle, which takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(gMutex);
        if (!Refresh(open.folder).store.count(Lower(Join(open.path))))
            return ERROR_FILE_NOT_FOUND;
    }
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
    bool created;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        Cached& cached = Refresh(open.folder);
        // Looked up before Record adds the key, since it decides the disposition afterwards. An
        // existing key queues no change, so opening it this way causes no write.
        created = !cached.store.count(Lower(Join(open.path)));
        if (created) {
            Change change;
            change.path = open.path;
            Record(cached, std::move(change));
        }
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(open);
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    // Null data is accepted only together with size 0, which stores an empty value.
    if ((!data && size) || size > kMaxValueBytes)
        return ERROR_INVALID_PARAMETER;
    OpenKey open;
    // The root has no store of its own, so values can be set only through an opened key.
    if (key == HKEY_CURRENT_USER || !Resolve(key, nullptr, &open))
        return ERROR_INVALID_HANDLE;
    Change change;
    change.path = open.path;
    change.hasValue = true;
    change.value.name = valueName ? valueName : "";
    change.value.type = type;
    // The bytes are kept exactly as given, with no NUL added or removed, so a query returns the
    // same length.
    change.value.bytes.assign(reinterpret_cast<const char*>(data), size);
    std::lock_guard<std::mutex> lock(gMutex);
    Cached& cached = Refresh(open.folder);
    // A value set to what it holds already changes nothing, so it costs no write.
    auto k = cached.store.find(Lower(Join(open.path)));
    if (k != cached.store.end()) {
        auto v = k->second.values.find(Lower(change.value.name));
        // The name is compared with its case, so setting the same data under another spelling
        // still counts as a change and updates the file.
        if (v != k->second.values.end() && v->second.name == change.value.name && v->second.type == type &&
            v->second.bytes == change.value.bytes)
            return ERROR_SUCCESS;
    }
    Record(cached, std::move(change));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (key == HKEY_CURRENT_USER || !Resolve(key, nullptr, &open))
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(gMutex);
    const Store& store = Refresh(open.folder).store;
    auto k = store.find(Lower(Join(open.path)));
    if (k == store.end())
        return ERROR_FILE_NOT_FOUND;
    auto v = k->second.values.find(Lower(valueName ? valueName : ""));
    if (v == k->second.values.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& value = v->second;
    // Filled in before the size check, so the caller learns the type even when the buffer is too
    // small.
    if (type)
        *type = value.type;
    DWORD length = static_cast<DWORD>(value.bytes.size());
    if (data) {
        // Nothing is copied in this case: a 5-byte value and a 4-byte buffer give size 5 and
        // ERROR_MORE_DATA, after which the caller can retry. With null data, only the length is
        // returned.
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

LONG RegFlushKey(HKEY key)
{
    OpenKey open;
    if (key == HKEY_CURRENT_USER || !Resolve(key, nullptr, &open))
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(gMutex);
    // Saves the whole store of the folder, not just this key, and unlike RegCloseKey passes a
    // failure on to the caller.
    return Flush(open.folder);
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(gMutex);
    auto* open = reinterpret_cast<OpenKey*>(key);
    // Erases by address alone, so an unknown or already closed handle is refused before anything
    // is read through it.
    if (!gOpenKeys.erase(open))
        return ERROR_INVALID_HANDLE;
    // Copied because Flush still needs the folder after the handle is deleted.
    std::string folder = open->folder;
    delete open;
    // A failed write is reported by the flush; closing the handle itself succeeds.
    Flush(folder);
    return ERROR_SUCCESS;
}

namespace platform {
void FlushRegistry() { FlushAll(); }

void ForgetRegistryCache()
{
    std::lock_guard<std::mutex> lock(gMutex);
    // Drops queued changes too, so call FlushRegistry first if they matter. Open handles keep
    // working, as they hold only names, and the next use reads the file again.
    gStores.clear();
}
} // namespace platform
