#include "serve.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "command_args.h"
#include "driver_io.h"

namespace {

// A command line longer than this is refused, read to its end and answered as bad usage.
constexpr std::size_t kMaxLineBytes = 1 << 20;

// A served driver is a program of the prefix like any other, and `wineserver -w` waits for
// every one of them: without a command for this long it ends, and its client starts another
// when it has the next one.
constexpr auto kIdleEnd = std::chrono::seconds(2);

struct InputLine {
    std::string text;
    bool tooLong = false;
};

// Words are separated by single spaces, so that an empty text is a word too ("clip-set "
// sets an empty clipboard); a line break may end with a carriage return.
std::vector<std::wstring> SplitWords(std::wstring line)
{
    if (!line.empty() && line.back() == L'\r') {
        line.pop_back();
    }
    std::vector<std::wstring> words;
    if (line.empty()) {
        return words;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t space = line.find(L' ', start);
        words.push_back(line.substr(start, space == std::wstring::npos ? space : space - start));
        if (space == std::wstring::npos) {
            return words;
        }
        start = space + 1;
    }
}

// Reads standard input up to the next line break. False at the end of input; a last line
// without a break still counts. `tooLong` tells of a line cut at kMaxLineBytes.
bool ReadLine(std::string* pending, std::string* line, bool* tooLong)
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    *tooLong = false;
    while (true) {
        std::size_t end = pending->find('\n');
        if (end != std::string::npos) {
            *line = pending->substr(0, end);
            pending->erase(0, end + 1);
            return true;
        }
        if (pending->size() > kMaxLineBytes) {
            *tooLong = true;
            pending->clear();
        }
        char chunk[4096];
        DWORD got = 0;
        if (!ReadFile(in, chunk, sizeof chunk, &got, nullptr) || got == 0) {
            if (pending->empty()) {
                return false;
            }
            *line = *pending;
            pending->clear();
            return true;
        }
        pending->append(chunk, got);
    }
}

// Standard input's lines, read on a thread of their own so that the loop can stop waiting.
struct LineQueue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<InputLine> lines;
    bool ended = false;
};

void ReadLines(LineQueue* queue)
{
    std::string pending;
    InputLine line;
    while (ReadLine(&pending, &line.text, &line.tooLong)) {
        std::lock_guard<std::mutex> hold(queue->lock);
        queue->lines.push_back(line);
        queue->arrived.notify_one();
    }
    std::lock_guard<std::mutex> hold(queue->lock);
    queue->ended = true;
    queue->arrived.notify_one();
}

// The next line; false at the end of input or once none came within kIdleEnd.
bool NextLine(LineQueue* queue, InputLine* line)
{
    std::unique_lock<std::mutex> hold(queue->lock);
    queue->arrived.wait_for(hold, kIdleEnd,
                            [queue] { return !queue->lines.empty() || queue->ended; });
    if (queue->lines.empty()) {
        return false;
    }
    *line = queue->lines.front();
    queue->lines.pop_front();
    return true;
}

}  // namespace

int Serve(CommandRunner run)
{
    // The reader thread is never joined: it may be blocked in a read when the loop ends, and
    // the process's end takes it along.
    static LineQueue queue;
    std::thread(ReadLines, &queue).detach();
    InputLine line;
    while (NextLine(&queue, &line)) {
        CapturedOutput answer;
        BeginCapture(&answer);
        std::vector<std::wstring> words = SplitWords(FromUtf8(line.text));
        int status = kUsage;
        if (line.tooLong) {
            WriteErr(L"a command line longer than " + std::to_wstring(kMaxLineBytes) + L" bytes");
        } else if (words.empty()) {
            WriteErr(L"an empty command line");
        } else {
            status = run(words);
        }
        EndCapture();
        WriteRaw("answer " + std::to_string(status) + " " + std::to_string(answer.out.size()) +
                 " " + std::to_string(answer.err.size()) + "\n" + answer.out + answer.err);
    }
    return kOk;
}
