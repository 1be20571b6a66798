// kernelhost's road through the control: the control by class id, its events as text lines.
#include "tools/kernelhost/control_host.h"

#include "tools/kernelhost/chooser.h"
#include "tools/kernelhost/load_log.h"
#include "tools/kernelhost/user.h"

#include "common/kernel_abi.h"
#include "common/kernel_exports.h"
#include "common/sk3atx_interface.h"
#include "platform/com/address_table.h"
#include "platform/com/ansi.h"
#include "platform/com/class_registry.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/server.h"
#include "platform/com/windowed.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/codepage.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"
#include "platform/sys/time.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr plat::Guid kClassId = plat::MakeGuid(kSk3ClassIdText);
constexpr plat::Guid kEventsId = plat::MakeGuid(kSk3EventInterfaceIdText);
// The callback slot of the kernel's login dialog.
constexpr int kLoginSlot = 17;
// The callback slot of a page's communication log.
constexpr int kPageLogSlot = 26;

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

using kernelhost::Wide;

bool ParseInt(std::string_view text, int32_t& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Prints every event as one line; answers nothing but a login, so every
// other question of the kernel gets the answer of an empty result.
class PrintingSink final : public plat::EventSinkBase {
public:
    explicit PrintingSink(std::optional<int> untilSlot) : EventSinkBase(kEventsId), untilSlot_(untilSlot) {}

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
        // A page's log comes as its URL and its text, in the kernel's code page before the control widened it.
        if (event && event->slot == kPageLogSlot && params->argCount == 2 && params->args[0].vt == plat::VT_BSTR &&
            params->args[0].bstrVal)
            (void)kernelhost::NoteLoadLog(plat::WideToAnsi(plat::BstrView(params->args[0].bstrVal)));
        // A login's two answer slots come as address ids, the user's first.
        if (event && event->slot == kLoginSlot && params->argCount == 2)
            kernelhost::AnswerLogin(plat::AddressResolveAs<plat::BSTR>(params->args[1].lVal),
                                    plat::AddressResolveAs<plat::BSTR>(params->args[0].lVal));
        if (event && untilSlot_ && event->slot == *untilSlot_)
            seen_ = true;
        return plat::S_OK;
    }
    [[nodiscard]] bool seen() const { return seen_; }

private:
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

// A path as this machine names it, also when the registry holds the system's
// own form ("C:\\dir\\libsk3atx.so").
std::string Canonical(const std::string& path)
{
    const std::string native = plat::NativePath(path).value_or(path);
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(native, ec);
    return ec ? native : canonical.string();
}

// The control this program runs with: the one in its own folder, registered
// for the run when the class has no library yet. `registered` tells whether
// the registration is this run's, to be removed at the end.
bool CreateControl(plat::ComPtr<plat::IDispatch>& control, bool& registered)
{
    registered = false;
    const std::string beside = Canonical(plat::ProgramFolder() + "/libsk3atx.so");
    const std::optional<std::string> listed =
        plat::ClassRegistryRead().value(plat::ClassKeyPath(kClassId) + "\\InprocServer32", "");
    std::error_code ec;
    // A program without a control beside it (a test program) takes the registered one.
    const std::string ours = std::filesystem::exists(beside, ec) || !listed || listed->empty() ? beside : Canonical(*listed);
    if (listed && !listed->empty() && Canonical(*listed) != ours) {
        std::fprintf(stderr,
                     "kernelhost: the control's class is registered to %s, not to %s beside this program;\n"
                     "kernelhost: unregister that one, or give this run a registry of its own with "
                     "NEXASIM_CLASS_REGISTRY=FILE (now %s)\n",
                     listed->c_str(), ours.c_str(), plat::ClassRegistryPath().c_str());
        return false;
    }
    if (!listed || listed->empty()) {
        const plat::HResult hr = plat::RegisterServer(ours);
        if (plat::Failed(hr)) {
            std::fprintf(stderr, "kernelhost: cannot register %s (0x%08X)\n", ours.c_str(), static_cast<uint32_t>(hr));
            return false;
        }
        registered = true;
    }
    plat::HResult hr = plat::CreateInstance(kClassId, plat::IID_IDispatch, control.putVoid());
    if (hr == plat::REGDB_E_CLASSNOTREG && !registered && plat::Succeeded(plat::RegisterServer(ours))) {
        // Another run of the same control ended its registration in between.
        registered = true;
        hr = plat::CreateInstance(kClassId, plat::IID_IDispatch, control.putVoid());
    }
    if (plat::Failed(hr) || !control) {
        std::fprintf(stderr, "kernelhost: cannot create the control from %s (0x%08X)\n", ours.c_str(),
                     static_cast<uint32_t>(hr));
        return false;
    }
    std::fprintf(stderr, "kernelhost: control %s%s\n", ours.c_str(), registered ? " (registered for this run)" : "");
    return true;
}

// Why LoadKernel failed, as far as the host can tell by looking at the kernel itself.
void ExplainLoadFailure(const std::string& kernel, const std::optional<int32_t>& id, int32_t code)
{
    plat::Library lib;
    if (!lib.load(kernel)) {
        std::fprintf(stderr, "kernelhost: LoadKernel %d: cannot load %s: %s\n", code, kernel.c_str(),
                     lib.error().c_str());
        return;
    }
    auto getVersion = lib.function<TKernel_GetActiveXVersion>(kExport_GetActiveXVersion);
    if (!getVersion) {
        std::fprintf(stderr, "kernelhost: LoadKernel %d: %s is no kernel (no %s)\n", code, lib.path().c_str(),
                     kExport_GetActiveXVersion);
        return;
    }
    const int32_t own = getVersion();
    if (id && *id != own) {
        std::fprintf(stderr, "kernelhost: LoadKernel %d: %s is version %d, not %d\n", code, lib.path().c_str(), own,
                     *id);
        return;
    }
    std::fprintf(stderr, "kernelhost: LoadKernel %d: the control refused %s (version %d); a function it needs for "
                         "that version may be missing\n",
                 code, lib.path().c_str(), own);
}

constexpr char kFrameClass[] = "KernelHostFrame";

plat::LResult FrameProcedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    return kernelhost::TakeChooserMessage(message, wParam) ? 0
                                                           : plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

}  // namespace

int RunThroughControl(const ControlHostOptions& options)
{
    const int width = options.width, height = options.height;
    plat::ComPtr<plat::IDispatch> control;
    bool registered = false;
    if (!CreateControl(control, registered)) {
        if (registered)
            (void)plat::UnregisterServer(Canonical(plat::ProgramFolder() + "/libsk3atx.so"));
        return 1;
    }
    auto* sink = new PrintingSink(options.untilSlot);
    uint32_t cookie = 0;
    plat::ConnectionAdvise(control.get(), kEventsId, sink, &cookie);

    // The control lives in a window of its host.
    plat::WindowClassAdd(kFrameClass, FrameProcedure);
    plat::CreateInfo frame;
    frame.className = kFrameClass;
    frame.text = "kernelhost";
    frame.rect = {0, 0, width, height};
    const plat::WindowHandle parent = plat::WindowCreate(frame);
    kernelhost::AnswerFileChoosers(parent, options.chooseFile);
    kernelhost::AnswerLogins(options.login);
    if (auto windowed = control.as<plat::IWindowedControl>(plat::IID_IWindowedControl))
        windowed->ActivateInPlace(parent, 0, 0, width, height);

    bool ok = true;
    const std::optional<int32_t> id = options.id ? options.id : OwnVersionId(options.kernel);
    const std::u16string kernel = Wide(options.kernel);
    const int32_t loaded = Method(control.get(), "LoadKernel", {plat::VariantText(kernel), plat::VariantLong(id.value_or(0))});
    if (loaded != 0)
        ExplainLoadFailure(options.kernel, options.id, loaded);
    ok &= loaded == 0;
    if (ok)
        Method(control.get(), "NXHTMLExt_SetZoomRate", {plat::VariantLong(options.zoom)});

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
    if (ok && options.useScript)
        (void)Method(control.get(), "NXHTMLExt_SetUseScript", {plat::VariantLong(*options.useScript)});

    // The control answers for itself when no kernel is loaded.
    const int32_t startCode = Method(control.get(), "StartBrowser");
    const bool started = startCode == 0;
    if (loaded == 0 && !started)
        std::fprintf(stderr, "kernelhost: StartBrowser %d: the kernel did not start a browser%s\n", startCode,
                     options.url.empty() && options.keys.empty() ? "" : "; --url and --keys cannot be done");
    ok &= started;
    if (started) {
        if (!options.url.empty())
            Method(control.get(), "SetLocation", {plat::VariantText(Wide(options.url))});
        // The kernel's window lies in the control's, the frame's one child.
        const auto inFrame = plat::WindowChildren(parent);
        for (const int32_t key : options.keys) {
            Method(control.get(), "SendButtonAction", {plat::VariantLong(key)});
            if (!inFrame.empty())
                kernelhost::ReleaseHandsetKey(inFrame.front(), key);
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
    if (registered)
        (void)plat::UnregisterServer(Canonical(plat::ProgramFolder() + "/libsk3atx.so"));
    return ok ? 0 : 1;
}
