// Wide text to the file's 8-bit code page, piece by piece.
#include "settings/write_piece.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::size_t kPieceBufferBytes = 512;  // the terminator always fits

}  // namespace

bool WritePiece(const wchar_t* text, std::FILE* file)
{
    // With a null destination wcstombs only measures: it returns the byte count without the
    // terminator, or (size_t)-1 for a character it cannot convert, so both refusals come before
    // any output.
    const std::size_t needed = std::wcstombs(nullptr, text, 0);
    if (needed == static_cast<std::size_t>(-1) || needed >= kPieceBufferBytes) {
        return false;
    }
    std::array<char, kPieceBufferBytes> buffer{};
    const std::size_t converted = std::wcstombs(buffer.data(), text, buffer.size() - 1);
    if (converted != needed) {
        return false;
    }
    return converted == 0 || std::fwrite(buffer.data(), 1, converted, file) == converted;
}

bool WritePieces(const std::vector<std::wstring>& pieces, std::FILE* file)
{
    for (const std::wstring& piece : pieces) {
        // Pieces before the failing one have already gone to the stream; nothing here takes them
        // back.
        if (!WritePiece(piece.c_str(), file)) {
            return false;
        }
    }
    return true;
}
