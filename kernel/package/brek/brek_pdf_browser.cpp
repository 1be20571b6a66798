// Operator glue: the browser's PDF viewer plug-in, as the host layer's PDF
// commands reach it.
#include <cstring>

#include "package/brek/brek_pdf.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

namespace {

TPDFUtil* LiveViewer(TBrowser* browser) { return browser ? static_cast<TPDFUtil*>(browser->fPDFViewer) : nullptr; }

}  // namespace

bool OperatorGlue_BrowserPDFShown(TBrowser* browser) { return LiveViewer(browser) != nullptr; }

int32_t OperatorGlue_BrowserPDFSearch(TBrowser* browser, const char* text, int32_t flags)
{
    TPDFUtil* viewer = LiveViewer(browser);
    if (!viewer)
        return -1;
    // The dialog's text is the handset's own code page.
    return TPDFUtil_Search(viewer, text ? text : "", text ? static_cast<int32_t>(std::strlen(text)) : 0,
                           TOVA_CHARSET_SHIFT_JIS, flags);
}

int32_t OperatorGlue_BrowserPDFClearSearch(TBrowser* browser)
{
    TPDFUtil* viewer = LiveViewer(browser);
    if (!viewer)
        return -1;
    TPDFUtil_EndSearch(viewer);
    TPDFUtil_ClearSearch(viewer);
    return 0;
}
