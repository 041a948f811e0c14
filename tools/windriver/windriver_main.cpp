// windriver: drives the windows of other programs in the same Wine prefix, for the
// end-to-end tests and the launcher. One command per run, or many with `windriver serve`.
// Results go to stdout as UTF-8; the exit code says how the command went (0 done, 1 not
// found or timed out, 2 bad arguments, 3 the call failed).
#include <string>
#include <vector>

#include "commands.h"
#include "driver_io.h"
#include "serve.h"

namespace {

struct Command {
    const wchar_t* name;
    int (*run)(const CommandArgs&);
    std::vector<std::wstring> flags;
    const wchar_t* usage;
    // Commands whose output streams while they run (a "ready" line first, or a window that
    // lives until it is closed) have their own process: serve mode answers only at the end.
    bool ownProcess = false;
};

const Command kCommands[] = {
    {L"wait",
     CmdWait,
     {L"visible"},
     L"wait [--class C] [--title T] [--pid P] [--child ID] [--visible] [--timeout MS]"},
    {L"msgbox",
     CmdMsgbox,
     {L"visible"},
     L"msgbox [--title T] [--pid P] [--timeout MS] [--answer ID]"},
    {L"list", CmdList, {L"visible"}, L"list [--class C] [--title T] [--pid P] [--visible]"},
    {L"children", CmdChildren, {}, L"children HWND"},
    {L"gone", CmdGone, {}, L"gone HWND [--timeout MS]"},
    {L"text", CmdText, {}, L"text HWND [ID]"},
    {L"state", CmdState, {}, L"state HWND [ID]"},
    {L"image", CmdImage, {L"icon"}, L"image HWND ID [--icon]"},
    {L"items", CmdItems, {}, L"items HWND ID"},
    {L"click", CmdClick, {L"send"}, L"click HWND ID [--send]"},
    {L"command", CmdCommand, {L"send", L"menu"}, L"command HWND ID [--code N] [--menu] [--send]"},
    {L"answer", CmdAnswer, {}, L"answer HWND OK|CANCEL|YES|NO|ABORT|RETRY|IGNORE|ID"},
    {L"close", CmdClose, {L"send"}, L"close HWND [--send]"},
    {L"key", CmdKey, {L"char"}, L"key HWND ESCAPE|RETURN|TAB|...|VK [--char]"},
    {L"settext", CmdSetText, {}, L"settext HWND ID TEXT"},
    {L"select", CmdSelect, {}, L"select HWND ID INDEX"},
    {L"message", CmdMessage, {L"post"}, L"message HWND MSG|reg:NAME WPARAM LPARAM [--post]"},
    {L"clip-get", CmdClipGet, {}, L"clip-get"},
    {L"clip-set", CmdClipSet, {}, L"clip-set TEXT"},
    {L"clip-clear", CmdClipClear, {}, L"clip-clear"},
    {L"clip-wait", CmdClipWait, {}, L"clip-wait [--timeout MS]", true},
    {L"clip-watch", CmdClipWatch, {}, L"clip-watch [--timeout MS]", true},
    {L"waitexit", CmdWaitExit, {}, L"waitexit PID [--timeout MS]"},
    {L"keeper", CmdKeeper, {L"shared"}, L"keeper [--title T] [--hold PATH [--shared]]", true},
    {L"run", CmdRun, {}, L"run PROGRAM [ARGS...]", true},
};

bool serving = false;

void PrintUsage()
{
    std::wstring usage = L"usage: windriver COMMAND ARGS...  (texts percent-encoded UTF-8)\n"
                         L"       windriver serve  (one COMMAND ARGS... per line on stdin)\n";
    for (const Command& command : kCommands) {
        usage += std::wstring(L"  ") + command.usage + L"\n";
    }
    WriteErr(usage);
}

int RunCommand(const std::vector<std::wstring>& words)
{
    const std::wstring& name = words[0];
    for (const Command& command : kCommands) {
        if (name != command.name) {
            continue;
        }
        if (serving && command.ownProcess) {
            WriteErr(name + L" streams its output: run it as a command of its own, not served");
            return kUsage;
        }
        std::vector<std::wstring> rest(words.begin() + 1, words.end());
        int status = command.run(SplitArgs(rest, command.flags));
        if (status == kUsage) {
            WriteErr(std::wstring(L"usage: windriver ") + command.usage);
        }
        return status;
    }
    WriteErr(L"unknown command " + name);
    if (!serving) {
        PrintUsage();
    }
    return kUsage;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        PrintUsage();
        return kUsage;
    }
    std::vector<std::wstring> words(argv + 1, argv + argc);
    if (words[0] == L"serve" && words.size() == 1) {
        serving = true;
        return Serve(RunCommand);
    }
    return RunCommand(words);
}
