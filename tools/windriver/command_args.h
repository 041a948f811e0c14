// The arguments of one window-driver command: positional values and "--name value" or
// "--flag" options, in any order after the command name.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>

struct CommandArgs {
    std::vector<std::wstring> positional;
    std::map<std::wstring, std::wstring> options;  // a flag maps to an empty value
};

// Option names in flags take no value; every other "--name" takes the next argument.
CommandArgs SplitArgs(const std::vector<std::wstring>& args,
                      const std::vector<std::wstring>& flags);

bool HasOption(const CommandArgs& args, const wchar_t* name);
// The option's text (percent-decoded), or fallback when it is absent.
std::wstring OptionText(const CommandArgs& args, const wchar_t* name,
                        const std::wstring& fallback = L"");
// The option as a number; false when present but not a number.
bool OptionNumber(const CommandArgs& args, const wchar_t* name, unsigned long long fallback,
                  unsigned long long* value);

// Exit codes of every command.
enum : int { kOk = 0, kNotFound = 1, kUsage = 2, kFailed = 3 };

constexpr unsigned long long kDefaultTimeoutMs = 20000;
constexpr DWORD kPollMs = 50;
