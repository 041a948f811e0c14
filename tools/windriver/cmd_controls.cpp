// text, state, image, items: reading what a window or one of its controls shows.
#include <string>

#include "commands.h"
#include "driver_io.h"
#include "window_query.h"

namespace {

// The messages that differ between a combo box and a list box, so that CmdItems needs one loop for
// both.
struct ListMessages {
    UINT count, selection, textLength, text;
};
constexpr ListMessages kComboMessages{CB_GETCOUNT, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT};
constexpr ListMessages kListMessages{LB_GETCOUNT, LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT};

}  // namespace

int CmdText(const CommandArgs& args)
{
    HWND target = nullptr;
    int status = TargetFromArgs(args.positional, false, &target);
    if (status != kOk) {
        return status;
    }
    std::wstring text;
    if (!ControlText(target, &text)) {
        return kFailed;
    }
    WriteOut(text);
    return kOk;
}

int CmdState(const CommandArgs& args)
{
    HWND target = nullptr;
    int status = TargetFromArgs(args.positional, false, &target);
    if (status != kOk) {
        return status;
    }
    LRESULT check = 0;
    // Only buttons answer BM_GETCHECK; anything else reads as unchecked.
    if (_wcsicmp(ClassOf(target).c_str(), L"Button") != 0 ||
        !SendWithTimeout(target, BM_GETCHECK, 0, 0, &check)) {
        // A button whose query fails lands here too, so checked=0 can also mean that it gave no
        // answer.
        check = BST_UNCHECKED;
    }
    WriteLine(std::wstring(L"enabled=") + (IsWindowEnabled(target) ? L"1" : L"0") + L" visible=" +
              (IsWindowVisible(target) ? L"1" : L"0") + L" checked=" +
              std::to_wstring(static_cast<int>(check)));
    return kOk;
}

int CmdImage(const CommandArgs& args)
{
    HWND target = nullptr;
    int status = TargetFromArgs(args.positional, true, &target);
    if (status != kOk) {
        return status;
    }
    // STM_GETIMAGE answers for one kind of image at a time, so an icon has to be asked for by
    // option.
    WPARAM kind = HasOption(args, L"icon") ? IMAGE_ICON : IMAGE_BITMAP;
    LRESULT image = 0;
    if (!SendWithTimeout(target, STM_GETIMAGE, kind, 0, &image)) {
        return kFailed;
    }
    WriteLine(FormatHandle(reinterpret_cast<void*>(image)));
    return kOk;
}

// Writes each line as it is read: a failure halfway returns kFailed with the earlier lines already
// printed.
int CmdItems(const CommandArgs& args)
{
    HWND target = nullptr;
    int status = TargetFromArgs(args.positional, true, &target);
    if (status != kOk) {
        return status;
    }
    std::wstring cls = ClassOf(target);
    // Stays null for any other class, which is refused below, as CB_ and LB_ messages mean
    // something only to their own kind of control.
    const ListMessages* messages = nullptr;
    if (_wcsicmp(cls.c_str(), L"ComboBox") == 0) {
        messages = &kComboMessages;
    }
    if (_wcsicmp(cls.c_str(), L"ListBox") == 0) {
        messages = &kListMessages;
    }
    if (messages == nullptr) {
        WriteErr(L"items: not a combo box or list box: " + cls);
        return kFailed;
    }
    LRESULT count = 0, selection = 0;
    if (!SendWithTimeout(target, messages->count, 0, 0, &count) ||
        !SendWithTimeout(target, messages->selection, 0, 0, &selection)) {
        return kFailed;
    }
    // The index counts from 0; -1 (CB_ERR or LB_ERR) means that nothing is selected.
    WriteLine(std::to_wstring(static_cast<int>(selection)));
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = 0;
        // A negative length is the control's error reply, as for an index that no longer exists.
        if (!SendWithTimeout(target, messages->textLength, i, 0, &length) || length < 0) {
            return kFailed;
        }
        // One more than the length, for the terminator that the control writes.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        LRESULT copied = 0;
        // Windows carries the text of these standard messages between processes, so a buffer of
        // this process will do.
        if (!SendWithTimeout(target, messages->text, i, reinterpret_cast<LPARAM>(text.data()),
                             &copied)) {
            return kFailed;
        }
        // The reply counts the characters without the terminator: "abc" takes a buffer of 4 and is
        // cut back to 3. An empty or failed copy still gives a line, so line order keeps matching
        // item indexes.
        text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
        WriteLine(EscapeField(text));
    }
    return kOk;
}
