// The PDF embedding page: the host opens a PDF document by showing this page
// and then attaches the viewer to its object.
#include "package/brek2/package/tova_brek2_pdfpage.h"

#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {

constexpr char kPDFPage[] =
    "<body scroll=no marginwidth=0 marginheight=0><object width=100% height=100% type='application/pdf'></object>";
constexpr uint32_t kPDFPageFlags = 0x8840;

}  // namespace

tova_bool TBrowser_BREK2_OpenPDFPage(TBrowserPane* pane, const char* url)
{
    TOVA_ASSERT(pane != nullptr);
    if (pane == nullptr) return tova_false;
    const TFixedString name = url ? FixedString_NewCS(url) : FixedString_NewSS("about:blank", 11);
    if (!name) return tova_false;
    const tova_bool shown = TBrowserPane_LoadText(pane, name, TOVA_BREK2_MIME_PDF_PAGE, kPDFPage, 0, kPDFPageFlags);
    TFixedString_Delete(name);
    if (shown) TContent_FinishWrite(pane->fNextContent);
    return shown;
}

}  // namespace tova2
