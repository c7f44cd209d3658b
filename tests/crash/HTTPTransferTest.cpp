/*
 * Checks the crash upload without its windows: how an address is split, how the multipart request
 * is put together, and which result and content a transfer ends with for a given reply. A transfer
 * takes its address from gCrashUploadHost and works on a thread of its own, so a test sets that
 * global first, sends the request and waits for the end before it reads the outcome. Where a reply
 * is needed, a local server hands out fixed bytes and keeps what it received for comparison.
 */
#include "tests/crash/LocalServer.h"

#include "crash/CrashUpload.h"
#include "crash/CrashWindows.h"
#include "crash/CrashReport.h"
#include "crash/HTTPTransfer.h"
#include "framework/Buffer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace {

// Restores the upload globals every test here changes.
class UploadGlobals : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Needed for the test that goes through UploadCrashReport, which uses the global transfer;
        // the other transfers here are local to their tests.
        gHTTPTransfer.Reset();
        gCrashUploadHost.clear();
        gCrashAppInfo = CrashAppInfo();
        gUserText.clear();
        gErrorTitle.clear();
        gErrorText.clear();
        gDemoFileName.clear();
        gDemoFilePresent = false;
    }
};

// Blocks until the worker has ended, so the caller can read both the result and the content
// afterwards. gCrashUploadHost must be set before the call.
int RunTransfer(HTTPTransfer& transfer, const std::string& request = "GET / HTTP/1.1\r\n\r\n")
{
    transfer.SendRequest(request);
    transfer.WaitFinished();
    return transfer.GetResult();
}

TEST(UploadUrl, SplitsHostAndPort)
{
    // What stands before "//" is dropped and the host ends at the next slash or colon, so
    // "scheme//name:8080/x" gives name and 8080. Without a port it is 80. A port that is not a
    // number, or one like 70000 that is above 65535, becomes 0, and an empty address gives an
    // empty host.
    struct Case {
        const char* url;
        const char* host;
        int port;
    } cases[] = {
        {"scheme//name:8080/x", "name", 8080},  {"reports.example", "reports.example", 80},
        {"http://a.b/c/d", "a.b", 80},          {"10.0.0.7:99", "10.0.0.7", 99},
        {"h:abc", "h", 0},                      {"h:70000", "h", 0},
        {"", "", 80},
    };
    for (const Case& c : cases) {
        std::string host;
        // No case expects -1, so a port that was never written shows up as a failure.
        int port = -1;
        SplitUploadUrl(c.url, &host, &port);
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

TEST(UploadRequest, MultipartBodyByteForByte)
{
    // Inside the body the boundary gets two more dashes in front, and the closing line another two
    // behind it.
    const std::string b = "---------------------------7d3e1f30eec";
    // The length is given because the literal holds a zero byte, where the string would otherwise
    // end after "demo". The attachment must pass through with that byte intact.
    const std::string attachment("demo\0data", 9);
    // The extra fields are passed with zeta first but come out sorted by name, ahead of the five
    // fixed parts. The attachment comes last.
    const std::string request = BuildCrashUploadRequest("scheme//name:8080/x", {{"zeta", "last"}, {"alpha", "first"}},
                                                        "Ovelindra 3", "v1.1", "it froze", "Exception at 0002:00000234",
                                                        "report\r\ntext", &attachment);
    const std::string body = "--" + b + "\r\nContent-Disposition: form-data; name=\"alpha\"\r\n\r\nfirst\r\n" +
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"zeta\"\r\n\r\nlast\r\n" +
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"prod\"\r\n\r\nOvelindra 3\r\n" +
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\nv1.1\r\n" +
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"usertext\"\r\n\r\nit froze\r\n" +
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"errortitle\"\r\n\r\n" +
                             "Exception at 0002:00000234\r\n" +
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"errortext\"\r\n\r\nreport\r\ntext\r\n" +
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"kivrel.dmo\"\r\n" +
                             "Content-Type: application/octet-stream\r\n\r\n" + attachment + "\r\n" +
                             "--" + b + "--\r\n";
    // Counted by hand: a plain part is 87 bytes plus its name and value (726 for the seven),
    // the attachment part 158 plus its 9 bytes, the closing line 44.
    ASSERT_EQ(body.size(), 937u);
    // The path /x of the address is not used: the request line has a path of its own, and only
    // name and port reach the Host line. Content-Length counts the body alone, from the first
    // boundary on.
    const std::string expected = "POST /plenar_error.php HTTP/1.1\r\n"
                                 "Content-Type: multipart/form-data; boundary=" + b + "\r\n"
                                 "User-Agent: Mozilla/4.0 (compatible; kivrel)\r\n"
                                 "Host: name:8080\r\n"
                                 "Content-Length: 937\r\n"
                                 "Connection: close\r\n"
                                 "\r\n" + body;
    EXPECT_EQ(request, expected);

    // Without fields or attachment: the five fixed parts and the closing line; port 80 unnamed.
    const std::string plain = BuildCrashUploadRequest("reports.example/x", {}, "P", "V", "", "T", "E", nullptr);
    EXPECT_NE(plain.find("\r\nHost: reports.example\r\n"), std::string::npos);
    const std::string plainBody = plain.substr(plain.find("\r\n\r\n") + 4);
    EXPECT_NE(plain.find("Content-Length: " + std::to_string(plainBody.size()) + "\r\n"), std::string::npos);
    // The closing line is the boundary plus six characters, two dashes on each side and the line
    // break: 38 + 6 = 44. Starting that far from the end means that nothing follows it.
    EXPECT_EQ(plainBody.rfind("--" + b + "--\r\n"), plainBody.size() - b.size() - 6);
    size_t parts = 0;
    for (size_t at = plainBody.find("Content-Disposition"); at != std::string::npos;
         at = plainBody.find("Content-Disposition", at + 1))
        ++parts;
    // The user text is empty here but still gets its part, so the count stays at five.
    EXPECT_EQ(parts, 5u);
}

TEST_F(UploadGlobals, ResultsAgainstALocalServer)
{
    // A 200 is done only when its body reaches its end: a length of 5 keeps "thank" of
    // "thanksEXTRA", and without a length the end of the connection counts. Chunk sizes may have
    // spaces around them, and one that is not hexadecimal ends the body as if it were the last. A
    // body cut short fails but keeps what arrived. Any other status, or a status line that cannot
    // be read, leaves the content empty.
    struct Case {
        const char* name;
        std::string response;
        int result;
        const char* content;
    } cases[] = {
        {"200 with a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nthanksEXTRA", kTransferDone, "thank"},
        {"HTTP/1.0 200 passes", "HTTP/1.0 200 OK\r\n\r\nold style body", kTransferDone, "old style body"},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", kTransferNotFound, ""},
        {"301", "HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\n", kTransferBadStatus, ""},
        {"500", "HTTP/1.1 500 Oops\r\n\r\n", kTransferBadStatus, ""},
        {"chunked 200 is joined without size lines",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n 6 \r\n world\r\n0\r\n\r\n", kTransferDone,
         "hello world"},
        {"a size line that is not hexadecimal ends the body",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\nignored", kTransferDone, "abc"},
        {"a body shorter than its length fails", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort",
         kTransferSocketFailed, "short"},
        {"a chunked body cut off fails", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhalf",
         kTransferSocketFailed, "half"},
        {"no status line fails", "garbage\r\n\r\nbody", kTransferBadStatus, ""},
        {"a short status line fails", "HTTP/1.1 2\r\n\r\n", kTransferBadStatus, ""},
        {"nothing at all fails", "", kTransferBadStatus, ""},
    };
    for (const Case& c : cases) {
        LocalServer server(c.response);
        gCrashUploadHost = server.Url();
        HTTPTransfer transfer;
        EXPECT_EQ(RunTransfer(transfer, "POST /x HTTP/1.1\r\nContent-Length: 4\r\n\r\nbody"), c.result) << c.name;
        EXPECT_EQ(transfer.content, c.content) << c.name;
        // The request must arrive unchanged in every case, also where the reply is a failure or
        // empty.
        EXPECT_EQ(server.Received(), "POST /x HTTP/1.1\r\nContent-Length: 4\r\n\r\nbody") << c.name;
        EXPECT_EQ(transfer.port, server.Port()) << c.name;
    }
}

// A body of the given size, each kilobyte numbered, so a kept part shows where it came from.
std::string LargeBody(size_t size)
{
    std::string body;
    body.reserve(size);
    // Each block is its number padded with dots to 1024 bytes: "0" with 1023 dots, "1000" with
    // 1020. The last block may go past the size and is cut off after the loop.
    for (size_t kilobyte = 0; body.size() < size; ++kilobyte)
        body += std::to_string(kilobyte) + std::string(1024 - std::to_string(kilobyte).size(), '.');
    body.resize(size);
    return body;
}

// Puts the body into the chunked form: each part follows a line with its size, and a chunk of size
// zero ends it. The chunk size must be above zero, or the loop would not advance.
std::string Chunked(const std::string& body, size_t chunk)
{
    std::string text;
    for (size_t at = 0; at < body.size(); at += chunk) {
        const std::string part = body.substr(at, chunk);
        char size[16];
        // Sizes are written in hexadecimal, so a part of 100000 bytes gets the line "186a0". The
        // last part is shorter and gets its own size.
        std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
        text += size + part + "\r\n";
    }
    return text + "0\r\n\r\n";
}

TEST_F(UploadGlobals, OnlyTheStartOfALargeResponseIsKept)
{
    const std::string body = LargeBody(8 << 20);
    // The kept part is 4096 bytes, blocks 0 to 3 of the 8192 in the body, and dropping the rest
    // still counts as done. A header line that never ends fails even though the status was 200,
    // while an endless chunk size line ends the body before any data, so that transfer is done
    // with nothing kept.
    struct Case {
        const char* name;
        std::string response;
        int result;
        std::string content;
    } cases[] = {
        {"with a length", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
         kTransferDone, body.substr(0, 4096)},
        {"to the end of the connection", "HTTP/1.1 200 OK\r\n\r\n" + body, kTransferDone, body.substr(0, 4096)},
        {"in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(body, 100000), kTransferDone,
         body.substr(0, 4096)},
        {"a header line without end", "HTTP/1.1 200 OK\r\nX-Filler: " + body, kTransferBadStatus, ""},
        {"a chunk size line without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + body,
         kTransferDone, ""},
    };
    for (const Case& c : cases) {
        LocalServer server(c.response, 65536);
        gCrashUploadHost = server.Url();
        HTTPTransfer transfer;
        EXPECT_EQ(RunTransfer(transfer), c.result) << c.name;
        EXPECT_EQ(transfer.content.size(), c.content.size()) << c.name;
        // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of content; the
        // size check above tells how much was kept.
        EXPECT_TRUE(transfer.content == c.content) << c.name;
    }
}

TEST(UploadMemoryDeathTest, AStreamedResponseTakesNoMemoryToSpeakOf)
{
    // Run in a process of its own, so its peak use is this transfer's alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The server and its 32 MB reply exist before the first reading, so the difference leaves them
    // out. ru_maxrss is the peak so far, in kilobytes on Linux, and may grow by less than 8 *
    // 1024, which is 8 MB. The child reports through its exit code, and its line on stderr must
    // match the pattern, which also requires kTransferDone to be 0. The host is set in the child
    // only, so nothing has to be restored here.
    EXPECT_EXIT(
        {
            LocalServer server("HTTP/1.1 200 OK\r\n\r\n" + LargeBody(32 << 20), 65536);
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            gCrashUploadHost = server.Url();
            HTTPTransfer transfer;
            const int result = RunTransfer(transfer);
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            const long grownKilobytes = after.ru_maxrss - before.ru_maxrss;
            std::fprintf(stderr, "result %d, grown by %ld kB\n", result, grownKilobytes);
            std::exit(result == kTransferDone && grownKilobytes < 8 * 1024 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "result 0, grown by");
}

TEST_F(UploadGlobals, FailuresBeforeAnyResponse)
{
    const int port = UnusedLocalPort();
    struct Case {
        const char* name;
        std::string url;
        int result;
    } cases[] = {
        {"refused connection", "127.0.0.1:" + std::to_string(port), kTransferConnectFailed},
        {"name that does not resolve", "no-such-host.invalid", kTransferNoHost},
        {"no host at all", "http:///path", kTransferNoHost},
        {"port that is not a number", "127.0.0.1:http", kTransferConnectFailed},
    };
    for (const Case& c : cases) {
        gCrashUploadHost = c.url;
        HTTPTransfer transfer;
        EXPECT_EQ(RunTransfer(transfer), c.result) << c.name;
    }
}

TEST_F(UploadGlobals, AbortEndsTheTransferAndResetAllowsARetry)
{
    LocalServer silent("", 7, false);
    gCrashUploadHost = silent.Url();
    HTTPTransfer transfer;
    transfer.SendRequest("POST / HTTP/1.1\r\n\r\n");
    // Gives the worker time to get under way. The server stays silent, so the transfer cannot
    // finish by itself and must still be running after the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(transfer.GetResult(), kTransferRunning);
    transfer.Abort();
    transfer.WaitFinished();
    EXPECT_EQ(transfer.GetResult(), kTransferAborted);
    EXPECT_EQ(transfer.threadStarted.load(), 0);

    // An abort also holds for requests made later, so the retry would end as aborted without this
    // call.
    transfer.Reset();
    EXPECT_EQ(transfer.GetResult(), kTransferIdle);
    LocalServer working("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    gCrashUploadHost = working.Url();
    EXPECT_EQ(RunTransfer(transfer), kTransferDone);
    EXPECT_EQ(transfer.content, "ok");
}

TEST_F(UploadGlobals, AbortWithoutAWorkerIsReportedAndHoldsForTheNextRequest)
{
    LocalServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    gCrashUploadHost = server.Url();
    HTTPTransfer transfer;
    EXPECT_EQ(transfer.GetResult(), kTransferIdle);
    // There is no worker that could notice the abort, yet the result must change at once from idle
    // to aborted.
    transfer.Abort();
    EXPECT_EQ(transfer.GetResult(), kTransferAborted);
    // The request made after the abort does not undo it.
    EXPECT_EQ(RunTransfer(transfer), kTransferAborted);
    // The server had "ok" ready, so empty content shows that none of its reply was taken over.
    EXPECT_EQ(transfer.content, "");
}

TEST_F(UploadGlobals, AttachmentIsReadWholeAndAMissingOneIsRefused)
{
    // A zero byte, 0xFF and a line break would be lost or changed by reading the file as text. The
    // length of 12 is given so that the zero byte does not end the string.
    const std::string bytes("demo\0\xFF\r\ndata", 12);
    ASSERT_TRUE(ovltest::WriteFile("replay.dmo", bytes));
    gDemoFileName = "replay.dmo";
    Buffer buffer;
    EXPECT_TRUE(ReadDemoFileToBuffer(&buffer));
    ASSERT_EQ(buffer.GetDataLen(), 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), 12), bytes);
    gDemoFileName = "no-such.dmo";
    EXPECT_FALSE(ReadDemoFileToBuffer(&buffer));
    EXPECT_EQ(buffer.GetDataLen(), 12); // left as it was
}

TEST_F(UploadGlobals, UploadThreadSendsTheReportToTheServer)
{
    LocalServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    gCrashUploadHost = "http://127.0.0.1:" + std::to_string(server.Port());
    gCrashAppInfo.present = true;
    gCrashAppInfo.productName = "Ovelindra 3";
    gCrashAppInfo.productVersion = "v1.1";
    gUserText = "clicked the map";
    gErrorTitle = "Exception at 0002:00000234";
    gErrorText = "Exception: Access Violation\r\n";
    // The report is taken from the globals set above and sent by the global transfer, so the wait
    // has to be on gHTTPTransfer before the result or the received bytes are read.
    UploadCrashReport(nullptr);
    gHTTPTransfer.WaitFinished();
    EXPECT_EQ(gHTTPTransfer.GetResult(), kTransferDone);
    const std::string received = server.Received();
    // No demo file is set, so the expected request has no attachment, and no extra fields are
    // expected either.
    EXPECT_EQ(received, BuildCrashUploadRequest(gCrashUploadHost, {}, "Ovelindra 3", "v1.1", "clicked the map",
                                                gErrorTitle, gErrorText, nullptr));
    // Both sides of the comparison above come from the same builder and would share a wrong Host
    // line, so that line is checked on its own. The port is named because it is not 80.
    EXPECT_NE(received.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos);
}

} // namespace
