// The kernel's callback table: 48 procedures that turn kernel callbacks into events.
//
// The kernel calls slot k with the user value first. A procedure acts only
// for a user value in the started-control list; otherwise it answers the
// slot's fixed value and fires nothing. Texts from the kernel are converted
// to UTF-16; addresses of the kernel's answer variables go to the sinks as
// 32-bit address ids (platform/com/address_table.h) that are valid for the
// length of the event. The slot's C++ signature (common/kernel_abi.h) and
// the event's argument codes (common/sk3atx_interface.h) are checked against
// each other at compile time.
#include "common/kernel_abi.h"
#include "common/sk3atx_interface.h"
#include "control/control.h"
#include "platform/com/address_table.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace sk3atx {

// ---- Started controls ---------------------------------------------------------

namespace {

std::vector<CSK3ATXControl*>& StartedControls()
{
    static std::vector<CSK3ATXControl*> controls;
    return controls;
}

}  // namespace

void AddStartedControl(CSK3ATXControl* control) { StartedControls().push_back(control); }

void RemoveStartedControl(CSK3ATXControl* control)
{
    auto& list = StartedControls();
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

int IsStartedControl(const void* control)
{
    const auto& list = StartedControls();
    return std::find(list.begin(), list.end(), control) != list.end() ? 1 : 0;
}

size_t StartedControlEntries() { return StartedControls().size(); }

// ---- The procedures ------------------------------------------------------------

namespace {

// What a slot answers when its user value is not a started control.
constexpr int32_t NotStartedAnswer(int slot)
{
    switch (slot) {
    case 0:
    case 1:
    case 3:
    case 17:
    case 40:
        return 1;
    case 15:
        return 3;
    default:
        return 0;
    }
}

// The argument code that a slot's C++ parameter type gives. The first
// argument of slot 47 is the address of the kernel's UTF-8 bytes, not an
// ANSI text.
template <int Slot, size_t Index, typename T>
constexpr char CodeOf()
{
    if constexpr (std::is_same_v<T, const char*>)
        return (Slot == 47 && Index == 0) ? 'A' : 'B';
    else if constexpr (std::is_same_v<T, int32_t>)
        return 'L';
    else if constexpr (std::is_pointer_v<T>)
        return 'A';
    else
        return '?';
}

constexpr int Length(const char* s)
{
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

template <int Slot, typename... A, size_t... I>
constexpr bool ArgumentsMatch(std::index_sequence<I...>)
{
    constexpr int index = Sk3EventIndexOfSlot(Slot);
    if constexpr (index < 0) {
        return false;
    } else {
        constexpr const Sk3Event& ev = kSk3Events[index];
        // An event that answers a text gets the kernel's answer slot, the
        // slot's last parameter, from the procedure, not as an argument.
        constexpr int sent = static_cast<int>(sizeof...(A)) - (ev.answer == Sk3EventAnswer::Text ? 1 : 0);
        return Length(ev.args) == sent && ((static_cast<int>(I) >= sent || ev.args[I] == CodeOf<Slot, I, A>()) && ...);
    }
}

// The event arguments of one callback, with the address ids it registered
// released when the event is over.
class CallbackArgs {
public:
    ~CallbackArgs()
    {
        for (int32_t id : ids_)
            plat::AddressRelease(id);
    }
    void add(char code, const char* text) { code == 'B' ? args_.push_back(EventArg::Ansi(text)) : address(text); }
    void add(char, int32_t value) { args_.push_back(EventArg::Long(value)); }
    template <typename T>
    void add(char, T* pointer)
    {
        address(pointer);
    }
    [[nodiscard]] const std::vector<EventArg>& args() const { return args_; }

private:
    void address(const void* p)
    {
        const int32_t id = plat::AddressRegister(const_cast<void*>(p));
        if (id)
            ids_.push_back(id);
        args_.push_back(EventArg::Long(id));
    }
    std::vector<EventArg> args_;
    std::vector<int32_t> ids_;
};

// A BSTR answer slot of the kernel is the last argument of slots 3 and 19.
template <typename... A>
TAbiBstr* LastBstrSlot(A... args)
{
    TAbiBstr* slot = nullptr;
    auto pick = [&](auto a) {
        if constexpr (std::is_same_v<decltype(a), TAbiBstr*>)
            slot = a;
    };
    (pick(args), ...);
    return slot;
}

template <int Slot, typename Sig>
struct Procedure;

template <int Slot, typename... A>
struct Procedure<Slot, int32_t (*)(TCallbackUser, A...)> {
    static_assert(ArgumentsMatch<Slot, A...>(std::index_sequence_for<A...>{}),
                  "the slot's parameters and the event's arguments must agree");

    static constexpr const Sk3Event& kEvent = kSk3Events[Sk3EventIndexOfSlot(Slot)];

    static int32_t Call(TCallbackUser user, A... args)
    {
        constexpr const Sk3Event* ev = &kEvent;
        auto* control = reinterpret_cast<CSK3ATXControl*>(user);
        if (!IsStartedControl(control))
            return NotStartedAnswer(Slot);
        CallbackArgs event;
        [[maybe_unused]] const size_t sent = static_cast<size_t>(Length(ev->args));
        [[maybe_unused]] size_t index = 0;
        [[maybe_unused]] auto addOne = [&](auto arg) {
            if (index < sent)
                event.add(ev->args[index], arg);
            ++index;
        };
        (addOne(args), ...);
        EventAnswer answer = control->Fire(*ev, event.args());
        if constexpr (kEvent.answer == Sk3EventAnswer::Text) {
            // Slots 3 and 19: the text goes to the kernel's answer slot, and
            // the kernel frees it; the control keeps no copy.
            TAbiBstr* slot = LastBstrSlot(args...);
            const bool given = answer.text != nullptr;
            if (given) {
                if (slot)
                    *slot = answer.text;
                else
                    plat::BstrFree(answer.text);
            }
            if constexpr (Slot == 3)
                return given ? SK3ATX_ANSWER_OK : SK3ATX_ANSWER_CANCEL;
            else
                return given ? 1 : 0;
        } else if constexpr (kEvent.answer == Sk3EventAnswer::Long) {
            return answer.value;
        } else {
            return 0;
        }
    }
};

#define SK3ATX_SLOT(index, member)                                                                   \
    static_assert(offsetof(TCallbackProcs, member) == (index) * sizeof(void*), "slot order");         \
    procs.member = &Procedure<index, decltype(TCallbackProcs::member)>::Call;

}  // namespace

TCallbackProcs MakeCallbackProcs()
{
    TCallbackProcs procs{};
    SK3ATX_SLOT(0, NotifyShowMessageBox)
    SK3ATX_SLOT(1, NotifyJavaScriptConfirm)
    SK3ATX_SLOT(2, NotifyJavaScriptAlert)
    SK3ATX_SLOT(3, NotifyJavaScriptPrompt)
    SK3ATX_SLOT(4, NotifyCookieRecieveConfirm)
    SK3ATX_SLOT(5, NotifyKeyIndicatorUpdate)
    SK3ATX_SLOT(6, NotifyCurrentURL)
    SK3ATX_SLOT(7, NotifyPageTitle)
    SK3ATX_SLOT(8, NotifyAddHTTPLog)
    SK3ATX_SLOT(9, NotifyContentsProgressState)
    SK3ATX_SLOT(10, NotifyBrowserError)
    SK3ATX_SLOT(11, NotifySSLState)
    SK3ATX_SLOT(12, NotifyTelTo)
    SK3ATX_SLOT(13, NotifyMailTo)
    SK3ATX_SLOT(14, NotifyAdjustCommOverloadEnd)
    SK3ATX_SLOT(15, NotifyServerCertificationConfirm)
    SK3ATX_SLOT(16, NotifyCaptureFinished)
    SK3ATX_SLOT(17, NotifyHTTPAuthentication)
    SK3ATX_SLOT(18, NotifySetSoftkeyCaption)
    SK3ATX_SLOT(19, NotifyFileDownload)
    SK3ATX_SLOT(20, NotifyFileDownloadStatus)
    SK3ATX_SLOT(21, NotifyFileDownloadEnd)
    SK3ATX_SLOT(22, NXHTMLExt_NotifyCurrentFocusedControl)
    SK3ATX_SLOT(23, NXHTMLExt_NotifyVibrateMode)
    SK3ATX_SLOT(24, NXHTMLExt_NotifyNxStyleState)
    SK3ATX_SLOT(25, NXHTMLExt_NotifyAnchorEvent)
    SK3ATX_SLOT(26, NXHTMLExt_NotifyAddLog)
    SK3ATX_SLOT(27, NXHTMLExt_NotifyStartFlashInputText)
    SK3ATX_SLOT(28, NXHTMLExt_NotifyFlashError)
    SK3ATX_SLOT(29, NXHTMLExt_NotifyAddNewWindow)
    SK3ATX_SLOT(30, NXHTMLExt_NotifyDeleteWindow)
    SK3ATX_SLOT(31, NXHTMLExt_NotifyChangeActiveWindow)
    SK3ATX_SLOT(32, NXHTMLExt_NotifyWindowCountOver)
    SK3ATX_SLOT(33, NXHTMLExt_NotifyWindowClose)
    SK3ATX_SLOT(34, NXHTMLExt_NotifyWindowURL)
    SK3ATX_SLOT(35, NXHTMLExt_NotifyWindowReplace)
    SK3ATX_SLOT(36, PDF_NotifySearchResult)
    SK3ATX_SLOT(37, PDF_NotifyDispStateChanged)
    SK3ATX_SLOT(38, PDF_NotifyDataStateChanged)
    SK3ATX_SLOT(39, PDF_NotifyNeedSearch)
    SK3ATX_SLOT(40, PDF_NotifyPDFPassword)
    SK3ATX_SLOT(41, PDF_NotifySplashDisplayed)
    SK3ATX_SLOT(42, PDF_NotifyGetTemporaryPath)
    SK3ATX_SLOT(43, PDF_NotifyLoadLocalDDF)
    SK3ATX_SLOT(44, NXHTMLExt_NotifyFeedbackKeyEvent)
    SK3ATX_SLOT(45, NXHTMLExt_NotifyDefaultWindow)
    SK3ATX_SLOT(46, NXHTMLExt_NotifyBrowserCordinate)
    SK3ATX_SLOT(47, NXHTMLExt_NotifyStartFlashInputTextUTF8)
    return procs;
}

}  // namespace sk3atx
