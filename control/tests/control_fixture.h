// Test aids: a recording event sink, member calls by name, and a fixture with a loaded test kernel.
#pragma once

#include "common/sk3atx_interface.h"
#include "control/control.h"
#include "control/tests/fake_kernel_state.h"
#include "platform/com/ansi.h"
#include "platform/com/dispatch.h"
#include "platform/sys/time.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sk3atx::test {

// One event argument as a sink saw it.
struct SeenArg {
    plat::VarType vt = plat::VT_EMPTY;
    int32_t value = 0;
    bool nullText = false;
    std::u16string text;
};

struct SeenEvent {
    plat::DispId dispid = 0;
    bool wantedResult = false;
    std::vector<SeenArg> args;  // in declared order
};

// A sink of the event interface that records every event and answers as told.
class RecordingSink final : public plat::EventSinkBase {
public:
    using Answer = std::function<void(plat::Variant& result, const SeenEvent& event)>;

    RecordingSink() : EventSinkBase(kEventInterfaceId) {}
    plat::HResult Invoke(plat::DispId id, const plat::Guid&, uint32_t, uint16_t, plat::DispParams* params,
                         plat::Variant* result, uint32_t*) override
    {
        SeenEvent e;
        e.dispid = id;
        e.wantedResult = result != nullptr;
        for (uint32_t i = params->argCount; i-- > 0;) {
            const plat::Variant& v = params->args[i];
            SeenArg a;
            a.vt = v.vt;
            if (v.vt == plat::VT_BSTR) {
                a.nullText = v.bstrVal == nullptr;
                a.text = std::u16string(plat::BstrView(v.bstrVal));
            } else {
                a.value = v.lVal;
            }
            e.args.push_back(a);
        }
        events.push_back(e);
        // Events that ask for no result still reach the answer function,
        // which may write through the address ids they carry.
        if (auto it = answers.find(id); it != answers.end()) {
            plat::Variant unused;
            it->second(result ? *result : unused, e);
            plat::VariantClear(unused);
        }
        return fail ? plat::DISP_E_MEMBERNOTFOUND : plat::S_OK;
    }

    std::vector<SeenEvent> events;
    std::map<plat::DispId, Answer> answers;
    bool fail = false;
};

// Member calls by name through IDispatch, as a host makes them.
inline int32_t Call(plat::IDispatch* control, const char* name, std::initializer_list<plat::Variant> args = {})
{
    plat::DispatchArgs a(args);
    plat::Variant result;
    const plat::HResult hr = a.invokeMethod(control, Sk3DispIdOf(name), &result);
    EXPECT_EQ(hr, plat::S_OK) << name;
    return result.vt == plat::VT_I4 ? result.lVal : -1000;
}

inline void Put(plat::IDispatch* control, const char* name, const plat::Variant& value)
{
    plat::DispatchArgs a{value};
    EXPECT_EQ(a.invokePut(control, Sk3DispIdOf(name)), plat::S_OK) << name;
}

inline plat::Variant Get(plat::IDispatch* control, const char* name)
{
    plat::DispatchArgs a;
    plat::Variant result;
    EXPECT_EQ(a.invokeGet(control, Sk3DispIdOf(name), &result), plat::S_OK) << name;
    return result;
}

inline plat::Variant Text(const char16_t* text) { return plat::VariantText(text); }
inline plat::Variant Long(int32_t value) { return plat::VariantLong(value); }

inline std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A fast tick: every read moves it on by one millisecond, so a call lock that
// is held elsewhere gives up after 3000 reads instead of three seconds.
inline uint32_t CountingTick()
{
    static std::atomic<uint32_t> tick{1000};
    return tick.fetch_add(1) + 1;
}

inline const char* kFolder = SK3ATX_TEST_KERNEL_FOLDER;

// A control made directly (no class registry), a recording sink connected,
// the test kernel's state reset, and the current folder kept.
class ControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedFolder_ = std::filesystem::current_path();
        plat::SetTickSource(&CountingTick);
        FakeKernel().Reset();
        control = new CSK3ATXControl;
        sink = new RecordingSink;
        ASSERT_EQ(plat::ConnectionAdvise(static_cast<plat::IDispatch*>(control), kEventInterfaceId, sink, &cookie),
                  plat::S_OK);
    }
    void TearDown() override
    {
        if (control->BrowserStarted())
            Call(control, "EndBrowser");
        plat::ConnectionUnadvise(static_cast<plat::IDispatch*>(control), kEventInterfaceId, cookie);
        sink->Release();
        control->Release();
        FakeKernel().Reset();
        plat::SetTickSource(nullptr);
        std::filesystem::current_path(savedFolder_);
    }

    int32_t Load(const char16_t* kernel = u"fake_kernel_172.dll", int32_t id = 172)
    {
        return Call(control, "LoadKernel", {Text(kernel), Long(id)});
    }
    void LoadAndStart()
    {
        ASSERT_EQ(Load(), SK3ATX_S_OK);
        ASSERT_EQ(Call(control, "StartBrowser"), SK3ATX_S_OK);
        ASSERT_TRUE(FakeKernel().hasProcs);
        sink->events.clear();
        FakeKernel().calls.clear();
    }
    int32_t LastError() { return Call(control, "GetLastError"); }

    CSK3ATXControl* control = nullptr;
    RecordingSink* sink = nullptr;
    uint32_t cookie = 0;

private:
    std::filesystem::path savedFolder_;
};

}  // namespace sk3atx::test
