// The link tree: an annotation root whose children are page nodes in
// ascending page order, each holding its link rectangles in the glue's order.
#include "tova_pdf_link.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include "tova_docjoin.h"
#include "tova_pdf_compo.h"
#include "tova_pdfutil_text.h"
#include "tova_pdfutil_view.h"

namespace tova2 {

namespace {

constexpr uint32_t kSelectedColour = 0xFF0000;
constexpr uint32_t kLinkColour = 0x0000FF;

TTree* Tree(TPDFUtil* self) { return &self->fLinks.fTree; }

int32_t PageOf(TPDFUtil* self, tova_pix node)
{
    int32_t page = 0;
    tova_mem_copy(&page, TTree_LockItem(Tree(self), node), int32_t(sizeof page));
    TTree_UnlockItem(Tree(self), node);
    return page;
}

TRect RectOf(TPDFUtil* self, tova_pix link)
{
    TRect rect{};
    tova_mem_copy(&rect, TTree_LockItem(Tree(self), link), int32_t(sizeof rect));
    TTree_UnlockItem(Tree(self), link);
    return rect;
}

tova_pix NewNode(TPDFUtil* self, const void* data, int32_t size)
{
    const tova_pix node = TTree_AddNode(Tree(self), size);
    if (!node) return tova_pix_nil;
    tova_mem_copy(TTree_LockItem(Tree(self), node), data, size);
    TTree_UnlockItem(Tree(self), node);
    return node;
}

tova_bool EnsureRoot(TPDFUtil* self)
{
    TPDFLinks* links = &self->fLinks;
    if (!links->fTreeReady) {
        if (!TTree_Init(&links->fTree)) return tova_false;
        links->fTreeReady = tova_true;
    }
    if (!links->fAnnotRoot) {
        const uint8_t nothing = 0;
        links->fAnnotRoot = NewNode(self, &nothing, 1);
    }
    return links->fAnnotRoot != tova_pix_nil;
}

TRect ViewRect(const TPDFUtil* self) { return TRect{self->fPosX, self->fPosY, self->fDeviceWidth, self->fDeviceHeight}; }

tova_bool Meets(const TRect& a, const TRect& b)
{
    TRect overlap{};
    return TRect_IntersectRect(&a, &b, &overlap);
}

tova_bool PageVisible(TPDFUtil* self, tova_pix page)
{
    TRect rect{};
    TDocJoin_PageRect(self->fDoc, PageOf(self, page), &rect);
    return Meets(rect, ViewRect(self));
}

// A visible link that meets the probe (besides the view).
tova_bool Wanted(TPDFUtil* self, tova_pix link, const TRect* probe)
{
    const TRect rect = RectOf(self, link);
    return Meets(rect, ViewRect(self)) && (!probe || Meets(rect, *probe));
}

tova_pix FirstPage(TPDFUtil* self)
{
    return self->fLinks.fAnnotRoot ? TTree_FirstChild(Tree(self), self->fLinks.fAnnotRoot) : tova_pix_nil;
}

tova_pix LastPage(TPDFUtil* self)
{
    return self->fLinks.fAnnotRoot ? TTree_LastChild(Tree(self), self->fLinks.fAnnotRoot) : tova_pix_nil;
}

// The first visible link after `from` (from the start with nil).
tova_pix NextVisible(TPDFUtil* self, tova_pix from, const TRect* probe)
{
    tova_pix page = from ? TTree_Parent(Tree(self), from) : FirstPage(self);
    tova_pix link = from ? TTree_Next(Tree(self), from) : (page ? TTree_FirstChild(Tree(self), page) : tova_pix_nil);
    while (page) {
        if (PageVisible(self, page))
            for (; link; link = TTree_Next(Tree(self), link))
                if (Wanted(self, link, probe)) return link;
        page = TTree_Next(Tree(self), page);
        link = page ? TTree_FirstChild(Tree(self), page) : tova_pix_nil;
    }
    return tova_pix_nil;
}

tova_pix PrevVisible(TPDFUtil* self, tova_pix from)
{
    tova_pix page = from ? TTree_Parent(Tree(self), from) : LastPage(self);
    tova_pix link = from ? TTree_Prev(Tree(self), from) : (page ? TTree_LastChild(Tree(self), page) : tova_pix_nil);
    while (page) {
        if (PageVisible(self, page))
            for (; link; link = TTree_Prev(Tree(self), link))
                if (Wanted(self, link, nullptr)) return link;
        page = TTree_Prev(Tree(self), page);
        link = page ? TTree_LastChild(Tree(self), page) : tova_pix_nil;
    }
    return tova_pix_nil;
}

// Layout to pane coordinates.
TRect ToPane(const TPDFUtil* self, TRect rect)
{
    TRect_Offset(&rect, self->fEmbedRect.fX - self->fPosX, self->fEmbedRect.fY - self->fPosY);
    return rect;
}

void Select(TPDFUtil* self, tova_pix link)
{
    const tova_pix old = self->fLinks.fSelectedLink;
    if (link == old) return;
    self->fLinks.fSelectedLink = link;
    TRect dirty{};
    if (old && link) {
        const TRect a = RectOf(self, old), b = RectOf(self, link);
        TRect_BoundRect(&a, &b, &dirty);
    } else {
        dirty = RectOf(self, old ? old : link);
    }
    dirty = ToPane(self, dirty);
    TPDFUtil_InvalidateWindow(self, &dirty);
    TPDFUtil_UpdateWindow(self);
}

// The visible link under a pane point: -5 outside the window or without one.
int32_t LinkAt(TPDFUtil* self, int32_t x, int32_t y, tova_pix* out_link, int32_t* out_x, int32_t* out_y)
{
    *out_link = tova_pix_nil;
    if (!TRect_IsPointIn(&self->fEmbedRect, x, y)) return TOVA_E_NOTFOUND;
    *out_x = x - self->fEmbedRect.fX + self->fPosX;
    *out_y = y - self->fEmbedRect.fY + self->fPosY;
    const TRect probe{*out_x, *out_y, 1, 1};
    *out_link = NextVisible(self, tova_pix_nil, &probe);
    return *out_link ? TOVA_E_OK : TOVA_E_NOTFOUND;
}

void ScheduleAction(TPDFUtil* self, int32_t page, int32_t x, int32_t y)
{
    TPDFUtil_AbortDraw(self);
    self->fFlag |= TOVA_PDFUTIL_PENDING_DESTINATION;
    self->fLinkDestPage = page;
    self->fLinkDestX = x;
    self->fLinkDestY = y;
    TPDFUtil_Schedule(self);
}

}  // namespace

int32_t TPDFLink_LoadPage(TPDFUtil* self, int32_t page)
{
    if (!EnsureRoot(self)) return TOVA_E_NOMEM;
    const tova_pix root = self->fLinks.fAnnotRoot;
    tova_pix after = TTree_FirstChild(Tree(self), root);
    while (after && PageOf(self, after) < page) after = TTree_Next(Tree(self), after);
    if (after && PageOf(self, after) == page) return TOVA_E_OK;
    const tova_pix node = NewNode(self, &page, int32_t(sizeof page));
    if (!node) return TOVA_E_NOMEM;
    TTree_ChainChildBefore(Tree(self), root, after, node);
    (void)TPDFLink_EndLoad(self);
    TDocJoinAnnotIterator* iterator = nullptr;
    const int32_t result = TDocJoin_AnnotIteratorNew(self->fDoc, page, &iterator);
    if (result == TOVA_E_NOTFOUND) return TOVA_E_OK;  // no annotations: an empty page node
    if (result != TOVA_E_OK) return result;
    self->fLinks.fLoadingPage = page;
    self->fLinks.fAnnotIterator = iterator;
    self->fLinks.fLoadingPageNode = node;
    return TOVA_E_OK;
}

int32_t TPDFLink_LoadStep(TPDFUtil* self, int32_t page, uint32_t deadline)
{
    TPDFLinks* links = &self->fLinks;
    if (links->fLoadingPage < 0 || page != links->fLoadingPage || !links->fAnnotIterator) return TOVA_E_GENERIC;
    while (!TDocJoin_AnnotIteratorAtEnd(links->fAnnotIterator)) {
        if (TDocJoin_AnnotIteratorIsLink(links->fAnnotIterator)) {
            TRect rect{};
            const int32_t read = TDocJoin_AnnotIteratorRect(links->fAnnotIterator, &rect);
            if (read != TOVA_E_OK) return read;
            const tova_pix link = NewNode(self, &rect, int32_t(sizeof rect));
            if (!link) return TOVA_E_NOMEM;
            TTree_ChainChildBefore(Tree(self), links->fLoadingPageNode, tova_pix_nil, link);
        }
        const int32_t next = TDocJoin_AnnotIteratorNext(links->fAnnotIterator);
        if (next != TOVA_E_OK) return next;
        if (int32_t(tovaGetTickCountPeer() - deadline) > 0) return TOVA_E_WOULDBLOCK;
    }
    return TOVA_E_OK;
}

int32_t TPDFLink_EndLoad(TPDFUtil* self)
{
    TPDFLinks* links = &self->fLinks;
    const tova_bool loading = links->fLoadingPage >= 0;
    TDocJoin_AnnotIteratorDelete(links->fAnnotIterator);
    links->fAnnotIterator = nullptr;
    links->fLoadingPage = -1;
    links->fLoadingPageNode = tova_pix_nil;
    return loading ? TOVA_E_OK : TOVA_E_GENERIC;
}

void TPDFLink_Finalize(TPDFUtil* self)
{
    (void)TPDFLink_EndLoad(self);
    TPDFLinks* links = &self->fLinks;
    if (links->fTreeReady) {
        TTree_Reset(&links->fTree);
        TMemNode_Done(&links->fTree.fBag.fNode);
    }
    *links = TPDFLinks{};
    links->fLoadingPage = -1;
}

void TPDFLink_PresetMode(TPDFUtil* self, int32_t mode) { self->fLinkMode = mode; }

int32_t TPDFLink_SetMode(TPDFUtil* self, int32_t mode)
{
    self->fLinkMode = mode;
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
    if (mode == TOVA_PDFLINK_MODE_LINK) {
        const tova_pix kept = self->fLinks.fSelectedLink;
        const tova_bool visible = kept && PageVisible(self, TTree_Parent(Tree(self), kept)) && Wanted(self, kept, nullptr);
        if (!visible) Select(self, NextVisible(self, tova_pix_nil, nullptr));
    }
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

void TPDFLink_MoveSelection(TPDFUtil* self, int32_t direction)
{
    const tova_pix selected = self->fLinks.fSelectedLink;
    if (!selected) {
        Select(self, NextVisible(self, tova_pix_nil, nullptr));
        return;
    }
    const tova_pix next =
        direction == TOVA_PDFLINK_PREVIOUS ? PrevVisible(self, selected) : NextVisible(self, selected, nullptr);
    if (next) Select(self, next);
}

void TPDFLink_Neighbours(TPDFUtil* self, tova_bool* out_previous, tova_bool* out_next)
{
    const tova_pix selected = self->fLinks.fSelectedLink;
    *out_previous = selected && PrevVisible(self, selected);
    *out_next = selected && NextVisible(self, selected, nullptr);
}

int32_t TPDFLink_SelectAt(TPDFUtil* self, int32_t x, int32_t y)
{
    const TRect probe{x + self->fPosX, y + self->fPosY, 1, 1};
    const tova_pix link = NextVisible(self, tova_pix_nil, &probe);
    if (!link) return TOVA_E_NOTFOUND;
    Select(self, link);
    return TOVA_E_OK;
}

tova_bool TPDFLink_AnyVisible(TPDFUtil* self) { return NextVisible(self, tova_pix_nil, nullptr) != tova_pix_nil; }

int32_t TPDFLink_FollowAt(TPDFUtil* self, int32_t x, int32_t y)
{
    tova_pix link = tova_pix_nil;
    int32_t lx = 0, ly = 0;
    const int32_t found = LinkAt(self, x, y, &link, &lx, &ly);
    if (found != TOVA_E_OK) return found;
    ScheduleAction(self, PageOf(self, TTree_Parent(Tree(self), link)), lx, ly);
    return TOVA_E_OK;
}

int32_t TPDFLink_FollowSelected(TPDFUtil* self)
{
    const tova_pix link = self->fLinks.fSelectedLink;
    if (!link) return TOVA_E_GENERIC;
    const TRect rect = RectOf(self, link);
    ScheduleAction(self, PageOf(self, TTree_Parent(Tree(self), link)), rect.fX + rect.fWidth / 2,
                   rect.fY + rect.fHeight / 2);
    return TOVA_E_OK;
}

int32_t TPDFLink_ContentsAt(TPDFUtil* self, int32_t x, int32_t y, int32_t flag, TString* out_text)
{
    *out_text = TString{};
    tova_pix link = tova_pix_nil;
    int32_t lx = 0, ly = 0;
    const int32_t found = LinkAt(self, x, y, &link, &lx, &ly);
    if (found != TOVA_E_OK) return found;
    TDocJoinAnnotInfo info{0, tova_vhandle_nil, -1};
    const int32_t result = TDocJoin_AnnotInfoAt(self->fDoc, PageOf(self, TTree_Parent(Tree(self), link)), lx, ly, flag, &info);
    *out_text = info.fText;
    return result;
}

int32_t TPDFLink_Perform(TPDFUtil* self)
{
    self->fFlag &= ~TOVA_PDFUTIL_ABORT_ACTION;
    const int32_t result = TDocJoin_FollowLinkAt(self->fDoc, self->fLinkDestPage, self->fLinkDestX, self->fLinkDestY);
    if (self->fFlag & TOVA_PDFUTIL_ABORT_ACTION) {
        (void)TPDFUtil_NotifyCode(self, TOVA_PDFMES_NOTIFY_ABORT_ACTION);
        self->fFlag &= ~TOVA_PDFUTIL_PENDING_DESTINATION;
        return TOVA_E_GENERIC;
    }
    switch (result) {
    case TOVA_E_OK:
        self->fFlag &= ~TOVA_PDFUTIL_PENDING_DESTINATION;
        return result;
    case TOVA_E_WOULDBLOCK:
    case TOVA_E_IOSLEEP:
        return result;
    case TOVA_E_INVAL:
        self->fFlag &= ~TOVA_PDFUTIL_PENDING_DESTINATION;
        (void)TPDFUtil_NotifyCode(self, TOVA_PDFMES_LINK_FAILED);
        return result;
    default:
        // A request went out in this step: the action waits for its bytes.
        if (self->fFlag & TOVA_PDFUTIL_REQUEST_SENT) return TOVA_E_IOSLEEP;
        self->fFlag &= ~TOVA_PDFUTIL_PENDING_DESTINATION;
        return result;
    }
}

tova_bool TPDFLink_SelectedRect(TPDFUtil* self, TRect* out_rect)
{
    *out_rect = TRect{};
    if (!self->fLinks.fSelectedLink) return tova_false;
    *out_rect = RectOf(self, self->fLinks.fSelectedLink);
    return tova_true;
}

int32_t TPDFLink_Paint(TPDFUtil* self, void* context, const TRect* dirty)
{
    tovaDebugPrintfPeer("paintannot\n");
    for (tova_pix page = FirstPage(self); page; page = TTree_Next(Tree(self), page)) {
        if (!PageVisible(self, page)) continue;
        for (tova_pix link = TTree_FirstChild(Tree(self), page); link; link = TTree_Next(Tree(self), link)) {
            const TRect frame = ToPane(self, RectOf(self, link));
            if (!Meets(frame, *dirty)) continue;
            TRect inner = frame;
            TRect_Inset(&inner, 1, 1);
            TRect strips[4];
            const int32_t count = TRect_SubRect(&frame, &inner, strips);
            const uint32_t colour = link == self->fLinks.fSelectedLink ? kSelectedColour : kLinkColour;
            for (int32_t i = 0; i < count; ++i) {
                TRect clipped{};
                if (TRect_IntersectRect(&strips[i], dirty, &clipped))
                    (void)TNPNFunc_FillRect(self->fNPP, intptr_t(context), 0, &clipped, colour);
            }
        }
    }
    return TOVA_E_OK;
}

int32_t TPDFLink_PointerDown(TPDFUtil* self, int32_t x, int32_t y)
{
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
    if (TPDFCompo_HitTest(self, x, y) == TOVA_E_OK) return TOVA_E_OK;
    TPDFPointer* p = &self->fPointer;
    switch (self->fLinkMode) {
    case TOVA_PDFLINK_MODE_PAN:
        *p = TPDFPointer{x, y, self->fPosX, self->fPosY, p->fStartScale};
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
        return TOVA_E_OK;
    case TOVA_PDFLINK_MODE_ZOOM:
        *p = TPDFPointer{x, y, p->fStartViewX, p->fStartViewY, TPDFUtil_ScalePercent(self)};
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
        return TOVA_E_OK;
    case TOVA_PDFLINK_MODE_TEXT: {
        const int32_t ready = TPDFUtil_IsReadyForSearch(self);
        if (ready < 0) return ready;
        return ready ? TPDFUtil_SelectStart(self, x, y) : TPDFUtil_RequestNavigation(self);
    }
    default:
        return TOVA_E_NOTFOUND;
    }
}

int32_t TPDFLink_PointerMove(TPDFUtil* self, int32_t x, int32_t y)
{
    const tova_bool pending = (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING) != 0;
    const TPDFPointer* p = &self->fPointer;
    switch (self->fLinkMode) {
    case TOVA_PDFLINK_MODE_PAN:
        if (pending) {
            TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_X | TOVA_PDFUTIL_VIEW_Y, p->fStartViewX + p->fStartX - x, p->fStartViewY + p->fStartY - y);
            TPDFUtil_Schedule(self);
        }
        return TOVA_E_OK;
    case TOVA_PDFLINK_MODE_LINK:
        return TPDFLink_SelectAt(self, x - self->fEmbedRect.fX, y - self->fEmbedRect.fY);
    case TOVA_PDFLINK_MODE_TEXT:
        return TPDFUtil_HasSelection(self) ? TPDFUtil_SelectTo(self, x, y) : TOVA_E_OK;
    case TOVA_PDFLINK_MODE_ZOOM:
        return pending ? TPDFUtil_ChangeScale(self, p->fStartScale + p->fStartY - y) : TOVA_E_OK;
    default:
        return TOVA_E_OK;
    }
}

int32_t TPDFLink_PointerUp(TPDFUtil* self, int32_t x, int32_t y)
{
    int32_t result = TOVA_E_OK;
    if (self->fLinkMode == TOVA_PDFLINK_MODE_PAN || self->fLinkMode == TOVA_PDFLINK_MODE_LINK)
        result = TPDFLink_FollowAt(self, x, y);
    else if (self->fLinkMode == TOVA_PDFLINK_MODE_TEXT && TPDFUtil_HasSelection(self))
        result = TPDFUtil_EndSelection(self);
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
    return result;
}

}  // namespace tova2
