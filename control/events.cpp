// Event firing: one event to every connected sink, synchronously, and the last sink's answer.
#include "control/control.h"
#include "platform/com/ansi.h"

#include <new>

namespace sk3atx {

EventArg EventArg::Ansi(const char* ansi)
{
    EventArg a;
    a.kind = Kind::Text;
    a.nullText = ansi == nullptr;
    if (ansi)
        a.text = plat::AnsiToWide(ansi);
    return a;
}

namespace {

// A fresh copy of the argument for one sink; a text that cannot be
// allocated goes as VT_ERROR E_OUTOFMEMORY.
plat::Variant MakeArgument(const EventArg& arg)
{
    if (arg.kind == EventArg::Kind::Long)
        return plat::VariantLong(arg.value);
    if (arg.nullText)
        return plat::VariantAdoptText(nullptr);
    return plat::VariantText(arg.text);
}

}  // namespace

EventAnswer CSK3ATXControl::Fire(const Sk3Event& event, const std::vector<EventArg>& args)
{
    EventAnswer answer;
    const bool wantsAnswer = event.answer != Sk3EventAnswer::None;
    std::vector<plat::Variant> argv;
    try {
        argv.resize(args.size());
    } catch (const std::bad_alloc&) {
        return answer;
    }
    plat::Variant result;
    // The count is read once: sinks that connect during the firing wait for
    // the next event, and entries emptied meanwhile are passed over.
    const size_t count = m_EventPoint.size();
    // Keeps this control alive while sinks run: a sink may drop the last
    // reference of its host.
    plat::ComPtr<plat::IDispatch> self(static_cast<plat::IDispatch*>(this));
    for (size_t i = 0; i < count; ++i) {
        plat::ComPtr<plat::IDispatch> sink = m_EventPoint.sinkAt(i);
        if (!sink)
            continue;
        // The previous sink's answer is freed, not left behind: only the
        // last answer counts.
        if (wantsAnswer)
            plat::VariantClear(result);
        // Reversed: the last parameter at index 0.
        for (size_t k = 0; k < args.size(); ++k) {
            plat::Variant& slot = argv[args.size() - 1 - k];
            plat::VariantClear(slot);
            slot = MakeArgument(args[k]);
        }
        plat::DispParams params{argv.empty() ? nullptr : argv.data(), nullptr, static_cast<uint32_t>(argv.size()), 0};
        sink->Invoke(event.dispid, plat::IID_NULL, plat::LOCALE_USER_DEFAULT, plat::DISPATCH_METHOD, &params,
                     wantsAnswer ? &result : nullptr, nullptr);
    }
    for (plat::Variant& v : argv)
        plat::VariantClear(v);
    switch (event.answer) {
    case Sk3EventAnswer::None:
        break;
    case Sk3EventAnswer::Text:
        // The text passes to the caller with its ownership. Any other answer
        // type is no text: it is dropped rather than read as an address.
        if (result.vt == plat::VT_BSTR) {
            answer.text = result.bstrVal;
            result.vt = plat::VT_EMPTY;
            result.llVal = 0;
        }
        break;
    case Sk3EventAnswer::Long:
        // The 32-bit value word: VT_I4 as it is, VT_BOOL true as 65535. A
        // text in its place is no number: it is freed and answers 0.
        if (result.vt != plat::VT_BSTR)
            answer.value = static_cast<int32_t>(plat::VariantValueWord(result));
        break;
    }
    plat::VariantClear(result);
    return answer;
}

}  // namespace sk3atx
