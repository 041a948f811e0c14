#include "platform/gpsapi/gpsd_link_win32.h"

#include <ws2tcpip.h>

#include <mutex>
#include <new>

namespace {

constexpr char kWatchCommand[] = "?WATCH={\"enable\":true,\"json\":true};\n";
constexpr DWORD kCloseWaitMs = 5000;

void Signal(HANDLE event)
{
    if (event) {
        SetEvent(event);
    }
}

bool StopRequested(GpsdLink& link, DWORD waitMs)
{
    return WaitForSingleObject(link.stopEvent, waitMs) == WAIT_OBJECT_0;
}

// Waits for the stop request or the socket's event. True when the socket has news.
bool WaitForSocket(GpsdLink& link, DWORD timeoutMs)
{
    HANDLE handles[2] = {link.stopEvent, link.socketEvent};
    return WaitForMultipleObjects(2, handles, FALSE, timeoutMs) == WAIT_OBJECT_0 + 1;
}

// One connection attempt to every address the name resolves to, within timeoutMs in all.
// Leaves the connected socket in link.socket; otherwise returns the Winsock error.
int Connect(GpsdLink& link, DWORD timeoutMs)
{
    ADDRINFOA hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOA* found = nullptr;
    int error = getaddrinfo(link.address.host.c_str(), link.address.port.c_str(), &hints, &found);
    if (error != 0) {
        return error;
    }
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    error = WSAECONNREFUSED;
    for (ADDRINFOA* at = found; at && link.socket == INVALID_SOCKET; at = at->ai_next) {
        SOCKET s = socket(at->ai_family, at->ai_socktype, at->ai_protocol);
        if (s == INVALID_SOCKET) {
            error = WSAGetLastError();
            continue;
        }
        // Event selection makes the socket non-blocking, so connect returns at once.
        WSAResetEvent(link.socketEvent);
        WSAEventSelect(s, link.socketEvent, FD_CONNECT);
        bool connected = connect(s, at->ai_addr, static_cast<int>(at->ai_addrlen)) == 0;
        if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
            ULONGLONG now = GetTickCount64();
            DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
            WSANETWORKEVENTS events{};
            if (!WaitForSocket(link, left)) {
                error = WSAETIMEDOUT;
            } else if (WSAEnumNetworkEvents(s, link.socketEvent, &events) != 0) {
                error = WSAGetLastError();
            } else if (!(events.lNetworkEvents & FD_CONNECT) ||
                       events.iErrorCode[FD_CONNECT_BIT] != 0) {
                error = (events.lNetworkEvents & FD_CONNECT) ? events.iErrorCode[FD_CONNECT_BIT]
                                                             : WSAETIMEDOUT;
            } else {
                connected = true;
            }
        } else if (!connected) {
            error = WSAGetLastError();
        }
        if (connected) {
            link.socket = s;
        } else {
            closesocket(s);
        }
    }
    freeaddrinfo(found);
    return link.socket == INVALID_SOCKET ? error : 0;
}

void Disconnect(GpsdLink& link)
{
    closesocket(link.socket);
    link.socket = INVALID_SOCKET;
    const std::lock_guard<std::mutex> hold(link.lock);
    link.latest = GpsdLatest{};  // nothing is valid while gpsd is away
}

// True when the line was a report (TPV or SKY), not a greeting or anything else.
bool TakeLine(GpsdLink& link, std::string_view line)
{
    std::unique_lock<std::mutex> hold(link.lock);
    const GpsdReport report = ApplyGpsdReport(link.latest, line, GetTickCount64());
    const bool position = report == GpsdReport::Tpv &&
                          (link.latest.fix.fields & (GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE)) ==
                              (GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE);
    hold.unlock();  // the caller's event is set without holding up GPSGetPosition
    if (position) {
        Signal(link.newLocationReady);
    }
    return report != GpsdReport::Ignored;
}

// Reads reports until gpsd closes the connection, an error occurs or the stop request
// comes. True when at least one report arrived. A gpsd that sends without pause never lets
// recv run dry, so the stop request is looked at before every read, not only between
// socket events.
bool Serve(GpsdLink& link)
{
    ResetGpsdLines(link.lines);
    if (send(link.socket, kWatchCommand, sizeof kWatchCommand - 1, 0) != sizeof kWatchCommand - 1) {
        return false;
    }
    WSAEventSelect(link.socket, link.socketEvent, FD_READ | FD_CLOSE);
    bool reported = false;
    char chunk[4096];
    while (WaitForSocket(link, INFINITE)) {
        WSANETWORKEVENTS events{};
        if (WSAEnumNetworkEvents(link.socket, link.socketEvent, &events) != 0) {
            return reported;
        }
        for (;;) {
            if (StopRequested(link, 0)) {
                return reported;
            }
            int n = recv(link.socket, chunk, sizeof chunk, 0);
            if (n == 0) {
                return reported;
            }
            if (n < 0) {
                if (WSAGetLastError() != WSAEWOULDBLOCK) {
                    return reported;
                }
                break;
            }
            FeedGpsdLines(link.lines, std::span<const char>(chunk, static_cast<std::size_t>(n)),
                          [&](std::string_view line) {
                              if (TakeLine(link, line)) {
                                  reported = true;
                              }
                          });
        }
        if (events.lNetworkEvents & FD_CLOSE) {
            return reported;
        }
    }
    return reported;
}

DWORD WINAPI LinkThread(void* parameter)
{
    GpsdLink& link = *static_cast<GpsdLink*>(parameter);
    DWORD pauseMs = 0;
    for (;;) {
        bool reported = false;
        if (link.socket != INVALID_SOCKET || Connect(link, kGpsdFirstConnectTimeoutMs) == 0) {
            Signal(link.deviceStateChange);
            reported = Serve(link);
            Disconnect(link);
            Signal(link.deviceStateChange);
        }
        // A connection that ended before any report counts like a failed connect.
        pauseMs = GpsdRetryPauseMs(pauseMs, reported);
        if (StopRequested(link, pauseMs)) {
            break;
        }
    }
    if (link.socket != INVALID_SOCKET) {
        Disconnect(link);
    }
    return 0;
}

void FreeLink(GpsdLink* link)
{
    if (link->socket != INVALID_SOCKET) {
        closesocket(link->socket);
    }
    if (link->socketEvent != WSA_INVALID_EVENT) {
        WSACloseEvent(link->socketEvent);
    }
    if (link->stopEvent) {
        CloseHandle(link->stopEvent);
    }
    if (link->thread) {
        CloseHandle(link->thread);
    }
    delete link;
    WSACleanup();
}

}  // namespace

GpsdLink* OpenGpsdLink(const GpsdAddress& address, HANDLE newLocationReady,
                       HANDLE deviceStateChange)
{
    WSADATA wsa;
    int error = WSAStartup(MAKEWORD(2, 2), &wsa);
    if (error != 0) {
        SetLastError(static_cast<DWORD>(error));
        return nullptr;
    }
    GpsdLink* link = new (std::nothrow) GpsdLink;
    if (!link) {
        WSACleanup();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    link->address = address;
    link->newLocationReady = newLocationReady;
    link->deviceStateChange = deviceStateChange;
    link->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    link->socketEvent = WSACreateEvent();
    if (!link->stopEvent || link->socketEvent == WSA_INVALID_EVENT) {
        error = static_cast<int>(GetLastError());
    } else {
        error = Connect(*link, kGpsdFirstConnectTimeoutMs);
    }
    if (error == 0) {
        link->thread = CreateThread(nullptr, 0, LinkThread, link, 0, nullptr);
        if (!link->thread) {
            error = static_cast<int>(GetLastError());
        }
    }
    if (error != 0) {
        FreeLink(link);
        SetLastError(static_cast<DWORD>(error));
        return nullptr;
    }
    return link;
}

void CloseGpsdLink(GpsdLink* link)
{
    SetEvent(link->stopEvent);
    // The thread ends within one read of the request; the wait is a last resort for a thread
    // held up elsewhere (a name lookup), which may still touch the link: leave it to the
    // process then.
    if (WaitForSingleObject(link->thread, kCloseWaitMs) != WAIT_OBJECT_0) {
        return;
    }
    FreeLink(link);
}

void ReadGpsdLink(GpsdLink& link, std::uint32_t maximumAgeMs, GPS_POSITION& position)
{
    const std::lock_guard<std::mutex> hold(link.lock);
    FillGpsPosition(link.latest, GetTickCount64(), maximumAgeMs, position);
}
