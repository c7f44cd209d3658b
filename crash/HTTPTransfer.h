#pragma once
// The one HTTP/1.1 request of a crash upload: a small client over the socket stand-in that
// connects, sends and receives on a worker thread of its own. The window thread polls the
// result and may abort; the flags and the result are atomic, the texts belong to the worker
// while it runs.
#include "platform/winsock/Winsock.h"

#include <atomic>
#include <cstdint>
#include <string>

// Results of a transfer.
enum : int {
    kTransferDone = 0,
    kTransferIdle = 1,
    kTransferRunning = 2,
    kTransferNotFound = 3,      // status 404
    kTransferBadStatus = 4,     // another status than 200, or none
    kTransferAborted = 5,
    kTransferSocketFailed = 6,  // no socket, a failed wait, or a cut-off response
    kTransferNoHost = 7,
    kTransferConnectFailed = 8,
    kTransferSendFailed = 9,
};

// The report server setting, [scheme//]host[:port][/path]; empty: no upload is offered.
extern std::string gCrashUploadHost;
extern std::atomic<int> gNextTransferId;

// Splits the server text into the host and the port (80 unless one is named; 0 when the
// named one is not a port number).
void SplitUploadUrl(const std::string& url, std::string* host, int* port);

class HTTPTransfer {
public:
    HTTPTransfer();
    virtual ~HTTPTransfer();

    void SendRequest(const std::string& requestText);
    int GetResult() const { return result.load(); }
    void Abort();
    void Reset();
    void WaitFinished();

    int id = 0;
    winsock::SOCKET socket = 0;
    std::string request;
    std::string url;
    std::string host;
    int port = 80;
    int contentLength = 0;
    std::string content; // the body's first four kilobytes
    std::atomic<uint8_t> threadRunning{0};
    std::atomic<uint8_t> threadStarted{0};
    std::atomic<uint8_t> abortRequested{0};
    std::atomic<uint8_t> aborted{0};
    std::atomic<int> result{kTransferIdle};

private:
    void PrepareTransfer();
    void StartThread();
    static void ThreadProc(void* transfer);
    void Run();
    bool Connect();
    void Receive();
    bool WaitSocket(bool forRead, bool forWrite);
    void Fail(int code);
};

extern HTTPTransfer gHTTPTransfer;
