// The PDF wrapper page and the pay-per-view header names' table.
#include "package/brek2/package/tova_brekpdfpage.h"

#include "package/brek/ppv/brek_ppv_values.h"
#include "package/brek2/package/tova_brek2_pdfpage.h"

namespace tova2 {

namespace {

// Laid out at compile time, so a lookup needs no set-up call first.
constexpr auto kPPVData = TTokenTable_LayOut<16, true, TToken>(kBREKPPV_HeaderNames);
constexpr TTokenTable kPPVTable = TTokenTable_Of(kPPVData);

}  // namespace

tova_bool TBREKPDFPage_Load(void* unused, TBrowserPane* pane, TFixedString url)
{
    (void)unused;
    return TBrowser_BREK2_LoadPDFPageText(pane, url, 0, TOVA_BREKPDFPAGE_LOAD_FLAGS);
}

const TToken* TPPVHeaderName_Find(const char* name, int32_t length)
{
    // A nil name or a length of zero or less gives nil without reaching the table; the name needs
    // no terminator, as its length is passed along.
    return name && length > 0 ? TToken_LookupICS(&kPPVTable, name, length) : nullptr;
}

}  // namespace tova2
