// Requests to stop as the POSIX signals that carry them.
#include <csignal>

#include <gtest/gtest.h>

#include "platform/stop_requests.h"

namespace tavlon {
namespace {

void (*handler_of(int signal))(int)
{
    struct sigaction action {};
    (void)::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(StopRequests, RecordTheFirstSignalAndLeaveTheProcessRunning)
{
    {
        const StopRequests stop_requests;
        EXPECT_EQ(stop_requested(), 0);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_EQ(stop_requested(), SIGTERM);
    }
    EXPECT_EQ(stop_requested(), 0);
    EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);
    EXPECT_EQ(handler_of(SIGHUP), SIG_DFL);
}

// As under nohup, or Ctrl-C for a job started in the background by a shell
// without job control.
TEST(StopRequests, LeaveASignalIgnoredAtTheStartIgnored)
{
    ASSERT_NE(std::signal(SIGHUP, SIG_IGN), SIG_ERR);
    {
        const StopRequests stop_requests;
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_EQ(stop_requested(), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_EQ(stop_requested(), SIGINT);
    }
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    (void)std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace tavlon
