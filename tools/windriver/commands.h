// Every command of the window driver. Each returns the program's exit code: kOk, kNotFound
// (no such window, time-out, nothing on the clipboard), kUsage or kFailed.
#pragma once
#include "command_args.h"

// Windows on the desktop.
int CmdWait(const CommandArgs& args);
int CmdMsgbox(const CommandArgs& args);
int CmdList(const CommandArgs& args);
int CmdChildren(const CommandArgs& args);
int CmdGone(const CommandArgs& args);

// What controls show.
int CmdText(const CommandArgs& args);
int CmdState(const CommandArgs& args);
int CmdImage(const CommandArgs& args);
int CmdItems(const CommandArgs& args);

// Input.
int CmdClick(const CommandArgs& args);
int CmdCommand(const CommandArgs& args);
int CmdAnswer(const CommandArgs& args);
int CmdClose(const CommandArgs& args);
int CmdKey(const CommandArgs& args);
int CmdSetText(const CommandArgs& args);
int CmdSelect(const CommandArgs& args);
int CmdMessage(const CommandArgs& args);

// The clipboard.
int CmdClipGet(const CommandArgs& args);
int CmdClipSet(const CommandArgs& args);
int CmdClipClear(const CommandArgs& args);
int CmdClipWait(const CommandArgs& args);
int CmdClipWatch(const CommandArgs& args);

// Processes.
int CmdWaitExit(const CommandArgs& args);
int CmdKeeper(const CommandArgs& args);
int CmdRun(const CommandArgs& args);
