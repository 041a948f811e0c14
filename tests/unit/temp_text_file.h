#pragma once
// A temporary file read back in text mode, as the programs open "settings.ini": under
// msvcrt text mode drops the CR of CR LF and fgetws widens each byte, natively the CR stays.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

struct TempTextFile {
    std::filesystem::path path;
    std::FILE* file = nullptr;  // open for reading in text mode

    TempTextFile(const TempTextFile&) = delete;
    TempTextFile& operator=(const TempTextFile&) = delete;
    TempTextFile() = default;
    ~TempTextFile()
    {
        if (file != nullptr) {
            std::fclose(file);
        }
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

inline std::filesystem::path UniqueTempPath()
{
    static std::atomic<int> counter{0};
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "gondrel-";
    if (test != nullptr) {
        name.append(test->test_suite_name()).append("-").append(test->name());
    }
    name.append("-").append(std::to_string(counter++)).append(".txt");
    for (char& c : name) {
        if (c == '/') {
            c = '_';  // parameterised test names
        }
    }
    return std::filesystem::temp_directory_path() / name;
}

// Writes `bytes` with `writeMode` ("wb": exactly these bytes; "w": text mode, so "\n"
// becomes CR LF under msvcrt) and opens the file again for reading in text mode.
inline void OpenForReading(TempTextFile& temp, std::string_view bytes, const char* writeMode = "wb")
{
    temp.path = UniqueTempPath();
    std::FILE* out = std::fopen(temp.path.string().c_str(), writeMode);
    ASSERT_NE(out, nullptr) << temp.path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    ASSERT_EQ(std::fclose(out), 0);
    temp.file = std::fopen(temp.path.string().c_str(), "r");
    ASSERT_NE(temp.file, nullptr) << temp.path;
}

// The same text with every "\n" written as CR LF.
inline std::string WithCrLf(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}
