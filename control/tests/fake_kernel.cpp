// A test kernel: every export of the kernel boundary, recording its calls.
//
// Built several times, each build hiding some exports (see CMakeLists.txt),
// to stand for kernels of different version groups. Exports answer what the
// test's handler for their name answers (0 without one); a few act as a
// kernel does: StartBrowser reports the vibration off, SetLocation reports a
// page load through the callback slots.
#include "common/kernel_exports.h"
#include "control/tests/fake_kernel_state.h"
#include "common/version_record.h"

#include <type_traits>

#ifndef FAKE_DEFAULT_VERSION
#define FAKE_DEFAULT_VERSION 172
#endif

SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

namespace {

FakeArg ToArg(int32_t v)
{
    FakeArg a;
    a.value = v;
    return a;
}

FakeArg ToArg(const char* text)
{
    FakeArg a;
    a.kind = FakeArg::Kind::Text;
    a.nullText = text == nullptr;
    if (text)
        a.text = text;
    return a;
}

// Preference setters pass the address of the value: the value is recorded.
FakeArg ToArg(const int32_t* value)
{
    FakeArg a = ToArg(value ? *value : 0);
    a.pointer = const_cast<int32_t*>(value);
    return a;
}

FakeArg ToArg(const char* const* text) { return ToArg(text ? *text : nullptr); }

template <typename T>
FakeArg ToArg(T* pointer)
{
    FakeArg a;
    a.kind = FakeArg::Kind::Pointer;
    a.pointer = const_cast<std::remove_const_t<T>*>(pointer);
    return a;
}

template <typename R, typename... A>
R FakeCall(const char* name, A... args)
{
    FakeKernelState& state = FakeKernel();
    state.calls.push_back({name, {ToArg(args)...}});
    int32_t result = 0;
    if (auto it = state.handlers.find(name); it != state.handlers.end()) {
        FakeKernelCall call = state.calls.back();
        result = it->second(call);
    }
    if constexpr (std::is_same_v<R, int32_t>)
        return result;
    else if constexpr (std::is_pointer_v<R>)
        return nullptr;
}

// What an export does: record the call and answer what the test's handler
// answers. The exports that act as a kernel does have their own below.
template <auto Export, typename R, typename... A>
R Act(const char* name, A... args)
{
    return FakeCall<R>(name, args...);
}

template <>
int32_t Act<&GetActiveXVersion, int32_t>(const char* name)
{
    FakeKernel().calls.push_back({name, {}});
    return FakeKernel().version.value_or(FAKE_DEFAULT_VERSION);
}

template <>
void Act<&SetCallbackProcs, void>(const char* name, const TCallbackProcs* procs, TCallbackUser user)
{
    FakeCall<void>(name, procs, static_cast<int32_t>(user & 0x7FFFFFFF));
    FakeKernelState& state = FakeKernel();
    state.procs = *procs;
    state.user = user;
    state.hasProcs = true;
}

template <>
int32_t Act<&StartBrowser, int32_t>(const char* name, TAbiWindow hostWindow)
{
    FakeKernelState& state = FakeKernel();
    const int32_t handled = FakeCall<int32_t>(name, hostWindow);
    if (state.handlers.count(name))
        return handled;
    if (state.hasProcs)
        state.procs.NXHTMLExt_NotifyVibrateMode(state.user, 0);
    return state.startResult;
}

template <>
void Act<&SetLocation, void>(const char* name, const char* url)
{
    FakeKernelState& state = FakeKernel();
    FakeCall<void>(name, url);
    if (!state.hasProcs || state.handlers.count(name))
        return;
    state.procs.NotifyContentsProgressState(state.user, 0);
    state.procs.NotifyCurrentURL(state.user, url);
    state.procs.NotifyPageTitle(state.user, "Fake page");
    state.procs.NotifyContentsProgressState(state.user, 1);
}

constexpr TNxVersionString kStrings[] = {
    {"CompanyName", "QarTalvex"},
    {"ProductName", "Fake kernel"},
    {"FileDescription", "Test kernel"},
};
constexpr TNxVersionDescription kVersion = {
    {1, 2, 3, 4}, {1, 2, 0, 0}, true, 0x0411, 932, kStrings, 3,
};
NX_VERSION_RECORD(kVersion);

}  // namespace

// Every export of the boundary table, with exactly the type of its row.
#define FAKE_ARGS_AFTER_NAME(...) __VA_OPT__(, ) __VA_ARGS__
#define FAKE_DEFINE_EXPORT(name, result, params, args) \
    SK3ATX_EXPORT result name params { return Act<&name, result>(#name FAKE_ARGS_AFTER_NAME args); }
SK3ATX_KERNEL_EXPORTS(FAKE_DEFINE_EXPORT)
#undef FAKE_DEFINE_EXPORT
#undef FAKE_ARGS_AFTER_NAME
