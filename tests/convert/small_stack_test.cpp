// Every conversion runs on a thread with a small stack (musl gives threads
// 128 KiB): no buffer of a stream's size may live on the stack.
#include <pthread.h>
#include <string>

#include <gtest/gtest.h>

#include "convert/file_conversion.h"
#include "memory_streams.h"
#include "reference_model.h"

namespace tavlon {
namespace {

// Half of the thread stack size noted above, so a conversion that keeps a stream-sized buffer on
// its stack fails here instead of passing by chance.
constexpr std::size_t SMALL_STACK = 64 * 1024;

// Carries one conversion's input into the thread and its result and output back out; the thread
// writes only result and output.
struct Job {
    Conversion conversion;
    std::string input;
    std::string output;
    ConvertResult result{ConvertStatus::ok, 0};
};

void* run_job(void* argument)
{
    auto* job = static_cast<Job*>(argument);
    MemorySource source(job->input);
    StringSink sink;
    job->result = convert(job->conversion, source, sink);
    job->output = sink.text;
    return nullptr;
}

TEST(SmallStack, EveryConversionRunsOnAThreadWithASmallStack)
{
    // Mixes escapes with the UTF-8 of the same letters, so each of the three conversions has
    // something to change.
    const std::string input = "\\indexentry{\\IeC {\\CYRYO }\\IeC {\\cyrzh } \xD0\x81\xD0\xB6}{1}\n";
    const std::pair<Conversion, std::string> expected[] = {
        {Conversion::windows1251, reference_convert(input)},
        {Conversion::escapes_to_utf8, reference_escapes_to_utf8(input)},
        {Conversion::utf8_to_escapes, reference_utf8_to_escapes(input)},
    };
    for (const auto& [conversion, output] : expected) {
        Job job{conversion, input, {}};
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_attr_init(&attributes), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, SMALL_STACK), 0);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, run_job, &job), 0);
        // The job is read only after the join, so the thread's writes to it are complete and
        // visible here.
        ASSERT_EQ(pthread_join(thread, nullptr), 0);
        pthread_attr_destroy(&attributes);
        EXPECT_EQ(job.result.status, ConvertStatus::ok);
        EXPECT_EQ(job.output, output);
    }
}

}  // namespace
}  // namespace tavlon
