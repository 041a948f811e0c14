#pragma once
// What the tray window stand-in plays, from its command line:
//   --radio on|off      the radio at start (off)
//   --status N[,N...]   answers to the status queries in turn, the last one repeating;
//                       without it the radio decides: 4 when off, 1 when on
//   --on-answer N       answer to the switch-on message (1); non-zero switches the radio on
//   --off-answer N      answer to the switch-off message (1); non-zero switches it off
//   --on-delay MS       wait this long before answering the switch-on message (0)
//   --log PATH          one line per message received: its name and the answer given
//   --lifetime MS       end by itself after this long (0: only on WM_CLOSE)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TrayScript {
    bool radioOn = false;
    std::vector<std::uint32_t> statusAnswers;  // empty: from radioOn
    std::size_t statusQueries = 0;             // how many have been answered
    std::uint32_t onAnswer = 1;
    std::uint32_t offAnswer = 1;
    std::uint32_t onDelayMs = 0;
    std::uint32_t lifetimeMs = 0;
    std::wstring logPath;
};

// Fills `script` from the arguments after the program name; false with `error` set for
// an unknown option, a missing value or a value that is not a number.
bool ReadTrayScript(int argc, const wchar_t* const* argv, TrayScript& script, std::wstring& error);

// The answers, and what each message does to the radio.
std::uint32_t AnswerStatus(TrayScript& script);
std::uint32_t AnswerSwitch(TrayScript& script, bool on);
