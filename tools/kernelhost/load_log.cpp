// kernelhost's reading of a page's communication log: whether the page's load failed.
#include "tools/kernelhost/load_log.h"

#include <cstdio>

#include "app/dialogs/log_store.h"

namespace kernelhost {

bool NoteLoadLog(std::string_view text)
{
    sk3::CHTTPLogStore log;
    log.AddLogText(text);
    if (!log.HasContentLoadError())
        return false;
    std::fprintf(stderr, "kernelhost: the page's load ended with an error; the window shows what arrived of it "
                         "(Content load error.)\n");
    return true;
}

}  // namespace kernelhost
