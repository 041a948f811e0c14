#pragma once
// NMEA 0183 from a serial port: the port, the reader thread that frames its bytes into
// sentences for DecodeNmeaSentence, and starting and stopping it.
#include <windows.h>

#include <cstdint>
#include <span>

constexpr std::size_t kNmeaBlockSize = 512;

// Opens the port at `baudRate`, with read time-outs that return short blocks so that the
// reader sees its stop flag at least every half second. The invalid handle on failure.
HANDLE OpenNmeaPort(const wchar_t* portName, std::uint32_t baudRate);

// Reads up to kNmeaBlockSize bytes into the area and puts a zero byte behind them; gives
// the count. A failed read, or a port whose device has gone away, counts as 0 bytes after
// a short pause, so such a port does not keep the thread spinning.
std::size_t ReadNmeaPort(std::span<char, kNmeaBlockSize + 1> readArea);

// The reader thread's body; it owns the port once started and closes it when it ends.
DWORD WINAPI NmeaReaderThread(LPVOID unused);

// True when the port is open and the reader thread runs.
bool StartNmeaReader(const wchar_t* portName, std::uint32_t baudRate);

// Asks the reader to end and returns at once. The reader closes the port after its
// current read, which returns within the port's half-second read time-out.
void StopNmeaReader();
