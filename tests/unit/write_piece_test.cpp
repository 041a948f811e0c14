// WritePiece: a piece reaches the file whole, as 8-bit text, or not at all.
#include "settings/write_piece.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_text_file.h"

namespace {

struct PieceFile {
    TempTextFile temp;
    std::FILE* out = nullptr;

    // An empty file, open for writing, or for reading only: a stream that cannot write.
    explicit PieceFile(bool writable = true)
    {
        temp.path = UniqueTempPath();
        out = std::fopen(temp.path.string().c_str(), "wb");
        if (!writable && out != nullptr) {
            std::fclose(out);
            out = std::fopen(temp.path.string().c_str(), "rb");
        }
    }

    std::string Bytes()
    {
        std::fclose(out);
        out = nullptr;
        std::ifstream in(temp.path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    ~PieceFile()
    {
        if (out != nullptr) {
            std::fclose(out);
        }
    }
};

TEST(WritePiece, WritesEachPieceWithoutTerminator)
{
    PieceFile file;
    ASSERT_NE(file.out, nullptr);
    EXPECT_TRUE(WritePieces({L"# GPS port", L"\n", L"", L"COM1:"}, file.out));
    EXPECT_EQ("# GPS port\nCOM1:", file.Bytes());
}

TEST(WritePiece, RefusesWhatWouldBeLostOrCut)
{
    const struct {
        const char* legend;
        std::vector<std::wstring> pieces;
        std::string written;  // what reaches the file before the failing piece
    } cases[] = {
        {"character outside the code page", {L"# ", L"COM1:\u0416", L"\n"}, "# "},
        {"512 bytes: no room for the terminator",
         {std::wstring(511, L'a'), std::wstring(512, L'b')},
         std::string(511, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        PieceFile file;
        ASSERT_NE(file.out, nullptr);
        EXPECT_FALSE(WritePieces(c.pieces, file.out));
        EXPECT_EQ(c.written, file.Bytes());
    }
}

TEST(WritePiece, FailsOnAStreamThatCannotWrite)
{
    PieceFile file(false);
    ASSERT_NE(file.out, nullptr);
    EXPECT_FALSE(WritePiece(L"COM1:", file.out));
}

}  // namespace
