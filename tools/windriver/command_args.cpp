/*
 * Sorts a command's words into positional values and an option map stored as they came, so
 * percent-decoding waits until OptionText reads a value, while OptionNumber parses the stored text
 * directly.
 */
#include "command_args.h"

#include <algorithm>

#include "driver_io.h"

CommandArgs SplitArgs(const std::vector<std::wstring>& args, const std::vector<std::wstring>& flags)
{
    CommandArgs split;
    std::size_t count = args.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring& arg = args[i];
        // A bare "--" is too short to be an option and stays positional.
        if (arg.size() > 2 && arg.compare(0, 2, L"--") == 0) {
            std::wstring name = arg.substr(2);
            bool isFlag = std::find(flags.begin(), flags.end(), name) != flags.end();
            if (isFlag || i + 1 >= count) {
                split.options[name] = L"";
            } else {
                // The next word is taken whatever it looks like: with title not in flags, "--title
                // --send" sets title to "--send". A repeated name keeps its last value.
                split.options[name] = args[++i];
            }
        } else {
            split.positional.push_back(arg);
        }
    }
    return split;
}

bool HasOption(const CommandArgs& args, const wchar_t* name)
{
    return args.options.count(name) != 0;
}

std::wstring OptionText(const CommandArgs& args, const wchar_t* name, const std::wstring& fallback)
{
    auto found = args.options.find(name);
    return found == args.options.end() ? fallback : DecodeArgument(found->second.c_str());
}

bool OptionNumber(const CommandArgs& args, const wchar_t* name, unsigned long long fallback,
                  unsigned long long* value)
{
    auto found = args.options.find(name);
    if (found == args.options.end()) {
        *value = fallback;
        return true;
    }
    return ParseNumber(found->second.c_str(), value);
}
