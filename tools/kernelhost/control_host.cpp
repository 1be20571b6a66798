// kernelhost's road through the control: the control by class id, its events as text lines.
#include "tools/kernelhost/control_host.h"

#include "common/kernel_abi.h"
#include "common/kernel_exports.h"
#include "common/sk3atx_interface.h"
#include "platform/com/ansi.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/server.h"
#include "platform/com/windowed.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/codepage.h"
#include "platform/sys/library.h"
#include "platform/sys/time.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr plat::Guid kClassId = plat::MakeGuid(kSk3ClassIdText);
constexpr plat::Guid kEventsId = plat::MakeGuid(kSk3EventInterfaceIdText);

std::string Quoted(std::u16string_view text)
{
    const std::string utf8 = plat::AnsiToUtf8Lossy(plat::WideToAnsi(text));
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::u16string Wide(std::string_view utf8)
{
    if (auto ansi = plat::Utf8ToAnsi(utf8))
        return plat::AnsiToWide(*ansi);
    return plat::AnsiToWide(utf8);
}

bool ParseInt(std::string_view text, int32_t& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Prints every event as one line; answers nothing, so every question of the
// kernel gets the answer of an empty result.
class PrintingSink final : public plat::IDispatch {
public:
    explicit PrintingSink(std::optional<int> untilSlot) : untilSlot_(untilSlot) {}

    plat::HResult QueryInterface(const plat::Guid& iid, void** out) override
    {
        if (iid == plat::IID_IUnknown || iid == plat::IID_IDispatch || iid == kEventsId) {
            *out = static_cast<plat::IDispatch*>(this);
            AddRef();
            return plat::S_OK;
        }
        *out = nullptr;
        return plat::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return refs_.add(); }
    uint32_t Release() override
    {
        const uint32_t n = refs_.drop();
        if (n == 0)
            delete this;
        return n;
    }
    plat::HResult GetIDOfName(const char16_t*, plat::DispId*) override { return plat::DISP_E_UNKNOWNNAME; }
    plat::HResult Invoke(plat::DispId id, const plat::Guid&, uint32_t, uint16_t, plat::DispParams* params,
                         plat::Variant*, uint32_t*) override
    {
        const Sk3Event* event = Sk3FindEvent(id);
        std::string line = "event " + std::to_string(id) + " " + (event ? event->name : "?");
        for (uint32_t i = params->argCount; i-- > 0;) {
            const plat::Variant& v = params->args[i];
            const size_t index = params->argCount - 1 - i;
            line += ' ';
            if (v.vt == plat::VT_BSTR)
                line += v.bstrVal ? Quoted(plat::BstrView(v.bstrVal)) : "null";
            else if (event && index < std::strlen(event->args) && event->args[index] == 'A')
                line += "addr";  // ids differ from run to run
            else
                line += std::to_string(v.lVal);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (event && untilSlot_ && event->slot == *untilSlot_)
            seen_ = true;
        return plat::S_OK;
    }
    [[nodiscard]] bool seen() const { return seen_; }

private:
    plat::RefCount refs_;
    std::optional<int> untilSlot_;
    bool seen_ = false;
};

int32_t Method(plat::IDispatch* control, const char* name, std::initializer_list<plat::Variant> args = {})
{
    plat::DispatchArgs a(args);
    plat::Variant result;
    const plat::HResult hr = a.invokeMethod(control, Sk3DispIdOf(name), &result);
    const int32_t code = plat::Succeeded(hr) && result.vt == plat::VT_I4 ? result.lVal : SK3ATX_ERROR_UNKNOWN;
    std::printf("result %s %d\n", name, code);
    std::fflush(stdout);
    return code;
}

int32_t LastError(plat::IDispatch* control)
{
    plat::DispatchArgs a;
    plat::Variant result;
    a.invokeMethod(control, Sk3DispIdOf("GetLastError"), &result);
    return result.lVal;
}

// The version id the kernel itself answers, asked before the control loads it.
std::optional<int32_t> OwnVersionId(const std::string& kernel)
{
    plat::Library lib;
    if (!lib.load(kernel))
        return std::nullopt;
    auto getVersion = lib.function<TKernel_GetActiveXVersion>(kExport_GetActiveXVersion);
    if (!getVersion)
        return std::nullopt;
    return getVersion();
}

plat::HResult CreateControl(plat::ComPtr<plat::IDispatch>& control)
{
    plat::HResult hr = plat::CreateInstance(kClassId, plat::IID_IDispatch, control.putVoid());
    if (hr != plat::REGDB_E_CLASSNOTREG)
        return hr;
    const std::string library = plat::ProgramFolder() + "/libsk3atx.so";
    hr = plat::RegisterServer(library);
    std::fprintf(stderr, "kernelhost: registered %s (0x%08X)\n", library.c_str(), static_cast<uint32_t>(hr));
    if (plat::Failed(hr))
        return hr;
    return plat::CreateInstance(kClassId, plat::IID_IDispatch, control.putVoid());
}

constexpr char kFrameClass[] = "KernelHostFrame";

}  // namespace

int RunThroughControl(const ControlHostOptions& options)
{
    int width = 240, height = 320;
    if (!options.size.empty() && std::sscanf(options.size.c_str(), "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "kernelhost: --size takes WxH\n");
        return 2;
    }

    plat::ComPtr<plat::IDispatch> control;
    if (const plat::HResult hr = CreateControl(control); plat::Failed(hr) || !control) {
        std::fprintf(stderr, "kernelhost: cannot create the control (0x%08X)\n", static_cast<uint32_t>(hr));
        return 1;
    }
    auto* sink = new PrintingSink(options.untilSlot);
    uint32_t cookie = 0;
    plat::ConnectionAdvise(control.get(), kEventsId, sink, &cookie);

    // The control lives in a window of its host.
    plat::WindowClassAdd(kFrameClass, plat::WindowDefaultProcedure);
    plat::CreateInfo frame;
    frame.className = kFrameClass;
    frame.text = "kernelhost";
    frame.rect = {0, 0, width, height};
    const plat::WindowHandle parent = plat::WindowCreate(frame);
    if (auto windowed = control.as<plat::IWindowedControl>(plat::IID_IWindowedControl))
        windowed->ActivateInPlace(parent, 0, 0, width, height);

    bool ok = true;
    const std::optional<int32_t> id = options.id ? options.id : OwnVersionId(options.kernel);
    const std::u16string kernel = Wide(options.kernel);
    ok &= Method(control.get(), "LoadKernel", {plat::VariantText(kernel), plat::VariantLong(id.value_or(0))}) == 0;

    for (const std::string& pref : options.prefs) {
        const size_t eq = pref.find('=');
        const std::string name = pref.substr(0, eq);
        const std::string value = pref.substr(eq + 1);
        const Sk3Member* member = Sk3FindMember(Sk3DispIdOf(name), Sk3MemberKind::PropertyPut);
        if (!member) {
            std::fprintf(stderr, "kernelhost: no preference property %s\n", name.c_str());
            ok = false;
            continue;
        }
        plat::Variant v;
        int32_t number = 0;
        if (member->params[0] == 'B') {
            v = plat::VariantText(Wide(value));
        } else if (ParseInt(value, number)) {
            v = plat::VariantLong(number);
        } else {
            std::fprintf(stderr, "kernelhost: %s takes a number\n", name.c_str());
            ok = false;
            continue;
        }
        plat::DispatchArgs put{v};
        put.invokePut(control.get(), member->dispid);
        std::printf("result %s %d\n", name.c_str(), LastError(control.get()));
    }

    const bool started = Method(control.get(), "StartBrowser") == 0;
    ok &= started;
    if (started) {
        if (!options.url.empty())
            Method(control.get(), "SetLocation", {plat::VariantText(Wide(options.url))});
        std::string_view keys = options.keys;
        while (!keys.empty()) {
            const size_t comma = std::min(keys.find(','), keys.size());
            int32_t key = 0;
            if (ParseInt(keys.substr(0, comma), key))
                Method(control.get(), "SendButtonAction", {plat::VariantLong(key)});
            keys.remove_prefix(std::min(comma + 1, keys.size()));
        }
        // Runs the loop for the time asked, in slices so that the slot to
        // wait for can end it early.
        const uint32_t start = plat::TickCount();
        const auto runMs = static_cast<uint32_t>(options.runMs);
        do {
            plat::LoopRunUntilIdle(10);
            if (sink->seen() || plat::TickCount() - start >= runMs)
                break;
            plat::LoopRunFor(std::min<uint32_t>(10, runMs - (plat::TickCount() - start)));
        } while (!sink->seen() && plat::TickCount() - start < runMs);
    }
    ok &= Method(control.get(), "EndBrowser") == 0;

    plat::ConnectionUnadvise(control.get(), kEventsId, cookie);
    sink->Release();
    if (auto windowed = control.as<plat::IWindowedControl>(plat::IID_IWindowedControl))
        windowed->DeactivateInPlace();
    control.reset();
    if (parent)
        plat::WindowDestroy(parent);
    plat::WindowClassRemove(kFrameClass);
    plat::FreeUnusedServers();
    return ok ? 0 : 1;
}
