// The crash-window mode's hand-over: what the environment variable may name.
#include "crash/CrashFilter.h"

#include "crash/CrashHandover.h"
#include "crash/CrashUpload.h"
#include "crash/CrashWindows.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The bytes of a record as the filter writes it.
std::string RecordBytes()
{
    // Zeroed as a whole, padding included, so that the bytes are the same in every run. Magic and
    // size mark it as a record; the exception code is the one reported as an access violation.
    auto handover = std::make_unique<CrashHandover>();
    std::memset(static_cast<void*>(handover.get()), 0, sizeof(CrashHandover));
    std::memcpy(handover->magic, kHandoverMagic, sizeof(kHandoverMagic));
    handover->size = sizeof(CrashHandover);
    handover->exceptionCode = 0xC0000005;
    // Built with an explicit length because the record contains zero bytes, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(handover.get()), sizeof(CrashHandover));
}

// The report's globals as a crash-window run leaves them are put back.
struct HandoverTest : ::testing::Test {
    // RunCrashWindowMode runs inside the test process, so what it leaves in these globals would
    // carry over into later tests.
    void TearDown() override
    {
        gCrashAppInfo = CrashAppInfo();
        gErrorTitle.clear();
        gErrorText.clear();
    }
};

// Refused files come first, the accepted one last, so that crash.txt must still be absent after
// each refusal. Five of the refused cases hold a valid record and fail by path alone; the sixth
// has a fitting path and fails by content.
TEST_F(HandoverTest, OnlyAFileTheFilterMadeIsReadAndDeleted)
{
    const std::string folder = ovltest::TempRoot() + "/runtime"; // the test's XDG_RUNTIME_DIR
    const std::string record = RecordBytes();
    struct Case {
        const char* name;
        std::string path;
        std::string bytes;
    } cases[] = {
        {"a record outside the folder", ovltest::TempRoot() + "/work/ovelindra-crash-12.bin", record},
        {"a record under another name", folder + "/notes.bin", record},
        {"a name with more after it", folder + "/ovelindra-crash-12.bin.old", record},
        {"a name without a process", folder + "/ovelindra-crash-.bin", record},
        {"a name that leads out of the folder", folder + "/ovelindra-crash-1/../victim.bin", record},
        {"the right name on something else", folder + "/ovelindra-crash-12.bin", "not a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file really exists each time, so a refusal cannot be explained by a missing file.
        ASSERT_TRUE(ovltest::WriteFile(c.path, c.bytes));
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunCrashWindowMode(c.path), 1);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("is not a crash hand-over file"), std::string::npos) << errors;
        // A refused file must stay in place with its bytes unchanged, because the accepted path
        // ends in deletion.
        EXPECT_EQ(ovltest::ReadFile(c.path), c.bytes);
        EXPECT_FALSE(ovltest::FileExists("crash.txt"));
    }

    // A FIFO there would hold the reader for ever.
    const std::string fifo = folder + "/ovelindra-crash-13.bin";
    // The name fits the pattern, so only the kind of file can be the reason for the refusal.
    // Opening a FIFO for reading normally waits for a writer, and there is none here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCrashWindowMode(fifo), 1);
    // Called to end the capture; the text is not checked.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ovltest::FileExists(fifo));

    // The filter's own file is read, reported and gone.
    const std::string own = folder + "/ovelindra-crash-14.bin";
    ASSERT_TRUE(ovltest::WriteFile(own, record));
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCrashWindowMode(own), 0);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown.rfind("Exception: Access Violation", 0), 0u) << shown;
    // Deleted after use, unlike the refused files above.
    EXPECT_FALSE(ovltest::FileExists(own));
    // The file holds the text shown on standard output plus one closing line end.
    EXPECT_EQ(ovltest::ReadFile("crash.txt"), shown + "\r\n");
}

} // namespace
