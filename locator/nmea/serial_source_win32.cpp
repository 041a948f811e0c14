// The serial NMEA source. The port is read synchronously with read time-outs of
// {interval 50 ms, multiplier 0, constant 500 ms}: a read returns about 50 ms after a
// line has arrived, and an idle port returns empty every 500 ms. A read pending on the
// port cannot be released from another thread on every platform (closing the handle does
// not release it under Wine), so the reader never blocks for long and checks its stop
// flag between reads instead. The reader thread owns the port while it runs and closes it
// itself when it ends, so no other thread ever closes the handle under a pending read.
//
// A device that has gone away must not keep the reader busy. A read that fails is
// followed by a short pause. Under Wine a read on a port whose device has hung up (the
// other end of a pseudo-terminal closed, a receiver unplugged) does not fail: it keeps
// the CPU busy inside ReadFile for the whole time-out and then reports an empty block.
// ClearCommError fails on such a port, so when it worked on the port at the start, it is
// asked before every read, and the reader only pauses while it fails.
#include "locator/nmea/serial_source.h"

#include <array>
#include <atomic>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_framer.h"

namespace {

constexpr DWORD kReadIntervalTimeout = 50;
constexpr DWORD kReadTotalTimeout = 500;
constexpr DWORD kPauseAfterFailedRead = 100;
// DecodeNmeaSentence runs on the reader's stack too; the buffers themselves are static.
constexpr SIZE_T kReaderStackSize = 64 * 1024;

// Set by StartNmeaReader before the reader thread exists; afterwards only that thread
// uses and closes it.
HANDLE nmeaPort = INVALID_HANDLE_VALUE;
bool portReportsErrors = false;
std::atomic<bool> readerStop{false};

// The reader thread's buffers, fixed for the whole run: the read area (one block and its
// terminating zero) and the framer's sentence buffer with the carried partial.
std::array<char, kNmeaBlockSize + 1> readArea{};
NmeaFramer framer;

bool PortErrorsReadable()
{
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(nmeaPort, &errors, &status) != FALSE;
}

bool PortHasGone() { return portReportsErrors && !PortErrorsReadable(); }

void ClosePort()
{
    if (nmeaPort != INVALID_HANDLE_VALUE) {
        CloseHandle(nmeaPort);
        nmeaPort = INVALID_HANDLE_VALUE;
    }
}

}  // namespace

// The device control block, whose length field the port's calls check, is 28 bytes at
// either word size.
static_assert(sizeof(DCB) == 28);

HANDLE OpenNmeaPort(const wchar_t* portName, std::uint32_t baudRate)
{
    HANDLE port =
        CreateFileW(portName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        return INVALID_HANDLE_VALUE;
    }
    DCB control{};
    control.DCBlength = sizeof(control);
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = kReadIntervalTimeout;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kReadTotalTimeout;
    bool ready = GetCommState(port, &control) != FALSE;
    if (ready) {
        // Only the rate changes; byte size, parity, stop bits and flow control stay.
        control.DCBlength = sizeof(control);
        control.BaudRate = baudRate;
        ready = SetCommState(port, &control) != FALSE;
    }
    // Without the time-outs a read could block for ever and the reader could not stop.
    ready = ready && SetCommTimeouts(port, &timeouts) != FALSE;
    if (!ready) {
        CloseHandle(port);
        return INVALID_HANDLE_VALUE;
    }
    return port;
}

std::size_t ReadNmeaPort(std::span<char, kNmeaBlockSize + 1> area)
{
    if (nmeaPort == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD count = 0;
    if (PortHasGone() || ReadFile(nmeaPort, area.data(), static_cast<DWORD>(kNmeaBlockSize), &count,
                                  nullptr) == FALSE) {
        count = 0;
        Sleep(kPauseAfterFailedRead);
    }
    if (count > kNmeaBlockSize) {
        count = 0;
    }
    area[count] = '\0';
    return count;
}

DWORD WINAPI NmeaReaderThread(LPVOID)
{
    while (!readerStop.load()) {
        readArea.fill('\0');
        const std::size_t count = ReadNmeaPort(readArea);
        ScanNmeaBlock(framer, std::span<const char>(readArea.data(), count),
                      [](const char* sentence) { DecodeNmeaSentence(sentence); });
    }
    ClosePort();
    return 0;
}

bool StartNmeaReader(const wchar_t* portName, std::uint32_t baudRate)
{
    nmeaPort = OpenNmeaPort(portName, baudRate);
    readerStop.store(false);
    if (nmeaPort == INVALID_HANDLE_VALUE) {
        return false;
    }
    framer = NmeaFramer{};
    portReportsErrors = PortErrorsReadable();
    HANDLE reader = CreateThread(nullptr, kReaderStackSize, NmeaReaderThread, nullptr, 0, nullptr);
    if (reader == nullptr) {
        // Without the reader no sentence would ever be decoded: report it like a port
        // that did not open.
        ClosePort();
        return false;
    }
    CloseHandle(reader);
    return true;
}

void StopNmeaReader() { readerStop.store(true); }
