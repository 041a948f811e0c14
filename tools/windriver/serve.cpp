#include "serve.h"

#include <windows.h>

#include "command_args.h"
#include "driver_io.h"

namespace {

// A command line longer than this is refused, read to its end and answered as bad usage.
constexpr std::size_t kMaxLineBytes = 1 << 20;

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

}  // namespace

int Serve(CommandRunner run)
{
    std::string pending;
    std::string line;
    bool tooLong = false;
    while (ReadLine(&pending, &line, &tooLong)) {
        CapturedOutput answer;
        BeginCapture(&answer);
        std::vector<std::wstring> words = SplitWords(FromUtf8(line));
        int status = kUsage;
        if (tooLong) {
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
