// Ctrl-C from the console, recorded as SIGINT.
#include <csignal>

#include <gtest/gtest.h>

#include "platform/stop_requests.h"
#include "platform/win32.h"

namespace tavlon {
namespace {

// Called only when the handler under test passes the event on; without it
// Wine would end the test process with status 0, which passes.
BOOL WINAPI passed_on(DWORD)
{
    return TRUE;
}

// Wine sends no Ctrl-Break (GenerateConsoleCtrlEvent fails), so Ctrl-C only.
TEST(StopRequests, RecordCtrlCAndLeaveTheProcessRunning)
{
    // A console of its own, whose events reach this process alone.
    (void)::FreeConsole();
    ASSERT_NE(::AllocConsole(), 0) << ::GetLastError();
    ASSERT_NE(::SetConsoleCtrlHandler(passed_on, TRUE), 0);
    const StopRequests stop_requests;
    ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0) << ::GetLastError();
    for (int tries = 0; tries < 500 && stop_requested() == 0; ++tries) {
        ::Sleep(10);  // the handler runs in a thread of its own
    }
    EXPECT_EQ(stop_requested(), SIGINT);
}

}  // namespace
}  // namespace tavlon
