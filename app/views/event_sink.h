// The event sink: receives the control's 48 events and hands each to the program's view.
//
// Routing is by event number alone. Text arguments arrive as BSTRs and
// reach the view as ANSI texts; answers travel back as the event's result
// (a number, or a new BSTR that the kernel frees) or through the address
// ids that some events carry. A few events act here: the PDF notices that
// the view handles later are posted to it as commands, so the kernel is
// never re-entered from inside its callback.
#pragma once

#include "common/sk3atx_interface.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

namespace sk3 {

// Commands the sink posts to the view.
inline constexpr uint32_t IDC_NOTIFY_NEED_SEARCH = 32898;
inline constexpr uint32_t IDC_NOTIFY_SPLASH_DISPLAYED = 32899;
inline constexpr uint32_t IDC_NOTIFY_DISP_STATE_CHANGED = 32900;

class CSK3ATXSink final : public plat::EventSinkBase {
public:
    CSK3ATXSink();

    plat::HResult Invoke(plat::DispId id, const plat::Guid& iid, uint32_t locale, uint16_t flags,
                         plat::DispParams* params, plat::Variant* result, uint32_t* argError) override;
};

// The temporary folder that the PDF viewer is told: the documents folder
// with "TVXnxHTLMSimTmp", without a trailing separator.
[[nodiscard]] std::string GetTemporaryPDFFolder();

}  // namespace sk3
