// Framer plus decoder over a realistic stream: every recording of the samples directory,
// one after the other, fed as 512-byte reads. Reported as bytes and sentences a second,
// beside the framing limit (memchr for every "$" and "*" of the same reads) and the ratio
// of the two. Heap allocations during the timed loops are counted through replaced malloc
// and operator new; decoding must make none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <span>
#include <string>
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
    if (void* block = __libc_malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t bytes = size != 0 ? size : 1;
    if (void* block = __libc_memalign(static_cast<std::size_t>(alignment), bytes)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }

namespace {

constexpr std::size_t kReadSize = 512;

const std::string& RecordingsStream()
{
    static const std::string stream = [] {
        std::vector<std::filesystem::path> logs;
        for (const auto& entry : std::filesystem::directory_iterator(GONDREL_SAMPLES_DIR)) {
            if (entry.path().extension() == ".log") {
                logs.push_back(entry.path());
            }
        }
        std::sort(logs.begin(), logs.end());
        std::string bytes;
        for (const auto& log : logs) {
            if (std::FILE* file = std::fopen(log.c_str(), "rb")) {
                char chunk[4096];
                std::size_t count;
                while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
                    bytes.append(chunk, count);
                }
                std::fclose(file);
            }
        }
        return bytes;
    }();
    return stream;
}

// One pass of the reader over the stream: 512-byte reads through framer and decoder.
void FrameAndDecode(const std::string& stream, NmeaFramer& framer, std::size_t& sentences)
{
    for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
        const std::size_t count = std::min(kReadSize, stream.size() - at);
        ScanNmeaBlock(framer, std::span<const char>(stream.data() + at, count),
                      [&sentences](const char* sentence) {
                          ++sentences;
                          DecodeNmeaSentence(sentence);
                      });
    }
}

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
std::size_t FindFramingBytes(const std::string& stream)
{
    std::size_t found = 0;
    for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
        const char* block = stream.data() + at;
        const char* end = block + std::min(kReadSize, stream.size() - at);
        found += CountByte(block, end, '$') + CountByte(block, end, '*');
    }
    return found;
}

void SetStreamBytes(benchmark::State& state, const std::string& stream)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void FramerAndDecoder(benchmark::State& state)
{
    const std::string& stream = RecordingsStream();
    std::size_t sentences = 0;
    NmeaFramer framer;
    const std::size_t allocationsBefore = allocations.load();
    for (auto _ : state) {
        FrameAndDecode(stream, framer, sentences);
    }
    const std::size_t allocationsDuring = allocations.load() - allocationsBefore;
    SetStreamBytes(state, stream);
    state.counters["sentences"] =
        benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
    state.counters["allocations"] = static_cast<double>(allocationsDuring);
}
BENCHMARK(FramerAndDecoder);

void MemchrLimit(benchmark::State& state)
{
    const std::string& stream = RecordingsStream();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindFramingBytes(stream));
    }
    SetStreamBytes(state, stream);
}
BENCHMARK(MemchrLimit);

// Framer and decoder against the memchr limit, one pass of each in turn and each timed
// on its own, so that both meet the same load on the machine (floor: a ratio of 0.07; the
// receiver needs a tiny share of that). Also shows the two throughputs in MB/s.
void RatioToMemchr(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::string& stream = RecordingsStream();
    std::size_t sentences = 0;
    NmeaFramer framer;
    Clock::duration framing{};
    Clock::duration limit{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        FrameAndDecode(stream, framer, sentences);
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(FindFramingBytes(stream));
        const Clock::time_point end = Clock::now();
        framing += middle - start;
        limit += end - middle;
    }
    const double bytes = static_cast<double>(state.iterations() * stream.size());
    const double framingSeconds = std::chrono::duration<double>(framing).count();
    const double limitSeconds = std::chrono::duration<double>(limit).count();
    state.counters["framer_MB/s"] = bytes / framingSeconds / 1e6;
    state.counters["memchr_MB/s"] = bytes / limitSeconds / 1e6;
    state.counters["ratio_to_memchr"] = limitSeconds / framingSeconds;
}
BENCHMARK(RatioToMemchr);

}  // namespace

BENCHMARK_MAIN();
