// The control object: identity, dispatch by DISPID, the window, the lifecycle members.
#include "control/control.h"

#include "common/version_info.h"
#include "platform/com/ansi.h"
#include "platform/loop/window.h"

#include <cstring>

namespace sk3atx {

// ---- Member arguments ------------------------------------------------------------

plat::Variant& MemberArgs::At(int i) const { return m_params.args[m_params.argCount - 1 - static_cast<uint32_t>(i)]; }

int32_t MemberArgs::Long(int i) const
{
    const plat::Variant& v = At(i);
    switch (v.vt) {
    case plat::VT_I2: return v.iVal;
    case plat::VT_UI2: return static_cast<int32_t>(v.ulVal & 0xFFFF);
    case plat::VT_BOOL: return v.boolVal;
    default: return v.lVal;  // VT_I4, VT_UI4, VT_INT, VT_UINT
    }
}

const char16_t* MemberArgs::Text(int i) const
{
    const plat::Variant& v = At(i);
    return v.vt == plat::VT_BSTR ? v.bstrVal : nullptr;
}

std::string MemberArgs::Ansi(int i) const { return plat::BstrToAnsi(Text(i)); }

plat::Variant* MemberArgs::Ref(int i) const
{
    plat::Variant& v = At(i);
    return v.vt == (plat::VT_BYREF | plat::VT_VARIANT) ? v.pvarVal : &v;
}

int32_t* MemberArgs::LongRef(int i) const
{
    const plat::Variant& v = At(i);
    return v.vt == (plat::VT_BYREF | plat::VT_I4) ? v.plVal : nullptr;
}

namespace {

// Whether a dispatch argument fits a parameter type code of the member table.
bool Fits(char code, const plat::Variant& v)
{
    using namespace plat;
    switch (code) {
    case 'L':
    case 'U':
    case 'I':
        return v.vt == VT_I4 || v.vt == VT_UI4 || v.vt == VT_INT || v.vt == VT_UINT || v.vt == VT_I2 || v.vt == VT_UI2 ||
               v.vt == VT_BOOL;
    case 'B':
        return v.vt == VT_BSTR || v.vt == VT_EMPTY || v.vt == VT_NULL;
    case 'V':  // the control or the kernel writes the caller's value
        return v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal != nullptr;
    case 'W':
        return (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal != nullptr) || (v.vt & VT_BYREF) == 0;
    case 'P':  // the kernel writes the caller's long
        return v.vt == (VT_BYREF | VT_I4) && v.plVal != nullptr;
    case 'Q':
        return v.vt == (VT_BYREF | VT_I4);
    default:
        return false;
    }
}

bool SameNameNoCase(const char16_t* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        auto lower = [](char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
        if (lower(*a) != lower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == 0 && *b == 0;
}

constexpr char kWindowClass[] = "SK3ATXCtrl_NXHTML_Window";

// The control's window holds the kernel's browser window and nothing of its
// own to type into: the keyboard focus it is given goes on to that window,
// where the kernel reads the keys.
plat::LResult ControlWindowProcedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                                     plat::LParam lParam)
{
    if (message == plat::msg::SetFocus) {
        for (plat::WindowHandle child : plat::WindowChildren(window))
            if (plat::WindowIsShown(child)) {
                plat::WindowFocusSet(child);
                return 0;
            }
    }
    return plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

// The control's own window class, registered with the first window and
// removed when the library goes.
struct WindowClass {
    bool registered = false;
    void ensure()
    {
        if (!registered)
            registered = plat::WindowClassAdd(kWindowClass, ControlWindowProcedure);
    }
    ~WindowClass()
    {
        if (registered)
            plat::WindowClassRemove(kWindowClass);
    }
};
WindowClass g_windowClass;

}  // namespace

// ---- The object --------------------------------------------------------------------

CSK3ATXControl::CSK3ATXControl() : m_EventPoint(static_cast<plat::IDispatch&>(*this), kEventInterfaceId) { ModuleLock(); }

CSK3ATXControl::~CSK3ATXControl()
{
    // A control that goes without EndBrowser must not stay in the started
    // list: the kernel's later callbacks would reach a destroyed object.
    RemoveStartedControl(this);
    DeactivateInPlace();
    m_EventPoint.clear();
    ModuleUnlock();
}

plat::HResult CSK3ATXControl::QueryInterface(const plat::Guid& iid, void** out)
{
    if (!out)
        return plat::E_POINTER;
    if (iid == plat::IID_IUnknown || iid == plat::IID_IDispatch || iid == kInterfaceId)
        *out = static_cast<plat::IDispatch*>(this);
    else if (iid == plat::IID_IConnectionPointContainer)
        *out = static_cast<plat::IConnectionPointContainer*>(this);
    else if (iid == plat::IID_IWindowedControl)
        *out = static_cast<plat::IWindowedControl*>(this);
    else {
        *out = nullptr;
        return plat::E_NOINTERFACE;
    }
    AddRef();
    return plat::S_OK;
}

uint32_t CSK3ATXControl::Release()
{
    const uint32_t n = m_refs.drop();
    if (n == 0)
        delete this;
    return n;
}

plat::HResult CSK3ATXControl::GetIDOfName(const char16_t* name, plat::DispId* id)
{
    if (!name || !id)
        return plat::E_POINTER;
    for (const Sk3Member& m : kSk3Members) {
        if (SameNameNoCase(name, m.name)) {
            *id = m.dispid;
            return plat::S_OK;
        }
    }
    *id = plat::DISPID_UNKNOWN;
    return plat::DISP_E_UNKNOWNNAME;
}

plat::HResult CSK3ATXControl::Invoke(plat::DispId id, const plat::Guid& iid, uint32_t, uint16_t flags,
                                     plat::DispParams* params, plat::Variant* result, uint32_t* argError)
{
    if (iid != plat::IID_NULL)
        return plat::DISP_E_UNKNOWNINTERFACE;
    plat::DispParams none;
    if (!params)
        params = &none;
    const Sk3Member* member = nullptr;
    if (flags & plat::DISPATCH_PROPERTYPUT) {
        member = Sk3FindMember(id, Sk3MemberKind::PropertyPut);
    } else {
        if (flags & plat::DISPATCH_METHOD)
            member = Sk3FindMember(id, Sk3MemberKind::Method);
        if (!member && (flags & (plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET)))
            member = Sk3FindMember(id, Sk3MemberKind::PropertyGet);
    }
    if (!member)
        return plat::DISP_E_MEMBERNOTFOUND;
    if (member->kind == Sk3MemberKind::PropertyPut) {
        if (params->namedArgCount > 1 ||
            (params->namedArgCount == 1 && (!params->namedArgs || params->namedArgs[0] != plat::DISPID_PROPERTYPUT)))
            return plat::DISP_E_PARAMNOTFOUND;
    } else if (params->namedArgCount != 0) {
        return plat::DISP_E_PARAMNOTFOUND;
    }
    // A property's code is its value type: a put passes that one value, a
    // get passes nothing.
    const size_t expected = member->kind == Sk3MemberKind::Method        ? std::strlen(member->params)
                            : member->kind == Sk3MemberKind::PropertyPut ? 1
                                                                         : 0;
    if (params->argCount != expected || (expected && !params->args))
        return plat::DISP_E_BADPARAMCOUNT;
    for (size_t i = 0; i < expected; ++i) {
        const uint32_t passed = params->argCount - 1 - static_cast<uint32_t>(i);
        if (!Fits(member->params[i], params->args[passed])) {
            if (argError)
                *argError = passed;
            return plat::DISP_E_TYPEMISMATCH;
        }
    }
    MemberArgs args(*member, *params, result);
    switch (member->kind) {
    case Sk3MemberKind::Method:
        return RunMethod(*member, args);
    case Sk3MemberKind::PropertyGet:
        if (std::strncmp(member->name, "EffPref", 7) == 0) {
            if (result)
                *result = plat::VariantLong(1);
            return plat::S_OK;
        }
        return PrefGet(member->dispid, result);
    case Sk3MemberKind::PropertyPut:
        PrefPut(member->dispid, args);
        return plat::S_OK;
    }
    return plat::DISP_E_MEMBERNOTFOUND;
}

plat::HResult CSK3ATXControl::RunMethod(const Sk3Member& member, MemberArgs& args)
{
    const MethodBinding* binding = FindMethodBinding(member.dispid);
    if (!binding)
        return plat::DISP_E_MEMBERNOTFOUND;
    int32_t r;
    if (binding->gate == Gate::Started && !BrowserStarted()) {
        r = SK3ATX_ERROR_BROWSER_NOT_STARTED;
        m_lLastResult = r;
    } else {
        r = binding->run(*this, args);
        switch (binding->recording) {
        case Recording::Always: m_lLastResult = r; break;
        case Recording::FailureOnly:
            if (r != SK3ATX_S_OK)
                m_lLastResult = r;
            break;
        case Recording::Never:
        case Recording::Self: break;
        }
    }
    if (member.hasResult && args.Result())
        *args.Result() = plat::VariantLong(r);
    return plat::S_OK;
}

plat::HResult CSK3ATXControl::FindConnectionPoint(const plat::Guid& iid, plat::IConnectionPoint** out)
{
    if (!out)
        return plat::E_POINTER;
    if (iid != kEventInterfaceId) {
        *out = nullptr;
        return plat::CONNECT_E_NOCONNECTION;
    }
    *out = &m_EventPoint;
    m_EventPoint.AddRef();
    return plat::S_OK;
}

// ---- The window ------------------------------------------------------------------

plat::HResult CSK3ATXControl::ActivateInPlace(uint32_t parent, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const plat::Rect rect{left, top, right, bottom};
    if (m_hWnd && plat::WindowExists(m_hWnd)) {
        plat::WindowSetRect(m_hWnd, rect);
        return plat::S_OK;
    }
    g_windowClass.ensure();
    plat::CreateInfo info;
    info.className = kWindowClass;
    info.parent = parent;
    info.rect = rect;
    info.visible = true;
    m_hWnd = plat::WindowCreate(info);
    return m_hWnd ? plat::S_OK : plat::E_FAIL;
}

plat::HResult CSK3ATXControl::DeactivateInPlace()
{
    if (m_hWnd && plat::WindowExists(m_hWnd))
        plat::WindowDestroy(m_hWnd);
    m_hWnd = 0;
    return plat::S_OK;
}

plat::HResult CSK3ATXControl::GetControlWindow(uint32_t* window)
{
    if (!window)
        return plat::E_POINTER;
    *window = m_hWnd && plat::WindowExists(m_hWnd) ? m_hWnd : 0;
    return plat::S_OK;
}

// ---- Lifecycle members -------------------------------------------------------------

int32_t CSK3ATXControl::LoadKernel(const char16_t* strKernelDLLName, int32_t lSK3DllVerID)
{
    const std::string name = plat::BstrToAnsi(strKernelDLLName);
    int32_t result;
    if (BrowserStarted()) {
        result = SK3ATX_ERROR_BROWSER_RUNNING;
    } else {
        m_KernelDll.FreeDll();
        m_KernelDll.SetDllFileName(name);
        result = m_KernelDll.LoadDll(lSK3DllVerID) ? SK3ATX_S_OK : SK3ATX_ERROR_DLL_LOAD;
    }
    m_lLastResult = result;
    // Whatever the load gave: with no kernel every default put records 4, so
    // the last result afterwards is that of the last default put.
    ApplyDefaultPrefs();
    return result;
}

void CSK3ATXControl::SetUpCallbackProcs()
{
    m_CallbackProcs = MakeCallbackProcs();
    m_KernelDll.Forward<KX_SetCallbackProcs>(static_cast<const TCallbackProcs*>(&m_CallbackProcs),
                                             reinterpret_cast<TCallbackUser>(this));
    AddStartedControl(this);
}

int32_t CSK3ATXControl::StartBrowser()
{
    int32_t result = SK3ATX_S_OK;
    if (!m_KernelDll.IsLoaded()) {
        result = SK3ATX_ERROR_DLL_NOT_INITIALIZED;
    } else {
        SetUpCallbackProcs();
        const int32_t started = m_KernelDll.CallStartBrowser(static_cast<TAbiWindow>(m_hWnd));
        if (started == 0)
            m_bBrowserStarted = 1;
        else
            result = SK3ATX_ERROR_BROWSER_BOOT_FAILED;
    }
    m_lLastResult = result;
    return result;
}

int32_t CSK3ATXControl::EndBrowser()
{
    int32_t result = SK3ATX_S_OK;
    if (m_KernelDll.IsLoaded() && BrowserStarted()) {
        result = m_KernelDll.Forward<KX_EndBrowser>();
        RemoveStartedControl(this);
        m_bBrowserStarted = 0;
    }
    m_lLastResult = result;
    return result;
}

int32_t CSK3ATXControl::GetActiveXVersionInfo(plat::Variant* path, plat::Variant* product, plat::Variant* v1,
                                              plat::Variant* v2, plat::Variant* v3, plat::Variant* v4)
{
    TSK3ServerVersion info;
    if (!GetServerVersionInfo(kClassId, info))
        return SK3ATX_ERROR_UNKNOWN;
    *path = plat::VariantAdoptText(plat::AnsiToBstr(info.path.c_str()));
    *product = plat::VariantAdoptText(plat::AnsiToBstr(info.productName.c_str()));
    plat::Variant* parts[4] = {v1, v2, v3, v4};
    for (int i = 0; i < 4; ++i)
        *parts[i] = plat::VariantLong(info.fileVersion[i]);
    return SK3ATX_S_OK;
}

bool EveryMemberBound()
{
    for (const Sk3Member& m : kSk3Members) {
        const bool bound = m.kind == Sk3MemberKind::Method ? FindMethodBinding(m.dispid) != nullptr
                           : std::strncmp(m.name, "EffPref", 7) == 0 ? m.kind == Sk3MemberKind::PropertyGet
                                                                      : IsPreferenceProperty(m.dispid);
        if (!bound)
            return false;
    }
    return true;
}

}  // namespace sk3atx
