// The main program's typed front to the browser control.
#include "app/views/control_wrapper.h"

#include <filesystem>

#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/com/server.h"
#include "platform/com/windowed.h"
#include "platform/sys/debug.h"
#include "platform/sys/library.h"

namespace sk3 {

namespace {

// Turns C++ calls into late-bound calls on the browser control and manages the control's life and
// window. Create obtains the control by its class id and activates it in a parent window; from
// then until Destroy, m_control and m_window are set together. A typed method packs its arguments
// into VARIANTs, finds the member's number by name and goes through CallMethod, or CallVoidMethod
// where no value comes back. Out values land in the caller's variables, and OutText, TakeText and
// OutLong read them from VARIANTs. The plain forwarding methods are generated from lists grouped
// by argument shape.
constexpr plat::Guid kControlClassId = plat::MakeGuid(kSk3ClassIdText);

// A null pointer travels as an empty text.
plat::Variant Text(const char* ansi) { return plat::VariantText(plat::AnsiToWide(ansi ? ansi : "")); }
// VT_I4 holds 32 bits, so where long has 64 the upper half is cut off: 4294967301 arrives as 5.
plat::Variant Long(long value) { return plat::VariantLong(static_cast<int32_t>(value)); }

}  // namespace

CSK3ATXCtrl_NXHTML::~CSK3ATXCtrl_NXHTML() { Destroy(); }

bool CSK3ATXCtrl_NXHTML::Create(std::string_view, const plat::Rect& rect, plat::WindowHandle parent, uint32_t)
{
    // A second Create is refused while a control exists, and that control stays as it is.
    if (m_control || parent == plat::kNoWindow)
        return false;
    plat::HResult hr = plat::CreateInstance(kControlClassId, plat::IID_IDispatch, m_control.putVoid());
    // Only these two failures lead to a registration and a second try; any other one ends Create
    // below.
    if (hr == plat::REGDB_E_CLASSNOTREG || hr == plat::CO_E_DLLNOTFOUND) {
        // Not registered yet (a first run), or registered to a library that
        // is gone: the control installed beside the program serves the class.
        std::error_code ec;
        const std::string beside = plat::ProgramFolder() + "/libsk3atx.so";
        // The overload with an error code does not throw. If the file is absent or does not
        // register, hr keeps the first failure and Create answers false.
        if (std::filesystem::exists(beside, ec) && plat::Succeeded(plat::RegisterServer(beside)))
            hr = plat::CreateInstance(kControlClassId, plat::IID_IDispatch, m_control.putVoid());
    }
    if (plat::Failed(hr) || !m_control)
        return false;
    auto windowed = m_control.as<plat::IWindowedControl>(plat::IID_IWindowedControl);
    uint32_t window = 0;
    // The order matters: the control is activated in the parent before its window is asked for,
    // and the first step that fails skips the rest.
    if (!windowed || plat::Failed(windowed->ActivateInPlace(parent, rect.left, rect.top, rect.right, rect.bottom)) ||
        plat::Failed(windowed->GetControlWindow(&window)) || window == 0) {
        // Released so that a failed Create leaves no control without a window, and a later Create
        // can try again.
        m_control.reset();
        return false;
    }
    m_window = window;
    return true;
}

void CSK3ATXCtrl_NXHTML::Destroy()
{
    if (!m_control)
        return;
    // Deactivated while the reference is still held, since the release below may be the last one.
    if (auto windowed = m_control.as<plat::IWindowedControl>(plat::IID_IWindowedControl))
        windowed->DeactivateInPlace();
    m_window = plat::kNoWindow;
    m_control.reset();
}

// Activates the control again under the parent it already has, with the new rectangle. The values
// are edges, not a width and height: a 240 by 320 area at 10,20 is passed as 10, 20, 250, 340.
// Without a control the pointer is empty and nothing happens.
void CSK3ATXCtrl_NXHTML::Move(const plat::Rect& rect)
{
    if (auto windowed = m_control ? m_control.as<plat::IWindowedControl>(plat::IID_IWindowedControl)
                                  : plat::ComPtr<plat::IWindowedControl>())
        windowed->ActivateInPlace(plat::WindowParent(m_window), rect.left, rect.top, rect.right, rect.bottom);
}

void CSK3ATXCtrl_NXHTML::Show(bool show)
{
    if (m_window != plat::kNoWindow)
        plat::WindowShow(m_window, show);
}

// Folds three failures into one answer: no control, a refused call, and a result that is not a
// VT_I4. Callers therefore have one error code to check next to the control's own.
long CSK3ATXCtrl_NXHTML::CallMethod(int32_t dispid, std::initializer_list<plat::Variant> args)
{
    if (!m_control)
        return SK3ATX_ERROR_UNKNOWN;
    plat::DispatchArgs call(args);
    plat::Variant result;
    const plat::HResult hr = call.invokeMethod(m_control.get(), dispid, &result);
    if (plat::Failed(hr) || result.vt != plat::VT_I4) {
        // A call that went through but answered another type is logged here too, then with its
        // success code.
        plat::DebugPrintf("nexasim: control member %d failed (0x%08X)\n", dispid, static_cast<uint32_t>(hr));
        // A result of another type may own memory, such as a text, so it is freed; the VT_I4
        // returned below owns nothing.
        plat::VariantClear(result);
        return SK3ATX_ERROR_UNKNOWN;
    }
    return result.lVal;
}

// Does not look at the result's type, as a member without a value leaves it empty; CallMethod
// would take that for a failure.
void CSK3ATXCtrl_NXHTML::CallVoidMethod(int32_t dispid, std::initializer_list<plat::Variant> args)
{
    if (!m_control)
        return;
    plat::DispatchArgs call(args);
    plat::Variant result;
    const plat::HResult hr = call.invokeMethod(m_control.get(), dispid, &result);
    if (plat::Failed(hr))
        plat::DebugPrintf("nexasim: control member %d failed (0x%08X)\n", dispid, static_cast<uint32_t>(hr));
    plat::VariantClear(result);
}

// The put's outcome is neither returned nor logged, so a caller cannot tell a refused value from
// an accepted one.
void CSK3ATXCtrl_NXHTML::SetPref(Sk3MemberName property, long value)
{
    if (!m_control)
        return;
    plat::DispatchArgs put{Long(value)};
    put.invokePut(m_control.get(), property.fDispId);
}

// A null text is put as an empty one, see Text.
void CSK3ATXCtrl_NXHTML::SetPref(Sk3MemberName property, const char* text)
{
    if (!m_control)
        return;
    plat::DispatchArgs put{Text(text)};
    put.invokePut(m_control.get(), property.fDispId);
}

// The method's name itself becomes the text by which the member number is found, so the C++ method
// must be spelt exactly like the control's member. Without further arguments the list is empty.
#define SK3_METHOD(name, ...) CallMethod(Sk3MemberName(#name).fDispId, {__VA_ARGS__})

// The members by the shape of their arguments (none, one long, one text or
// one out value): each only hands its arguments to the control member of its name.
#define SK3_NO_ARGUMENT_MEMBERS(X)               \
    X(StartBrowser)                              \
    X(EndBrowser)                                \
    X(ReloadContents)                            \
    X(AbortLoadingContents)                      \
    X(AbortAdjustCommOverload)                   \
    X(AbortDownload)                             \
    X(NXHTMLExt_Clipa_IsLoaded)                  \
    X(NXHTMLExt_CloseAllInactiveWindow)          \
    X(NXHTMLExt_SelectCurrentLinkWithNewWindow)  \
    X(NXHTMLExt_HTMLTemplate_IsLoaded)           \
    X(PDF_IsLoaded)                              \
    X(PDF_ClearSearch)                           \
    X(PDF_GoNextPage)                            \
    X(PDF_GoPrevPage)                            \
    X(NXHTMLExt_ClearFlashMobileSharedObject)    \
    X(PDF_SetShowSplashMode)                     \
    X(RestartAnimations)                         \
    X(NXHTMLExt_ClearCache)                      \
    X(NXHTMLExt_ClearCookie)
// An entry here needs a declaration in the class taking one long; a declared method without an
// entry compiles but fails to link once it is called.
#define SK3_LONG_ARGUMENT_MEMBERS(X)          \
    X(JumpHistory)                            \
    X(SendButtonAction)                       \
    X(SetCharcode)                            \
    X(SetCommOverloadMode)                    \
    X(NXHTMLExt_StartSSLLogMode)              \
    X(NXHTMLExt_SetZoomRate)                  \
    X(NXHTMLExt_SetFlashPhoneWaitMode)        \
    X(NXHTMLExt_SetLogOutputMode)             \
    X(NXHTMLExt_SetUseHostsFile)              \
    X(NXHTMLExt_ActivateWindow)               \
    X(NXHTMLExt_CloseWindow)                  \
    X(PDF_SetScale)                           \
    X(PDF_SetCurrentPage)                     \
    X(PDF_SetScaleByState)                    \
    X(PDF_Rotate)                             \
    X(PDF_SetLayoutMode)                      \
    X(PDF_SetPDFUIMode)                       \
    X(PDF_SetScrollbarSize)                   \
    X(NXHTMLExt_SetUseTerminalInfo)           \
    X(NXHTMLExt_SetTermLanguage)              \
    X(NXHTMLExt_SetTermPowerMode)             \
    X(NXHTMLExt_SetTermBatteryMax)            \
    X(NXHTMLExt_SetTermBatteryCurrent)        \
    X(NXHTMLExt_SetTermSignalMax)             \
    X(NXHTMLExt_SetTermSignalCurrent)         \
    X(NXHTMLExt_SetTermVolumeMax)             \
    X(NXHTMLExt_SetTermVolumeCurrent)         \
    X(NXHTMLExt_SetTermTimeSetup)             \
    X(NXHTMLExt_SetTermTimeYear)              \
    X(NXHTMLExt_SetTermTimeMonth)             \
    X(NXHTMLExt_SetTermTimeDay)               \
    X(NXHTMLExt_SetTermTimeHour)              \
    X(NXHTMLExt_SetTermTimeMinute)            \
    X(NXHTMLExt_SetTermTimeSecond)            \
    X(NXHTMLExt_SetFlashFontMode)             \
    X(NXHTMLExt_SetFlashScalableFontSizeMin)  \
    X(NXHTMLExt_SetFlashScalableFontSizeMax)  \
    X(NXHTMLExt_SetFlashDispMode)             \
    X(NXHTMLExt_SetMainWnd)                   \
    X(NXHTMLExt_SetFlashNum)                  \
    X(NXHTMLExt_SetSoundLib)                  \
    X(NXHTMLExt_SetGetMovie)                  \
    X(NXHTMLExt_SetUseScript)                 \
    X(NXHTMLExt_SetUseCookie)                 \
    X(NXHTMLExt_SetUseReferer)                \
    X(NXHTMLExt_SetUseWndAutorun)             \
    X(NXHTMLExt_SetVPMode)                    \
    X(NXHTMLExt_SetMoviePlay)
// Each text goes through Text, so it is converted from ANSI and null becomes empty.
#define SK3_TEXT_ARGUMENT_MEMBERS(X)       \
    X(SetLocation)                         \
    X(NXHTMLExt_SetSimulateMode)           \
    X(NXHTMLExt_SetHostsFilePath)          \
    X(NXHTMLExt_SetLocationWithNewWindow)  \
    X(NXHTMLExt_SetGpsLocationData)        \
    X(NXHTMLExt_SetMyProfileData)
// Each member fills one VARIANT of the caller; the returned code tells whether the value may be
// read.
#define SK3_OUT_VALUE_MEMBERS(X)          \
    X(PDF_GetPagesNum)                    \
    X(PDF_GetCurrentPage)                 \
    X(PDF_GetScale)                       \
    X(PDF_GetDocumentFilePath)            \
    X(PDF_GetMediaTitle)                  \
    X(PDF_GetContentType)                 \
    X(NXHTMLExt_GetClipaSnipURL)          \
    X(NXHTMLExt_GetClipaSnipVer)          \
    X(NXHTMLExt_GetClipaSnipData1)        \
    X(NXHTMLExt_GetClipaSnipData2)        \
    X(NXHTMLExt_GetClipaSnipData3)        \
    X(NXHTMLExt_GetClipaSnipIpId)         \
    X(NXHTMLExt_GetClipaSnipKanaId)       \
    X(NXHTMLExt_GetClipaSnipColorId)      \
    X(NXHTMLExt_GetClipaSnipExpiration)   \
    X(NXHTMLExt_GetClipaSnipDistinction)  \
    X(NXHTMLExt_GetClipaSnipLM)           \
    X(GetContentSourceText)

// SK3_NO_ARGUMENT(PDF_IsLoaded) becomes a method PDF_IsLoaded() that returns
// CallMethod(Sk3MemberName("PDF_IsLoaded").fDispId, {}).
#define SK3_NO_ARGUMENT(name) \
    long CSK3ATXCtrl_NXHTML::name() { return SK3_METHOD(name); }
#define SK3_LONG_ARGUMENT(name) \
    long CSK3ATXCtrl_NXHTML::name(long value) { return SK3_METHOD(name, Long(value)); }
#define SK3_TEXT_ARGUMENT(name) \
    long CSK3ATXCtrl_NXHTML::name(const char* text) { return SK3_METHOD(name, Text(text)); }
// The VARIANT goes by reference, so the control writes into the caller's own and it must stay
// alive through the call.
#define SK3_OUT_VALUE(name) \
    long CSK3ATXCtrl_NXHTML::name(plat::Variant* out) { return SK3_METHOD(name, plat::VariantRef(out)); }
// Each list is run through the macro of its shape, which defines the methods. The helper macros
// are dropped right after, while SK3_METHOD stays for the methods written out below.
SK3_NO_ARGUMENT_MEMBERS(SK3_NO_ARGUMENT)
SK3_LONG_ARGUMENT_MEMBERS(SK3_LONG_ARGUMENT)
SK3_TEXT_ARGUMENT_MEMBERS(SK3_TEXT_ARGUMENT)
SK3_OUT_VALUE_MEMBERS(SK3_OUT_VALUE)
#undef SK3_NO_ARGUMENT
#undef SK3_LONG_ARGUMENT
#undef SK3_TEXT_ARGUMENT
#undef SK3_OUT_VALUE

long CSK3ATXCtrl_NXHTML::LoadKernel(const char* name, long id) { return SK3_METHOD(LoadKernel, Text(name), Long(id)); }
// Members with mixed or several arguments are written by hand from here on. The order inside
// SK3_METHOD is the order the control's member declares; a swap would compile and deliver values
// to the wrong places.
long CSK3ATXCtrl_NXHTML::GetHistoryCount(plat::Variant* back, plat::Variant* forward)
{
    return SK3_METHOD(GetHistoryCount, plat::VariantRef(back), plat::VariantRef(forward));
}
// Both texts belong to the caller afterwards; TakeText reads and frees one in a single step.
long CSK3ATXCtrl_NXHTML::GetHistory(long index, plat::Variant* url, plat::Variant* title)
{
    return SK3_METHOD(GetHistory, Long(index), plat::VariantRef(url), plat::VariantRef(title));
}
// Five separate VARIANTs are filled by one call, in the order up, down, left, right, enter.
long CSK3ATXCtrl_NXHTML::GetKeyIndicatorState(plat::Variant* up, plat::Variant* down, plat::Variant* left,
                                              plat::Variant* right, plat::Variant* enter)
{
    return SK3_METHOD(GetKeyIndicatorState, plat::VariantRef(up), plat::VariantRef(down), plat::VariantRef(left),
                      plat::VariantRef(right), plat::VariantRef(enter));
}
long CSK3ATXCtrl_NXHTML::AppendRootCert(long handle, long length)
{
    return SK3_METHOD(AppendRootCert, Long(handle), Long(length));
}
long CSK3ATXCtrl_NXHTML::GetCertHandle(long type, long index, plat::Variant* handle)
{
    return SK3_METHOD(GetCertHandle, Long(type), Long(index), plat::VariantRef(handle));
}
long CSK3ATXCtrl_NXHTML::GetCertAuthenticationPathNumber(long handle, plat::Variant* number)
{
    return SK3_METHOD(GetCertAuthenticationPathNumber, Long(handle), plat::VariantRef(number));
}
long CSK3ATXCtrl_NXHTML::GetCertAuthenticationName(long handle, long level, plat::Variant* name)
{
    return SK3_METHOD(GetCertAuthenticationName, Long(handle), Long(level), plat::VariantRef(name));
}
long CSK3ATXCtrl_NXHTML::GetCertFieldNumber(long handle, plat::Variant* number)
{
    return SK3_METHOD(GetCertFieldNumber, Long(handle), plat::VariantRef(number));
}
// Takes the field by number and hands back two values, so the caller has two VARIANTs to free.
long CSK3ATXCtrl_NXHTML::GetCertFieldInfo(long handle, long field, plat::Variant* name, plat::Variant* value)
{
    return SK3_METHOD(GetCertFieldInfo, Long(handle), Long(field), plat::VariantRef(name), plat::VariantRef(value));
}
long CSK3ATXCtrl_NXHTML::AdjustCommOverload(const char* url, long bitRate)
{
    return SK3_METHOD(AdjustCommOverload, Text(url), Long(bitRate));
}
long CSK3ATXCtrl_NXHTML::GetActiveXVersionInfo(plat::Variant* path, plat::Variant* product, plat::Variant* v1,
                                               plat::Variant* v2, plat::Variant* v3, plat::Variant* v4)
{
    return SK3_METHOD(GetActiveXVersionInfo, plat::VariantRef(path), plat::VariantRef(product), plat::VariantRef(v1),
                      plat::VariantRef(v2), plat::VariantRef(v3), plat::VariantRef(v4));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetScroll(long h, long v) { return SK3_METHOD(NXHTMLExt_SetScroll, Long(h), Long(v)); }
// The length goes on as the caller gives it and is not compared with the text.
long CSK3ATXCtrl_NXHTML::NXHTMLExt_EndFlashInputText(const char* text, long length)
{
    return SK3_METHOD(NXHTMLExt_EndFlashInputText, Text(text), Long(length));
}
// Avoids Text, whose conversion reads its input as ANSI and would garble UTF-8. The length counts
// bytes, not characters: a single é is two bytes and is passed as 2.
long CSK3ATXCtrl_NXHTML::NXHTMLExt_EndFlashInputTextUTF8(const std::string& bytes)
{
    // The bytes go by reference, as the kernel reads them in place.
    plat::Variant ref;
    // The type says a reference to a long, but the pointer leads to the bytes; the length in the
    // next argument tells how far they reach. A VARIANT by reference owns nothing, so the string
    // stays the caller's.
    ref.vt = plat::VT_BYREF | plat::VT_I4;
    ref.plVal = reinterpret_cast<int32_t*>(const_cast<char*>(bytes.c_str()));
    return SK3_METHOD(NXHTMLExt_EndFlashInputTextUTF8, ref, Long(static_cast<long>(bytes.size())));
}
// Writes straight into the caller's 32-bit integers, so there is no VARIANT to read or free
// afterwards.
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetVScrollInfo(int32_t* position, int32_t* maximum)
{
    return SK3_METHOD(NXHTMLExt_GetVScrollInfo, plat::VariantLongRef(position), plat::VariantLongRef(maximum));
}

long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetMaxTabsCount(int32_t* count)
{
    return SK3_METHOD(NXHTMLExt_GetMaxTabsCount, plat::VariantLongRef(count));
}

// Mixes both kinds of out value: the state lands in a plain integer, the address in a VARIANT
// whose text the caller frees.
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetCurrentFocusInfo(int32_t* state, plat::Variant* url)
{
    return SK3_METHOD(NXHTMLExt_GetCurrentFocusInfo, plat::VariantLongRef(state), plat::VariantRef(url));
}

long CSK3ATXCtrl_NXHTML::PDF_Search(const char* text, long flags) { return SK3_METHOD(PDF_Search, Text(text), Long(flags)); }
// Goes through CallVoidMethod because the member answers no value; a failed call shows only in the
// debug output.
void CSK3ATXCtrl_NXHTML::SetBrowserDataSaveDirectory(const char* path)
{
    CallVoidMethod(Sk3MemberName("SetBrowserDataSaveDirectory").fDispId, {Text(path)});
}

#undef SK3_METHOD

// Leaves the VARIANT as it is, so its text still has to be freed. Another type or a null BSTR,
// which by convention is an empty text, gives an empty string.
std::string OutText(const plat::Variant& value)
{
    return value.vt == plat::VT_BSTR && value.bstrVal ? plat::WideToAnsi(plat::BstrView(value.bstrVal)) : std::string();
}

// The text is copied before the VARIANT is cleared, as clearing frees the BSTR. The VARIANT is
// empty afterwards, so a second call gives an empty string.
std::string TakeText(plat::Variant& value)
{
    std::string text = OutText(value);
    plat::VariantClear(value);
    return text;
}

// Answers 0 for any other type as well, so a 0 alone does not show that a value came back; the
// method's result code does.
int32_t OutLong(const plat::Variant& value) { return value.vt == plat::VT_I4 ? value.lVal : 0; }

}  // namespace sk3
