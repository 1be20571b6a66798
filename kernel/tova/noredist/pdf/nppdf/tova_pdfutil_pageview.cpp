// View commands beyond paging and zoom: position, layout, the pending view
// the glue takes when it asks for it, text selection and the texts the glue
// makes (selection, outline titles, document information).
#include <cstring>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_stubprocs.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

constexpr uint32_t kViewSwitch = 0x10000000;
constexpr int32_t kPendingLayout = 0x1, kPendingZoomType = 0x2, kPendingScale = 0x4, kPendingRotation = 0x8,
                  kPendingPage = 0x10, kPendingPosition = 0x60;
constexpr int32_t kGlueText = 36;  // the glue's 16-bit texts
constexpr int32_t kNotHere = -5;

void Refresh(TPDFUtil* self)
{
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
}

void Redraw(TPDFUtil* self)
{
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
}

// Every setter of the pending view first mirrors the viewer's view-state switch.
TDocJoinPageViewState& Pending(TPDFUtil* self, int32_t parts)
{
    TDocJoinPageViewState& v = self->fPendingView;
    v.fFlags = (v.fFlags & ~int32_t(kViewSwitch)) | (self->fViewStateSwitch ? int32_t(kViewSwitch) : 0) | parts;
    return v;
}

double Clamp(double value)
{
    if (value > 32767.0) return 32767.0;
    if (value < -32768.0) return -32768.0;
    return value;
}

int32_t Clip(int32_t value, int32_t high)
{
    if (value > high) value = high;
    return value < 0 ? 0 : value;
}

// A counted string the glue made, as a kernel string; the counted string goes.
int32_t ToKernelString(void* counted, int32_t charset, TString* out_string, int32_t* out_charset)
{
    *out_string = TPDFPlugin_CountedToString(counted, kGlueText, charset, out_charset);
    TPDFPlugin_FreeCountedString(counted);
    return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
}

constexpr uint32_t kLayoutBits = TOVA_PDFUTIL_LAYOUT_COLUMN | TOVA_PDFUTIL_LAYOUT_FACING;

// Switches to the layout of `bit` (none: single pages) and the joiner's `mode`,
// unless the view is in it already.
int32_t SetLayout(TPDFUtil* self, bool already, uint32_t bit, int32_t mode)
{
    if (already) return 0;
    self->fFlag = (self->fFlag & ~kLayoutBits) | bit;
    TDocJoin_SetLayoutMode(self->fHandle, mode);
    Redraw(self);
    return 0;
}

}  // namespace

int32_t TPDFUtil_SetPosition(TPDFUtil* self, int32_t which, int32_t x, int32_t y)
{
    int32_t page_width = 0, page_height = 0, width = 0, height = 0;
    TDocJoin_DevicePageSize(self->fHandle, &page_width, &page_height);
    TDocJoin_DeviceSize(self->fHandle, &width, &height);
    if (which & 0x2) self->fViewX = Clip(x, page_width - width);
    if (which & 0x4) self->fViewY = Clip(y, page_height - height);
    return TDocJoin_SetPosition(self->fHandle, self->fViewX, self->fViewY);
}

void TPDFUtil_ScrollToPagePoint(TPDFUtil* self, int32_t page, double x, double y, int32_t kind)
{
    TDocJoin_ScrollToPagePoint(self->fHandle, page, x, y, kind);
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
}

int32_t TPDFUtil_SetZoomType(TPDFUtil* self, int32_t type)
{
    TDocJoin_SetZoomType(self->fHandle, type);
    self->fFlag |= TOVA_PDFUTIL_ZOOM_CHANGED;
    Refresh(self);
    return 1;
}

int32_t TPDFUtil_ZoomType(TPDFUtil* self) { return TDocJoin_ZoomType(self->fHandle); }
int32_t TPDFUtil_Rotation(TPDFUtil* self) { return TDocJoin_Rotation(self->fHandle); }

int32_t TPDFUtil_SetSinglePageLayout(TPDFUtil* self)
{
    return SetLayout(self, !(self->fFlag & kLayoutBits), 0, 0);
}

int32_t TPDFUtil_SetColumnLayout(TPDFUtil* self)
{
    return SetLayout(self, self->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN, TOVA_PDFUTIL_LAYOUT_COLUMN, 3);
}

int32_t TPDFUtil_SetFacingLayout(TPDFUtil* self)
{
    return SetLayout(self, self->fFlag & TOVA_PDFUTIL_LAYOUT_FACING, TOVA_PDFUTIL_LAYOUT_FACING, 2);
}

int32_t TPDFUtil_SavePendingPosition(TPDFUtil* self) { return TDocJoin_SavePendingPosition(self->fHandle); }

int32_t TPDFUtil_RestorePendingPosition(TPDFUtil* self)
{
    TDocJoin_RestorePendingPosition(self->fHandle);
    TPDFUtil_LayoutComponents(self);
    Refresh(self);
    return 0;
}

int32_t TPDFUtil_ActivateOutline(TPDFUtil* self, int32_t item)
{
    self->fFlag = (self->fFlag | TOVA_PDFUTIL_OUTLINE_PENDING) & ~uint32_t(TOVA_PDFUTIL_ABORT_ACTION);
    TDocJoin_SetAbortAction(self->fHandle, (self->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION) ? 1 : 0);
    const int32_t result = TDocJoin_ActivateOutline(self->fHandle, item);
    Redraw(self);
    return result;
}

int32_t TPDFUtil_MapViewPoint(TPDFUtil* self, int32_t x, int32_t y, int32_t* out_page, double* out_x, double* out_y)
{
    if (!TRect_IsPointIn(&self->fViewRect, x, y)) return kNotHere;
    const int32_t px = x + self->fViewX - self->fViewRect.fX;
    const int32_t py = y + self->fViewY - self->fViewRect.fY;
    return TDocJoin_MapPageViewPointToPagePoint(self->fHandle, px, py, out_page, out_x, out_y) ? TOVA_E_OK : kNotHere;
}

int32_t TPDFUtil_ViewGeometry(TPDFUtil* self, TRect* out_view, TDocJoinRect* out_page_rect, int32_t* out_page_width,
                           int32_t* out_page_height)
{
    int32_t width = 0, height = 0;
    TDocJoin_DeviceSize(self->fHandle, &width, &height);
    *out_view = TRect{self->fViewX, self->fViewY, width, height};
    TDocJoin_DevicePageRect(self->fHandle, out_page_rect);
    TDocJoin_DevicePageSize(self->fHandle, out_page_width, out_page_height);
    return 1;
}

int32_t TPDFUtil_ContentLength(TPDFUtil* self)
{
    return self->fScatterContent ? TScatterContent_ContentLength(self->fScatterContent) : -1;
}

int32_t TPDFUtil_HeldLength(TPDFUtil* self)
{
    return self->fScatterContent ? TScatterContent_CurrentLength(self->fScatterContent) : -1;
}

int32_t TPDFUtil_TotalPageExtent(TPDFUtil* self)
{
    int64_t total = 0;
    const int32_t count = TPDFUtil_NumPages(self);
    for (int32_t page = 0; page < count; page++) {
        int32_t width = 0, height = 0;
        TDocJoin_PageSize(self->fHandle, page, &width, &height);
        total += width;
    }
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

int32_t TPDFUtil_SavePageViewState(TPDFUtil* self, int32_t anchor, TDocJoinPageViewState* out_state)
{
    if (!out_state) return TOVA_E_GENERIC;
    int32_t x = self->fViewX, y = self->fViewY;
    const int32_t w = self->fDeviceWidth, h = self->fDeviceHeight;
    switch (anchor) {
    case 2:
        x += w / 2;
        y += h / 2;
        break;
    case 4:
        x += w;
        break;
    case 5:
        y += h;
        break;
    case 6:
        x += w;
        y += h;
        break;
    default:
        break;
    }
    const int32_t saved = TDocJoin_SavePageViewState(self->fHandle, anchor, x, y, out_state);
    return saved == 0 || saved == kNotHere ? TOVA_E_OK : TOVA_E_GENERIC;
}

int32_t TPDFUtil_RestorePageViewState(TPDFUtil* self, const TDocJoinPageViewState* state, tova_bool now)
{
    if (!state) return TOVA_E_GENERIC;
    // The glue keeps a state it is not to apply now for its next layout.
    return TDocJoin_RestorePageViewState(self->fHandle, state, now ? 0 : 1);
}

void TPDFUtil_LoadPageViewState(TPDFUtil* self, const void* saved)
{
    memcpy(&self->fPendingView, saved, sizeof self->fPendingView);
}

void TPDFUtil_SetPendingPagePosition(TPDFUtil* self, int32_t page, int32_t anchor, double x, double y)
{
    TDocJoinPageViewState& v = Pending(self, kPendingPage | kPendingPosition);
    v.fPage = page;
    v.fPlacement = anchor;
    v.fX = Clamp(x);
    v.fY = Clamp(y);
}

void TPDFUtil_SetPendingPage(TPDFUtil* self, int32_t page) { Pending(self, kPendingPage).fPage = page; }

void TPDFUtil_SetPendingPosition(TPDFUtil* self, double x, double y)
{
    const bool page_set = self->fPendingView.fFlags & kPendingPage;
    TDocJoinPageViewState& v = Pending(self, kPendingPage | kPendingPosition);
    if (!page_set) {
        const int32_t page = TPDFUtil_MostVisiblePage(self);
        v.fPage = page < 0 ? 0 : page;
    }
    v.fPlacement = 1;
    v.fX = Clamp(x);
    v.fY = Clamp(y);
}

void TPDFUtil_SetPendingScale(TPDFUtil* self, int32_t scale)
{
    if (scale < self->fMinScale) scale = self->fMinScale;
    if (scale > self->fMaxScale) scale = self->fMaxScale;
    TDocJoin_SetMinMaxFixedScale(self->fHandle, self->fMinScale, self->fMaxScale);
    Pending(self, kPendingScale).fScale = scale;
}

void TPDFUtil_SetPendingZoomType(TPDFUtil* self, int32_t type) { Pending(self, kPendingZoomType).fZoomType = type; }

void TPDFUtil_SetPendingRotation(TPDFUtil* self, int32_t degrees)
{
    Pending(self, kPendingRotation).fRotation = degrees;
}

void TPDFUtil_SetPendingLayout(TPDFUtil* self, int32_t layout)
{
    Pending(self, kPendingLayout).fLayout = layout;
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_LAYOUT_COLUMN | TOVA_PDFUTIL_LAYOUT_FACING);
    if (layout == 3) self->fFlag |= TOVA_PDFUTIL_LAYOUT_COLUMN;
    if (layout == 2) self->fFlag |= TOVA_PDFUTIL_LAYOUT_FACING;
}

void TPDFUtil_ClearSelection(TPDFUtil* self)
{
    self->fSelectionAnchor = -1;
    if (TDocJoin_IsTextSelectionValid(self->fHandle) && TDocJoin_TextSelectClear(self->fHandle) == 0)
        TPDFUtil_Schedule(self);
}

int32_t TPDFUtil_StartSelection(TPDFUtil* self, int32_t x, int32_t y)
{
    TPDFUtil_ClearSelection(self);
    int32_t anchor = -1;
    // The glue answers 0 when text lies under the point, -5 or -1 when not.
    const int32_t started = TDocJoin_TextSelectStart(self->fHandle, x, y, &anchor);
    if (started == 0) self->fSelectionAnchor = anchor;
    return started == 0 ? TOVA_E_OK : TOVA_E_GENERIC;
}

int32_t TPDFUtil_ExtendSelection(TPDFUtil* self, int32_t x, int32_t y)
{
    if (self->fSelectionAnchor == -1) return TOVA_E_GENERIC;
    if (TDocJoin_TextSelectRect(self->fHandle, x, y) != 0) return TOVA_E_GENERIC;
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_SelectCurrentScreen(TPDFUtil* self)
{
    const int32_t result = TDocJoin_TextSelectCurrentScreen(self->fHandle);
    TPDFUtil_Schedule(self);
    return result;
}

tova_bool TPDFUtil_HasSelectionAnchor(const TPDFUtil* self) { return self->fSelectionAnchor != -1; }

int32_t TPDFUtil_TextSelectionState(TPDFUtil* self)
{
    if (!TDocJoin_DocIsValid(self->fHandle)) return TOVA_E_GENERIC;
    return TDocJoin_IsTextSelectionValid(self->fHandle) ? TOVA_E_OK : kNotHere;
}

int32_t TPDFUtil_MakeSelectedText(TPDFUtil* self, int32_t charset, TString* out_string, int32_t* out_charset)
{
    *out_string = TString{};
    const int32_t state = TPDFUtil_TextSelectionState(self);
    if (state != TOVA_E_OK) return state;
    void* counted = nullptr;
    const int32_t made = TDocJoin_MakeSelectedTextString(self->fHandle, &counted);
    if (made != 0) return made;
    if (!counted) return kNotHere;
    return ToKernelString(counted, charset, out_string, out_charset);
}

int32_t TPDFUtil_CopyView(TPDFUtil* self, TWWWPixelMap* out_map)
{
    TDocJoinRect device{};
    const auto* buffer = static_cast<const TWWWPixelMap*>(TDocJoin_GetBufferPtr(self->fHandle, &device));
    if (!buffer) return TOVA_E_WOULDBLOCK;
    TWWWPixelMap_Initialize(out_map, TPDFUtil_PixelMapModule());
    TWWWPixelMap_SetType(out_map, buffer->fPixelMapType);
    TWWWPixelMap_SetSize(out_map, buffer->fWidth, buffer->fHeight);
    if (!TWWWPixelMap_AllocPixels(out_map)) {
        TWWWPixelMap_Finalize(out_map);
        return TOVA_E_NOMEM;
    }
    const TRect whole{0, 0, buffer->fWidth, buffer->fHeight};
    TWWWPixelMap_BitBltToSameType(buffer, 0, 0, out_map, &whole);
    return TOVA_E_OK;
}

TPDFOutlineTraverseX* TPDFUtil_OutlineTraverseInit(TPDFOutlineTraverseX* traversal, TPDFUtil* self)
{
    return TPDFOutlineTraverseX_Initialize(traversal, self->fHandle);
}

namespace {

// The glue's structures must not be fetched while it makes a text: the
// no-block requests wait meanwhile.
template <typename Make>
int32_t MakeText(TPDFUtil* self, Make make, int32_t charset, TString* out_string, int32_t* out_charset)
{
    *out_string = TString{};
    void* counted = nullptr;
    self->fFlag |= TOVA_PDFUTIL_NOBLOCK_SUSPENDED;
    const int32_t made = make(&counted);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_NOBLOCK_SUSPENDED);
    if (made != 0) {
        if (counted) TPDFPlugin_FreeCountedString(counted);
        return made;
    }
    if (!counted) return TOVA_E_NOMEM;
    return ToKernelString(counted, charset, out_string, out_charset);
}

}  // namespace

int32_t TPDFUtil_OutlineTitle(TPDFUtil* self, TPDFOutlineTraverseX* traversal, int32_t charset, TString* out_string,
                              int32_t* out_charset)
{
    return MakeText(
        self, [&](void** out) { return TPDFOutlineTraverseX_MakeTitleString(traversal, out); }, charset, out_string,
        out_charset);
}

int32_t TPDFUtil_DocInfoString(TPDFUtil* self, const char* key, int32_t charset, TString* out_string,
                               int32_t* out_charset)
{
    return MakeText(
        self, [&](void** out) { return TDocJoin_MakeDocInfoString(self->fHandle, key, out); }, charset, out_string,
        out_charset);
}

void TPDFUtil_PageSize(TPDFUtil* self, int32_t page, int32_t, int32_t* out_size)
{
    // This glue's page size has no flag of its own: the two sizes go out.
    TDocJoin_PageSize(self->fHandle, page, &out_size[0], &out_size[1]);
}

int32_t TPDFUtil_DisplayingValidPage(TPDFUtil* self) { return TDocJoin_DisplayingValidPage(self->fHandle); }

int32_t TPDFUtil_LinearizedInfo(TPDFUtil* self, int32_t* out_linearized, int32_t* out_first_page_end,
                                int32_t* out_main_xref)
{
    return TDocJoin_Proto_GetPDFLinearizedInfo(self->fHandle, out_linearized, out_first_page_end, out_main_xref);
}

int32_t TPDFUtil_IsReady(TPDFUtil*, tova_bool* out_ready)
{
    *out_ready = tova_true;
    return TOVA_E_OK;
}

int32_t TPDFUtil_MakeReady(TPDFUtil*) { return TOVA_E_OK; }

TNSPlugin_Instance* TPDFUtil_HostInstance(TPDFUtil* self)
{
    return self->fNPP ? static_cast<TNSPlugin_Instance*>(self->fNPP->ndata) : nullptr;
}

TNSPlugin_Instance* TPDFUtil_InstanceForURL(TPDFUtil* self, TURLString url)
{
    if (!self->fScatterContent || !self->fNPP) return nullptr;
    return TScatterContent_FindRequestByURL(self->fScatterContent, url) ? TPDFUtil_HostInstance(self) : nullptr;
}
