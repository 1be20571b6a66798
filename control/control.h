// The control object: the one creatable class of the control library.
//
// A host creates it by class id, activates it in place in one of its windows
// and drives it through IDispatch by the DISPIDs of the member table
// (common/sk3atx_interface.h). Every member answers S_OK as its call result
// and reports its outcome as a control result code (lResult, the call's
// result value) and, by its recording rule, in the control's last result.
// Events go to the sinks connected at the connection point of the event
// interface.
#pragma once

#include "common/kernel_abi.h"
#include "common/sk3atx_interface.h"
#include "control/kernel_dll.h"
#include "platform/com/bstr.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/com/windowed.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sk3atx {

inline constexpr plat::Guid kClassId = plat::MakeGuid(kSk3ClassIdText);
inline constexpr plat::Guid kInterfaceId = plat::MakeGuid(kSk3InterfaceIdText);
inline constexpr plat::Guid kEventInterfaceId = plat::MakeGuid(kSk3EventInterfaceIdText);
inline constexpr plat::Guid kTypeLibraryId = plat::MakeGuid(kSk3TypeLibraryIdText);

class CSK3ATXControl;

// The arguments of one dispatch call, checked against the member's type codes
// before a member runs, read in declared order.
class MemberArgs {
public:
    MemberArgs(const Sk3Member& member, plat::DispParams& params, plat::Variant* result)
        : m_member(member), m_params(params), m_result(result)
    {
    }
    [[nodiscard]] int32_t Long(int i) const;
    [[nodiscard]] const char16_t* Text(int i) const;
    // The text converted to ANSI (up to its first NUL; empty for the null text).
    [[nodiscard]] std::string Ansi(int i) const;
    // The caller's VARIANT of a V or W parameter.
    [[nodiscard]] plat::Variant* Ref(int i) const;
    // The caller's long of a P or Q parameter.
    [[nodiscard]] int32_t* LongRef(int i) const;
    [[nodiscard]] plat::Variant* Result() const { return m_result; }
    [[nodiscard]] const Sk3Member& Member() const { return m_member; }

private:
    [[nodiscard]] plat::Variant& At(int i) const;

    const Sk3Member& m_member;
    plat::DispParams& m_params;
    plat::Variant* m_result;
};

// One event argument as a callback or member hands it to the firing routine.
struct EventArg {
    enum class Kind { Text, Long };
    Kind kind = Kind::Long;
    bool nullText = false;
    std::u16string text;
    int32_t value = 0;

    [[nodiscard]] static EventArg Long(int32_t v)
    {
        EventArg a;
        a.value = v;
        return a;
    }
    // From the kernel's ANSI text; nullptr stays the null text.
    [[nodiscard]] static EventArg Ansi(const char* ansi);
};

// The answer of an event: the last sink's result.
struct EventAnswer {
    int32_t value = 0;
    plat::BSTR text = nullptr;  // for events that answer a text: owned by the receiver
};

class CSK3ATXControl final : public plat::IDispatch,
                             public plat::IConnectionPointContainer,
                             public plat::IWindowedControl {
public:
    CSK3ATXControl();
    ~CSK3ATXControl() override;
    CSK3ATXControl(const CSK3ATXControl&) = delete;
    CSK3ATXControl& operator=(const CSK3ATXControl&) = delete;

    // IUnknown
    plat::HResult QueryInterface(const plat::Guid& iid, void** out) override;
    uint32_t AddRef() override { return m_refs.add(); }
    uint32_t Release() override;

    // IDispatch
    plat::HResult GetIDOfName(const char16_t* name, plat::DispId* id) override;
    plat::HResult Invoke(plat::DispId id, const plat::Guid& iid, uint32_t locale, uint16_t flags,
                         plat::DispParams* params, plat::Variant* result, uint32_t* argError) override;

    // IConnectionPointContainer
    plat::HResult FindConnectionPoint(const plat::Guid& iid, plat::IConnectionPoint** out) override;

    // IWindowedControl
    plat::HResult ActivateInPlace(uint32_t parent, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    plat::HResult DeactivateInPlace() override;
    plat::HResult GetControlWindow(uint32_t* window) override;

    // ---- State --------------------------------------------------------------
    [[nodiscard]] CSK3KernelDll& KernelDll() { return m_KernelDll; }
    [[nodiscard]] bool BrowserStarted() const { return m_bBrowserStarted != 0; }
    [[nodiscard]] int32_t LastResult() const { return m_lLastResult; }
    void RecordResult(int32_t result) { m_lLastResult = result; }

    // ---- Lifecycle members -------------------------------------------------
    int32_t LoadKernel(const char16_t* strKernelDLLName, int32_t lSK3DllVerID);
    int32_t StartBrowser();
    int32_t EndBrowser();
    int32_t GetActiveXVersionInfo(plat::Variant* path, plat::Variant* product, plat::Variant* v1, plat::Variant* v2,
                                  plat::Variant* v3, plat::Variant* v4);

    // ---- Preferences (preferences.cpp) -----------------------------------
    void ApplyDefaultPrefs();
    // The property with this DISPID: its get into `result`, or its put.
    plat::HResult PrefGet(int32_t dispid, plat::Variant* result) const;
    void PrefPut(int32_t dispid, const MemberArgs& args);

    // ---- Events (events.cpp) -------------------------------------------------
    // Delivers an event to every connected sink, arguments in the event's
    // order; returns the last sink's answer.
    EventAnswer Fire(const Sk3Event& event, const std::vector<EventArg>& args);
    [[nodiscard]] size_t SinkCount() const { return m_EventPoint.size(); }

    struct Prefs {
        int32_t longs[72] = {};
        std::string texts[72];
    };

private:
    void SetUpCallbackProcs();
    plat::HResult RunMethod(const Sk3Member& member, MemberArgs& args);

    plat::RefCount m_refs;
    plat::ConnectionPoint m_EventPoint;
    uint32_t m_hWnd = 0;
    int32_t m_bBrowserStarted = 0;
    CSK3KernelDll m_KernelDll;
    TCallbackProcs m_CallbackProcs{};
    int32_t m_lLastResult = 0;
    Prefs m_Prefs;
};

// ---- Started controls ---------------------------------------------------------

// The controls whose browser is started: the callback procedures serve only
// user values found here.
void AddStartedControl(CSK3ATXControl* control);
void RemoveStartedControl(CSK3ATXControl* control);
[[nodiscard]] int IsStartedControl(const void* control);
// The number of entries (a control may be listed more than once).
[[nodiscard]] size_t StartedControlEntries();

// The 48 callback procedures in slot order.
[[nodiscard]] TCallbackProcs MakeCallbackProcs();

// ---- Members by DISPID -----------------------------------------------------------

enum class Gate : uint8_t { None, Started };
enum class Recording : uint8_t {
    Always,       // lResult and the last result
    FailureOnly,  // lResult; the last result only when not 0
    Never,        // lResult only
    Self,         // the member records for itself
};

struct MethodBinding {
    int32_t dispid;
    Gate gate;
    Recording recording;
    int32_t (*run)(CSK3ATXControl& control, const MemberArgs& args);
};

// The binding of a method DISPID, or nullptr.
[[nodiscard]] const MethodBinding* FindMethodBinding(int32_t dispid);
// True for the DISPID of a read-write preference property.
[[nodiscard]] bool IsPreferenceProperty(int32_t dispid);
// True when every member of the table has an implementation (checked by the tests).
[[nodiscard]] bool EveryMemberBound();

// Of the library as a server (server.cpp).
void ModuleLock();
void ModuleUnlock();
[[nodiscard]] long ModuleLockCount();

}  // namespace sk3atx
