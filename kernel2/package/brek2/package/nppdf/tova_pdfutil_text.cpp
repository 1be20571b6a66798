#include "tova_pdfutil_text.h"

#include <climits>

#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"

#include "tova_docjoin_dest.h"
#include "tova_docjoin_layout.h"
#include "tova_docjoin_search.h"
#include "tova_pdf_link.h"
#include "tova_pdfplugin.h"
#include "tova_pdfutil_range.h"
#include "tova_pdfutil_view.h"

namespace tova2 {

namespace {

constexpr int32_t kSearchCharSet = TOVA_CHARSET_UTF_16LE;
constexpr int32_t kGlueCharSet = TOVA_CHARSET_UCS_2_LE;  // of the glue's strings

// The glue may read document bytes meanwhile: the missing-byte callback
// must request nothing.
class InGlueCall {
public:
    explicit InGlueCall(TPDFUtil* self) : fSelf(self) { fSelf->fFlag |= TOVA_PDFUTIL_IN_GLUE_CALL; }
    ~InGlueCall() { fSelf->fFlag &= ~TOVA_PDFUTIL_IN_GLUE_CALL; }
    InGlueCall(const InGlueCall&) = delete;
    InGlueCall& operator=(const InGlueCall&) = delete;

private:
    TPDFUtil* fSelf;
};

tova_bool Searching(const TPDFUtil* self) { return (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH) != 0; }

// The glue string converted and freed.
int32_t Converted(void* glue_string, int32_t charset, TString* out_string, int32_t* out_charset)
{
    int32_t used = -1;
    const TString string = TPDFPlugin_ConvertGlueString(glue_string, kGlueCharSet, charset, &used);
    TPDFPlugin_FreeGlueString(glue_string);
    if (!string) return TOVA_E_NOMEM;
    *out_string = string;
    *out_charset = used;
    return TOVA_E_OK;
}

}  // namespace

// ---- Search -------------------------------------------------------------------------------

int32_t TPDFUtil_StartSearch(TPDFUtil* self, const char* text, int32_t length, int32_t charset, uint32_t flags)
{
    if (length <= 0 || !self->fDoc) return TOVA_E_INVAL;
    int32_t first = 0, end = INT_MAX;
    if (flags & TOVA_PDFUTIL_SEARCH_LAID_OUT) {
        TDocJoin_LayoutPageRange(self->fDoc, &first, &end);
        int32_t ready = 0;
        if (TPDFUtil_IsPageReady(self, first, &ready) != TOVA_E_OK || !ready) return TOVA_E_GENERIC;
    }
    int32_t consumed = length;
    const int32_t size = CharSet_TranscodeSS(nullptr, text, &consumed, kSearchCharSet, charset);
    if (size <= 0) return TOVA_E_INVAL;
    // Whole 16-bit units, and one more for the closing zero.
    auto* units = static_cast<uint16_t*>(tova_std_memory_alloc(size + 2));
    if (!units) return TOVA_E_NOMEM;
    consumed = length;
    const int32_t written = CharSet_TranscodeSS(reinterpret_cast<char*>(units), text, &consumed, kSearchCharSet, charset);
    if (written <= 0) {
        tova_std_memory_free(units);
        return TOVA_E_INVAL;
    }
    units[written / 2] = 0;
    int32_t started;
    {
        InGlueCall bracket(self);
        // The glue counts UTF-16 units: the caller's byte count would reach
        // beyond the converted text of a multi-byte set.
        started = TDocJoin_StartSearch(self->fDoc, units, written / 2, flags, first, end);
    }
    tova_std_memory_free(units);
    if (started == TOVA_E_OK) {
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_SEARCH;
        TPDFUtil_Schedule(self);
    }
    return started;
}

int32_t TPDFUtil_SearchStep(TPDFUtil* self, int32_t* io_next)
{
    if (!Searching(self)) return TOVA_E_OK;
    const int32_t result = TDocJoin_SearchStep(self->fDoc, uint32_t(self->fTimeSlice));
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
        *io_next = 0;
        return result;
    }
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_SEARCH;
    TPDFUtil_NotifyRecord(self, TOVA_PDFMES_NOTIFY_SEARCH_RESULT, result, 0);
    return result;
}

void TPDFUtil_AbortSearch(TPDFUtil* self)
{
    if (!Searching(self)) return;
    TDocJoin_AbortSearch(self->fDoc);
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_SEARCH;
}

void TPDFUtil_CancelSearch(TPDFUtil* self)
{
    if (!Searching(self)) return;
    TPDFUtil_NotifyRecord(self, TOVA_PDFMES_NOTIFY_SEARCH_RESULT, -1, 0);
    TPDFUtil_AbortSearch(self);
}

void TPDFUtil_ClearSearch(TPDFUtil* self)
{
    if (!self->fDoc || !TDocJoin_IsTextSelectionValid(self->fDoc)) return;
    if (TDocJoin_ClearSearch(self->fDoc) == TOVA_E_OK) TPDFUtil_Schedule(self);
}

// ---- Selection ----------------------------------------------------------------------------

int32_t TPDFUtil_SelectStart(TPDFUtil* self, int32_t x, int32_t y)
{
    int32_t page = -1, px = 0, py = 0;
    const int32_t found = TPDFUtil_ViewPointToPage(self, x, y, &page, &px, &py);
    if (found != TOVA_E_OK) return found;
    int32_t ready = 0;
    if (TPDFUtil_IsPageReady(self, page, &ready) != TOVA_E_OK || !ready) return TOVA_E_GENERIC;
    TPDFUtil_ClearSelection(self);
    const int32_t started = TDocJoin_TextSelectStart(self->fDoc, page, px, py);
    if (started != TOVA_E_OK) return started;
    self->fSelPage = page;
    self->fSelX = px;
    self->fSelY = py;
    return TOVA_E_OK;
}

int32_t TPDFUtil_SelectTo(TPDFUtil* self, int32_t x, int32_t y)
{
    if (self->fSelPage < 0) return TOVA_E_GENERIC;
    int32_t page = -1, px = 0, py = 0;
    const int32_t found = TPDFUtil_ViewPointToPage(self, x, y, &page, &px, &py);
    if (found != TOVA_E_OK) return found;
    const int32_t selected = TDocJoin_TextSelectRect(self->fDoc, self->fSelPage, self->fSelX, self->fSelY, page, px, py);
    if (selected == TOVA_E_OK) TPDFUtil_Schedule(self);
    return selected;
}

tova_bool TPDFUtil_HasSelection(TPDFUtil* self) { return self->fSelPage >= 0; }

int32_t TPDFUtil_EndSelection(TPDFUtil* self)
{
    self->fSelPage = -1;
    return TOVA_E_OK;
}

void TPDFUtil_ClearSelection(TPDFUtil* self)
{
    self->fSelPage = -1;
    if (!self->fDoc || !TDocJoin_IsTextSelectionValid(self->fDoc)) return;
    if (TDocJoin_TextSelectClear(self->fDoc) == TOVA_E_OK) TPDFUtil_Schedule(self);
}

int32_t TPDFUtil_SelectedText(TPDFUtil* self, int32_t charset, TString* out_string, int32_t* out_charset)
{
    if (!self->fDoc || !TDocJoin_DocIsValid(self->fDoc)) return TOVA_E_GENERIC;
    if (!TDocJoin_IsTextSelectionValid(self->fDoc)) return TOVA_E_NOTFOUND;
    void* text = nullptr;
    const int32_t made = TDocJoin_MakeSelectedTextString(self->fDoc, &text);
    if (made != TOVA_E_OK) return made;
    return Converted(text, charset, out_string, out_charset);
}

int32_t TPDFUtil_DocInfoString(TPDFUtil* self, const char* key, int32_t charset, TString* out_string,
                               int32_t* out_charset)
{
    if (!self->fDoc) return TOVA_E_GENERIC;
    void* text = nullptr;
    int32_t made;
    {
        InGlueCall bracket(self);
        made = TDocJoin_MakeDocInfoString(self->fDoc, key, &text);
    }
    if (made != TOVA_E_OK) return made;
    return Converted(text, charset, out_string, out_charset);
}

// ---- Link mode ----------------------------------------------------------------------------

int32_t TPDFUtil_LinkModeOn(TPDFUtil* self) { return TPDFLink_SetMode(self, TOVA_PDFLINK_MODE_LINK); }
int32_t TPDFUtil_LinkModeOff(TPDFUtil* self) { return TPDFLink_SetMode(self, TOVA_PDFLINK_MODE_PAN); }
int32_t TPDFUtil_LinkModeNavigate(TPDFUtil* self) { return TPDFLink_SetMode(self, TOVA_PDFLINK_MODE_TEXT); }
void TPDFUtil_PresetLinkModeOff(TPDFUtil* self) { TPDFLink_PresetMode(self, TOVA_PDFLINK_MODE_PAN); }
tova_bool TPDFUtil_IsLinkMode(TPDFUtil* self) { return self->fLinkMode == TOVA_PDFLINK_MODE_LINK; }
void TPDFUtil_MoveLinkSelection(TPDFUtil* self, int32_t direction) { TPDFLink_MoveSelection(self, direction); }
int32_t TPDFUtil_FollowSelectedLink(TPDFUtil* self) { return TPDFLink_FollowSelected(self); }

void TPDFUtil_LinkMoveLimits(TPDFUtil* self, tova_bool* out_previous, tova_bool* out_next)
{
    TPDFLink_Neighbours(self, out_previous, out_next);
}

tova_bool TPDFUtil_HasLinkAtFocus(TPDFUtil* self) { return self->fLinks.fSelectedLink != tova_pix_nil; }
int32_t TPDFUtil_SelectLinkAt(TPDFUtil* self, int32_t x, int32_t y) { return TPDFLink_SelectAt(self, x, y); }

}  // namespace tova2
