// Framer plus decoder over a realistic stream: every recording of the samples directory,
// one after the other, fed as 512-byte reads. Reported as bytes and sentences a second,
// beside the framing limit (memchr from "$" to "*" over the same bytes) and the ratio of
// the two. Heap allocations during the timed loops are counted through replaced malloc
// and operator new; decoding must make none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_framer.h"

// ---- allocation counting (glibc: the replacements hand on to its own allocator) ----

namespace {
std::atomic<std::size_t> allocations{0};
}

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = __libc_malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t bytes = size != 0 ? size : 1;
    if (void* block = __libc_memalign(static_cast<std::size_t>(alignment), bytes)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }

namespace {

constexpr std::size_t readSize = 512;

const std::string& RecordingsStream()
{
    static const std::string stream = [] {
        std::vector<std::filesystem::path> logs;
        for (const auto& entry : std::filesystem::directory_iterator(GONDREL_SAMPLES_DIR)) {
            if (entry.path().extension() == ".log") logs.push_back(entry.path());
        }
        std::sort(logs.begin(), logs.end());
        std::string bytes;
        for (const auto& log : logs) {
            if (std::FILE* file = std::fopen(log.c_str(), "rb")) {
                char chunk[4096];
                std::size_t count;
                while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
                std::fclose(file);
            }
        }
        return bytes;
    }();
    return stream;
}

void DecodeAndCount(void* context, const char* sentence)
{
    ++*static_cast<std::size_t*>(context);
    DecodeNmeaSentence(sentence);
}

// Throughputs of the runs reported so far, by benchmark name, for the ratio.
std::map<std::string, double> bytesPerSecond;

void FramerAndDecoder(benchmark::State& state)
{
    const std::string& stream = RecordingsStream();
    std::size_t sentences = 0;
    NmeaFramer framer;
    const std::size_t allocationsBefore = allocations.load();
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += readSize) {
            const std::size_t count = std::min(readSize, stream.size() - at);
            ScanNmeaBlock(framer, std::span<const char>(stream.data() + at, count), DecodeAndCount,
                          &sentences);
        }
    }
    const std::size_t allocationsDuring = allocations.load() - allocationsBefore;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["sentences"] =
        benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
    state.counters["allocations"] = static_cast<double>(allocationsDuring);
}
BENCHMARK(FramerAndDecoder);

std::size_t CountByte(const char* from, const char* end, char wanted)
{
    std::size_t count = 0;
    while ((from = static_cast<const char*>(
                std::memchr(from, wanted, static_cast<std::size_t>(end - from)))) != nullptr) {
        ++count;
        ++from;
    }
    return count;
}

// The framing limit: finding every "$" and every "*" of the same 512-byte reads with
// memchr, the least any framing that restarts at a second "$" must do.
void MemchrLimit(benchmark::State& state)
{
    const std::string& stream = RecordingsStream();
    std::size_t found = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += readSize) {
            const char* block = stream.data() + at;
            const char* end = block + std::min(readSize, stream.size() - at);
            found += CountByte(block, end, '$') + CountByte(block, end, '*');
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(MemchrLimit);

// Shows the two throughputs measured above as a ratio (goal: at least 0.1).
void RatioToMemchr(benchmark::State& state)
{
    const auto framer = bytesPerSecond.find("FramerAndDecoder");
    const auto limit = bytesPerSecond.find("MemchrLimit");
    if (framer == bytesPerSecond.end() || limit == bytesPerSecond.end() || limit->second <= 0.0) {
        state.SkipWithError("needs FramerAndDecoder and MemchrLimit in the same run");
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
    }
    state.counters["ratio_to_memchr"] = framer->second / limit->second;
}
BENCHMARK(RatioToMemchr)->Iterations(1);

// The console reporter, keeping each run's bytes a second for RatioToMemchr.
class RateKeepingReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end()) bytesPerSecond[run.benchmark_name()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int color =
        isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
    RateKeepingReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(
        benchmark::ConsoleReporter::OO_Tabular | color));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto framer = bytesPerSecond.find("FramerAndDecoder");
    const auto limit = bytesPerSecond.find("MemchrLimit");
    if (framer != bytesPerSecond.end() && limit != bytesPerSecond.end()) {
        std::printf("framer+decoder %.1f MB/s, memchr limit %.1f MB/s, ratio %.3f (goal >= 0.100)\n",
                    framer->second / 1e6, limit->second / 1e6, framer->second / limit->second);
    }
    benchmark::Shutdown();
    return 0;
}
