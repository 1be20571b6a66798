// The PDF package's host registrations: what each browser's host gave for
// waking its main loop and for hearing the viewers' notices.
#include "tova_pdfutil_notice.h"

namespace tova2 {
namespace {

// A kernel runs one browser, a test a few at once.
constexpr int32_t kRegistrations = 4;

struct TPDFHostRegistration {
    const TBrowser* fBrowser;
    TPDFWakeUpProc fWakeUp;
    TPDFNoticeProc fNotice;
};
TPDFHostRegistration gRegistrations[kRegistrations];

TPDFHostRegistration* Find(const TBrowser* browser)
{
    if (!browser) return nullptr;
    for (TPDFHostRegistration& r : gRegistrations)
        if (r.fBrowser == browser) return &r;
    return nullptr;
}

}  // namespace

void PDFViewerPackage_SetHostProcs(TBrowser* browser, TPDFWakeUpProc wake, TPDFNoticeProc notice)
{
    if (!browser) return;
    TPDFHostRegistration* r = Find(browser);
    if (!wake && !notice) {
        if (r) *r = TPDFHostRegistration{};
        return;
    }
    if (!r)
        for (TPDFHostRegistration& free : gRegistrations)
            if (!free.fBrowser) {
                r = &free;
                break;
            }
    // Every slot taken: the new browser takes the first one.
    if (!r) r = &gRegistrations[0];
    *r = TPDFHostRegistration{browser, wake, notice};
}

TPDFWakeUpProc PDFViewerPackage_WakeUpProc(const TBrowser* browser)
{
    const TPDFHostRegistration* r = Find(browser);
    return r ? r->fWakeUp : nullptr;
}

TPDFNoticeProc PDFViewerPackage_NoticeProc(const TBrowser* browser)
{
    const TPDFHostRegistration* r = Find(browser);
    return r ? r->fNotice : nullptr;
}

}  // namespace tova2
