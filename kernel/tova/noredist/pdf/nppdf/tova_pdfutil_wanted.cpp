// The document's structures that the glue names by byte ranges (hint table,
// outlines, named destinations, information, logical structure): which are
// held, which the host wants, and the answers it gets once they arrive.
#include <initializer_list>

#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

constexpr uint32_t kWantInfo = 0x100, kWantOutlines = 0x200, kWantNamedDests = 0x400, kWantSearch = 0x800,
                   kWantLogStruct = 0x1000;
constexpr uint32_t kWantAll = kWantInfo | kWantOutlines | kWantNamedDests | kWantSearch | kWantLogStruct;
constexpr uint32_t kOutlinePreparing = 0x2;  // message flag: a synchronous preparation ran
constexpr int32_t kWholeHintTable = -2;

enum : int32_t {
    kMesOutlines = 25,
    kMesSearch = 26,
    kMesInfo = 27,
    kMesLogStruct = 28,
};

bool Pending(int32_t result) { return result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP; }

bool RangeMode(const TPDFUtil* self)
{
    return self->fModeFlag & (uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE) | TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
}

// A host range list for one glue call, given back on every path.
class RangeList {
public:
    RangeList() { fMade = TScatterRangeList_Initialize(List()); }
    ~RangeList()
    {
        if (fMade) TList_Finalize(List());
    }
    bool Made() const { return fMade; }
    TScatterRangeListK* List() { return reinterpret_cast<TScatterRangeListK*>(&fSpace); }
    TScatterRangeList* Glue() { return &fSpace; }

private:
    TScatterRangeList fSpace{};
    bool fMade = false;
};

int32_t NameRanges(TPDFUtil* self, uint32_t bit, int32_t page, TScatterRangeList* list)
{
    switch (bit) {
    case TOVA_PDFUTIL_RECEIVED_HINTTABLE:
        return TDocJoin_ByteRangeForHintTable(self->fHandle, page, list);
    case TOVA_PDFUTIL_RECEIVED_OUTLINES:
        return TDocJoin_ByteRangeForOutlines(self->fHandle, list);
    case TOVA_PDFUTIL_RECEIVED_NAMEDDESTS:
        return TDocJoin_ByteRangeForNamedDests(self->fHandle, list);
    case TOVA_PDFUTIL_RECEIVED_INFODICT:
        return TDocJoin_ByteRangeForInfoDict(self->fHandle, list);
    default:
        return TDocJoin_ByteRangeForLogicalStructure(self->fHandle, list);
    }
}

int32_t Request(TPDFUtil* self, uint32_t bit, int32_t page, tova_bool keep, bool only_when_named)
{
    if (self->fFlag & bit) return TOVA_E_OK;
    if (!TScatterContent_IsIdle(self->fScatterContent)) return TOVA_E_WOULDBLOCK;
    RangeList ranges;
    if (!ranges.Made()) return TOVA_E_NOMEM;
    const int32_t named = NameRanges(self, bit, page, ranges.Glue());
    if (named != 0) return named;
    if (only_when_named && !TList_First(ranges.List())) return TOVA_E_OK;
    const int32_t result = TPDFUtil_RequestByteRange(self, 0, keep, ranges.List());
    if (result == TOVA_E_OK) self->fFlag |= bit;
    return result;
}

int32_t Notify(TPDFUtil* self, int32_t code, int32_t value) { return TPDFUtil_NotifyValue(self, code, value); }

}  // namespace

int32_t TPDFUtil_NotifyValue(TPDFUtil* self, int32_t code, int32_t value)
{
    return TPDFUtil_NotifyValues(self, code, value, 0);
}

int32_t TPDFUtil_NotifyValues(TPDFUtil* self, int32_t code, int32_t value, int32_t second)
{
    const TPDFUtilMessage message{code, value, second};
    // The host forgets a viewer once told it is destroyed; a later message
    // (the ends of an abort on the way out) would name a viewer about to be freed.
    if (!self->fMessageProc || (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DESTROYED)) return 0;
    if (code == TOVA_PDFMES_DESTROYED) self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_DESTROYED;
    TPDFUtil_LockInstance(self);
    const int32_t answer = self->fMessageProc(self->fHost, self, &message);
    TPDFUtil_UnlockInstance(self);
    return answer;
}

int32_t TPDFUtil_CheckReceived(TPDFUtil* self, uint32_t bit, tova_bool* out_ready)
{
    *out_ready = tova_false;
    if (!self->fScatterContent || !TDocJoin_DocIsValid(self->fHandle)) return TOVA_E_OK;
    if (!RangeMode(self) || (self->fFlag & bit)) {
        *out_ready = tova_true;
        return TOVA_E_OK;
    }
    RangeList ranges;
    if (!ranges.Made()) return TOVA_E_NOMEM;
    const int32_t named = NameRanges(self, bit, kWholeHintTable, ranges.Glue());
    if (named != 0) return named;
    if (!TScatterContent_SubtractStored(self->fScatterContent, ranges.List())) return TOVA_E_NOMEM;
    if (!TList_First(ranges.List())) {
        *out_ready = tova_true;
        self->fFlag |= bit;
    }
    return TOVA_E_OK;
}

int32_t TPDFUtil_RequestReceived(TPDFUtil* self, uint32_t bit)
{
    return Request(self, bit, kWholeHintTable, bit == TOVA_PDFUTIL_RECEIVED_HINTTABLE, false);
}

int32_t TPDFUtil_RequestNamedDests(TPDFUtil* self)
{
    return Request(self, TOVA_PDFUTIL_RECEIVED_NAMEDDESTS, kWholeHintTable, tova_true, true);
}

int32_t TPDFUtil_RequestHintTable(TPDFUtil* self, int32_t page)
{
    return Request(self, TOVA_PDFUTIL_RECEIVED_HINTTABLE, page, tova_true, true);
}

namespace {

int32_t CheckBoth(TPDFUtil* self, uint32_t second, tova_bool* out_ready)
{
    const int32_t hints = TPDFUtil_CheckReceived(self, TOVA_PDFUTIL_RECEIVED_HINTTABLE, out_ready);
    if (hints != TOVA_E_OK || !*out_ready) return hints;
    return TPDFUtil_CheckReceived(self, second, out_ready);
}

}  // namespace

int32_t TPDFUtil_CheckNamedDests(TPDFUtil* self, tova_bool* out_ready)
{
    return CheckBoth(self, TOVA_PDFUTIL_RECEIVED_NAMEDDESTS, out_ready);
}

int32_t TPDFUtil_CheckLogicalStructure(TPDFUtil* self, tova_bool* out_ready)
{
    return CheckBoth(self, TOVA_PDFUTIL_RECEIVED_LOGSTRUCT, out_ready);
}

int32_t TPDFUtil_WantData(TPDFUtil* self, uint32_t bits)
{
    if (!self->fScatterContent || !TDocJoin_DocIsValid(self->fHandle) || !RangeMode(self)) return TOVA_E_GENERIC;
    self->fModeFlag |= bits;
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_WantNamedDests(TPDFUtil* self) { return TPDFUtil_WantData(self, kWantNamedDests); }
int32_t TPDFUtil_WantReadyForSearch(TPDFUtil* self) { return TPDFUtil_WantData(self, kWantSearch); }
int32_t TPDFUtil_WantLogicalStructure(TPDFUtil* self) { return TPDFUtil_WantData(self, kWantLogStruct); }

tova_bool TPDFUtil_HasWanted(const TPDFUtil* self) { return (self->fModeFlag & kWantAll) ? tova_true : tova_false; }

void TPDFUtil_NotifyWanted(TPDFUtil* self, int32_t result)
{
    const uint32_t wanted = self->fModeFlag;
    if (wanted & kWantOutlines) {
        if (result != 0)
            Notify(self, kMesOutlines, result);
        else
            TDocJoin_MakeReadyForOutlines(self->fHandle);
    }
    if ((wanted & kWantNamedDests) && result != 0) Notify(self, kMesOutlines, result);
    if (wanted & kWantSearch) Notify(self, kMesSearch, result);
    if (wanted & kWantInfo) Notify(self, kMesInfo, result);
    if (wanted & kWantLogStruct) Notify(self, kMesLogStruct, result);
    self->fModeFlag &= ~kWantAll;
}

int32_t TPDFUtil_MakeReadyForOutlines(TPDFUtil* self)
{
    tova_bool ready = tova_false;
    if (TPDFUtil_CheckNamedDests(self, &ready) != TOVA_E_OK || !ready) return TPDFUtil_WantData(self, kWantNamedDests);
    if (TPDFUtil_CheckReceived(self, TOVA_PDFUTIL_RECEIVED_OUTLINES, &ready) != TOVA_E_OK || !ready)
        return TPDFUtil_WantData(self, kWantOutlines);
    int32_t outlines = 0;
    if (TDocJoin_IsReadyForOutlines(self->fHandle, &outlines) != 0 || !outlines)
        return TDocJoin_MakeReadyForOutlines(self->fHandle);
    Notify(self, kMesOutlines, 0);
    tovaDebugPrintfPeer("TPDFUtil_MakeReadyForOutlines makeready done\n");
    return TOVA_E_OK;
}

int32_t TPDFUtil_IsReadyForOutlines(TPDFUtil* self, tova_bool* out_ready)
{
    for (const uint32_t bit :
         {TOVA_PDFUTIL_RECEIVED_HINTTABLE, TOVA_PDFUTIL_RECEIVED_OUTLINES, TOVA_PDFUTIL_RECEIVED_NAMEDDESTS}) {
        const int32_t checked = TPDFUtil_CheckReceived(self, bit, out_ready);
        if (checked != TOVA_E_OK || !*out_ready) return checked;
    }
    int32_t ready = 0;
    const int32_t asked = TDocJoin_IsReadyForOutlines(self->fHandle, &ready);
    if (asked == 0 && !ready) {
        TDocJoin_MakeReadyForOutlines(self->fHandle);
        self->fMessageFlags |= kOutlinePreparing;
        TDocJoin_Progress(self->fHandle, 200);
        TDocJoin_IsReadyForOutlines(self->fHandle, &ready);
        // The glue's own report of the outlines now ready is swallowed once.
        if (!ready) self->fMessageFlags &= ~kOutlinePreparing;
    }
    *out_ready = ready ? tova_true : tova_false;
    return asked;
}

int32_t TPDFUtil_RequestWanted(TPDFUtil* self)
{
    int32_t result = TPDFUtil_RequestReceived(self, TOVA_PDFUTIL_RECEIVED_HINTTABLE);
    if (Pending(result)) return result;
    if (result == TOVA_E_OK && (self->fModeFlag & kWantOutlines)) {
        result = TPDFUtil_RequestReceived(self, TOVA_PDFUTIL_RECEIVED_OUTLINES);
        if (Pending(result)) return result;
    }
    if (result == TOVA_E_OK && (self->fModeFlag & kWantNamedDests)) {
        result = TPDFUtil_RequestReceived(self, TOVA_PDFUTIL_RECEIVED_NAMEDDESTS);
        if (Pending(result)) return result;
        if (result == TOVA_E_OK) {
            result = TPDFUtil_MakeReadyForOutlines(self);
            if (result != TOVA_E_OK) return result;
        }
    }
    if (result == TOVA_E_OK && (self->fModeFlag & (kWantSearch | kWantLogStruct))) {
        result = TPDFUtil_RequestReceived(self, TOVA_PDFUTIL_RECEIVED_LOGSTRUCT);
        if (Pending(result)) return result;
    }
    if (result == TOVA_E_OK && (self->fModeFlag & kWantInfo)) {
        result = TPDFUtil_RequestReceived(self, TOVA_PDFUTIL_RECEIVED_INFODICT);
        if (Pending(result)) return result;
    }
    TPDFUtil_NotifyWanted(self, result);
    return result;
}

void TPDFUtil_CancelWanted(TPDFUtil* self)
{
    if ((self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS) && self->fDisplayNesting == 0) {
        Notify(self, TOVA_PDFMES_DISPLAY_END, 0);
        self->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY);
        self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
    }
    self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS);
    TPDFUtil_NotifyWanted(self, -1);
    self->fPageRequest = -1;
}

void TPDFUtil_AbortContent(TPDFUtil* self)
{
    if (self->fScatterContent) {
        TScatterContent_StopLoading(self->fScatterContent);
        TDocJoin_NotifyContentAbort(self->fHandle);
    }
    TPDFUtil_CancelWanted(self);
}

// A page's bytes: the named destinations first, then the page's part of the
// hint table. A page still on its way is remembered for the next idle step.
int32_t TPDFUtil_RequestPage(TPDFUtil* self, int32_t page)
{
    self->fPageRequest = -1;
    if (!(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE)) return TOVA_E_OK;
    const int32_t dests = TPDFUtil_RequestNamedDests(self);
    if (dests != TOVA_E_OK && !Pending(dests)) return dests;
    const int32_t hints = TPDFUtil_RequestHintTable(self, page);
    if (hints == TOVA_E_OK) {
        if (page < 0 || TScatterContent_IsIdle(self->fScatterContent)) return TOVA_E_OK;
        self->fPageRequest = page;
        return TOVA_E_WOULDBLOCK;
    }
    if (Pending(hints)) self->fPageRequest = page;
    return hints;
}
