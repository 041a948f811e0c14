/*
 * Turns text into the driver's output and its arguments into values. WriteOut, WriteLine and
 * WriteErr meet in WriteUtf8, which sends UTF-8 to a standard stream or, between BeginCapture and
 * EndCapture, to the caller's buffers through one shared pointer. On the way in, DecodeArgument
 * undoes percent-encoding, while ParseWindow and ParseControlId build on ParseNumber and return
 * false for bad text.
 */
#include "driver_io.h"

#include <cwchar>
#include <vector>

namespace {

CapturedOutput* capturing = nullptr;

void WriteUtf8(DWORD stream, const std::wstring& text)
{
    if (text.empty()) {
        return;
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    if (size <= 0) {
        return;
    }
    std::vector<char> bytes(size);
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    if (capturing != nullptr) {
        std::string& into = stream == STD_ERROR_HANDLE ? capturing->err : capturing->out;
        into.append(bytes.data(), bytes.size());
        return;
    }
    HANDLE out = GetStdHandle(stream);
    if (out == INVALID_HANDLE_VALUE || out == nullptr) {
        return;
    }
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

}  // namespace

void WriteOut(const std::wstring& text) { WriteUtf8(STD_OUTPUT_HANDLE, text); }
void WriteLine(const std::wstring& text) { WriteUtf8(STD_OUTPUT_HANDLE, text + L"\n"); }
void WriteErr(const std::wstring& text)
{
    WriteUtf8(STD_ERROR_HANDLE, L"windriver: " + text + L"\n");
}

// The pointer is kept, not the contents, so the capture must outlive the writes up to EndCapture;
// a second call replaces the first rather than nesting.
void BeginCapture(CapturedOutput* capture) { capturing = capture; }
void EndCapture() { capturing = nullptr; }

// Sends the bytes unconverted, to standard output even while a capture is on, and stops silently
// at the first failed or empty write.
void WriteRaw(const std::string& bytes)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || out == nullptr) {
        return;
    }
    // A pipe may take less than all in one call.
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(out, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                       nullptr) ||
            written == 0) {
            return;
        }
        done += written;
    }
}

// Keeps a field on one line and free of tabs, so tab-separated output can be split again. Doubling
// the backslash keeps a real tab (\t) apart from a typed backslash and t (\\t).
std::wstring EscapeField(const std::wstring& text)
{
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
        case L'\\':
            escaped += L"\\\\";
            break;
        case L'\t':
            escaped += L"\\t";
            break;
        case L'\n':
            escaped += L"\\n";
            break;
        case L'\r':
            escaped += L"\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::wstring FromUtf8(const std::string& bytes)
{
    if (bytes.empty()) {
        return std::wstring();
    }
    int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(size > 0 ? size : 0, L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            size);
    }
    return text;
}

std::wstring DecodeArgument(const wchar_t* argument)
{
    // Wine hands us the arguments in the prefix's ANSI code page; percent-encoding keeps
    // every character intact whatever that page is.
    std::string bytes;
    for (const wchar_t* p = argument; *p; ++p) {
        // A NUL is no hex digit, so the test stops before reading past the end of "%4", and a
        // malformed escape stays plain text. "%41" gives 4 * 16 + 1 = 65, the letter A.
        if (*p == L'%' && HexDigit(p[1]) >= 0 && HexDigit(p[2]) >= 0) {
            bytes += static_cast<char>(HexDigit(p[1]) * 16 + HexDigit(p[2]));
            p += 2;
        } else if (*p < 0x80) {
            bytes += static_cast<char>(*p);
        } else {
            // A raw non-ASCII character: keep it as it came by re-encoding it.
            char utf8[8];
            int n = WideCharToMultiByte(CP_UTF8, 0, p, 1, utf8, sizeof utf8, nullptr, nullptr);
            bytes.append(utf8, n > 0 ? n : 0);
        }
    }
    // Decoded only once the bytes are gathered, since one character may span several escapes:
    // "%C3%A9" is a single é.
    return FromUtf8(bytes);
}

bool ParseNumber(const wchar_t* text, unsigned long long* value)
{
    if (text == nullptr || *text == L'\0') {
        return false;
    }
    wchar_t* end = nullptr;
    *value = wcstoull(text, &end, 0);
    // Base 0 reads a 0x prefix as hexadecimal and a leading 0 as octal, so "010" is 8. Text left
    // over, as in "12x", is a failure, though value has been written by then.
    return end != nullptr && *end == L'\0';
}

bool ParseWindow(const wchar_t* text, HWND* window)
{
    unsigned long long value = 0;
    if (!ParseNumber(text, &value)) {
        return false;
    }
    *window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
    return true;
}

bool ParseControlId(const wchar_t* text, int* id)
{
    static const struct {
        const wchar_t* name;
        int id;
    } kAnswers[] = {{L"OK", IDOK},       {L"CANCEL", IDCANCEL}, {L"ABORT", IDABORT},
                    {L"RETRY", IDRETRY}, {L"IGNORE", IDIGNORE}, {L"YES", IDYES},
                    {L"NO", IDNO}};
    const wchar_t* name = text;
    // "IDOK" and "OK" match alike, but a lone "ID" is not stripped to nothing. Numbers are parsed
    // from the original text, so "ID5" is refused.
    if (_wcsnicmp(name, L"ID", 2) == 0 && _wcsicmp(name, L"ID") != 0) {
        name += 2;
    }
    for (const auto& answer : kAnswers) {
        if (_wcsicmp(name, answer.name) == 0) {
            *id = answer.id;
            return true;
        }
    }
    unsigned long long value = 0;
    // Control ids travel in the low 16 bits of WM_COMMAND's wParam, hence the upper limit.
    if (!ParseNumber(text, &value) || value > 0xFFFF) {
        return false;
    }
    *id = static_cast<int>(value);
    return true;
}

std::wstring FormatHandle(const void* handle)
{
    wchar_t text[32];
    swprintf(text, 32, L"0x%llx",
             static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(handle)));
    return text;
}
