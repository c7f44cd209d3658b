/*
 * Checks that _beginthread runs a function on another thread with the argument it is given, and
 * that a null function is refused with -1.
 */
#include "platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(ThreadsTest, BeginThreadRunsTheFunctionWithItsArgument)
{
    struct Shared {
        std::atomic<int> value{0};
        std::atomic<DWORD> thread{0};
    } shared;
    auto body = [](void* argument) {
        auto* s = static_cast<Shared*>(argument);
        // Stored before value, so once the test has read 42 the thread id is there too.
        s->thread = GetCurrentThreadId();
        s->value = 42;
    };
    ASSERT_NE(_beginthread(body, 0, &shared), static_cast<uintptr_t>(-1));
    // Bounded at 500 sleeps of 2 ms, so a thread that never runs fails the test instead of hanging
    // it.
    for (int i = 0; i < 500 && shared.value != 42; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(shared.value, 42);
    EXPECT_NE(shared.thread, GetCurrentThreadId());
    EXPECT_EQ(_beginthread(nullptr, 0, nullptr), static_cast<uintptr_t>(-1));
}

} // namespace
