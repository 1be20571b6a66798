// Operator browser package: the command by which a viewer opens a page in
// its own window. The host answers it; the answer's yes loads the request.
#include <cstring>

#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeRecord(TBrekOpenRequest* record)
{
    if (!record)
        return;
    if (record->fRequest) {
        TContentRequest_Tidy(record->fRequest);
        tova_std_memory_free(record->fRequest);
    }
    TBrowser_BREK_FreeViewerTexts(record->fTexts, record->fList, record->fListCount);
    tova_std_memory_free(record);
}

bool CopyAll(TBrekOpenRequest* record, const char* const texts[3], const char* const* list, int32_t listCount)
{
    for (int32_t i = 0; texts && i < 3; ++i)
        if (texts[i] && !(record->fTexts[i] = CopyText(texts[i])))
            return false;
    if (!list || listCount <= 0)
        return true;
    const size_t count = size_t(listCount) * 3;
    record->fList = static_cast<char**>(tova_std_memory_zeroalloc(int32_t(sizeof(char*) * count)));
    if (!record->fList)
        return false;
    record->fListCount = listCount;
    // An absent text of an entry is kept as an empty one.
    for (size_t i = 0; i < count; ++i)
        if (!(record->fList[i] = CopyText(list[i] ? list[i] : "")))
            return false;
    return true;
}

TBrekOpenRequest* RecordOf(const TBrowserCommand* command)
{
    return command && command->fType == kBrekCommand_OpenRequest
               ? static_cast<TBrekOpenRequest*>(command->u.fUser.fData)
               : nullptr;
}

bool WindowLives(TBrowser* browser, const TBrowserWindow* window)
{
    for (TBrowserWindow* w = browser ? browser->fWindows : nullptr; w; w = w->fBrowserNext)
        if (w == window)
            return true;
    return false;
}

}  // namespace

void TBrowser_BREK_FreeViewerTexts(char* const texts[3], char** list, int32_t count)
{
    // Absent texts are none: the tank refuses to free a nil block.
    for (int32_t i = 0; i < 3; ++i)
        if (texts[i])
            tova_std_memory_free(texts[i]);
    for (int32_t i = 0; list && i < count * 3; ++i)
        if (list[i])
            tova_std_memory_free(list[i]);
    if (list)
        tova_std_memory_free(list);
}

int32_t TBrowser_BREK_PostOpenRequest(TBrowser* browser, TBrowserWindow* window, TContentRequest* request,
                                      const char* const texts[3], const char* const* list, int32_t listCount)
{
    if (!browser || !window || !request) {
        if (request)
            TContentRequest_Tidy(request);
        return 0;
    }
    auto* record = static_cast<TBrekOpenRequest*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrekOpenRequest))));
    auto* carried = record ? static_cast<TContentRequest*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContentRequest))))
                           : nullptr;
    if (!carried) {
        tova_std_memory_free(record);
        TContentRequest_Tidy(request);
        return 0;
    }
    TContentRequest_Move(carried, request);
    record->fRequest = carried;
    record->fWindow = window;
    if (!CopyAll(record, texts, list, listCount) ||
        !TBrowser_PostUserCommand(browser, kBrekCommand_OpenRequest, 0, nullptr, TBrowser_BREK_OpenRequestProc,
                                  TBrowser_BREK_OpenRequestDispose, TBrowser_BREK_OpenRequestMatch, record)) {
        FreeRecord(record);
        return 0;
    }
    return 1;
}

int32_t TBrowser_BREK_OpenRequestProc(TBrowser* browser, TBrowserCommand* command, TBrowserReply* reply)
{
    TBrekOpenRequest* record = RecordOf(command);
    // The viewer's window may have closed while the host was asked.
    if (!record || !reply || reply->fAnswer == 0 || !WindowLives(browser, record->fWindow))
        return 0;
    // The window itself asks: the page it opens is a step of its history.
    TBrowserPane* root = &record->fWindow->fRootPane;
    return TBrowserPane_RequestLocation(root, root, record->fRequest, nullptr, nullptr) ==
                   TOVA_E_OK
               ? 1
               : 0;
}

void TBrowser_BREK_OpenRequestDispose(TBrowserCommand* command)
{
    TBrekOpenRequest* record = RecordOf(command);
    if (!record)
        return;
    command->u.fUser.fData = nullptr;
    FreeRecord(record);
}

tova_bool TBrowser_BREK_OpenRequestMatch(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher)
{
    const TBrekOpenRequest* record = RecordOf(command);
    if (!record || !matcher)
        return tova_false;
    switch (matcher->fKind) {
    case 1:
        return matcher->fKey == reinterpret_cast<uintptr_t>(&record->fWindow->fRootPane) ? tova_true : tova_false;
    case 2:
    case 8:
        return matcher->fKey == reinterpret_cast<uintptr_t>(record->fWindow) ? tova_true : tova_false;
    default:
        return tova_false;
    }
}

tova_bool TBrowser_BREK_CommandPane(const TBrowserCommand* command, TBrowserPane** out_pane, uintptr_t* out_item)
{
    *out_pane = nullptr;
    *out_item = 0;
    if (const TBrekOpenRequest* record = RecordOf(command)) {
        *out_pane = &record->fWindow->fRootPane;
        return tova_true;
    }
    if (command && command->fType == TOVA_BROWSER_CMD_INCLUSION && command->fPane) {
        *out_pane = command->fPane;
        *out_item = command->u.fInclusion.fInclusion;
        return tova_true;
    }
    return tova_false;
}
