// Jumps to a bookmark or a mark, and the records that describe what is shown
// now, for the operator's handset viewer.
#include <cmath>

#include "tova/libcodec/tova_decoder.h"

#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"

namespace {

constexpr int32_t kNoPage = -5;
constexpr int32_t kLayoutPart = 0x1, kRotationPart = 0x8;
constexpr int32_t kAlignCenter = 2, kAlignLeftTop = 3;

// The view alignment that shows a bookmark's point as its origin says.
int32_t Alignment(int32_t origin)
{
    switch (origin) {
    case TOVA_DDEXT_ORIGIN_CENTER:
        return kAlignCenter;
    case TOVA_DDEXT_ORIGIN_RIGHTTOP:
        return 4;
    case TOVA_DDEXT_ORIGIN_LEFTBOTTOM:
        return 5;
    case TOVA_DDEXT_ORIGIN_RIGHTBOTTOM:
        return 6;
    default:
        return kAlignLeftTop;
    }
}

struct Box {
    int32_t x0, y0, x1, y1;
};

bool CroppedBox(TPDFUtil* self, int32_t page, Box* out)
{
    return TDocJoin_DocPageCroppedBox(self->fHandle, page, &out->x0, &out->y0, &out->x1, &out->y1) == 0;
}

bool Inside(const Box& box, int32_t x, int32_t y) { return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1; }

// The glue restores the pending view at once; an answer still on its way counts as done.
int32_t Show(TPDFUtil* self, int32_t parts_cleared)
{
    self->fPendingView.fFlags &= ~parts_cleared;
    const int32_t restored = TPDFUtil_RestorePageViewState(self, &self->fPendingView, tova_true);
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
    return restored >= 0 || restored == TOVA_E_WOULDBLOCK || restored == TOVA_E_IOSLEEP ? TOVA_E_OK : restored;
}

bool DocumentReady(TPDFUtil* self, int32_t page)
{
    return TDocJoin_DocIsValid(self->fHandle) && page >= 0 && page < TPDFUtil_NumPages(self);
}

int32_t ShowBookmark(TPDFUtil* self, const TDDExtBookmark& bookmark, int32_t page)
{
    Box box{};
    if (bookmark.fHasPosition && CroppedBox(self, page, &box) && Inside(box, bookmark.fX, bookmark.fY))
        TPDFUtil_SetPendingPagePosition(self, page, Alignment(bookmark.fOrigin), bookmark.fX, bookmark.fY);
    else if (const int32_t placed = TPDFUtil_BREK2_DisplayLeftTop(self, page); placed != TOVA_E_OK)
        return placed;
    TPDFUtil_SetPendingScale(self, bookmark.fRate);
    TPDFUtil_SetPendingZoomType(self, 0);
    TPDFUtil_SetPendingRotation(self, bookmark.fRotation);
    return Show(self, kLayoutPart);
}

}  // namespace

int32_t TPDFUtil_BREK2_DisplayLeftTop(TPDFUtil* self, int32_t page)
{
    Box box{};
    if (!CroppedBox(self, page, &box)) box = Box{};
    // The page's own turn decides which corner of its box is top-left on screen.
    int32_t rotation = 0;
    if (TDocJoin_PageOriginalRotation(self->fHandle, page, &rotation) != 0) rotation = 0;
    int32_t x = box.x0, y = box.y1;
    switch (rotation) {
    case 0:
        break;
    case 90:
        y = box.y0;
        break;
    case 180:
        x = box.x1;
        y = box.y0;
        break;
    case 270:
        x = box.x1;
        break;
    default:
        return TOVA_E_INVAL;
    }
    TPDFUtil_SetPendingPagePosition(self, page, kAlignLeftTop, x, y);
    return TOVA_E_OK;
}

namespace {

// Where the glue may refuse a jump for want of its page's data, the jump is
// armed first so that the refusal can bring the view shown now back.
void ArmJump(TPDFUtil* self, int32_t* pending, int32_t number, int32_t page)
{
    if (!(self->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION)) return;
    *pending = number;
    if (TDocJoin_DocIsValid(self->fHandle))
        (void)TPDFUtil_BREK2_SetAbortAction(self, page);
    else
        self->fPendingView.fFlags |= int32_t(0x80000000u);
}

// A jump asked for before the document is there waits for its first page;
// there, a bookmark of a page the document lacks shows its start.
int32_t JumpToBookmark(TPDFUtil* self, BREKPDFAux* aux, int32_t number, bool first_page)
{
    TDDExtBookmark bookmark;
    TDDExtBookmark_Clear(&bookmark);
    int32_t result = TDDExtTree_MakeBookmarkElementInfo(&aux->fTree, number, &bookmark);
    const int32_t page = bookmark.fPage - 1;
    if (result == 0 && !first_page) ArmJump(self, &aux->fPendingBookmark, number, page);
    if (result != 0) {
        // none of that number
    } else if (!first_page && !TDocJoin_DocIsValid(self->fHandle)) {
        aux->fPendingBookmark = number;  // TPDFUtil_BREK2_AdjustPosition
    } else if (DocumentReady(self, page)) {
        result = ShowBookmark(self, bookmark, page);
    } else if (!first_page) {
        result = TOVA_E_GENERIC;
    } else if ((result = TPDFUtil_BREK2_DisplayLeftTop(self, 0)) == TOVA_E_OK) {
        TPDFUtil_SetPendingScale(self, 100);
        TPDFUtil_SetPendingRotation(self, 0);
        result = Show(self, kLayoutPart);
    }
    TDDExtBookmark_Tidy(&bookmark);
    return result;
}

}  // namespace

int32_t TPDFUtil_BREK_GoBookmark(TPDFUtil* self, int32_t number)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_GoBookmark");
    return aux ? JumpToBookmark(self, aux, number, false) : TOVA_E_GENERIC;
}

namespace {

// The start of a document without a bookmark to show: its last display once
// that was restored, where the extension file says it was left.
int32_t ShowLastDisplay(TPDFUtil* self, BREKPDFAux* aux)
{
    TDDExtFile file;
    TDDExtFile_Clear(&file);
    const int32_t count = TPDFUtil_NumPages(self);
    int32_t placed = TOVA_E_OK;
    if (!(aux->fFlags & TOVA_BREKPDF_LAST_DISPLAY_RESTORED)) {
        TPDFUtil_SetPendingScale(self, 100);
        placed = TPDFUtil_BREK2_DisplayLeftTop(self, 0);
    } else if ((aux->fFlags & TOVA_BREKPDF_LAST_POSITION_INVALID) ||
               TDDExtFile_RunHandlers(&file, &aux->fTree, TDDExtTree_Media(&aux->fTree), nullptr) != 0 ||
               file.fLastPage < 1 || file.fLastPage > count) {
        placed = TPDFUtil_BREK2_DisplayLeftTop(self, 0);
    } else {
        TPDFUtil_SetPendingPagePosition(self, file.fLastPage - 1, kAlignLeftTop, file.fLastX, file.fLastY);
    }
    TDDExtFile_Tidy(&file);
    return placed != TOVA_E_OK ? placed : Show(self, 0);
}

// The file learns where its document was first shown, unless it knows already.
void SaveFirstPosition(TPDFUtil* self, BREKPDFAux* aux)
{
    int32_t page = 0;
    double x = 0, y = 0;
    if (TPDFUtil_MapViewPoint(self, self->fViewRect.fX, self->fViewRect.fY, &page, &x, &y) != TOVA_E_OK) return;
    (void)TDDExtTree_SaveLastPosition(&aux->fTree, page, int32_t(std::lround(x)), int32_t(std::lround(y)));
}

}  // namespace

int32_t TPDFUtil_BREK2_AdjustPosition(TPDFUtil* self)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_AdjustPosition");
    if (!aux) return TOVA_E_GENERIC;
    const int32_t number = aux->fPendingBookmark;
    int32_t result;
    if (number < 1 || number > TOVA_DDEXT_NUMBER_MAXVALUE) {
        result = ShowLastDisplay(self, aux);
    } else {
        aux->fPendingBookmark = 0;
        result = JumpToBookmark(self, aux, number, true);
        if (result == kNoPage) return result;
    }
    aux->fFlags &= ~uint32_t(TOVA_BREKPDF_LAST_POSITION_INVALID);
    SaveFirstPosition(self, aux);
    return result;
}

int32_t TPDFUtil_BREK2_SetAbortAction(TPDFUtil* self, int32_t page)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_SetAbortAction");
    if (!aux) return TOVA_E_GENERIC;
    TDocJoinPageViewState now{};
    if (TPDFUtil_SavePageViewState(self, kAlignLeftTop, &now) != TOVA_E_OK) {
        // Nothing to go back to but the start of the document.
        const int32_t reserved = aux->fSavedView.fReserved;
        aux->fSavedView = TDocJoinPageViewState{127, 3, 0, 0, 100, 0, 1, reserved, 0, 0};
    } else if (now.fPage == page) {
        // A jump within the page shown needs no data it lacks.
        aux->fPendingBookmark = aux->fPendingMark = 0;
        return TOVA_E_OK;
    } else {
        aux->fSavedView = now;
    }
    TDocJoin_SetAbortAction(self->fHandle, (self->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION) ? 1 : 0);
    self->fFlag |= TOVA_PDFUTIL_JUMP_ARMED;
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK2_PrevPageviewState(TPDFUtil* self)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_PrevPageviewState");
    if (!aux) return TOVA_E_GENERIC;
    if (aux->fPendingBookmark == 0 && aux->fPendingMark == 0) return TOVA_E_OK;
    // The glue refuses each missing page of the jump: one refusal ends it.
    aux->fPendingBookmark = aux->fPendingMark = 0;
    TPDFUtil_NotifyCode(self, TOVA_PDFMES_ACTION_ABORTED);
    self->fPendingView = aux->fSavedView;
    return Show(self, 0);
}

int32_t TPDFUtil_BREK_GoMark(TPDFUtil* self, int32_t number)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_GoMark");
    if (!aux) return TOVA_E_GENERIC;
    TDDExtMark mark;
    TDDExtMark_Clear(&mark);
    const int32_t read = TDDExtTree_MakeMarkElementInfo(&aux->fTree, number, &mark);
    if (read != 0) return read;
    const int32_t page = mark.fPage - 1;
    ArmJump(self, &aux->fPendingMark, number, page);
    if (!TDocJoin_DocIsValid(self->fHandle)) {
        aux->fPendingMark = number;
        return TOVA_E_OK;
    }
    Box box{};
    if (!DocumentReady(self, page) || !CroppedBox(self, page, &box) || !Inside(box, mark.fX, mark.fY))
        return TOVA_E_GENERIC;
    TPDFUtil_SetPendingPagePosition(self, page, kAlignCenter, mark.fX, mark.fY);
    TPDFUtil_SetPendingScale(self, TPDFUtil_Scale(self));
    TPDFUtil_SetPendingZoomType(self, 0);
    return Show(self, kLayoutPart | kRotationPart);
}

namespace {

// The page point under the view's centre, moved inside the page when the
// centre lies beyond it.
int32_t CentrePoint(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y)
{
    const TRect& view = self->fViewRect;
    int32_t x = view.fX + view.fWidth / 2, y = view.fY + view.fHeight / 2;
    int32_t page = TPDFUtil_MostVisiblePage(self);
    TDocJoinRect rect{};
    if (page < 0 || !TDocJoin_GetPageViewRectangleForPage(self->fHandle, page, &rect)) return kNoPage;
    // The page's rectangle is in page-view coordinates, the centre in the view's.
    const int32_t left = rect.x + 1 - self->fViewX + view.fX, top = rect.y + 1 - self->fViewY + view.fY;
    const int32_t right = left + rect.width - 3, bottom = top + rect.height - 3;
    if (right >= left && bottom >= top) {
        x = x < left ? left : (x > right ? right : x);
        y = y < top ? top : (y > bottom ? bottom : y);
    }
    double px = 0, py = 0;
    const int32_t mapped = TPDFUtil_MapViewPoint(self, x, y, &page, &px, &py);
    if (mapped != TOVA_E_OK) return mapped;
    *out_page = page + 1;
    *out_x = int32_t(std::lround(px));
    *out_y = int32_t(std::lround(py));
    return TOVA_E_OK;
}

}  // namespace

int32_t TPDFUtil_BREK_MakeBookmarkFromView(TPDFUtil* self, TDDExtBookmark* out)
{
    TDDExtBookmark_Clear(out);
    const int32_t found = CentrePoint(self, &out->fPage, &out->fX, &out->fY);
    if (found != TOVA_E_OK) return found;
    out->fHasPosition = 1;
    out->fRate = TPDFUtil_Scale(self);
    out->fRotation = TPDFUtil_Rotation(self);
    out->fOrigin = TOVA_DDEXT_ORIGIN_CENTER;
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK_MakeMarkFromView(TPDFUtil* self, TDDExtMark* out)
{
    TDDExtMark_Clear(out);
    const int32_t found = CentrePoint(self, &out->fPage, &out->fX, &out->fY);
    out->fClass = 1;
    return found;
}

void TPDFUtil_BREK2_PaintMarkIconProc(TPDFUtil* self, void* port, const TRect* origin, const TRect* rect)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_PaintMarkIconProc");
    if (!aux || !(aux->fFlags & TOVA_BREKPDF_PAINT_MARKS) || (self->fFlag & TOVA_PDFUTIL_EXTERNAL_DRAWING)) return;
    constexpr int32_t kSide = 16;
    constexpr uint32_t kMarkColor = 255;
    // The glue lays pages out only for a document it shows; before that its
    // page queries would reach for data it lacks, in the middle of a paint.
    const int32_t count = TDDExtTree_MarksElementLength(&aux->fTree);
    if (count <= 0 || !(self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN)) return;
    const int32_t first = TDocJoin_GetFirstVisiblePage(self->fHandle);
    const int32_t last = TDocJoin_GetLastVisiblePage(self->fHandle);
    for (int32_t number = 1; first >= 0 && number <= count; ++number) {
        TDDExtMark mark;
        TDDExtMark_Clear(&mark);
        if (TDDExtTree_MakeMarkElementInfo(&aux->fTree, number, &mark) != 0) continue;
        const int32_t page = mark.fPage - 1;
        Box box{};
        int32_t x = 0, y = 0;
        if (page < first || page > last || !CroppedBox(self, page, &box) || !Inside(box, mark.fX, mark.fY) ||
            !TDocJoin_MapPagePointToPageViewPoint(self->fHandle, page, mark.fX, mark.fY, &x, &y))
            continue;
        // The page view's point, where the view shows it in the port.
        x += origin->fX + self->fViewRect.fX - self->fViewX;
        y += origin->fY + self->fViewRect.fY - self->fViewY;
        const tova_handle icon =
            number == aux->fSelectedMark && aux->fSelectedMarkIcon ? aux->fSelectedMarkIcon : aux->fMarkIcon;
        TWWWPixelMap* picture = icon ? TWWWImage_LockPixelMap(icon, 0) : nullptr;
        const int32_t width = picture ? picture->fWidth : kSide, height = picture ? picture->fHeight : kSide;
        const TRect square{x - width / 2, y - height / 2, width, height};
        TRect part{};
        if (TRect_IntersectRect(&square, rect, &part)) {
            if (picture)
                TPDFUtil_DrawPixelMap(self, port, picture, &part, part.fX - square.fX, part.fY - square.fY);
            else
                TPDFUtil_FillRect(self, port, &part, kMarkColor);
        }
        if (picture) TWWWImage_UnlockPixelMap(icon, 0);
    }
}
