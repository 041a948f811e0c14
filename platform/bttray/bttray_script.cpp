/*
 * Turns option pairs into a TrayScript and works out the tray's replies from it. ReadTrayScript
 * comes first and passes each pair to ReadOption, which writes straight into the script, so a
 * failed parse leaves earlier options applied. AnswerStatus and AnswerSwitch then change that same
 * script with each message: a switch updates radioOn, which later status answers follow unless a
 * status list was given.
 */
#include "bttray_script.h"

#include "tray_names.h"

#include <cwchar>
#include <string_view>

namespace {

// A whole decimal number that fits 32 bits.
bool ReadNumber(std::wstring_view text, std::uint32_t& number)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; leading zeros count
    // towards the limit.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (value > UINT32_MAX) {
        return false;
    }
    number = static_cast<std::uint32_t>(value);
    return true;
}

bool ReadNumberList(std::wstring_view text, std::vector<std::uint32_t>& numbers)
{
    numbers.clear();
    for (;;) {
        const std::size_t comma = text.find(L',');
        std::uint32_t number = 0;
        // Without a comma, npos makes substr take the whole rest. An empty piece fails, so "4,"
        // and "4,,1" are refused.
        if (!ReadNumber(text.substr(0, comma), number)) {
            return false;
        }
        numbers.push_back(number);
        if (comma == std::wstring_view::npos) {
            return true;
        }
        text.remove_prefix(comma + 1);
    }
}

bool ReadOption(std::wstring_view name, std::wstring_view value, TrayScript& script)
{
    if (name == L"--radio") {
        script.radioOn = value == L"on";
        return value == L"on" || value == L"off";
    }
    if (name == L"--status") {
        return ReadNumberList(value, script.statusAnswers);
    }
    if (name == L"--on-answer") {
        return ReadNumber(value, script.onAnswer);
    }
    if (name == L"--off-answer") {
        return ReadNumber(value, script.offAnswer);
    }
    if (name == L"--on-delay") {
        return ReadNumber(value, script.onDelayMs);
    }
    if (name == L"--lifetime") {
        return ReadNumber(value, script.lifetimeMs);
    }
    if (name == L"--log") {
        script.logPath = value;
        return !value.empty();
    }
    return false;
}

}  // namespace

bool ReadTrayScript(int argc, const wchar_t* const* argv, TrayScript& script, std::wstring& error)
{
    // The word after an option is its value even when it looks like another option.
    for (int i = 0; i < argc; i += 2) {
        if (i + 1 >= argc) {
            error = std::wstring(L"no value for ") + argv[i];
            return false;
        }
        if (!ReadOption(argv[i], argv[i + 1], script)) {
            error = std::wstring(L"bad option ") + argv[i] + L" " + argv[i + 1];
            return false;
        }
    }
    return true;
}

std::uint32_t AnswerStatus(TrayScript& script)
{
    if (script.statusAnswers.empty()) {
        return script.radioOn ? kTrayRadioOn : kTrayRadioOff;
    }
    const std::size_t last = script.statusAnswers.size() - 1;
    // With answers 4,1 the queries get 4, 1, 1 and so on: the index stops at the last entry while
    // the counter runs on.
    const std::size_t at = script.statusQueries < last ? script.statusQueries : last;
    ++script.statusQueries;
    return script.statusAnswers[at];
}

std::uint32_t AnswerSwitch(TrayScript& script, bool on)
{
    const std::uint32_t answer = on ? script.onAnswer : script.offAnswer;
    if (answer != 0) {
        script.radioOn = on;
    }
    return answer;
}
