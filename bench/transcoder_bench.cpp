// Throughput of the transcoder on in-memory index files, against the plain
// reference model.
#include <benchmark/benchmark.h>

#include "corpus.h"
#include "memory_streams.h"
#include "reference_model.h"
#include "convert/escape_converter.h"

namespace tavlon {
namespace {

// 16 MiB for each corpus kind.
constexpr std::size_t CORPUS_BYTES = 16 << 20;

// Counts the output without keeping it, so the sink costs nothing.
class CountingSink final : public ByteSink {
public:
    // Accepts every write and only adds up the lengths.
    [[nodiscard]] int write(const unsigned char*, std::size_t length) override
    {
        bytes += length;
        return 0;
    }
    std::size_t bytes = 0;
};

const std::string& corpus(CorpusKind kind)
{
    // Function-local statics build each corpus once, on first use, and every benchmark of that
    // kind shares it.
    static const std::string dense = make_corpus(CorpusKind::dense, CORPUS_BYTES);
    static const std::string sparse = make_corpus(CorpusKind::sparse, CORPUS_BYTES);
    return kind == CorpusKind::dense ? dense : sparse;
}

void convert(benchmark::State& state, CorpusKind kind)
{
    const std::string& input = corpus(kind);
    for (auto _ : state) {
        // A fresh source on each iteration, so each pass reads the whole corpus from the start.
        MemorySource source(input);
        CountingSink sink;
        if (convert_stream(source, sink).status != ConvertStatus::ok) {
            state.SkipWithError("conversion failed");
            return;
        }
        benchmark::DoNotOptimize(sink.bytes);
    }
    // Throughput counts the input bytes of every iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void reference(benchmark::State& state, CorpusKind kind)
{
    // The reference model gets only the first 1 MiB. Throughput is per byte, so its figures stay
    // comparable with convert's.
    const std::string input = corpus(kind).substr(0, CORPUS_BYTES / 16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference_convert(input));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Each BENCHMARK_CAPTURE registers the function with the corpus kind as its extra argument and
// reports times in milliseconds.
BENCHMARK_CAPTURE(convert, dense, CorpusKind::dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, sparse, CorpusKind::sparse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reference, dense, CorpusKind::dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reference, sparse, CorpusKind::sparse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavlon

BENCHMARK_MAIN();
