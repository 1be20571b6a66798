// Whether the bytes of a page or of a document structure are present, and
// fetching them in range mode.
#include "tova/libtova/memory/tova_memory.h"
#include "tova_pdfutil_range.h"
#include "tova_pdfutil_glue.h"
#include "tova_scatter_content.h"

namespace tova2 {

namespace {

constexpr uint32_t kFetchModes = TOVA_PDFUTIL_MODEFLAG_RANGE | TOVA_PDFUTIL_MODEFLAG_NO_RANGE;
constexpr int32_t kHintTablePage = -2;

tova_bool HasOpenDocument(TPDFUtil* self)
{
    return self->fScatterContent && self->fDoc && PDFUtil_Glue().DocIsValid(self->fDoc);
}

// The list a query fills and frees again on every way out.
class RangeList {
public:
    RangeList() : fReady(TByteRangeList_Init(&fList)) {}
    ~RangeList()
    {
        if (fReady) TByteRangeList_Tidy(&fList);
    }
    RangeList(const RangeList&) = delete;
    RangeList& operator=(const RangeList&) = delete;
    TByteRangeList fList{};  // before fReady: initialised first
    tova_bool fReady;
};

int32_t StructureRanges(TDocJoin* doc, uint32_t bits, int32_t page, TByteRangeList* list)
{
    if (bits & TOVA_PDFUTIL_RECEIVED_HINTTABLE) return PDFUtil_Glue().ByteRangeForHintTable(doc, page, list);
    if (bits & TOVA_PDFUTIL_RECEIVED_NAMEDDESTS) return PDFUtil_Glue().ByteRangeForNamedDests(doc, list);
    if (bits & TOVA_PDFUTIL_RECEIVED_INFODICT) return PDFUtil_Glue().ByteRangeForInfoDict(doc, list);
    return PDFUtil_Glue().ByteRangeForLogicalStructure(doc, list);
}

// 0 with ready set when no byte of the list is missing.
int32_t NoneMissing(TPDFUtil* self, TByteRangeList* list, int32_t* out_ready)
{
    if (!TScatterContent_SubtractAvailable(self->fScatterContent, list)) return TOVA_E_NOMEM;
    *out_ready = list->fHead ? 0 : 1;
    return TOVA_E_OK;
}

// 0 once the structure's bytes are all present, -2 while other requests
// are outstanding, -3 when they were asked for, or an error.
int32_t FetchStructure(TPDFUtil* self, uint32_t bits, int32_t priority, int32_t page)
{
    if (self->fFlag & bits) return TOVA_E_OK;
    if (!TScatterContent_IsIdle(self->fScatterContent)) return -2;
    RangeList ranges;
    if (!ranges.fReady) return TOVA_E_NOMEM;
    const int32_t got = StructureRanges(self->fDoc, bits, page, &ranges.fList);
    if (got != TOVA_E_OK) return got;
    const int32_t result = TPDFUtil_RequestByteRange(self, priority, &ranges.fList);
    if (result == TOVA_E_OK) self->fFlag |= bits;
    return result;
}

tova_bool IsWaiting(int32_t result) { return result == -2 || result == -3; }

// The hint table comes before anything else it locates.
int32_t FetchHintTable(TPDFUtil* self, int32_t page)
{
    if (self->fFlag & TOVA_PDFUTIL_RECEIVED_HINTTABLE) return TOVA_E_OK;
    if (!TScatterContent_IsIdle(self->fScatterContent)) return -2;
    RangeList ranges;
    if (!ranges.fReady) return TOVA_E_NOMEM;
    const int32_t got = PDFUtil_Glue().ByteRangeForHintTable(self->fDoc, page, &ranges.fList);
    if (got != TOVA_E_OK) return got;
    // A page's own hint may be none: nothing to fetch, yet not the table.
    if (!ranges.fList.fHead) return TOVA_E_OK;
    const int32_t result = TPDFUtil_RequestByteRange(self, 1, &ranges.fList);
    if (result == TOVA_E_OK) self->fFlag |= TOVA_PDFUTIL_RECEIVED_HINTTABLE;
    return result;
}

}  // namespace

int32_t TPDFUtil_EnsurePage(TPDFUtil* self, int32_t page)
{
    self->fWaitPage = -1;
    if (!(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE) || !self->fScatterContent || !self->fDoc) return TOVA_E_OK;
    const int32_t hint = FetchHintTable(self, page);
    if (IsWaiting(hint)) {
        self->fWaitPage = page;
        return hint;
    }
    if (hint != TOVA_E_OK || page < 0) return hint;
    if (!TScatterContent_IsIdle(self->fScatterContent)) {
        self->fWaitPage = page;
        return -2;
    }
    RangeList ranges;
    if (!ranges.fReady) return TOVA_E_NOMEM;
    const int32_t got = PDFUtil_Glue().ByteRangeForPage(self->fDoc, page, &ranges.fList);
    if (got != TOVA_E_OK) return got;
    const int32_t result = TPDFUtil_RequestByteRange(self, 0, &ranges.fList);
    if (IsWaiting(result)) self->fWaitPage = page;
    return result;
}

int32_t TPDFUtil_IsStructureReady(TPDFUtil* self, uint32_t bits, int32_t* out_ready)
{
    if (!HasOpenDocument(self)) return -1;
    if (!(self->fModeFlag & kFetchModes) || (self->fFlag & bits) == bits) {
        *out_ready = 1;
        return TOVA_E_OK;
    }
    RangeList ranges;
    if (!ranges.fReady) return TOVA_E_NOMEM;
    const int32_t got = StructureRanges(self->fDoc, bits, kHintTablePage, &ranges.fList);
    if (got != TOVA_E_OK) return got;
    const int32_t result = NoneMissing(self, &ranges.fList, out_ready);
    if (result == TOVA_E_OK && *out_ready) self->fFlag |= bits;
    return result;
}

int32_t TPDFUtil_IsPageReady(TPDFUtil* self, int32_t page, int32_t* out_ready)
{
    if (!HasOpenDocument(self)) return -1;
    if (!(self->fModeFlag & kFetchModes)) {
        *out_ready = 1;
        return TOVA_E_OK;
    }
    const int32_t hint = TPDFUtil_IsStructureReady(self, TOVA_PDFUTIL_RECEIVED_HINTTABLE, out_ready);
    if (hint != TOVA_E_OK || !*out_ready) return hint;
    RangeList ranges;
    if (!ranges.fReady) return TOVA_E_NOMEM;
    const int32_t got = PDFUtil_Glue().ByteRangeForPage(self->fDoc, page, &ranges.fList);
    if (got != TOVA_E_OK) return got;
    return NoneMissing(self, &ranges.fList, out_ready);
}

namespace {

int32_t IsReadyAfterHintTable(TPDFUtil* self, uint32_t bits, int32_t* out_ready)
{
    const int32_t hint = TPDFUtil_IsStructureReady(self, TOVA_PDFUTIL_RECEIVED_HINTTABLE, out_ready);
    if (hint != TOVA_E_OK || !*out_ready) return hint;
    return TPDFUtil_IsStructureReady(self, bits, out_ready);
}

}  // namespace

int32_t TPDFUtil_IsReadyForNamedDests(TPDFUtil* self, int32_t* out_ready)
{
    return IsReadyAfterHintTable(self, TOVA_PDFUTIL_RECEIVED_NAMEDDESTS, out_ready);
}

int32_t TPDFUtil_IsReadyForInfo(TPDFUtil* self, int32_t* out_ready)
{
    return IsReadyAfterHintTable(self, TOVA_PDFUTIL_RECEIVED_INFODICT, out_ready);
}

int32_t TPDFUtil_RequestStructure(TPDFUtil* self, uint32_t bits)
{
    if (!HasOpenDocument(self) || !(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE)) return -1;
    self->fModeFlag |= bits & TOVA_PDFUTIL_REQUEST_ALL;
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_RequestInfo(TPDFUtil* self) { return TPDFUtil_RequestStructure(self, TOVA_PDFUTIL_REQUEST_INFODICT); }
int32_t TPDFUtil_RequestNamedDests(TPDFUtil* self)
{
    return TPDFUtil_RequestStructure(self, TOVA_PDFUTIL_REQUEST_NAMEDDESTS);
}
int32_t TPDFUtil_RequestSearchData(TPDFUtil* self)
{
    return TPDFUtil_RequestStructure(self, TOVA_PDFUTIL_REQUEST_LOGSTRUCT);
}

int32_t TPDFUtil_RunStructureRequests(TPDFUtil* self)
{
    if (!self->fScatterContent || !self->fDoc) {
        TPDFUtil_EndStructureRequests(self, -1);
        return -1;
    }
    int32_t result = FetchStructure(self, TOVA_PDFUTIL_RECEIVED_HINTTABLE, 1, kHintTablePage);
    if (IsWaiting(result)) return result;
    if (result == TOVA_E_OK && (self->fModeFlag & TOVA_PDFUTIL_REQUEST_NAMEDDESTS)) {
        result = FetchStructure(self, TOVA_PDFUTIL_RECEIVED_NAMEDDESTS, 0, 0);
        if (IsWaiting(result)) return result;
    }
    if (result == TOVA_E_OK) {
        result = FetchStructure(self, TOVA_PDFUTIL_RECEIVED_LOGSTRUCT, 0, 0);
        if (IsWaiting(result)) return result;
    }
    if (result == TOVA_E_OK && (self->fModeFlag & TOVA_PDFUTIL_REQUEST_INFODICT)) {
        result = FetchStructure(self, TOVA_PDFUTIL_RECEIVED_INFODICT, 0, 0);
        if (IsWaiting(result)) return result;
    }
    TPDFUtil_EndStructureRequests(self, result);
    return result;
}

}  // namespace tova2
