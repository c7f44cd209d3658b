/*
 * Runs one upload from start to result on a worker thread. SendRequest resets the state, stores
 * the text and starts Run, which opens a non-blocking socket and goes through Connect, a send loop
 * and Receive. Waiting on the socket happens in WaitSocket, which looks at abortRequested between
 * short steps. Fail stores a result code and sets that same flag, so a failure stops the later
 * stages just as Abort does, while the separate aborted flag lets Run tell the two apart at the
 * end. The polling thread reads the outcome through GetResult.
 */
#include "crash/HTTPTransfer.h"

#include "framework/StringUtils.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

#include <algorithm>

namespace {
// A response is read as it comes and only a little of it is kept: the result needs the
// status line and the headers, read a line at a time, and nobody reads the body.
constexpr size_t kKeptContent = 4096;
// Bound on the bytes held while waiting for a line end, so that a server which sends no CR LF
// cannot grow the buffer without limit.
constexpr size_t kLongestLine = 8192;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Appends to the kept body what room is left of the given bytes.
void Keep(std::string& content, const std::string& from, size_t at, size_t count)
{
    // The caller still advances by the full count. With 4000 bytes kept and 256 offered, 96 are
    // appended and the rest is dropped.
    if (content.size() < kKeptContent)
        content.append(from, at, std::min(count, kKeptContent - content.size()));
}

// Decimal digits only, without overflow; false for anything else.
bool ParseDecimal(const std::string& text, int limit, int* value)
{
    // Without this test an empty text would pass as 0.
    if (text.empty())
        return false;
    long long result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // The limit is tested after each digit, so the value stays below ten times the limit plus
        // ten, which a long long holds even for INT32_MAX.
        result = result * 10 + (c - '0');
        if (result > limit)
            return false;
    }
    *value = static_cast<int>(result);
    return true;
}
} // namespace

// Cuts the host out between the "//" (or the start of the text) and the next slash, then takes the
// port off it: "//host:8080/up" gives "host" and 8080.
void SplitUploadUrl(const std::string& url, std::string* host, int* port)
{
    const size_t slashes = url.find("//");
    const size_t start = slashes == std::string::npos ? 0 : slashes + 2;
    const size_t end = url.find('/', start);
    *host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    *port = 80;
    const size_t colon = host->find(':');
    if (colon != std::string::npos) {
        // An empty, zero, non-decimal or too large port, such as "70000" or "80x", becomes 0,
        // which Connect refuses before it tries to connect.
        int named = 0;
        *port = ParseDecimal(host->substr(colon + 1), 65535, &named) && named > 0 ? named : 0;
        host->resize(colon);
    }
}

HTTPTransfer::HTTPTransfer() : id(gNextTransferId++) {}

HTTPTransfer::~HTTPTransfer()
{
    // The worker uses this object until it clears threadStarted, its last write. Waiting on that
    // flag and not on threadRunning keeps the members alive until then.
    Abort();
    while (threadStarted.load())
        Sleep(20);
}

void HTTPTransfer::SendRequest(const std::string& requestText)
{
    // This must come first: it clears the request by way of Reset. The text must then be in place
    // before the worker starts to read it.
    PrepareTransfer();
    request = requestText;
    StartThread();
}

// Only raises flags and does not wait; the worker notices them at its next check. Callers that
// need it finished use WaitFinished.
void HTTPTransfer::Abort()
{
    abortRequested = 1;
    aborted = 1;
    // Without a worker nobody else would ever report the abort.
    int idle = kTransferIdle;
    // The exchange succeeds only from idle, so the result of a finished transfer is not
    // overwritten by a late abort.
    if (!threadStarted.load())
        result.compare_exchange_strong(idle, kTransferAborted);
}

void HTTPTransfer::Reset()
{
    // The strings cleared below are in use by a running worker, so it is stopped and waited for
    // first.
    if (threadStarted.load()) {
        Abort();
        WaitFinished();
    }
    id = gNextTransferId++;
    result = kTransferIdle;
    content.clear();
    url.clear();
    request.clear();
    abortRequested = 0;
    aborted = 0;
}

void HTTPTransfer::WaitFinished()
{
    while (threadRunning.load())
        Sleep(20);
}

void HTTPTransfer::PrepareTransfer()
{
    // An abort asked before the request was made still holds for it.
    const uint8_t abortPending = aborted.load();
    // Reset clears both abort flags, which is why they were read before it and are put back below.
    // It also takes an id, so one SendRequest uses up two.
    Reset();
    id = gNextTransferId++;
    url = gCrashUploadHost;
    abortRequested = abortPending;
    aborted = abortPending;
    // Set before the worker exists: a poller sees the transfer as running at once, and Run turns
    // only this value into done.
    result = kTransferRunning;
    content.clear();
    contentLength = 0;
    SplitUploadUrl(url, &host, &port);
}

void HTTPTransfer::StartThread()
{
    // The worker always starts: a run without one would stay "running" for ever.
    threadRunning = 1;
    // Both flags go up before the thread is made, because Run clears them at its end. Raised
    // afterwards, they could undo the clearing by a quick worker and leave WaitFinished waiting
    // for ever.
    threadStarted = 1;
    // On failure Run never executes, so its closing work, the result and both flags, is done here.
    if (_beginthread(&HTTPTransfer::ThreadProc, 0, this) == static_cast<uintptr_t>(-1)) {
        Fail(kTransferSocketFailed);
        threadStarted = 0;
        threadRunning = 0;
    }
}

void HTTPTransfer::ThreadProc(void* transfer) { static_cast<HTTPTransfer*>(transfer)->Run(); }

// A later code replaces an earlier one, so callers check abortRequested before they add a more
// general failure. The aborted flag stays untouched, which lets the code survive the end of Run.
void HTTPTransfer::Fail(int code)
{
    result = code;
    abortRequested = 1;
}

// Returns true when the socket is ready but also when an abort is pending, so callers must check
// abortRequested before they use the socket. False means that Fail has already been called.
bool HTTPTransfer::WaitSocket(bool forRead, bool forWrite)
{
    if (abortRequested.load())
        return true;
    for (;;) {
        // The sets are built anew on each pass because select overwrites them with what is ready.
        winsock::fd_set readSet;
        winsock::fd_set writeSet;
        winsock::fd_set errorSet;
        winsock::FdZero(&readSet);
        winsock::FdZero(&writeSet);
        winsock::FdZero(&errorSet);
        if (forRead)
            winsock::FdSet(socket, &readSet);
        if (forWrite)
            winsock::FdSet(socket, &writeSet);
        // Winsock reports a failed non-blocking connect in this set, not in the write set.
        winsock::FdSet(socket, &errorSet);
        // A tenth of a second at most passes in one select before the abort flag is looked at
        // again. A timeout leaves the sets empty and the loop goes round.
        const winsock::timeval step{0, 100000};
        const int ready = winsock::select(0, forRead ? &readSet : nullptr, forWrite ? &writeSet : nullptr,
                                          &errorSet, &step);
        if (ready == winsock::SOCKET_ERROR || winsock::FdIsSet(socket, &errorSet)) {
            Fail(kTransferSocketFailed);
            return false;
        }
        if ((forRead && winsock::FdIsSet(socket, &readSet)) || (forWrite && winsock::FdIsSet(socket, &writeSet)))
            return true;
        if (abortRequested.load())
            return true;
    }
}

bool HTTPTransfer::Connect()
{
    // A dotted address is used directly; INADDR_NONE means the text is not one and needs a name
    // lookup.
    uint32_t address = winsock::inet_addr(host.c_str());
    if (address == INADDR_NONE) {
        winsock::addrinfo hints{};
        // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        winsock::addrinfo* found = nullptr;
        if (!host.empty() && winsock::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found)
            address = reinterpret_cast<const winsock::sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        winsock::freeaddrinfo(found);
    }
    if (address == INADDR_NONE) {
        Fail(kTransferNoHost);
        return false;
    }
    if (port <= 0) {
        Fail(kTransferConnectFailed);
        return false;
    }
    winsock::sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = winsock::htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = address;
    if (winsock::connect(socket, reinterpret_cast<const winsock::sockaddr*>(&target), sizeof(target)) == 0)
        return true;
    // Would-block is the normal answer of a connect in progress, and the socket turns writable
    // when it ends. A failed wait has stored the socket code already; here it becomes the connect
    // code.
    if (winsock::WSAGetLastError() != WSAEWOULDBLOCK || !WaitSocket(false, true)) {
        Fail(kTransferConnectFailed);
        return false;
    }
    // The wait may have ended through an abort with no connection made. No code is stored, since
    // Run reports the abort itself.
    if (abortRequested.load())
        return false;
    // A non-blocking connect reports its own failure only through the pending error.
    int error = 0;
    int length = sizeof(error);
    if (winsock::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
        error != 0) {
        Fail(kTransferConnectFailed);
        return false;
    }
    return true;
}

// Each pass consumes one piece of the buffer: a header line, a chunk or a stretch of body. Only
// when a pass has moved nothing does the next one read more, so several lines that arrive together
// are handled without waiting on the socket in between.
void HTTPTransfer::Receive()
{
    std::string buffer;
    size_t position = 0;
    size_t lastPosition = 0;
    bool statusSeen = false;
    bool headerDone = false;
    bool chunked = false;
    bool lengthGiven = false;
    bool chunkOpen = false;
    size_t chunkLeft = 0;
    size_t skipLeft = 0; // the CR LF that closes a chunk, which may arrive later
    bool complete = false;
    bool closed = false;

    while (!abortRequested.load()) {
        if (position == lastPosition) {
            // What was read is done with: only the rest of a line stays.
            buffer.erase(0, position);
            position = 0;
            if (!WaitSocket(true, false) || abortRequested.load())
                break;
            char bytes[256];
            const int received = winsock::recv(socket, bytes, sizeof(bytes), 0);
            if (received < 0) {
                Fail(kTransferSocketFailed);
                break;
            }
            if (received == 0) {
                closed = true;
                break;
            }
            buffer.append(bytes, static_cast<size_t>(received));
        }
        // If this pass ends with position unchanged, the comparison at the top sends the next one
        // to the socket.
        lastPosition = position;

        if (!headerDone) {
            const size_t end = buffer.find("\r\n", position);
            if (end == std::string::npos) {
                if (buffer.size() - position > kLongestLine) {
                    Fail(kTransferBadStatus);
                    break;
                }
                continue;
            }
            const std::string line = buffer.substr(position, end - position);
            position = end + 2;
            if (StartsWith(line, "HTTP/1.")) {
                statusSeen = true;
                // In "HTTP/1.1 200 OK" the three characters from index 9 are "200". A shorter line
                // gives an empty status and fails as a bad one.
                const std::string status = line.size() >= 12 ? line.substr(9, 3) : std::string();
                if (status == "404")
                    Fail(kTransferNotFound);
                else if (status != "200")
                    Fail(kTransferBadStatus);
            } else if (line == "Transfer-Encoding: chunked" ||
                       (StartsWith(line, "Transfer-Encoding: ") && line.substr(19) != "identity")) {
                chunked = true;
            } else if (StartsWith(line, "Content-Length: ")) {
                int length = 0;
                if (!ParseDecimal(line.substr(16), INT32_MAX, &length)) {
                    Fail(kTransferBadStatus);
                    break;
                }
                contentLength = length;
                // Needed because contentLength alone cannot tell a given length of 0 from no
                // length at all.
                lengthGiven = true;
            } else if (line.empty()) {
                headerDone = true;
                if (!statusSeen) {
                    Fail(kTransferBadStatus);
                    break;
                }
                // No body byte will follow, so another wait could last as long as the server keeps
                // the connection open.
                if (!chunked && lengthGiven && contentLength == 0) {
                    complete = true;
                    break;
                }
            }
            continue;
        }

        if (chunked) {
            // If just one of the two bytes has arrived, skipLeft stays 1 and the next read
            // supplies the other before a size line is looked for.
            if (skipLeft > 0) {
                const size_t skipped = std::min(skipLeft, buffer.size() - position);
                position += skipped;
                skipLeft -= skipped;
                if (skipLeft > 0)
                    continue;
            }
            if (!chunkOpen) {
                const size_t end = buffer.find("\r\n", position);
                if (end == std::string::npos) {
                    // A size line that never ends does not parse either.
                    if (buffer.size() - position > kLongestLine) {
                        complete = true;
                        break;
                    }
                    continue;
                }
                // Sizes are hexadecimal, hence the prefix: "1a" opens a chunk of 26 bytes. The
                // closing size "0" fails the test and completes the body.
                int size = 0;
                // A size that does not parse ends the body as the last chunk does.
                if (!StringToInt("0x" + Trim(buffer.substr(position, end - position)), &size) || size <= 0) {
                    complete = true;
                    break;
                }
                position = end + 2;
                chunkOpen = true;
                chunkLeft = static_cast<size_t>(size);
            }
            const size_t take = std::min(chunkLeft, buffer.size() - position);
            if (take == 0)
                continue;
            Keep(content, buffer, position, take);
            position += take;
            chunkLeft -= take;
            if (chunkLeft == 0) {
                chunkOpen = false;
                skipLeft = 2;
            }
        } else if (contentLength > 0) {
            // Never takes more than the announced length; contentLength counts down to what is
            // still missing.
            const size_t take = std::min(static_cast<size_t>(contentLength), buffer.size() - position);
            if (take == 0)
                continue;
            Keep(content, buffer, position, take);
            position += take;
            contentLength -= static_cast<int>(take);
            if (contentLength == 0) {
                complete = true;
                break;
            }
        } else {
            Keep(content, buffer, position, buffer.size() - position);
            position = buffer.size();
        }
    }

    // An abort or an earlier failure has its own code, which the general ones below would
    // overwrite.
    if (abortRequested.load())
        return;
    // A body without a length ends with the server's close; anything else cut short fails.
    if (closed && headerDone && !chunked && !lengthGiven)
        complete = true;
    if (!statusSeen)
        Fail(kTransferBadStatus);
    else if (!complete)
        Fail(kTransferSocketFailed);
}

void HTTPTransfer::Run()
{
    winsock::WSADATA data;
    winsock::WSAStartup(0x0101, &data);
    socket = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == winsock::INVALID_SOCKET) {
        // Zero marks that there is no socket, so the close at the end is skipped.
        socket = 0;
        Fail(kTransferSocketFailed);
    } else {
        // Non-blocking mode leaves waiting for the connection, for room to send and for data to
        // WaitSocket, where an abort can interrupt it.
        unsigned long nonBlocking = 1;
        winsock::ioctlsocket(socket, FIONBIO, &nonBlocking);
    }

    if (!abortRequested.load() && Connect()) {
        while (!request.empty() && !abortRequested.load()) {
            if (!WaitSocket(false, true) || abortRequested.load())
                break;
            const int sent = winsock::send(socket, request.data(), static_cast<int>(std::min<size_t>(request.size(), INT32_MAX)), 0);
            if (sent <= 0) {
                Fail(kTransferSendFailed);
                break;
            }
            // A send may take only part of the text; the rest stays at the front for the next
            // pass.
            request.erase(0, static_cast<size_t>(sent));
        }
        if (!abortRequested.load())
            Receive();
    }

    if (socket) {
        winsock::closesocket(socket);
        socket = 0;
    }
    winsock::WSACleanup();
    // An abort outranks whatever was stored before, even a complete response. Otherwise only a
    // result still at running becomes done, so a failure code stays.
    if (aborted.load())
        Fail(kTransferAborted);
    else {
        int running = kTransferRunning;
        result.compare_exchange_strong(running, kTransferDone);
    }
    // threadStarted must be cleared last: the destructor may finish as soon as it is, and no
    // member may be touched after that.
    threadRunning = 0;
    threadStarted = 0;
}
