// Stand-in for the host's command handler, until it is built: every command
// gets the default answer of its code at once, as a host that asks nobody.
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"

namespace tova2 {

int32_t HostCore_HandleBrowserCommand(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                      TBrowserReply* reply)
{
    (void)TBrowser_ReplyToCommand(handler->fBrowser, command, reply);
    return 0;
}

}  // namespace tova2
