// The event sink: the control's events by number, each to its receiver.
#include "app/views/event_sink.h"

#include <string>

#include "app/shell/work_folder.h"
#include "app/views/view.h"
#include "platform/com/address_table.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/loop/loop.h"
#include "platform/loop/messages.h"

namespace sk3 {

namespace {

// Turns the control's numbered events into calls on the current browser view. Invoke finds the
// view, opens an EventScope around the handling, reads the arguments through EventArgs and sends
// answers back through the result variant or through address ids carried as long arguments. Events
// 31, 33 and 35 only post a command, so their work waits until the callback is over. With no view
// the event is acknowledged and the result stays untouched.
constexpr plat::Guid kEventInterfaceId = plat::MakeGuid(kSk3EventInterfaceIdText);

// The event's arguments in declared order.
class EventArgs {
public:
    explicit EventArgs(const plat::DispParams* params) : m_params(params) {}
    [[nodiscard]] const plat::Variant* At(uint32_t i) const
    {
        // Automation passes arguments last first, so with three of them At(0) reads args[2] and
        // At(2) reads args[0]. The range check comes before the subtraction, which is unsigned and
        // would wrap for an index past the end.
        return m_params && i < m_params->argCount ? &m_params->args[m_params->argCount - 1 - i] : nullptr;
    }
    [[nodiscard]] std::string Text(uint32_t i) const
    {
        const plat::Variant* v = At(i);
        // A missing argument, one of another type and a null BSTR all become an empty text, so the
        // view can't tell them apart.
        return v && v->vt == plat::VT_BSTR && v->bstrVal ? plat::WideToAnsi(plat::BstrView(v->bstrVal)) : std::string();
    }
    [[nodiscard]] long Long(uint32_t i) const
    {
        const plat::Variant* v = At(i);
        // Nothing is converted: any type but VT_I4 gives 0, just as a missing argument does.
        return v && v->vt == plat::VT_I4 ? v->lVal : 0;
    }

private:
    const plat::DispParams* m_params;
};

void AnswerLong(plat::Variant* result, long value)
{
    if (result)
        *result = plat::VariantLong(static_cast<int32_t>(value));
}

void AnswerBool(plat::Variant* result, bool value)
{
    if (result)
        *result = plat::VariantBoolean(value);
}

// Takes over the text in both branches, either into the result or by freeing it, so the caller
// must not use or free it afterwards.
void AnswerText(plat::Variant* result, plat::BSTR text)
{
    if (result)
        *result = plat::VariantAdoptText(text);
    else
        plat::BstrFree(text);
}

// The kernel passes a 32-bit id in place of a pointer; StoreAnswer takes a null slot to mean that
// there is nowhere to write.
plat::BSTR* TextSlot(long id) { return plat::AddressResolveAs<plat::BSTR>(static_cast<int32_t>(id)); }

// Hands a new answer text to the kernel's slot; without one the slot keeps its value.
void StoreAnswer(long id, plat::BSTR text)
{
    // Ownership moves to the slot only when both the text and the slot exist. Otherwise the text
    // is freed here, so callers never release what they hand in.
    plat::BSTR* slot = TextSlot(id);
    if (text && slot)
        *slot = text;
    else
        plat::BstrFree(text);
}

// Writes a new BSTR of the ANSI text through an address id the kernel passed.
void WriteTextThrough(long id, const std::string& ansi) { StoreAnswer(id, plat::BstrAlloc(plat::AnsiToWide(ansi))); }

void PostToView(CSK3StdView& view, uint32_t command) { view.PostCommand(command); }

// The view hears when an event begins and ends; a view gone meanwhile hears nothing.
class EventScope {
public:
    explicit EventScope(CSK3StdView& view) : m_view(view) { m_view.OnKernelEventBegin(); }
    ~EventScope()
    {
        // The view may have been destroyed by now, so only its address is compared before anything
        // is called on it.
        if (GetBrowserView() == &m_view)
            m_view.OnKernelEventEnd();
    }
    // A copy would report a second end for a single begin.
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    CSK3StdView& m_view;
};

}  // namespace

std::string GetTemporaryPDFFolder() { return GetWorkFolderPath(); }

CSK3ATXSink::CSK3ATXSink() : EventSinkBase(kEventInterfaceId) {}

plat::HResult CSK3ATXSink::Invoke(plat::DispId id, const plat::Guid&, uint32_t, uint16_t, plat::DispParams* params,
                                  plat::Variant* result, uint32_t*)
{
    // Looked up once per event. A handler may outlast its view, so the cases use only locals and
    // arguments once their view call has returned; a new case should do the same.
    CSK3StdView* view = GetBrowserView();
    if (!view)
        return plat::S_OK;
    // Must be a named object: a temporary would end the event before the switch ran. Its
    // destructor runs after the answers are written.
    const EventScope scope(*view);
    const EventArgs a(params);
    switch (id) {
    case 1: AnswerLong(result, view->OnShowMessageBox(a.Text(0), a.Text(1), a.Long(2))); break;
    case 2: AnswerLong(result, view->OnJavaScriptConfirm(a.Text(0))); break;
    case 3: view->OnJavaScriptAlert(a.Text(0)); break;
    case 4: {
        plat::BSTR answer = nullptr;
        view->OnJavaScriptPrompt(a.Text(0), a.Text(1), &answer);
        AnswerText(result, answer);
        break;
    }
    case 5: AnswerBool(result, view->OnCookieReceiveConfirm(a.Text(0)) != 0); break;
    case 6: view->OnKeyIndicatorUpdate(); break;
    case 7: view->OnCurrentURL(a.Text(0)); break;
    case 8: view->OnAddHTTPLog(a.Text(0), a.Long(1)); break;
    case 9: view->OnContentsProgressState(a.Long(0)); break;
    case 10: view->OnBrowserError(a.Long(0), a.Long(1), a.Text(2)); break;
    case 11: view->OnSSLState(a.Long(0)); break;
    case 12: view->OnTelTo(a.Text(0)); break;
    case 13: view->OnMailTo(a.Text(0), a.Text(1), a.Text(2), a.Text(3)); break;
    case 14: AnswerLong(result, view->OnServerCertificationConfirm(a.Long(0))); break;
    case 15: view->OnAdjustCommOverloadEnd(a.Long(0)); break;
    case 16: view->OnCaptureFinished(a.Long(0), a.Long(1)); break;
    case 17: view->OnPageTitle(a.Text(0)); break;
    // The two texts are stored independently: if the view sets just one, the other's slot keeps
    // its value. The numeric answer is returned in either case.
    case 18: {
        plat::BSTR u = nullptr, p = nullptr;
        const long answer = view->OnHTTPAuthentication(&u, &p);
        StoreAnswer(a.Long(0), u);
        StoreAnswer(a.Long(1), p);
        AnswerLong(result, answer);
        break;
    }
    case 19: view->OnSoftkeyCaption(a.Long(0), a.Text(1)); break;
    // The text is allocated even when no result is wanted; AnswerText frees it then.
    case 20: AnswerText(result, plat::BstrAlloc(plat::AnsiToWide(view->GetDownloadPath(a.Text(0))))); break;
    case 21: view->OnFileDownloadStatus(a.Text(0), a.Long(1), a.Long(2)); break;
    case 22: view->OnFileDownloadEnd(a.Text(0), a.Long(1)); break;
    case 23: view->OnCurrentFocusedControl(a.Long(0)); break;
    case 24: view->OnVibrateMode(a.Long(0)); break;
    case 25: view->OnNxStyleState(a.Long(0)); break;
    case 26: view->OnAnchorEvent(a.Long(0), a.Text(1)); break;
    case 27: view->OnAddLog(a.Text(0), a.Text(1)); break;
    case 28: view->OnFlashError(a.Long(0), a.Long(1)); break;
    case 29: view->OnStartFlashInputText(a.Text(0), a.Long(1), a.Long(2), a.Long(3)); break;
    case 30: view->OnPDFSearchResult(a.Long(0)); break;
    case 31: PostToView(*view, IDC_NOTIFY_DISP_STATE_CHANGED); break;
    case 33: PostToView(*view, IDC_NOTIFY_NEED_SEARCH); break;
    case 34: {
        plat::BSTR password = nullptr;
        const long answer = view->OnPDFPassword(&password);
        StoreAnswer(a.Long(0), password);
        AnswerLong(result, answer);
        break;
    }
    case 35: PostToView(*view, IDC_NOTIFY_SPLASH_DISPLAYED); break;
    case 36: WriteTextThrough(a.Long(0), GetTemporaryPDFFolder()); break;
    // Unlike events 18 and 34, the view gets the slot itself and does its own writing.
    case 37: AnswerBool(result, view->OnLoadLocalDDF(a.Text(0), TextSlot(a.Long(1)))); break;
    case 38:
        // -1 means that no key is meant. It is tested before the cast, which would turn it into
        // key 4294967295.
        if (a.Long(0) == -1)
            view->ReleaseKeyVisuals();
        else
            view->OnFeedbackKey(static_cast<uint32_t>(a.Long(0)), a.Long(1) != 0);
        break;
    case 39: view->OnAddNewWindow(a.Long(0), a.Text(1), a.Text(2)); break;
    case 40: view->OnDeleteWindow(a.Long(0)); break;
    case 41: view->OnChangeActiveWindow(a.Long(0)); break;
    case 42:
        // Both answers go back through the two addresses; the event's result is not set.
        view->OnWindowCountOver(plat::AddressResolveAs<int32_t>(static_cast<int32_t>(a.Long(0))),
                                plat::AddressResolveAs<int32_t>(static_cast<int32_t>(a.Long(1))));
        break;
    case 44: view->OnWindowURL(a.Long(0), a.Text(1), a.Text(2)); break;
    case 45: view->OnWindowReplace(a.Long(0), a.Long(1)); break;
    case 46: view->OnDefaultWindow(); break;
    case 47: view->OnBrowserCordinate(a.Long(0), a.Long(1), a.Long(2)); break;
    case 48: view->OnStartFlashInputTextUTF8(a.Long(0), a.Long(1), a.Long(2), a.Long(3)); break;
    default:
        // 32 and 43 are received and change nothing: the kernel's own
        // close action stands.
        break;
    }
    // Unknown numbers are acknowledged as well, with the result left as it was.
    return plat::S_OK;
}

}  // namespace sk3
