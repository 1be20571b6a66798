// Operator glue: the host procedures of the PDF class. The viewer calls the
// message procedure from its own work, so questions that need the user are
// queued for the user-interface thread instead of being answered there.
// The queue is shared between threads, so it lives outside the memory tank.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "package/brek/brek_pdf.h"
#include "platform/ui/ui.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

namespace {

struct TQueuedMessage {
    TQueuedMessage* fNext;
    void* fViewer;
    int32_t fMessage;
    int32_t fLength;
    // the data follow
};

std::mutex gQueueLock;
TQueuedMessage* gFirst = nullptr;
TQueuedMessage* gLast = nullptr;

void Configure(TBrekPDFConfig* config)
{
    *config = TBrekPDFConfig{};
    config->fNMax = 0;
    config->fRMax = 204800;
    config->fPMax = 716800;
    config->fDMax = 2097152;
    config->fCache = 262144;
    config->fSoftLimit = 512000;
    config->fAbortAction = 1;
    config->fRangeRequest = 1;
    config->fPixelType = 1;
    config->fTimeSlice = 300;
    config->fRedrawDelay = 300;
    config->fPreference2 = 3;
    config->fDebugBarWidth = 10;
    config->fDisplayFlags = 12;
    config->fScrollBarWidth = plat::ui::kVScrollWidth;
}

}  // namespace

int32_t TBrowser_BREK_PDFMessageProc(TBrowser* hostData, void* viewer, int32_t message, const void* data,
                                     int32_t length)
{
    if (message == kBrekPDFMessage_Configure) {
        if (data && length >= int32_t(sizeof(TBrekPDFConfig)))
            Configure(static_cast<TBrekPDFConfig*>(const_cast<void*>(data)));
        return 0;
    }
    if (message == kBrekPDFMessage_Hello)
        return 0;
    if (length < 0 || (length > 0 && !data))
        length = 0;
    auto* entry = static_cast<TQueuedMessage*>(std::malloc(sizeof(TQueuedMessage) + size_t(length)));
    if (!entry)
        return TOVA_E_NOMEM;
    *entry = TQueuedMessage{nullptr, viewer, message, length};
    if (length > 0)
        std::memcpy(entry + 1, data, size_t(length));
    {
        std::lock_guard<std::mutex> hold(gQueueLock);
        (gLast ? gLast->fNext : gFirst) = entry;
        gLast = entry;
    }
    (void)TBrowser_BREK_PDFWakeProc(hostData);
    return 0;
}

int32_t TBrowser_BREK_PDFWakeProc(TBrowser* hostData)
{
    if (hostData)
        TBrowser_WakeUpHost(hostData);
    return 0;
}

int32_t TBrowser_BREK_PDFHandleQueued(TBrekPDFMessageHandler handler)
{
    int32_t handled = 0;
    for (;;) {
        TQueuedMessage* entry;
        {
            std::lock_guard<std::mutex> hold(gQueueLock);
            entry = gFirst;
            if (!entry)
                break;
            gFirst = entry->fNext;
            if (!gFirst)
                gLast = nullptr;
        }
        // The handler may queue again (a question's answer asks the next).
        if (handler)
            handler(entry->fViewer, entry->fMessage, entry->fLength > 0 ? entry + 1 : nullptr, entry->fLength);
        std::free(entry);
        ++handled;
    }
    return handled;
}

void TBrowser_BREK_PDFDropQueued(const void* viewer)
{
    std::lock_guard<std::mutex> hold(gQueueLock);
    TQueuedMessage** link = &gFirst;
    gLast = nullptr;
    while (TQueuedMessage* entry = *link) {
        if (!viewer || entry->fViewer == viewer) {
            *link = entry->fNext;
            std::free(entry);
        } else {
            gLast = entry;
            link = &entry->fNext;
        }
    }
}
