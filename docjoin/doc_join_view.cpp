// PDF glue library: the document view: device, zoom, rotation, layout, paging, notices, links, text and search.
//
// The view speaks the kernel's integers, percents and degrees and hands the
// kit's page view 64-bit page-view coordinates and 16.16 numbers. Every kit
// call runs inside an error guard: no kit error leaves an export.
#include "docjoin/doc_join_private.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kMinScaleDefault = static_cast<double>(0.02f);

int32_t Low32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

fz_context* Fz(CDocJoinView* v) {
    return v->fContext->fFz;
}

int32_t Send(CDocJoinView* v, TDocJoinWord* record) {
    return DocJoin_SendSideEffect(v->m_glue, record);
}

void Send2(CDocJoinView* v, int32_t kind, TDocJoinWord a) {
    TDocJoinWord record[2] = {kind, a};
    Send(v, record);
}

// ---- Host pixel map ----------------------------------------------------------------------------

void DropHostMap(CDocJoinView* v) {
    if (v->fHostMapLive) {
        TDocJoinWord record[4] = {TOVA_PDF_SIDEEFFECT_DELETEPIXELMAP, 0, reinterpret_cast<TDocJoinWord>(&v->fHostMap), 0};
        Send(v, record);
        v->fHostMapLive = 0;
    }
}

// Mirrors the kit's buffer into the host's pixel map, made anew when the size changes.
void CopyToHost(CDocJoinView* v) {
    fz_pixmap* pix = v->m_pageView != nullptr ? KitPageView_Buffer(v->m_pageView) : nullptr;
    if (pix == nullptr) {
        return;
    }
    if (!v->fHostMapLive || v->fHostMapW != pix->w || v->fHostMapH != pix->h) {
        DropHostMap(v);
        TDocJoinRect rect = {0, 0, pix->w, pix->h};
        TDocJoinWord record[6] = {TOVA_PDF_SIDEEFFECT_NEWPIXELMAP, 0, reinterpret_cast<TDocJoinWord>(&rect),
                                  reinterpret_cast<TDocJoinWord>(&v->fHostMap), 0, TDOCJOIN_PIXELTYPE_32};
        Send(v, record);
        if (record[1] != 0) {
            return;
        }
        v->fHostMapLive = 1;
        v->fHostMapW = pix->w;
        v->fHostMapH = pix->h;
        v->fHostRowBytes = static_cast<int32_t>(record[4]);
        v->fHostType = static_cast<int32_t>(record[5]);
    }
    for (int32_t y = 0; y < pix->h; y++) {
        uint8_t* row = TPDFStub_PixelMapLockPixel(&v->fHostMap, 0, y);
        if (row == nullptr) {
            continue;
        }
        const uint8_t* src = pix->samples + static_cast<ptrdiff_t>(y) * pix->stride;
        for (int32_t x = 0; x < pix->w; x++, src += 3) {
            uint32_t r = src[0], g = src[1], b = src[2];
            if (v->fHostType == TDOCJOIN_PIXELTYPE_565) {
                auto p = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                memcpy(row + x * 2, &p, 2);
            } else if (v->fHostType == TDOCJOIN_PIXELTYPE_555) {
                auto p = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                memcpy(row + x * 2, &p, 2);
            } else {
                uint32_t p = 0xFF000000u | (r << 16) | (g << 8) | b;
                memcpy(row + x * 4, &p, 4);
            }
        }
        TPDFStub_PixelMapUnlockPixel(&v->fHostMap);
    }
}

// ---- Kit callbacks -------------------------------------------------------------------------------

void OnDrawingStarted(void* user) {
    Send2(static_cast<CDocJoinView*>(user), TOVA_PDF_SIDEEFFECT_PROGRESS, 2);
}

void OnDrawingFinished(void* user) {
    auto* v = static_cast<CDocJoinView*>(user);
    CopyToHost(v);
    int32_t first = TDocJoin_GetFirstVisiblePage(v->m_glue);
    int32_t last = TDocJoin_GetLastVisiblePage(v->m_glue);
    int32_t* flags = nullptr;
    if (last - first + 1 >= 1) {
        size_t bytes = sizeof(int32_t) * static_cast<size_t>(last - first + 1);
        flags = static_cast<int32_t*>(TPDFStub_MemoryAllocate(bytes));
        if (flags != nullptr) {
            TPDFStub_MemSet(flags, 0, static_cast<int32_t>(bytes));
            CDocJoinDoc* doc = v->m_glue->fDoc;
            for (int32_t page = first; page <= last; page++) {
                flags[page - first] = !doc->fLinearised || doc->fLocalFile || CDocJoinDoc_PageHeld(doc, page) ? 1 : 0;
            }
        }
    }
    TDocJoinWord record[5] = {TOVA_PDF_SIDEEFFECT_PROGRESS, 3, first, last, reinterpret_cast<TDocJoinWord>(flags)};
    Send(v, record);
    if (flags != nullptr) {
        TPDFStub_MemoryFree(flags);
    }
}

void OnGeometryChanged(void* user, const KitRect64* extent_in, const KitRect64* aperture_in) {
    auto* v = static_cast<CDocJoinView*>(user);
    KitRect64 extent = *extent_in, ap = *aperture_in;
    int64_t ox = extent.x0, oy = extent.y0;
    extent = KitRect64{0, 0, extent.x1 - ox, extent.y1 - oy};
    ap = KitRect64{ap.x0 - ox, ap.y0 - oy, ap.x1 - ox, ap.y1 - oy};
    int64_t fx = (extent.x1 + 2147483647) / 2147483647;
    int64_t fy = (extent.y1 + 2147483647) / 2147483647;
    fx = fx < 1 ? 1 : fx;
    fy = fy < 1 ? 1 : fy;
    TDocJoinRect e, a;
    TPDFStub_RectSetXYXY(&e, static_cast<int32_t>(extent.x0 / fx), static_cast<int32_t>(extent.y0 / fy),
                         static_cast<int32_t>(extent.x1 / fx), static_cast<int32_t>(extent.y1 / fy));
    TPDFStub_RectSetXYXY(&a, static_cast<int32_t>(ap.x0 / fx), static_cast<int32_t>(ap.y0 / fy),
                         static_cast<int32_t>(ap.x1 / fx), static_cast<int32_t>(ap.y1 / fy));
    a.x = a.x > 2147483646 ? 2147483646 : a.x;
    a.y = a.y > 2147483646 ? 2147483646 : a.y;
    a.width = a.width < 1 ? 1 : a.width;
    a.height = a.height < 1 ? 1 : a.height;
    TDocJoinRect page_rect = {0, 0, 0, 0};
    if (!TDocJoin_GetPageViewRectangleForPage(v->m_glue, TDocJoin_GetFirstVisiblePage(v->m_glue), &page_rect)) {
        return;
    }
    int32_t scale = TDocJoin_Scale(v->m_glue);
    TDocJoinWord record[16] = {TOVA_PDF_SIDEEFFECT_VIEW, 3, TDocJoin_CurrentPage(v->m_glue), scale,
                               a.x, a.y, a.width, a.height, e.x, e.y, e.width, e.height,
                               page_rect.x, page_rect.y, page_rect.width, page_rect.height};
    Send(v, record);
    v->m_scale = TDocJoin_Scale(v->m_glue) / 100.0;
    v->m_extentWidth = e.width > v->m_deviceWidth ? e.width : v->m_deviceWidth;
    v->m_extentHeight = e.height > v->m_deviceHeight ? e.height : v->m_deviceHeight;
}

void OnZoomChanged(void* user, int32_t page, int32_t scale_fixed) {
    auto* v = static_cast<CDocJoinView*>(user);
    TDocJoinWord record[4] = {TOVA_PDF_SIDEEFFECT_VIEW, 4, page, static_cast<TDocJoinWord>(static_cast<int64_t>(scale_fixed) * 100 / 65536)};
    Send(v, record);
    v->m_scale = scale_fixed / 65536.0;
    CDocJoinView_ResetMissingData(v);
}

void OnDestinationReached(void* user) {
    Send2(static_cast<CDocJoinView*>(user), TOVA_PDF_SIDEEFFECT_RESULT, 0);
}

void OnLinksInApertureChanged(void* user) {
    auto* v = static_cast<CDocJoinView*>(user);
    v->m_linkInAperture = v->m_pageView != nullptr && KitPageView_LinkInAperture(v->m_pageView) ? 1 : 0;
}

void OnLinkSelectionChanged(void* user) {
    auto* v = static_cast<CDocJoinView*>(user);
    if (v->m_pageView != nullptr) {
        KitPageView_LinkFlags(v->m_pageView, &v->m_canSelectLink, &v->m_canSelectNextLink);
    }
}

int32_t ErrorCode(const char* domain, int32_t code) {
    if (TPDFStub_StrCmp(domain, kKitRuntime) == 0) {
        return code == 0 ? -6 : (code == 2 ? -8 : -1);
    }
    if (TPDFStub_StrCmp(domain, "PDFViewer") == 0 && code == 1) {
        return -20;
    }
    return -1;
}

void ReportError(void* user, int32_t report, const char* domain, int32_t code) {
    auto* v = static_cast<CDocJoinView*>(user);
    if (report == 1) {
        Send2(v, TOVA_PDF_SIDEEFFECT_RESULT, ErrorCode(domain, code));
    }
    TPDFStub_Print("CDocJoinView::ReportError %s", domain);
    CDocJoinView_ResetMissingData(v);
}

// Engine notices by (type, kind); kind -1 stands for any kind of the type.
struct NoticeRow {
    int32_t fType, fKind, fCategory, fCode;
};
constexpr NoticeRow kNotices[] = {
    {0, -1, 0, 1}, {1, 0, 1, 3}, {1, 2, 1, 2}, {1, -1, 1, 4}, {2, 0, 2, 5}, {2, 1, 2, 6}, {2, -1, 2, 7},
    {3, 0, 3, 8}, {3, 1, 3, 9}, {3, 2, 3, 11}, {3, 3, 3, 12}, {3, -1, 3, 13}, {4, 2, 4, 14}, {4, 3, 4, 15},
    {4, -1, 4, 16},
};

void FollowURI(void* user, const char* uri) {
    CDocJoinDoc_FollowURI(static_cast<CDocJoinView*>(user)->m_glue->fDoc, uri);
}

void FollowRemote(void* user) {
    CDocJoinDoc_FollowRemote(static_cast<CDocJoinView*>(user)->m_glue->fDoc);
}

// Page points cross the interface in the page's PDF space; the kit works in
// its page space (top-left origin).
fz_point ToPdf(CDocJoinView* v, int32_t page, fz_point point) {
    return fz_transform_point(point, fz_invert_matrix(KitPageView_PdfMatrix(v->m_pageView, page)));
}

fz_point FromPdf(CDocJoinView* v, int32_t page, fz_point point) {
    return fz_transform_point(point, KitPageView_PdfMatrix(v->m_pageView, page));
}

bool ValidPage(CDocJoinView* v) {
    return TDocJoin_DisplayingValidPage(v->m_glue) != 0;
}

// ---- Search callbacks --------------------------------------------------------------------------

bool SearchPageFilter(void* user, int32_t page) {
    auto* s = static_cast<CDocJoinSearcher*>(user);
    return s->fFirstPage <= page && page <= s->fLastPage;
}

void SearchSend(CDocJoinSearcher* s, int32_t code) {
    TDocJoinWord record[2] = {TOVA_PDF_SIDEEFFECT_SEARCH, code};
    DocJoin_SendSideEffect(s->fHandle, record);
}

void SearchHit(void* user, KitTextPos first, KitTextPos last) {
    auto* s = static_cast<CDocJoinSearcher*>(user);
    CDocJoinView* v = s->fHandle->fView;
    if (v->m_pageView == nullptr) {
        return;
    }
    KitPageView_ClearSelection(v->m_pageView);
    KitPageView_SetSelection(v->m_pageView, first, last);
    fz_context* ctx = Fz(v);
    fz_try(ctx) {
        KitPageView_SetCurrentPage(v->m_pageView, first.fPage);
        KitPageView_ScrollToPageRect(v->m_pageView, first.fPage, KitPageView_TextBox(v->m_pageView, first, last));
    }
    fz_catch(ctx) {
    }
    s->fRestart = 0;
    SearchSend(s, 0);
}

void SearchError(void* user) {
    auto* s = static_cast<CDocJoinSearcher*>(user);
    CDocJoinView* v = s->fHandle->fView;
    if (v->m_pageView == nullptr) {
        return;
    }
    KitPageView_ClearSelection(v->m_pageView);
    s->fRestart = 1;
    SearchSend(s, -1);
}

void SearchFinished(void* user) {
    auto* s = static_cast<CDocJoinSearcher*>(user);
    if (s->fHandle->fView->m_pageView == nullptr) {
        return;
    }
    SearchSend(s, s->fRestart ? -5 : -9);
}

void DropSearch(CDocJoinView* v) {
    KitSearch_Delete(v->m_searcher.fTask);
    v->m_searcher.fTask = nullptr;
}

}  // namespace

// ---- The view object -----------------------------------------------------------------------------

CDocJoinView* CDocJoinView_New(TDocJoin* h) {
    auto* v = static_cast<CDocJoinView*>(TPDFStub_MemoryAllocate(sizeof(CDocJoinView)));
    if (v == nullptr) {
        return nullptr;
    }
    TPDFStub_MemSet(v, 0, sizeof(CDocJoinView));
    v->m_minScale = kMinScaleDefault;
    v->m_maxScale = 10.0;
    v->m_scale = 1.0;
    v->fContext = DocJoin_Context(h);
    v->m_glue = h;
    v->m_searcher.fContext = v->fContext;
    v->m_searcher.fHandle = h;
    v->m_searcher.fRestart = 1;
    return v;
}

void CDocJoinView_Delete(CDocJoinView* v) {
    if (v == nullptr) {
        return;
    }
    DropSearch(v);
    CDocJoinView_DetachDocument(v);
    TPDFStub_MemoryFree(v);
}

void CDocJoinView_AttachDocument(CDocJoinView* v, fz_document* doc) {
    if (doc == v->m_document && v->m_pageView != nullptr) {
        return;
    }
    KitPageViewClient client = {v, OnDrawingStarted, OnDrawingFinished, OnGeometryChanged, OnZoomChanged,
                                OnDestinationReached, OnLinksInApertureChanged, OnLinkSelectionChanged,
                                ReportError, FollowURI, FollowRemote};
    KitPageView* view = doc != nullptr ? KitPageView_New(v->fContext, doc, &client, v->m_deviceWidth, v->m_deviceHeight) : nullptr;
    CDocJoinView_DetachDocument(v);
    v->m_pageView = view;
    if (view != nullptr && v->m_glue->fGluePref != nullptr) {
        KitPageView_SetDrawingOption(view, v->m_glue->fGluePref->fWords[1]);
    }
    v->m_document = doc;
    v->m_docAttached = 1;
    Send2(v, TOVA_PDF_SIDEEFFECT_VIEW, 0);
    (void)DocJoinView_ApplyPageViewState(v, &v->m_savedState, true);
    if (view != nullptr) {
        KitPageView_Invalidate(view);
    }
}

void CDocJoinView_DetachDocument(CDocJoinView* v) {
    DropSearch(v);
    if (v->m_pageView != nullptr) {
        fz_context* ctx = Fz(v);
        fz_try(ctx) {
            KitPageView_Delete(v->m_pageView);
        }
        fz_catch(ctx) {
        }
    }
    DropHostMap(v);
    v->m_pageView = nullptr;
    v->m_document = nullptr;
    v->m_docAttached = 0;
}

void CDocJoinView_ForwardNotice(CDocJoinView* v, int32_t flag, int32_t type, int32_t kind) {
    TDocJoin* h = v->m_glue;
    if (h->fNotifyProc == nullptr || flag != 0) {
        return;
    }
    int32_t category = 6, code = 20;
    for (const NoticeRow& row : kNotices) {
        if (row.fType == type && (row.fKind == kind || row.fKind == -1)) {
            category = row.fCategory;
            code = row.fCode;
            break;
        }
    }
    h->fNotifyProc(h->fNotifyUser, 0, category, code);
}

void CDocJoinView_ReportError(CDocJoinView* v, int32_t report, const char* domain, int32_t code) {
    ReportError(v, report, domain, code);
}

void CDocJoinView_MarkReopenPending(CDocJoinView* v) {
    v->m_reopenPending = 1;
}

int32_t CDocJoinView_ReopenIfNeeded(CDocJoinView* v) {
    if (!v->m_reopenPending) {
        return 0;
    }
    v->m_reopenPending = 0;
    CDocJoinDoc_Reopen(v->m_glue->fDoc);
    return 1;
}

void CDocJoinView_ResetMissingData(CDocJoinView* v) {
    // The kit keeps no record of missing bytes beyond its waiting tasks:
    // drawing again asks for whatever is still missing.
    if (v->m_pageView != nullptr) {
        KitPageView_Invalidate(v->m_pageView);
    }
}

namespace {

int32_t SetZoom(CDocJoinView* v, int32_t percent, int32_t zoom_type, bool keep) {
    CDocJoinView_ReopenIfNeeded(v);
    if (!keep) {
        if (percent < 0) {
            v->m_scale = v->m_minScale;
        } else {
            double s = percent / 100.0;
            s = s < v->m_minScale ? v->m_minScale : s;
            s = s > v->m_maxScale ? v->m_maxScale : s;
            v->m_scale = s;
        }
    }
    static const int32_t kZoomTypes[] = {0, 1, 2, 3, 0, 0, 3};
    v->m_zoomType = zoom_type >= 0 && zoom_type <= 6 ? kZoomTypes[zoom_type] : 0;
    fz_context* ctx = Fz(v);
    int32_t result = 0;
    fz_try(ctx) {
        if (ValidPage(v)) {
            KitPageView_SetZoom(v->m_pageView, v->m_zoomType, Kit_ToFixed(v->m_scale));
            result = 1;
        }
    }
    fz_catch(ctx) {
        result = 0;
    }
    return result;
}

int32_t MapLayout(int32_t mode) {
    return mode >= 0 && mode <= 4 ? mode : (mode == 5 ? 4 : 0);
}

int32_t MapPlacement(int32_t placement) {
    static const int32_t kPlacements[] = {0, 0, 4, 0, 1, 2, 3};
    return placement >= 0 && placement <= 6 ? kPlacements[placement] : 0;
}

}  // namespace

int32_t DocJoinView_ApplyPageViewState(CDocJoinView* v, const TDocJoinPageViewState* state, bool prefetch) {
    fz_context* ctx = Fz(v);
    int32_t result = 0;
    fz_try(ctx) {
        CDocJoinView_ResetMissingData(v);
        if (v->m_pageView != nullptr) {
            KitPageView_HoldNotices(v->m_pageView, true);
        }
        int32_t flags = state->fFlags;
        if (flags & 1) {
            TDocJoin_SetLayoutMode(v->m_glue, state->fLayout);
        }
        if ((flags & 6) == 6) {
            SetZoom(v, state->fScale, state->fZoomType, false);
        } else if (flags & 2) {
            SetZoom(v, -1, state->fZoomType, true);
        } else if (flags & 4) {
            SetZoom(v, state->fScale, -1, false);
        }
        if (flags & 8) {
            TDocJoin_SetRotation(v->m_glue, state->fRotation);
        }
        if (v->m_pageView != nullptr) {
            KitPageView_HoldNotices(v->m_pageView, false);
            fz_point point = {static_cast<float>(state->fX), static_cast<float>(state->fY)};
            if ((flags & 0x70) == 0x70 && state->fPage >= 0) {
                if (prefetch) {
                    (void)KitPageView_PageBox(v->m_pageView, state->fPage);
                }
                KitPageView_SetCurrentPage(v->m_pageView, state->fPage);
                KitPageView_ScrollToPagePoint(v->m_pageView, state->fPage, FromPdf(v, state->fPage, point),
                                              MapPlacement(state->fPlacement));
            } else if ((flags & 0x10) && state->fPage >= 0) {
                KitPageView_SetCurrentPage(v->m_pageView, state->fPage);
            }
        }
    }
    fz_catch(ctx) {
        result = -1;
    }
    return result;
}

// ---- Exports ----------------------------------------------------------------------------------------

#define VIEW_GUARD(fail)                 \
    CDocJoinView* v = h->fView;          \
    fz_context* ctx = Fz(v);             \
    (void)ctx;                           \
    if (v->m_pageView == nullptr) {      \
        return fail;                     \
    }

extern "C" {

void TDocJoin_SetDeviceSize(TDocJoin* h, int32_t width, int32_t height) {
    CDocJoinView* v = h->fView;
    v->m_deviceWidth = width;
    v->m_deviceHeight = height;
    v->m_deviceSize[0] = width;
    v->m_deviceSize[1] = height;
    CDocJoinView_ReopenIfNeeded(v);
    if (v->m_pageView != nullptr) {
        fz_context* ctx = Fz(v);
        fz_try(ctx) {
            KitPageView_SetDeviceSize(v->m_pageView, width, height);
        }
        fz_catch(ctx) {
        }
        DocJoin_RunFor(h, 200);
    }
}

void TDocJoin_DeviceSize(TDocJoin* h, int32_t* width, int32_t* height) {
    if (width != nullptr) {
        *width = h->fView->m_deviceWidth;
    }
    if (height != nullptr) {
        *height = h->fView->m_deviceHeight;
    }
}

void TDocJoin_DevicePageSize(TDocJoin* h, int32_t* width, int32_t* height) {
    CDocJoinView* v = h->fView;
    int32_t w = v->m_extentWidth, ht = v->m_extentHeight;
    if (v->m_pageView != nullptr) {
        KitRect64 e = KitPageView_Extent(v->m_pageView);
        w = static_cast<int32_t>(e.x1 - e.x0);
        ht = static_cast<int32_t>(e.y1 - e.y0);
    }
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = ht;
    }
}

int32_t TDocJoin_DevicePageRect(TDocJoin* h, TDocJoinRect* out) {
    return TDocJoin_GetPageViewRectangleForPage(h, TDocJoin_GetMostVisiblePage(h), out);
}

void TDocJoin_SetGutterSize(TDocJoin* h, int32_t gutter) {
    h->fView->m_gutterSize = gutter;
}

int32_t TDocJoin_GutterSize(TDocJoin* h) {
    return h->fView->m_gutterSize;
}

void* TDocJoin_GetBufferPtr(TDocJoin* h, TDocJoinRect* out) {
    VIEW_GUARD(nullptr)
    if (!v->fHostMapLive) {
        return nullptr;
    }
    if (out != nullptr) {
        TPDFStub_RectSetXYXY(out, 0, 0, v->fHostMapW, v->fHostMapH);
    }
    return &v->fHostMap;
}

int32_t TDocJoin_SavePageViewState(TDocJoin* h, int32_t placement, int32_t x, int32_t y, TDocJoinPageViewState* out) {
    if (out == nullptr) {
        return 0;
    }
    VIEW_GUARD(0)
    int32_t result = 0;
    fz_try(ctx) {
        out->fLayout = TDocJoin_LayoutMode(h);
        out->fZoomType = TDocJoin_ZoomType(h);
        out->fScale = TDocJoin_Scale(h);
        out->fRotation = TDocJoin_Rotation(h);
        int32_t page = 0;
        fz_point point = {0, 0};
        if (KitPageView_FindPage(v->m_pageView, x, y, &page, &point)) {
            point = ToPdf(v, page, point);
            out->fPage = page;
            out->fX = Kit_ToFixed(point.x) / 65536.0;
            out->fY = Kit_ToFixed(point.y) / 65536.0;
        }
        out->fPlacement = placement;
        out->fFlags = 127;
    }
    fz_catch(ctx) {
        result = -1;
    }
    return result;
}

int32_t TDocJoin_RestorePageViewState(TDocJoin* h, const TDocJoinPageViewState* state, int32_t keep) {
    if (state == nullptr) {
        return -1;
    }
    CDocJoinView* v = h->fView;
    if (keep) {
        memcpy(&v->m_savedState, state, sizeof(TDocJoinPageViewState));
        return 0;
    }
    if (v->m_pageView == nullptr) {
        return 0;
    }
    return DocJoinView_ApplyPageViewState(v, state, false);
}

int32_t TDocJoin_SavePendingPosition(TDocJoin* h) {
    VIEW_GUARD(0)
    int32_t page = 0;
    fz_point point = {0, 0};
    if (!KitPageView_FindPage(v->m_pageView, v->m_position[0] + v->m_deviceSize[0] / 2, v->m_position[1] + v->m_deviceSize[1] / 2,
                              &page, &point)) {
        return -1;
    }
    point = ToPdf(v, page, point);
    v->m_pendingPage = page;
    v->m_pendingPoint[0] = Kit_ToFixed(point.x);
    v->m_pendingPoint[1] = Kit_ToFixed(point.y);
    return 0;
}

int32_t TDocJoin_RestorePendingPosition(TDocJoin* h) {
    VIEW_GUARD(0)
    int32_t result = 0;
    fz_try(ctx) {
        fz_point point = {v->m_pendingPoint[0] / 65536.0f, v->m_pendingPoint[1] / 65536.0f};
        KitPageView_SetCurrentPage(v->m_pageView, v->m_pendingPage);
        KitPageView_ScrollToPagePoint(v->m_pageView, v->m_pendingPage, FromPdf(v, v->m_pendingPage, point), KIT_PLACE_CENTRE);
    }
    fz_catch(ctx) {
        result = -1;
    }
    return result;
}

int32_t TDocJoin_SetPosition(TDocJoin* h, int32_t x, int32_t y) {
    CDocJoinView* v = h->fView;
    v->m_position[0] = x;
    v->m_position[1] = y;
    v->m_deviceSize[0] = v->m_deviceWidth;
    v->m_deviceSize[1] = v->m_deviceHeight;
    if (v->m_pageView == nullptr) {
        return -2;
    }
    KitRect64 ap = KitPageView_Aperture(v->m_pageView);
    if (ap.x0 != x || ap.y0 != y) {
        KitPageView_Scroll(v->m_pageView, x - ap.x0, y - ap.y0, false);
    }
    return 0;
}

void TDocJoin_GetPosition(TDocJoin* h, int32_t* x, int32_t* y) {
    if (x != nullptr) {
        *x = Low32(h->fView->m_position[0]);
    }
    if (y != nullptr) {
        *y = Low32(h->fView->m_position[1]);
    }
}

int32_t TDocJoin_DisplayingValidPage(TDocJoin* h) {
    CDocJoinView* v = h->fView;
    return v->m_docAttached && v->m_pageView != nullptr && KitPageView_WindowInDocument(v->m_pageView) ? 1 : 0;
}

int32_t TDocJoin_NumPages(TDocJoin* h) {
    VIEW_GUARD(-2)
    return KitPageView_PageCount(v->m_pageView);
}

int32_t TDocJoin_CurrentPage(TDocJoin* h) {
    if (!ValidPage(h->fView)) {
        return -1;
    }
    return KitPageView_CurrentPage(h->fView->m_pageView);
}

int32_t TDocJoin_GetMostVisiblePage(TDocJoin* h) {
    return TDocJoin_CurrentPage(h);
}

int32_t TDocJoin_GetFirstVisiblePage(TDocJoin* h) {
    return ValidPage(h->fView) ? KitPageView_FirstVisiblePage(h->fView->m_pageView) : -1;
}

int32_t TDocJoin_GetLastVisiblePage(TDocJoin* h) {
    return ValidPage(h->fView) ? KitPageView_LastVisiblePage(h->fView->m_pageView) : -1;
}

int32_t TDocJoin_SetCurrentPage(TDocJoin* h, int32_t page) {
    CDocJoinView_ReopenIfNeeded(h->fView);
    VIEW_GUARD(0)
    if (page < 0 || page >= TDocJoin_NumPages(h)) {
        return 0;
    }
    int32_t result = 1;
    fz_try(ctx) {
        KitPageView_SetCurrentPage(v->m_pageView, page);
    }
    fz_catch(ctx) {
        result = 0;
    }
    return result;
}

int32_t TDocJoin_SetLayoutMode(TDocJoin* h, int32_t mode) {
    VIEW_GUARD(0)
    v->m_layoutMode = mode;
    int32_t result = 1;
    fz_try(ctx) {
        KitPageView_SetLayoutMode(v->m_pageView, MapLayout(mode));
    }
    fz_catch(ctx) {
        result = 0;
    }
    return result;
}

int32_t TDocJoin_LayoutMode(TDocJoin* h) {
    return h->fView->m_layoutMode;
}

int32_t TDocJoin_SetScale(TDocJoin* h, int32_t percent) {
    return SetZoom(h->fView, percent, 0, false);
}

int32_t TDocJoin_SetZoomType(TDocJoin* h, int32_t type) {
    return SetZoom(h->fView, -1, type, true);
}

int32_t TDocJoin_ZoomType(TDocJoin* h) {
    return h->fView->m_zoomType;
}

int32_t TDocJoin_Scale(TDocJoin* h) {
    if (!ValidPage(h->fView)) {
        return 1;
    }
    return static_cast<int32_t>(KitPageView_Scale(h->fView->m_pageView) * 100.0 + 0.5);
}

void TDocJoin_SetMinMaxFixedScale(TDocJoin* h, int32_t minimum, int32_t maximum) {
    h->fView->m_minScale = minimum / 100.0;
    h->fView->m_maxScale = maximum / 100.0;
}

static void ZoomStep(TDocJoin* h, bool in) {
    CDocJoinView* v = h->fView;
    CDocJoinView_ReopenIfNeeded(v);
    if (!ValidPage(v)) {
        v->m_scale = 1.0;
        return;
    }
    fz_context* ctx = Fz(v);
    fz_try(ctx) {
        KitPageView_ZoomStep(v->m_pageView, in);
        v->m_scale = TDocJoin_Scale(h) / 100.0;
    }
    fz_catch(ctx) {
    }
}

void TDocJoin_ZoomIn(TDocJoin* h) {
    ZoomStep(h, true);
}

void TDocJoin_ZoomOut(TDocJoin* h) {
    ZoomStep(h, false);
}

void TDocJoin_SetRotation(TDocJoin* h, int32_t degrees) {
    CDocJoinView* v = h->fView;
    CDocJoinView_ReopenIfNeeded(v);
    if (!ValidPage(v)) {
        return;
    }
    fz_context* ctx = Fz(v);
    fz_try(ctx) {
        int32_t previous = v->m_rotation;
        v->m_rotation = degrees % 360;
        if (v->m_rotation < 0) {
            v->m_rotation += 360;
        }
        int32_t steps = (v->m_rotation - previous) / 90;
        for (int32_t i = 0; i < (steps < 0 ? -steps : steps); i++) {
            KitPageView_QuarterTurn(v->m_pageView, steps > 0);
        }
    }
    fz_catch(ctx) {
    }
}

int32_t TDocJoin_Rotation(TDocJoin* h) {
    return h->fView->m_rotation;
}

void TDocJoin_Refresh(TDocJoin* h) {
    CDocJoinView_ReopenIfNeeded(h->fView);
    if (h->fView->m_pageView != nullptr) {
        KitPageView_Invalidate(h->fView->m_pageView);
    }
}

void TDocJoin_ScreenDepthChanged(TDocJoin* h) {
    CDocJoinView* v = h->fView;
    CDocJoinView_ReopenIfNeeded(v);
    if (v->m_pageView != nullptr) {
        DropHostMap(v);
        KitPageView_Invalidate(v->m_pageView);
    }
}

int32_t TDocJoin_GetApertureInPageSpace(TDocJoin* h, int32_t page, TDocJoinRect* out) {
    VIEW_GUARD(0)
    KitRect64 ap = KitPageView_Aperture(v->m_pageView);
    KitRect64 pr;
    if (!KitPageView_PageRect(v->m_pageView, page, &pr)) {
        return 0;
    }
    int32_t p0 = 0, p1 = 0;
    fz_point a = {0, 0}, b = {0, 0};
    KitPageView_FindPage(v->m_pageView, ap.x0 > pr.x0 ? ap.x0 : pr.x0, ap.y0 > pr.y0 ? ap.y0 : pr.y0, &p0, &a);
    KitPageView_FindPage(v->m_pageView, ap.x1 < pr.x1 ? ap.x1 : pr.x1, ap.y1 < pr.y1 ? ap.y1 : pr.y1, &p1, &b);
    a = ToPdf(v, page, a);
    b = ToPdf(v, page, b);
    if (out != nullptr) {
        TPDFStub_RectSetXYXY(out, Kit_ToInt32(floorf(std::min(a.x, b.x))), Kit_ToInt32(floorf(std::min(a.y, b.y))),
                             Kit_ToInt32(floorf(std::max(a.x, b.x))), Kit_ToInt32(floorf(std::max(a.y, b.y))));
    }
    return 1;
}

int32_t TDocJoin_GetMinimumApertureSize(TDocJoin* h, int32_t* width, int32_t* height) {
    VIEW_GUARD(1)
    if (width != nullptr) {
        *width = v->m_deviceWidth;
    }
    if (height != nullptr) {
        *height = v->m_deviceHeight;
    }
    return 1;
}

int32_t TDocJoin_GetOffscreenOrigin(TDocJoin* h, int32_t* x, int32_t* y) {
    VIEW_GUARD(1)
    KitRect64 ap = KitPageView_Aperture(v->m_pageView);
    if (x != nullptr) {
        *x = Low32(ap.x0);
    }
    if (y != nullptr) {
        *y = Low32(ap.y0);
    }
    return 1;
}

int32_t TDocJoin_MapPageViewPointToPagePoint(TDocJoin* h, int32_t x, int32_t y, int32_t* page, double* px, double* py) {
    VIEW_GUARD(0)
    int32_t p = 0;
    fz_point point = {0, 0};
    if (!KitPageView_FindPage(v->m_pageView, x, y, &p, &point)) {
        return 0;
    }
    point = ToPdf(v, p, point);
    if (page != nullptr) {
        *page = p;
    }
    if (px != nullptr) {
        *px = Kit_ToFixed(point.x) / 65536.0;
    }
    if (py != nullptr) {
        *py = Kit_ToFixed(point.y) / 65536.0;
    }
    return 1;
}

int32_t TDocJoin_MapPagePointToPageViewPoint(TDocJoin* h, int32_t page, double px, double py, int32_t* x, int32_t* y) {
    VIEW_GUARD(0)
    int64_t vx = 0, vy = 0;
    int32_t result = 0;
    fz_try(ctx) {
        if (page >= 0 && page < KitPageView_PageCount(v->m_pageView) &&
            KitPageView_PageToView(v->m_pageView, page, FromPdf(v, page, fz_make_point(static_cast<float>(px), static_cast<float>(py))), &vx, &vy)) {
            result = 1;
        }
    }
    fz_catch(ctx) {
        result = 0;
    }
    if (result) {
        if (x != nullptr) {
            *x = Low32(vx);
        }
        if (y != nullptr) {
            *y = Low32(vy);
        }
    }
    return result;
}

int32_t TDocJoin_MapPageRectToPageViewRect(TDocJoin* h, int32_t page, const TDocJoinRect* in, TDocJoinRect* out) {
    VIEW_GUARD(0)
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (page < 0 || page >= KitPageView_PageCount(v->m_pageView) ||
        !KitPageView_PageToView(v->m_pageView, page, FromPdf(v, page, fz_make_point(static_cast<float>(in->x), static_cast<float>(in->y))), &x0, &y0) ||
        !KitPageView_PageToView(v->m_pageView, page,
                                FromPdf(v, page, fz_make_point(static_cast<float>(static_cast<int64_t>(in->x) + in->width),
                                                               static_cast<float>(static_cast<int64_t>(in->y) + in->height))),
                                &x1, &y1)) {
        return 0;
    }
    if (out != nullptr) {
        TPDFStub_RectSetXYXY(out, Low32(x0 < x1 ? x0 : x1), Low32(y0 < y1 ? y0 : y1), Low32(x0 < x1 ? x1 : x0), Low32(y0 < y1 ? y1 : y0));
    }
    return 1;
}

int32_t TDocJoin_GetPageViewRectangleForPage(TDocJoin* h, int32_t page, TDocJoinRect* out) {
    if (page < 0) {
        return 0;
    }
    VIEW_GUARD(0)
    if (page >= KitPageView_PageCount(v->m_pageView)) {
        return 0;
    }
    if (!KitPageView_PageInWindow(v->m_pageView, page)) {
        KitPageView_SetCurrentPage(v->m_pageView, page);
    }
    KitRect64 r;
    if (!KitPageView_PageRect(v->m_pageView, page, &r)) {
        return 0;
    }
    if (out != nullptr) {
        TPDFStub_RectSetXYXY(out, Low32(r.x0), Low32(r.y0), Low32(r.x1), Low32(r.y1));
    }
    return 1;
}

void TDocJoin_ScrollToPagePoint(TDocJoin* h, int32_t page, double x, double y, int32_t kind) {
    VIEW_GUARD()
    fz_try(ctx) {
        if (page >= 0 && page < KitPageView_PageCount(v->m_pageView)) {
            KitPageView_ScrollToPagePoint(v->m_pageView, page, FromPdf(v, page, fz_make_point(static_cast<float>(x), static_cast<float>(y))),
                                          kind == 2 ? KIT_PLACE_CENTRE : KIT_PLACE_TOP_LEFT);
        }
    }
    fz_catch(ctx) {
    }
}

void TDocJoin_PageSize(TDocJoin* h, int32_t page, int32_t* width, int32_t* height) {
    if (width != nullptr) {
        *width = 0;
    }
    if (height != nullptr) {
        *height = 0;
    }
    TDocJoinRect r = {0, 0, 0, 0};
    if (TDocJoin_GetPageViewRectangleForPage(h, page, &r)) {
        if (width != nullptr) {
            *width = r.width;
        }
        if (height != nullptr) {
            *height = r.height;
        }
    }
}

int32_t TDocJoin_DocPageSize(TDocJoin* h, int32_t page, int32_t* width, int32_t* height) {
    VIEW_GUARD(-2)
    fz_rect box = KitPageView_PageBox(v->m_pageView, page);
    if (width != nullptr) {
        *width = Kit_ToInt32(box.x1 - box.x0);
    }
    if (height != nullptr) {
        *height = Kit_ToInt32(box.y1 - box.y0);
    }
    return 0;
}

int32_t TDocJoin_DocPageCroppedBox(TDocJoin* h, int32_t page, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    VIEW_GUARD(-2)
    int32_t result = 0;
    fz_try(ctx) {
        pdf_page* p = pdf_page_from_fz_page(ctx, Kit_LoadPage(ctx, v->m_document, page));
        fz_rect box = fz_make_rect(0, 0, 612, 792);
        fz_try(ctx) {
            // Both boxes are often given once, on the page tree above the page.
            fz_rect crop = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, p->obj, PDF_NAME(CropBox)));
            if (fz_is_empty_rect(crop)) {
                crop = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, p->obj, PDF_NAME(MediaBox)));
            }
            if (!fz_is_empty_rect(crop)) {
                box = crop;
            }
        }
        fz_always(ctx) {
            fz_drop_page(ctx, &p->super);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
        if (x0 != nullptr) *x0 = Kit_ToInt32(box.x0);
        if (y0 != nullptr) *y0 = Kit_ToInt32(box.y0);
        if (x1 != nullptr) *x1 = Kit_ToInt32(box.x1);
        if (y1 != nullptr) *y1 = Kit_ToInt32(box.y1);
    }
    fz_catch(ctx) {
        result = -1;
    }
    return result;
}

int32_t TDocJoin_PageOriginalRotation(TDocJoin* h, int32_t page, int32_t* rotation) {
    VIEW_GUARD(-2)
    int32_t result = 0;
    fz_try(ctx) {
        pdf_page* p = pdf_page_from_fz_page(ctx, Kit_LoadPage(ctx, v->m_document, page));
        int32_t r = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, p->obj, PDF_NAME(Rotate)));
        fz_drop_page(ctx, &p->super);
        r %= 360;
        *rotation = r < 0 ? r + 360 : r;
    }
    fz_catch(ctx) {
        result = -1;
    }
    return result;
}

#define VIEW_CAN(name, which)                                   \
    int32_t name(TDocJoin* h) {                                 \
        VIEW_GUARD(0)                                           \
        return KitPageView_CanMove(v->m_pageView, which) ? 1 : 0; \
    }
VIEW_CAN(TDocJoin_CanFirstPage, 0)
VIEW_CAN(TDocJoin_CanPrevPage, 1)
VIEW_CAN(TDocJoin_CanNextPage, 2)
VIEW_CAN(TDocJoin_CanLastPage, 3)
#undef VIEW_CAN

#define VIEW_GOTO(name, which)                        \
    int32_t name(TDocJoin* h) {                       \
        CDocJoinView_ReopenIfNeeded(h->fView);        \
        VIEW_GUARD(0)                                 \
        int32_t result = 1;                           \
        fz_try(ctx) {                                 \
            KitPageView_Move(v->m_pageView, which);   \
        }                                             \
        fz_catch(ctx) {                               \
            result = 0;                               \
        }                                             \
        return result;                                \
    }
VIEW_GOTO(TDocJoin_GotoFirstPage, 0)
VIEW_GOTO(TDocJoin_GotoPrevPage, 1)
VIEW_GOTO(TDocJoin_GotoNextPage, 2)
VIEW_GOTO(TDocJoin_GotoLastPage, 3)
#undef VIEW_GOTO

static int32_t Scroll(TDocJoin* h, int32_t dx, int32_t dy, bool turn) {
    CDocJoinView_ReopenIfNeeded(h->fView);
    VIEW_GUARD(1)
    fz_try(ctx) {
        KitPageView_Scroll(v->m_pageView, dx, dy, turn);
    }
    fz_catch(ctx) {
    }
    v->m_position[0] += dx;
    v->m_position[1] += dy;
    return 1;
}

int32_t TDocJoin_HScroll(TDocJoin* h, int32_t distance) {
    return Scroll(h, distance, 0, false);
}

int32_t TDocJoin_VScroll(TDocJoin* h, int32_t distance) {
    return Scroll(h, 0, distance, true);
}

int32_t TDocJoin_VScrollOnly(TDocJoin* h, int32_t distance) {
    return TDocJoin_VScroll(h, distance);
}

int32_t TDocJoin_ScrollBy(TDocJoin* h, int32_t dx, int32_t dy) {
    return Scroll(h, dx, dy, false);
}

static int32_t Navigate(TDocJoin* h, KitAction action, int32_t amount) {
    CDocJoinView_ReopenIfNeeded(h->fView);
    VIEW_GUARD(1)
    KitPageView_Queue(v->m_pageView, action, amount, 0, 0);
    return 1;
}

int32_t TDocJoin_NavigateUp(TDocJoin* h, int32_t amount) {
    return Navigate(h, KIT_ACTION_NAVIGATE_UP, amount);
}

int32_t TDocJoin_NavigateDown(TDocJoin* h, int32_t amount) {
    return Navigate(h, KIT_ACTION_NAVIGATE_DOWN, amount);
}

int32_t TDocJoin_NavigateLeft(TDocJoin* h, int32_t amount) {
    return Navigate(h, KIT_ACTION_NAVIGATE_LEFT, amount);
}

int32_t TDocJoin_NavigateRight(TDocJoin* h, int32_t amount) {
    return Navigate(h, KIT_ACTION_NAVIGATE_RIGHT, amount);
}

// ---- Links and pointer -------------------------------------------------------------------------------

void TDocJoin_SetLinkMode(TDocJoin* h, int32_t on) {
    VIEW_GUARD()
    bool navigating = KitPageView_LinkMode(v->m_pageView) != 0;
    if (on != 0 && !navigating) {
        KitPageView_Queue(v->m_pageView, KIT_ACTION_LINK_MODE, 1, 0, 0);
        KitPageView_Queue(v->m_pageView, KIT_ACTION_NAVIGATE_DOWN, 0, 0, 0);
    } else if (on == 0 && navigating) {
        KitPageView_Queue(v->m_pageView, KIT_ACTION_LINK_MODE, 0, 0, 0);
    }
    DocJoin_RunFor(h, 50);
}

int32_t TDocJoin_LinkMode(TDocJoin* h) {
    VIEW_GUARD(0)
    return KitPageView_LinkMode(v->m_pageView) != 0 ? 1 : 0;
}

int32_t TDocJoin_LinkExistsInAperture(TDocJoin* h) {
    return h->fView->m_linkInAperture;
}

// The engine tells the flags only on its way into link navigation: out of
// it (or on another document) what it last told no longer holds.
void TDocJoin_SelectableLinksExist(TDocJoin* h, int32_t* first, int32_t* second) {
    CDocJoinView* v = h->fView;
    bool navigating = v->m_pageView != nullptr && KitPageView_LinkMode(v->m_pageView) == 1;
    if (first != nullptr) {
        *first = navigating ? v->m_canSelectLink : 0;
    }
    if (second != nullptr) {
        *second = navigating ? v->m_canSelectNextLink : 0;
    }
}

int32_t TDocJoin_SelectableLinksExistEx(TDocJoin* h, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
    TDocJoin_SelectableLinksExist(h, a, b);
    if (c != nullptr) {
        *c = h->fView->m_linkInAperture;
    }
    if (d != nullptr) {
        *d = TDocJoin_HasDepressedLink(h);
    }
    return 0;
}

void TDocJoin_SelectLinkAt(TDocJoin* h, int32_t x, int32_t y) {
    VIEW_GUARD()
    if (KitPageView_LinkMode(v->m_pageView) != 1) {
        return;
    }
    CDocJoinView_ResetMissingData(v);
    CDocJoinView_ReopenIfNeeded(v);
    if (v->m_pageView == nullptr) {
        return;
    }
    KitRect64 ap = KitPageView_Aperture(v->m_pageView);
    KitPageView_Queue(v->m_pageView, KIT_ACTION_SELECT_LINK_AT, ap.x0 + x, ap.y0 + y, 0);
}

int32_t TDocJoin_SelectPrevLink(TDocJoin* h) {
    return h->fView->m_pageView != nullptr ? 1 : 0;
}

int32_t TDocJoin_SelectNextLink(TDocJoin* h) {
    return h->fView->m_pageView != nullptr ? 1 : 0;
}

int32_t TDocJoin_FollowSelectedLink(TDocJoin* h) {
    VIEW_GUARD(0)
    CDocJoinView_ResetMissingData(v);
    CDocJoinView_ReopenIfNeeded(v);
    if (v->m_pageView == nullptr) {
        return 0;
    }
    KitPageView_Queue(v->m_pageView, KIT_ACTION_FOLLOW_LINK, 0, 0, 0);
    return 1;
}

int32_t TDocJoin_FollowLinkAt(TDocJoin* h, int32_t x, int32_t y) {
    CDocJoinView_ResetMissingData(h->fView);
    CDocJoinView_ReopenIfNeeded(h->fView);
    VIEW_GUARD(1)
    KitRect64 ap = KitPageView_Aperture(v->m_pageView);
    int64_t dx = x - ap.x0, dy = y - ap.y0;
    KitPageView_Queue(v->m_pageView, KIT_ACTION_PRESS, 0, dx, dy);
    DocJoin_RunFor(h, 50);
    if (v->m_pageView != nullptr) {
        KitPageView_Queue(v->m_pageView, KIT_ACTION_RELEASE, dx, dy, 0);
    }
    return 1;
}

int32_t TDocJoin_HasDepressedLink(TDocJoin* h) {
    VIEW_GUARD(0)
    return KitPageView_HasPressedLink(v->m_pageView) ? 1 : 0;
}

int32_t TDocJoin_MouseDown(TDocJoin* h, int32_t button, int32_t x, int32_t y) {
    VIEW_GUARD(1)
    int32_t kind = button == 2 ? 1 : (button == 3 ? 2 : 0);
    KitPageView_Queue(v->m_pageView, KIT_ACTION_PRESS, kind, x, y);
    DocJoin_RunFor(h, 50);
    return 1;
}

int32_t TDocJoin_MouseMoved(TDocJoin* h, int32_t x, int32_t y) {
    VIEW_GUARD(1)
    KitPageView_PointerMoved(v->m_pageView, x, y);
    DocJoin_RunFor(h, 50);
    return 1;
}

int32_t TDocJoin_MouseUp(TDocJoin* h, int32_t x, int32_t y) {
    VIEW_GUARD(1)
    CDocJoinView_ResetMissingData(v);
    if (KitPageView_PressPending(v->m_pageView)) {
        KitPageView_Queue(v->m_pageView, KIT_ACTION_RELEASE, x, y, 0);
    }
    DocJoin_RunFor(h, 50);
    return 1;
}

int32_t TDocJoin_MouseAbort(TDocJoin* h) {
    VIEW_GUARD(1)
    if (KitPageView_PressPending(v->m_pageView)) {
        KitPageView_Queue(v->m_pageView, KIT_ACTION_ABORT_PRESS, 0, 0, 0);
    }
    return 1;
}

// ---- Text selection ----------------------------------------------------------------------------

static bool TextUnder(CDocJoinView* v, int32_t x, int32_t y, int32_t* page, KitTextPos* pos) {
    KitRect64 ap = KitPageView_Aperture(v->m_pageView);
    fz_point point = {0, 0};
    if (!KitPageView_FindPage(v->m_pageView, ap.x0 + x, ap.y0 + y, page, &point)) {
        return false;
    }
    return KitPageView_TextAt(v->m_pageView, *page, point, pos);
}

int32_t TDocJoin_TextSelectStart(TDocJoin* h, int32_t x, int32_t y, int32_t* page) {
    VIEW_GUARD(-1)
    int32_t result = -5;
    int32_t p = -1;
    fz_try(ctx) {
        KitTextPos pos = {0, 0};
        v->m_anchorValid = 0;
        if (TextUnder(v, x, y, &p, &pos)) {
            v->m_anchorValid = 1;
            v->m_selectionAnchor = pos;
            result = 0;
        }
    }
    fz_catch(ctx) {
        p = -1;
        result = -1;
    }
    if (page != nullptr) {
        *page = p;
    }
    return result;
}

int32_t TDocJoin_TextSelectRect(TDocJoin* h, int32_t x, int32_t y) {
    VIEW_GUARD(-1)
    int32_t result = -5;
    fz_try(ctx) {
        int32_t p = -1;
        KitTextPos pos = {0, 0};
        if (TextUnder(v, x, y, &p, &pos)) {
            KitPageView_SetSelection(v->m_pageView, v->m_selectionAnchor, pos);
            result = 0;
        }
    }
    fz_catch(ctx) {
        result = -1;
    }
    return result;
}

int32_t TDocJoin_TextSelectCurrentScreen(TDocJoin* h) {
    VIEW_GUARD(-1)
    fz_try(ctx) {
        KitPageView_SelectPage(v->m_pageView, KitPageView_CurrentPage(v->m_pageView));
    }
    fz_catch(ctx) {
    }
    return 0;
}

int32_t TDocJoin_TextSelectClear(TDocJoin* h) {
    VIEW_GUARD(-1)
    KitPageView_ClearSelection(v->m_pageView);
    return 0;
}

int32_t TDocJoin_IsTextSelectionValid(TDocJoin* h) {
    VIEW_GUARD(0)
    return KitPageView_HasSelection(v->m_pageView) ? 1 : 0;
}

// ---- Search ---------------------------------------------------------------------------------------

int32_t TDocJoin_StartSearch(TDocJoin* h, const uint16_t* text, int32_t length, int32_t flags, int32_t first, int32_t last) {
    CDocJoinView_ReopenIfNeeded(h->fView);
    VIEW_GUARD(-1)
    CDocJoinSearcher* s = &v->m_searcher;
    int32_t result = 0;
    fz_try(ctx) {
        if (s->fRestart || s->fTask == nullptr || KitSearch_Ended(s->fTask) || (flags & 0x20) != 0) {
            s->fFirstPage = first;
            s->fLastPage = last;
            bool backwards = (flags & 0x08) != 0;
            KitTextPos start = backwards ? KitTextPos{last, -1} : KitTextPos{first, 0};
            if (KitPageView_HasSelection(v->m_pageView)) {
                KitTextPos a, b;
                KitPageView_Selection(v->m_pageView, &a, &b);
                start = backwards ? b : KitTextPos{a.fPage, a.fIndex + 1};
            }
            KitSearchClient client = {s, SearchPageFilter, SearchHit, SearchError, SearchFinished};
            KitSearch* task = KitSearch_New(v->m_pageView, &client, start, text, length, (flags & 1) != 0, backwards);
            KitSearch_Delete(s->fTask);
            s->fTask = task;
        }
        KitSearch_Resume(s->fTask);
    }
    fz_catch(ctx) {
        result = -1;
    }
    return result;
}

int32_t TDocJoin_ClearSearch(TDocJoin* h) {
    CDocJoinView* v = h->fView;
    if (v->m_pageView != nullptr) {
        KitPageView_ClearSelection(v->m_pageView);
        v->m_searcher.fRestart = 1;
    }
    return 0;
}

int32_t TDocJoin_AbortSearch(TDocJoin* h) {
    DropSearch(h->fView);
    return TDocJoin_ClearSearch(h);
}

}  // extern "C"
