// gpsapi.dll as a program loads it, against a scripted gpsd on a loopback socket of the
// test's own: opening, polling, losing gpsd and getting it back.
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "platform/gpsapi/gpsapi.h"

namespace {

constexpr DWORD kPatienceMs = 10000;  // generous: Wine on a busy machine
constexpr std::uint32_t kPosition = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
constexpr char kWatch[] = "?WATCH={\"enable\":true,\"json\":true};";

struct Driver {
    HMODULE module = nullptr;
    GpsOpenDeviceFunction open = nullptr;
    GpsGetPositionFunction get = nullptr;
    GpsCloseDeviceFunction close = nullptr;
};

template <typename Function>
Function Resolve(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loaded once, by name, the way Gondrel loads it: the test sits beside it in bin/.
Driver& Dll()
{
    static Driver driver = [] {
        Driver d;
        d.module = LoadLibraryW(L"gpsapi.dll");
        if (d.module) {
            d.open = Resolve<GpsOpenDeviceFunction>(d.module, "GPSOpenDevice");
            d.get = Resolve<GpsGetPositionFunction>(d.module, "GPSGetPosition");
            d.close = Resolve<GpsCloseDeviceFunction>(d.module, "GPSCloseDevice");
        }
        return d;
    }();
    return driver;
}

GPS_POSITION EmptyRecord()
{
    GPS_POSITION position;
    ZeroMemory(&position, sizeof position);
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof position;
    return position;
}

// A listening loopback socket that plays gpsd, one connection at a time.
struct FakeGpsd {
    SOCKET listener = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    unsigned short port = 0;

    // Listens on port, or on a free one for 0.
    bool Listen(unsigned short wanted)
    {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (listener == INVALID_SOCKET) {
            return false;
        }
        BOOL reuse = TRUE;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                   sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(wanted);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return false;
        }
        if (listen(listener, 4) != 0) {
            return false;
        }
        int length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        return true;
    }

    std::wstring Address() const { return L"127.0.0.1:" + std::to_wstring(port); }

    // Waits for the driver to connect; true once the connection is taken.
    bool Take()
    {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener, &ready);
        timeval patience{kPatienceMs / 1000, 0};
        if (select(0, &ready, nullptr, nullptr, &patience) != 1) {
            return false;
        }
        client = accept(listener, nullptr, nullptr);
        DWORD timeout = kPatienceMs;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                   sizeof timeout);
        return client != INVALID_SOCKET;
    }

    // The driver's next line, without its line end.
    std::string ReadLine() const
    {
        std::string line;
        char c;
        while (recv(client, &c, 1, 0) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // Waits for the driver to connect and to send its first line.
    std::string Accept() { return Take() ? ReadLine() : "(no connection)"; }

    void Send(const std::string& text) const
    {
        send(client, text.data(), static_cast<int>(text.size()), 0);
    }

    void HangUp()
    {
        if (client != INVALID_SOCKET) {
            closesocket(client);
        }
        client = INVALID_SOCKET;
    }

    void StopListening()
    {
        closesocket(listener);
        listener = INVALID_SOCKET;
    }

    ~FakeGpsd()
    {
        if (client != INVALID_SOCKET) {
            closesocket(client);
        }
        if (listener != INVALID_SOCKET) {
            closesocket(listener);
        }
    }
};

// A gpsd that never pauses: one line sent over and over, as fast as the socket takes it,
// on a thread of its own, until a send fails (the driver hung up, or the test did).
class Flood {
  public:
    Flood(SOCKET client, const std::string& line) : client_(client)
    {
        while (block_.size() < 65536) {
            block_ += line;
        }
        busy_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }

    // Waits until a good many times the driver's buffers have gone out: it is reading.
    bool Busy() const { return WaitForSingleObject(busy_, kPatienceMs) == WAIT_OBJECT_0; }

    // Waits for the flood to end by itself: a send failed.
    bool Ended(DWORD waitMs) const { return WaitForSingleObject(thread_, waitMs) == WAIT_OBJECT_0; }

    ~Flood()
    {
        WaitForSingleObject(thread_, INFINITE);  // the test hangs up first
        CloseHandle(thread_);
        CloseHandle(busy_);
    }

  private:
    static DWORD WINAPI Run(void* parameter)
    {
        Flood& flood = *static_cast<Flood*>(parameter);
        std::size_t sent = 0;
        for (;;) {
            const int n =
                send(flood.client_, flood.block_.data(), static_cast<int>(flood.block_.size()), 0);
            if (n <= 0) {
                return 0;
            }
            sent += static_cast<std::size_t>(n);
            if (sent >= kBusyBytes) {
                SetEvent(flood.busy_);
            }
        }
    }

    static constexpr std::size_t kBusyBytes = 4 << 20;
    SOCKET client_;
    std::string block_;
    HANDLE busy_ = nullptr;
    HANDLE thread_ = nullptr;
};

std::string Tpv(double latitude, double longitude)
{
    return "{\"class\":\"TPV\",\"device\":\"/dev/pts/"
           "1\",\"mode\":3,\"time\":\"2005-06-08T10:34:48.283Z\",\"lat\":" +
           std::to_string(latitude) + ",\"lon\":" + std::to_string(longitude) +
           ",\"altMSL\":12.5}\r\n";
}

// Polls until the valid bits include (or, with wantSet false, lack) the position.
bool PollUntil(void* device, GPS_POSITION& position, std::uint32_t maximumAgeMs, bool wantSet)
{
    ULONGLONG deadline = GetTickCount64() + kPatienceMs;
    do {
        Dll().get(device, &position, maximumAgeMs, 0);
        if (((position.dwValidFields & kPosition) == kPosition) == wantSet) {
            return true;
        }
        Sleep(20);
    } while (GetTickCount64() < deadline);
    return false;
}

class GpsapiDll : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }

    void SetUp() override
    {
        ASSERT_TRUE(Dll().open && Dll().get && Dll().close)
            << "gpsapi.dll and its three functions by name";
        ASSERT_TRUE(gpsd.Listen(0));
        SetEnvironmentVariableW(L"GONDREL_GPSD", gpsd.Address().c_str());
    }

    // Opens a device and lets the scripted gpsd give it one fix.
    void OpenWithFix(double latitude, double longitude, void*& device)
    {
        device = Dll().open(nullptr, nullptr, nullptr, 0);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(gpsd.Accept(), kWatch);
        gpsd.Send(Tpv(latitude, longitude));
        GPS_POSITION position = EmptyRecord();
        ASSERT_TRUE(PollUntil(device, position, 60000, true));
    }

    FakeGpsd gpsd;
};

TEST_F(GpsapiDll, ReportsWhatGpsdSends)
{
    HANDLE newLocation = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE stateChange = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    void* device = Dll().open(newLocation, stateChange, nullptr, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(gpsd.Accept(), kWatch);
    EXPECT_EQ(WaitForSingleObject(stateChange, kPatienceMs), WAIT_OBJECT_0) << "connected";

    GPS_POSITION position = EmptyRecord();
    EXPECT_EQ(Dll().get(device, &position, 2000, 0), static_cast<std::uint32_t>(ERROR_SUCCESS));
    EXPECT_EQ(position.dwValidFields, 0u) << "nothing before the first report";

    // gpsd's greeting, garbage and an over-long line must not get in the way.
    gpsd.Send("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n\x01\x02{{{\r\n" +
              std::string(20000, '[') + "\r\n");
    gpsd.Send(Tpv(-45.5, 167.25));
    ASSERT_EQ(WaitForSingleObject(newLocation, kPatienceMs), WAIT_OBJECT_0);
    ASSERT_TRUE(PollUntil(device, position, 2000, true));
    EXPECT_DOUBLE_EQ(position.dblLatitude, -45.5);
    EXPECT_DOUBLE_EQ(position.dblLongitude, 167.25);
    EXPECT_DOUBLE_EQ(position.dblAltitude, 12.5);
    EXPECT_TRUE(position.dwValidFields & GPS_VALID_UTC_TIME);

    // The age runs in milliseconds from arrival: soon too old for 1 ms, not for a minute.
    EXPECT_TRUE(PollUntil(device, position, 1, false));
    EXPECT_EQ(Dll().get(device, &position, 60000, 0), static_cast<std::uint32_t>(ERROR_SUCCESS));
    EXPECT_EQ(position.dwValidFields & kPosition, kPosition);

    EXPECT_EQ(Dll().close(device), static_cast<std::uint32_t>(ERROR_SUCCESS));
    CloseHandle(newLocation);
    CloseHandle(stateChange);
}

TEST_F(GpsapiDll, NothingValidWhileGpsdIsAwayThenReconnects)
{
    void* device = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithFix(53.9, 27.6, device));
    GPS_POSITION position = EmptyRecord();

    // gpsd goes away entirely: even a minute's age must not keep the old fix.
    unsigned short port = gpsd.port;
    gpsd.HangUp();
    gpsd.StopListening();
    EXPECT_TRUE(PollUntil(device, position, 60000, false));

    // It comes back on the same port; the driver finds it by itself.
    ASSERT_TRUE(gpsd.Listen(port));
    ASSERT_EQ(gpsd.Accept(), kWatch);
    gpsd.Send(Tpv(60.0, 30.2));
    ASSERT_TRUE(PollUntil(device, position, 2000, true));
    EXPECT_DOUBLE_EQ(position.dblLatitude, 60.0);
    EXPECT_DOUBLE_EQ(position.dblLongitude, 30.2);
    EXPECT_EQ(Dll().close(device), static_cast<std::uint32_t>(ERROR_SUCCESS));
}

TEST_F(GpsapiDll, GpsdThatHangsUpBeforeAnyReportIsAskedLessOftenAndStillHeard)
{
    // A gpsd that takes every connection and ends it before any report, five times. The
    // pause before each next connection grows 250, 500, 1000 ms to 2 s and stays there, so
    // 30 s bring some 17 connections; a pause that never grew would bring all six within
    // 1.5 s (and some 119 in 30 s). Each pause is allowed 10 ms less for the clocks' steps.
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    constexpr milliseconds kPauses[] = {milliseconds(250), milliseconds(500), milliseconds(1000),
                                        milliseconds(2000), milliseconds(2000)};
    constexpr milliseconds kClockSteps(10);
    const struct {
        const char* legend;
        bool greets;
    } cases[] = {
        {"closes at once, without a word", false},
        {"reads the request, greets and closes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        void* device = Dll().open(nullptr, nullptr, nullptr, 0);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(gpsd.Take()) << "the first connection";
        Clock::time_point previous = Clock::now();
        for (const milliseconds pause : kPauses) {
            if (c.greets) {
                ASSERT_EQ(gpsd.ReadLine(), kWatch);
                gpsd.Send("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n");
            }
            gpsd.HangUp();
            ASSERT_TRUE(gpsd.Take()) << "a connection after " << pause.count() << " ms";
            const Clock::time_point now = Clock::now();
            const auto waited = std::chrono::duration_cast<milliseconds>(now - previous);
            EXPECT_GE(waited, pause - kClockSteps)
                << "waited " << waited.count() << " ms, at least " << pause.count() << " ms due";
            previous = now;
        }

        // This last connection brings a fix, and it is used.
        ASSERT_EQ(gpsd.ReadLine(), kWatch);
        gpsd.Send(Tpv(48.1, 11.6));
        GPS_POSITION position = EmptyRecord();
        ASSERT_TRUE(PollUntil(device, position, 2000, true));
        EXPECT_DOUBLE_EQ(position.dblLatitude, 48.1);
        EXPECT_EQ(Dll().close(device), static_cast<std::uint32_t>(ERROR_SUCCESS));
        gpsd.HangUp();
    }
}

TEST_F(GpsapiDll, OpenFailsWithoutGpsdOrAddress)
{
    gpsd.StopListening();  // a port where nothing listens now
    EXPECT_EQ(Dll().open(nullptr, nullptr, nullptr, 0), nullptr) << "no gpsd";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNREFUSED));

    const wchar_t* addresses[] = {L"localhost", L"127.0.0.1:99999", L"127.0.0.1:29\u00e947"};
    for (const wchar_t* address : addresses) {
        SetEnvironmentVariableW(L"GONDREL_GPSD", address);
        void* device = Dll().open(nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(device, nullptr) << testing::PrintToString(std::wstring(address));
        if (device) {
            Dll().close(device);
        }
    }
}

TEST_F(GpsapiDll, RefusesBadRecordsAndHandles)
{
    void* device = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithFix(1.0, 2.0, device));
    GPS_POSITION position = EmptyRecord();

    GPS_POSITION small = EmptyRecord();
    small.dwSize = sizeof small - 1;
    small.dwValidFields = 0xdead;
    EXPECT_EQ(Dll().get(device, &small, 60000, 0),
              static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(small.dwValidFields, 0xdeadu) << "a record too small is not written";
    EXPECT_EQ(small.dblLatitude, 0.0);
    GPS_POSITION unversioned = EmptyRecord();
    unversioned.dwVersion = 0;
    EXPECT_EQ(Dll().get(device, &unversioned, 60000, 0),
              static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Dll().get(device, nullptr, 60000, 0),
              static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));

    int stranger = 0;
    EXPECT_EQ(Dll().get(&stranger, &position, 60000, 0),
              static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(Dll().get(nullptr, &position, 60000, 0),
              static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(Dll().close(device), static_cast<std::uint32_t>(ERROR_SUCCESS));
    EXPECT_EQ(Dll().close(device), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE))
        << "closed twice";
    EXPECT_EQ(Dll().get(device, &position, 60000, 0),
              static_cast<std::uint32_t>(ERROR_INVALID_HANDLE))
        << "polled after close";
}

TEST_F(GpsapiDll, CloseEndsTheLinkAtOnceWhileGpsdFloods)
{
    // Whatever an unpaced gpsd sends, a close stops the reading: the driver hangs up before
    // the close returns (the flood's next sends fail). Half a second is what a close may
    // take; the bound here leaves a busy Wine room and still lies far below the driver's
    // last resort of waiting 5 s for its thread.
    using Clock = std::chrono::steady_clock;
    constexpr auto kCloseBound = std::chrono::milliseconds(2500);
    const struct {
        const char* legend;
        std::string line;
    } cases[] = {
        {"mode-1 reports", "{\"class\":\"TPV\",\"device\":\"/dev/pts/1\",\"mode\":1}\r\n"},
        {"junk lines", "\x01{{{ not a report ]]\r\n"},
        {"one endless line", std::string(4096, '[')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        void* device = Dll().open(nullptr, nullptr, nullptr, 0);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(gpsd.Accept(), kWatch);
        {
            Flood flood(gpsd.client, c.line);
            EXPECT_TRUE(flood.Busy());
            const Clock::time_point start = Clock::now();
            EXPECT_EQ(Dll().close(device), static_cast<std::uint32_t>(ERROR_SUCCESS));
            const auto took = Clock::now() - start;
            EXPECT_TRUE(flood.Ended(kPatienceMs)) << "the driver still reads after its close";
            EXPECT_LT(took, kCloseBound)
                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
            shutdown(gpsd.client, SD_BOTH);  // a flood still sending ends here
            gpsd.HangUp();
        }
    }
}

}  // namespace
