/*
 * Checks that named mutexes and registered window messages work across processes, which is how a
 * second start of the program detects the first and notifies it. Forked children play the other
 * process and hand back their verdict as an exit status or through a pipe, while the parent holds
 * the mutex or the window. Broadcasts that reach the parent's window are gathered in gNotified,
 * which the first test inspects after pumping its queue.
 */
#include "platform/win32/Errors.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Mutex.h"
#include "platform/win32/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs body in a child process and returns its exit status (the child's own check).
int InChild(int (*body)())
{
    // The child leaves through _exit, so the exit handlers and buffered output it inherited from
    // the test runner are not run or flushed a second time.
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // 100 stands for a child that did not exit normally, such as one killed by a signal, and is
    // distinct from the 0, 1 and 2 the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::vector<MSG> gNotified;

LRESULT NotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registered messages are numbered from 0xC000 up, so this keeps out the ordinary messages a
    // window gets, for instance while it is created.
    if (message >= 0xC000) {
        MSG msg = {window, message, wParam, lParam, 0, {}};
        gNotified.push_back(msg);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(MutexTest, SecondProcessFindsTheMutexTakenAndNotifiesTheFirst)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = L"InvisWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND window = CreateWindowExW(0, L"InvisWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    UINT notify = RegisterWindowMessageW(L"Ovelindra 3Notify");

    // Nobody holds it yet: a child gets it, and releases it when it ends.
    EXPECT_EQ(InChild([] {
                  HANDLE m = CreateMutexW(nullptr, TRUE, L"Ovelindra 3Mutex");
                  // A handle alone proves nothing, because CreateMutexW also returns one for a
                  // mutex that exists already; the last error tells the two cases apart.
                  return m && GetLastError() != static_cast<DWORD>(ERROR_ALREADY_EXISTS) ? 0 : 1;
              }),
              0);

    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Ovelindra 3Mutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The space in the mutex name becomes an underscore in the name of the lock file.
    EXPECT_TRUE(ovltest::FileExists(ovltest::TempRoot() + "/runtime/Ovelindra_3Mutex.lock"));

    // The second start: the mutex exists, the broadcast reaches us before the child ends.
    EXPECT_EQ(InChild([] {
                  HANDLE m = CreateMutexW(nullptr, TRUE, L"Ovelindra 3Mutex");
                  if (!m || GetLastError() != static_cast<DWORD>(ERROR_ALREADY_EXISTS))
                      return 1;
                  // The child registers the name for itself; the broadcast is recognised only if
                  // both processes get the same number for it.
                  UINT message = RegisterWindowMessageW(L"Ovelindra 3Notify");
                  return PostMessageA(HWND_BROADCAST, message, 0, 0) ? 0 : 2;
              }),
              0);
    MSG msg;
    // NotifyProc sees the posted message when it is dispatched, so the queue has to be drained
    // before gNotified is examined.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    ASSERT_EQ(gNotified.size(), 1u);
    EXPECT_EQ(gNotified[0].hwnd, window);
    EXPECT_EQ(gNotified[0].message, notify);
    EXPECT_EQ(gNotified[0].wParam, 0u);

    // Another name is another mutex; closing ours frees it for the next process.
    HANDLE other = CreateMutexW(nullptr, TRUE, L"OtherMutex");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(other));
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_FALSE(CloseHandle(mutex));
    EXPECT_EQ(InChild([] {
                  HANDLE m = CreateMutexW(nullptr, TRUE, L"Ovelindra 3Mutex");
                  return m && GetLastError() == static_cast<DWORD>(ERROR_SUCCESS) ? 0 : 1;
              }),
              0);
    DestroyWindow(window);
    UnregisterClassW(L"InvisWindow", nullptr);
}

TEST(MutexTest, FallsBackToTheDataFolderWithoutARuntimeFolder)
{
    unsetenv("XDG_RUNTIME_DIR");
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"ProductMutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(ovltest::FileExists(ovltest::TempRoot() + "/data/ProductMutex.lock"));
    EXPECT_EQ(InChild([] {
                  HANDLE m = CreateMutexW(nullptr, TRUE, L"ProductMutex");
                  return m && GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS) ? 0 : 1;
              }),
              0);
}

TEST(MutexTest, RegisteredNumbersAgreeBetweenProcesses)
{
    // Each side registers the name on its own, after other names in another order.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Four other names go first, so numbers handed out in order of registration would differ
        // between the two sides.
        for (const wchar_t* name : {L"A", L"B", L"C", L"OtherNotify"})
            RegisterWindowMessageW(name);
        UINT there = RegisterWindowMessageW(L"ProductNotify");
        _exit(write(fds[1], &there, sizeof(there)) == sizeof(there) ? 0 : 1);
    }
    // With the parent's copy of the write end closed, a child that dies without writing ends the
    // read below instead of leaving it blocked.
    close(fds[1]);
    UINT here = RegisterWindowMessageW(L"ProductNotify");
    UINT there = 0;
    ASSERT_EQ(read(fds[0], &there, sizeof(there)), static_cast<ssize_t>(sizeof(there)));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(there, here);
}

} // namespace
