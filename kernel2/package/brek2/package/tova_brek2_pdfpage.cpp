// The PDF embedding page: the host opens a PDF document by showing this page
// and then attaches the viewer to its object.
#include "package/brek2/package/tova_brek2_pdfpage.h"

#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {

constexpr uint32_t kPDFPageFlags = 0x8840;

}  // namespace

tova_bool TBrowser_BREK2_OpenPDFPage(TBrowserPane* pane, const char* url)
{
    TOVA_ASSERT(pane != nullptr);
    if (pane == nullptr) return tova_false;
    // A missing url and a string that could not be made both leave name nil. The next test
    // therefore looks at url as well, so that only the second counts as failure.
    const TFixedString name = url ? FixedString_NewCS(url) : tova_handle_nil;
    if (url && !name) return tova_false;
    const tova_bool shown = TBrowser_BREK2_LoadPDFPageText(pane, name, TOVA_BREK2_MIME_PDF_PAGE, kPDFPageFlags);
    if (name) TFixedString_Delete(name);
    return shown;
}

tova_bool TBrowser_BREK2_LoadPDFPageText(TBrowserPane* pane, TFixedString url, int32_t type, uint32_t flags)
{
    // Made only when the caller gave no url, so the delete below can never reach the caller's
    // string.
    const TFixedString blank = url ? tova_handle_nil : FixedString_NewSS("about:blank", 11);
    if (!url && !blank) return tova_false;
    const tova_bool shown = TBrowserPane_LoadText(pane, url ? url : blank, type, TOVA_BREK2_PDF_PAGE_TEXT, 0, flags);
    if (blank) TFixedString_Delete(blank);
    // The load leaves the new document as the pane's next content. It is finished here because its
    // whole text went in with that one call, and only when the load succeeded.
    if (shown) TContent_FinishWrite(pane->fNextContent);
    return shown;
}

}  // namespace tova2
