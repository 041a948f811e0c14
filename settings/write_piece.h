#pragma once
// Writing the editor's files: every wide text goes to the file as 8-bit text in the code
// page of the C library's locale (LC_CTYPE), one piece at a time.
#include <cstdio>
#include <string>
#include <vector>

// Converts `text` into a 512-byte buffer and writes the bytes without the terminator.
// False, with nothing of the piece written, when a character has no place in the code
// page, when the piece needs more than 511 bytes, or when the write fails: a piece that
// is lost or cut would shift or spoil what the file says.
bool WritePiece(const wchar_t* text, std::FILE* file);

// Writes the pieces in order; false at the first that fails.
bool WritePieces(const std::vector<std::wstring>& pieces, std::FILE* file);
