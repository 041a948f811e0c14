// Serve mode: many commands in one process, for callers that would otherwise start the
// driver hundreds of times. Each line on standard input is one command with its arguments,
// separated by single spaces, written as on the command line (texts percent-encoded). Each
// is answered on standard output by the line "answer CODE OUTBYTES ERRBYTES", then OUTBYTES
// bytes of its output and ERRBYTES bytes of its messages, so that a reader never guesses
// where an answer ends. The loop ends at the end of input, or after 2 s without a command.
#pragma once
#include <string>
#include <vector>

// Runs one command given as words (its name first); its exit code.
using CommandRunner = int (*)(const std::vector<std::wstring>& words);

int Serve(CommandRunner run);
