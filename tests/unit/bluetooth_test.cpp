// The radio control against a scripted system: which stack each step takes, how the
// answers are read, and the exact calls made, in order. Every lookup of the tray window
// takes the next entry of the script, so a tray window can come or go between steps.
#include "locator/bluetooth_logic.h"
#include "resources/gondrel_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The order matters: the fakes use the index here as the offset from kFirstMessage, and
// FakeSendMessage takes index 0 for the status question and the other two for switches.
constexpr const wchar_t* kMessageNames[] = {kStackStatusMessage, kRadioOnMessage, kRadioOffMessage};
// RegisterWindowMessage hands out numbers from 0xC000 to 0xFFFF, so the fake stays in that range:
// the status message becomes 0xC100, radio on 0xC101 and radio off 0xC102.
constexpr unsigned kFirstMessage = 0xC100;  // registered numbers start here
int trayToken;                              // its address is the fake tray window

// Both the script that the fakes play and the record of what was called. The fakes are plain
// functions without a context argument, so they share the one global instance, which Reset
// replaces before every case.
struct FakeSystem {
    // Must hold at least one entry before the first lookup: with an empty list, size() - 1 wraps
    // round and at(0) throws. {false, true} means no tray at the first lookup and a tray at the
    // second and all later ones.
    std::vector<bool> trayPresent;  // one entry per lookup; the last one repeats
    std::size_t lookups = 0;
    std::uint32_t statusAnswer = 0;  // the tray's answers
    std::uint32_t switchAnswer = 1;
    std::optional<std::uint32_t> mode;  // what BthGetMode writes; nothing when empty
    std::vector<std::string> journal;
};
FakeSystem fake;

// Cuts each character to one byte, which is enough for the ASCII message names that go into the
// journal.
std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; *text != L'\0'; ++text) {
        narrow += static_cast<char>(*text);
    }
    return narrow;
}

unsigned FakeRegisterMessage(const wchar_t* name)
{
    // Journaled before the name is checked, so an unknown name appears in the journal as well as
    // in the failure. The 0 returned for it lies below kFirstMessage, so sending it would fail a
    // second time.
    fake.journal.push_back("register " + Narrow(name));
    for (unsigned i = 0; i < std::size(kMessageNames); ++i) {
        if (std::wstring_view(kMessageNames[i]) == name) {
            return kFirstMessage + i;
        }
    }
    ADD_FAILURE() << "unknown message " << Narrow(name);
    return 0;
}

TrayWindow FakeFindTrayWindow()
{
    // The counter goes up on every lookup, but the index stops at the last entry: with {true,
    // false} the lookups read entries 0, 1, 1 and so on.
    const std::size_t at = std::min(fake.lookups++, fake.trayPresent.size() - 1);
    const bool present = fake.trayPresent.at(at);
    fake.journal.push_back(present ? "find: tray" : "find: none");
    return present ? &trayToken : nullptr;
}

std::uint32_t FakeSendMessage(TrayWindow window, unsigned message)
{
    EXPECT_EQ(window, &trayToken);
    // The range check comes before the subtraction because a number below kFirstMessage would wrap
    // to a huge unsigned index into kMessageNames.
    if (message < kFirstMessage || message >= kFirstMessage + std::size(kMessageNames)) {
        ADD_FAILURE() << "sent an unregistered number " << message;
        return 0;
    }
    const unsigned index = message - kFirstMessage;
    fake.journal.push_back("send " + Narrow(kMessageNames[index]));
    // The on and off messages share one answer, since a switch case sends at most one of them.
    return index == 0 ? fake.statusAnswer : fake.switchAnswer;
}

void FakeGetMode(std::uint32_t* mode)
{
    fake.journal.push_back("get mode");
    // With an empty mode the caller's variable is left untouched, so the result then depends on
    // the value the caller gave it before the call.
    if (fake.mode) {
        *mode = *fake.mode;
    }
}

void FakeSetMode(std::uint32_t mode) { fake.journal.push_back("set mode " + std::to_string(mode)); }

void FakeShowStatus(unsigned id) { fake.journal.push_back("status " + std::to_string(id)); }

// Filled by position, so the order has to follow the members of RadioCalls.
constexpr RadioCalls kFakeCalls = {FakeRegisterMessage, FakeFindTrayWindow, FakeSendMessage,
                                   FakeGetMode,         FakeSetMode,        FakeShowStatus};

void Reset(std::vector<bool> trayPresent)
{
    // A whole new FakeSystem clears the journal and the lookup counter, but also puts the answers
    // and the mode back to their defaults. A test therefore sets those after Reset, not before.
    fake = FakeSystem{};
    fake.trayPresent = std::move(trayPresent);
}

// The calls of one status test, on either stack.
const std::vector<std::string> kTrayStatus = {"register WIDCOMM_WM_GETSTACKSTATUS", "find: tray",
                                              "send WIDCOMM_WM_GETSTACKSTATUS"};
// With no tray window the status message is registered but not sent, and the mode is asked
// instead.
const std::vector<std::string> kModeStatus = {"register WIDCOMM_WM_GETSTACKSTATUS", "find: none",
                                              "get mode"};

// Appends the parts in order to give one expected journal: Join({{on}, kModeStatus, setOn}) has 1
// + 3 + 3 = 7 entries.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(IsRadioOn, TrayAnswerFourAloneMeansOff)
{
    struct Case {
        const char* legend;
        std::uint32_t answer;
        bool on;
    };
    // The values pin a comparison with 4, not a test of a bit: 5 and 0xFFFFFFFF both contain the
    // bit of value 4 and still count as on.
    const Case cases[] = {
        {"4: off", 4, false},
        {"0: on", 0, true},
        {"1: on", 1, true},
        {"3, next to 4: on", 3, true},
        {"5, next to 4: on", 5, true},
        {"all bits set: on", 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Reset({true});
        fake.statusAnswer = c.answer;
        fake.mode = 0;  // would say off: must not be asked
        EXPECT_EQ(IsRadioOn(kFakeCalls), c.on);
        // Equality with the whole journal also shows that "get mode" did not happen, so the tray's
        // answer alone decided.
        EXPECT_EQ(fake.journal, kTrayStatus);
    }
}

TEST(IsRadioOn, WithoutTrayAnyModeButZeroMeansOn)
{
    struct Case {
        const char* legend;
        std::optional<std::uint32_t> mode;
        bool on;
    };
    // 0x80000000 would be negative as a signed number, so this row separates "not zero" from
    // "greater than zero". In the last row the fake writes nothing, and the expected answer is
    // off.
    const Case cases[] = {
        {"power off", 0u, false},
        {"connectable", 1u, true},
        {"discoverable", 2u, true},
        {"unknown large mode", 0x80000000u, true},
        {"BthGetMode wrote nothing: off", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Reset({false});
        fake.mode = c.mode;
        EXPECT_EQ(IsRadioOn(kFakeCalls), c.on);
        // The status message is registered although no tray window exists.
        EXPECT_EQ(fake.journal, kModeStatus);
    }
}

// One row per path through a switch: the script of the system and every call expected.
struct SwitchCase {
    const char* legend;
    // SwitchRadioOn and SwitchRadioOff have the same signature, so one table and one loop cover
    // both.
    bool (*operation)(const RadioCalls&);
    std::vector<bool> trayPresent;  // per lookup
    std::uint32_t statusAnswer;
    // Several rows without a tray have 0 here and still expect true: setting the mode counts as
    // done, and this answer matters only when a switch message is sent.
    std::uint32_t switchAnswer;
    std::optional<std::uint32_t> mode;
    bool result;
    std::vector<std::string> journal;
};

// A full journal has three parts: the status text, the status test, and the switch with its own
// registration and a second tray lookup. When the radio is already in the wanted state the third
// part is absent and the result is true.
TEST(SwitchRadio, ShowsItsTextThenSwitchesOnTheStackFoundAtThatMoment)
{
    const std::string on = "status " + std::to_string(IDS_BLUETOOTH_ACTIVATION);
    const std::string off = "status " + std::to_string(IDS_BLUETOOTH_DEACTIVATION);
    const std::vector<std::string> sendOn = {"register WIDCOMM_WM_BTRADIO_ON", "find: tray",
                                             "send WIDCOMM_WM_BTRADIO_ON"};
    const std::vector<std::string> sendOff = {"register WIDCOMM_WM_BTRADIO_OFF", "find: tray",
                                              "send WIDCOMM_WM_BTRADIO_OFF"};
    const std::vector<std::string> setOn = {"register WIDCOMM_WM_BTRADIO_ON", "find: none",
                                            "set mode 1"};
    const std::vector<std::string> setOff = {"register WIDCOMM_WM_BTRADIO_OFF", "find: none",
                                             "set mode 0"};
    // In the row where the tray appears late, lookup 1 finds none and mode 0 says off; lookup 2
    // finds the tray, which gets the on message and answers 0, so the result is false although no
    // mode was set. An answer of 2 gives true: any answer but 0 that the table tries counts as
    // success.
    const SwitchCase cases[] = {
        {"on, mode 0: set mode 1",
         SwitchRadioOn,
         {false},
         0,
         0,
         0u,
         true,
         Join({{on}, kModeStatus, setOn})},
        {"on, mode 2 already on: nothing set",
         SwitchRadioOn,
         {false},
         0,
         0,
         2u,
         true,
         Join({{on}, kModeStatus})},
        {"on, mode unwritten counts as off: set mode 1",
         SwitchRadioOn,
         {false},
         0,
         0,
         std::nullopt,
         true,
         Join({{on}, kModeStatus, setOn})},
        {"on, tray off, switch done",
         SwitchRadioOn,
         {true},
         4,
         1,
         0u,
         true,
         Join({{on}, kTrayStatus, sendOn})},
        {"on, tray off, switch answered 0",
         SwitchRadioOn,
         {true},
         4,
         0,
         0u,
         false,
         Join({{on}, kTrayStatus, sendOn})},
        {"on, tray off, switch answered 2",
         SwitchRadioOn,
         {true},
         4,
         2,
         0u,
         true,
         Join({{on}, kTrayStatus, sendOn})},
        {"on, tray already on: nothing sent",
         SwitchRadioOn,
         {true},
         0,
         0,
         0u,
         true,
         Join({{on}, kTrayStatus})},
        {"on, tray appears after the status test: it gets the switch",
         SwitchRadioOn,
         {false, true},
         0,
         0,
         0u,
         false,
         Join({{on}, kModeStatus, sendOn})},
        {"on, tray gone after the status test: mode 1 is set",
         SwitchRadioOn,
         {true, false},
         4,
         0,
         0u,
         true,
         Join({{on}, kTrayStatus, setOn})},
        {"off, mode 1: set mode 0",
         SwitchRadioOff,
         {false},
         0,
         0,
         1u,
         true,
         Join({{off}, kModeStatus, setOff})},
        {"off, mode 0 already off: nothing set",
         SwitchRadioOff,
         {false},
         0,
         0,
         0u,
         true,
         Join({{off}, kModeStatus})},
        {"off, mode unwritten counts as off: nothing set",
         SwitchRadioOff,
         {false},
         0,
         0,
         std::nullopt,
         true,
         Join({{off}, kModeStatus})},
        {"off, tray on, switch done",
         SwitchRadioOff,
         {true},
         1,
         1,
         0u,
         true,
         Join({{off}, kTrayStatus, sendOff})},
        {"off, tray on, switch answered 0",
         SwitchRadioOff,
         {true},
         1,
         0,
         0u,
         false,
         Join({{off}, kTrayStatus, sendOff})},
        {"off, tray already off (4): nothing sent",
         SwitchRadioOff,
         {true},
         4,
         0,
         1u,
         true,
         Join({{off}, kTrayStatus})},
        {"off, tray appears after the status test: it gets the switch",
         SwitchRadioOff,
         {false, true},
         4,
         1,
         1u,
         true,
         Join({{off}, kModeStatus, sendOff})},
        {"off, tray gone after the status test: mode 0 is set",
         SwitchRadioOff,
         {true, false},
         1,
         0,
         1u,
         true,
         Join({{off}, kTrayStatus, setOff})},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.legend);
        Reset(c.trayPresent);
        fake.statusAnswer = c.statusAnswer;
        fake.switchAnswer = c.switchAnswer;
        fake.mode = c.mode;
        // The operation has to run before the journal is compared, because it is what fills it.
        EXPECT_EQ(c.operation(kFakeCalls), c.result);
        EXPECT_EQ(fake.journal, c.journal);
    }
}

}  // namespace
