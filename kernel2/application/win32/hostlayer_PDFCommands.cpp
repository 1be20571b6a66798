// Host layer: the PDF viewer commands.
#include "application/win32/hostlayer_PDFCommands.h"

#include "tova/libtova/memory/tova_memory.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace tova2 {

namespace {

constexpr int32_t kLayout_Continuous = 0x1;
constexpr int32_t kLayout_TwoPages = 0x2;
constexpr int32_t kLayoutMode_Single = 0;
constexpr int32_t kLayoutMode_Continuous = 1;
constexpr int32_t kLayoutMode_TwoPages = 2;
constexpr int32_t kZoomType_ByState0 = 3;
constexpr int32_t kZoomType_ByState1 = 1;
constexpr int32_t kScale_Min = 10;
constexpr int32_t kScale_Max = 999;
constexpr int32_t kLabel_SearchCurrentPage = 100;
constexpr int32_t kBox_SearchNotice = 0x101;
constexpr int32_t kSearch_FlagBits = 0xF;
constexpr int32_t kSearch_CurrentPageOnly = 0x10;
constexpr int32_t kChecksum_FromExtension = 0x2;
constexpr int32_t kChecksum_SizeFromFile = 0x1;

void CopyText(char* out, int32_t size, const char* text)
{
    if (out && size > 0)
        std::snprintf(out, static_cast<size_t>(size), "%s", text ? text : "");
}

char* KeepTitle(const char* title)
{
    const size_t length = title ? std::strlen(title) : 0;
    auto* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
    if (copy)
        std::memcpy(copy, title ? title : "", length + 1);
    return copy;
}

void FreeTitle(char* title)
{
    if (title)
        tova_std_memory_free(title);
}

}  // namespace

void ResetPDFState(TPDFFilesState* state)
{
    if (!state)
        return;
    state->fPDFLoaded = tova_false;
    state->fRedistChanged = tova_false;
    state->fDataChanged = tova_false;
    state->fRedistFlag = -1;
}

void CPDFCommands::Bind(const TPDFCommandHost* host, const TPDFFilesViewer* viewer, TPDFFilesState* files,
                        TPDFHostCore* core)
{
    fHost = host;
    fViewer = viewer;
    fFiles = files;
    fCore = core;
    fSearching = false;
    fSearchText[0] = 0;
    fSearchFlags = 0;
}

bool CPDFCommands::IsPDFShown()
{
    if (!fFiles || !fFiles->fPDFLoaded || !fViewer || !fViewer->fViewer || !fCore)
        return false;
    if (!fHost || !fHost->fShowsPDFContent || !fHost->fShowsPDFContent(fHost->fUser))
        return false;
    void* v = fViewer->fViewer;
    if (!fViewer->fIsReady || !fViewer->fIsReady(v)) {
        if (fViewer->fRequestReady)
            fViewer->fRequestReady(v);
        return false;
    }
    const bool splash = fHost->fSplashShown && fHost->fSplashShown(fHost->fUser);
    return !splash && !fCore->fSplashRequested;
}

int32_t CPDFCommands::SetPDFMode(int32_t mode)
{
    if (fCore)
        fCore->fPDFMode = mode;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetPDFMode(int32_t* mode) const
{
    if (mode)
        *mode = fCore ? fCore->fPDFMode : 0;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::IsLoaded() { return IsPDFShown() ? kPDFCmd_OK : kPDFCmd_NotShown; }

int32_t CPDFCommands::GetDocumentFilePath(char* out, int32_t size)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    CopyText(out, size, fViewer->fDocumentURL ? fViewer->fDocumentURL(fViewer->fViewer) : nullptr);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::IsDataDirty(int32_t* flags)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (flags)
        *flags = (fFiles->fRedistChanged ? 0x1 : 0) | (fFiles->fDataChanged ? 0x2 : 0);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::SaveData(int32_t flags)
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    // The document is written with or without the marker as it stands.
    (void)RedistCache();
    return SavePDFData(flags);
}

int32_t CPDFCommands::Scroll(int32_t dx, int32_t dy)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    void* v = fViewer->fViewer;
    const bool continuous = fViewer->fLayoutFlags && (fViewer->fLayoutFlags(v) & kLayout_Continuous);
    if (dy != 0 && !continuous) {
        const bool up = dy < 0;
        const bool atEdge = up ? fViewer->fAtPageTop && fViewer->fAtPageTop(v)
                               : fViewer->fAtPageBottom && fViewer->fAtPageBottom(v);
        if (atEdge)
            return StepPage(up ? -1 : 1);
    }
    if (fViewer->fScrollBy)
        fViewer->fScrollBy(v, dx, dy);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::ScrollUp(int32_t amount) { return Scroll(0, -amount); }
int32_t CPDFCommands::ScrollDown(int32_t amount) { return Scroll(0, amount); }
int32_t CPDFCommands::ScrollLeft(int32_t amount) { return Scroll(-amount, 0); }
int32_t CPDFCommands::ScrollRight(int32_t amount) { return Scroll(amount, 0); }

int32_t CPDFCommands::GetPagesNum(int32_t* count)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    const int32_t n = fViewer->fPageCount ? fViewer->fPageCount(fViewer->fViewer) : -1;
    if (n < 0)
        return kPDFCmd_NotShown;
    if (count)
        *count = n;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetCurrentPage(int32_t* page)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    const int32_t n = fViewer->fCurrentPage ? fViewer->fCurrentPage(fViewer->fViewer) : -1;
    if (n < 0)
        return kPDFCmd_NotShown;
    if (page)
        *page = n + 1;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::StepPage(int32_t step)
{
    void* v = fViewer->fViewer;
    if (!fViewer->fCurrentPage || !fViewer->fGoToPage)
        return kPDFCmd_NotShown;
    const int32_t page = fViewer->fCurrentPage(v);
    const int32_t count = fViewer->fPageCount ? fViewer->fPageCount(v) : 0;
    const int32_t target = page + step;
    if (page < 0 || target < 0 || target >= count)
        return kPDFCmd_OK;
    fViewer->fGoToPage(v, target);
    const int32_t layout = fViewer->fLayoutFlags ? fViewer->fLayoutFlags(v) : 0;
    // A two-page spread may hold the next page already: one page on its own.
    if (fViewer->fCurrentPage(v) == page && (layout & kLayout_TwoPages) && !(layout & kLayout_Continuous) &&
        fViewer->fSetLayoutMode && fViewer->fSetLayoutMode(v, kLayoutMode_Single)) {
        fViewer->fGoToPage(v, target);
        (void)fViewer->fSetLayoutMode(v, kLayoutMode_TwoPages);
    }
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GoPrevPage() { return IsPDFShown() ? StepPage(-1) : kPDFCmd_NotShown; }
int32_t CPDFCommands::GoNextPage() { return IsPDFShown() ? StepPage(1) : kPDFCmd_NotShown; }

int32_t CPDFCommands::SetCurrentPage(int32_t page)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    void* v = fViewer->fViewer;
    const int32_t count = fViewer->fPageCount ? fViewer->fPageCount(v) : 0;
    if (page < 1 || page > count)
        return kPDFCmd_BadArgument;
    if (fViewer->fGoToPage)
        fViewer->fGoToPage(v, page - 1);
    return kPDFCmd_OK;
}

namespace {

// The viewer's bookmark or mark list: both are kept dense by number.
template <typename T>
struct TEntryList {
    void* fViewer;
    int32_t (*fCount)(void* viewer);
    tova_bool (*fGet)(void* viewer, int32_t number, T* out);
    tova_bool (*fInsert)(void* viewer, const T* entry);
    tova_bool (*fDelete)(void* viewer, int32_t number);

    int32_t Count() const { return fCount ? fCount(fViewer) : 0; }
};
TEntryList<TPDFBookmark> Bookmarks(const TPDFFilesViewer* v)
{
    return {v->fViewer, v->fBookmarkCount, v->fGetBookmark, v->fInsertBookmark, v->fDeleteBookmark};
}
TEntryList<TPDFMark> Marks(const TPDFFilesViewer* v)
{
    return {v->fViewer, v->fMarkCount, v->fGetMark, v->fInsertMark, v->fDeleteMark};
}

// 0 with the entry of the 0-based index, 33 when it is out of range or cannot be read.
template <typename T>
int32_t ReadEntry(const TEntryList<T>& list, int32_t index, T* out)
{
    *out = T{};
    if (index < 0 || index + 1 > list.Count() || !list.fGet || !list.fGet(list.fViewer, index + 1, out))
        return kPDFCmd_BadNumber;
    return kPDFCmd_OK;
}

template <typename T>
int32_t AppendEntry(const TEntryList<T>& list, const T& entry)
{
    if (!list.fInsert || !list.fInsert(list.fViewer, &entry))
        return kPDFCmd_NotShown;
    return kPDFCmd_OK;
}

template <typename T>
int32_t DeleteEntry(const TEntryList<T>& list, int32_t index)
{
    T entry;
    const int32_t read = ReadEntry(list, index, &entry);
    if (read != kPDFCmd_OK)
        return read;
    if (!list.fDelete || !list.fDelete(list.fViewer, index + 1))
        return kPDFCmd_NotShown;
    return kPDFCmd_OK;
}

// A bookmark's title is the viewer's and goes with its entry: a copy is
// kept while the entry is out. Marks have none.
bool KeepTitleOf(TPDFBookmark* entry, char** slot)
{
    *slot = KeepTitle(entry->fTitle);
    entry->fTitle = *slot;
    return *slot != nullptr;
}
bool KeepTitleOf(TPDFMark*, char**) { return true; }

// The entries after the number are taken out, the entry goes in at its
// number and they are put back: numbers, order and titles stay.
template <typename T>
int32_t ReplaceEntry(const TEntryList<T>& list, int32_t number, T entry)
{
    const int32_t count = list.Count();
    const int32_t kept = count - number;
    if (kept < 0 || kept > kPDFCmd_MaxEntries || !list.fGet || !list.fDelete || !list.fInsert)
        return kPDFCmd_BadNumber;
    T after[kPDFCmd_MaxEntries];
    char* titles[kPDFCmd_MaxEntries + 1] = {};
    // Everything is read and copied before anything changes.
    bool ok = KeepTitleOf(&entry, &titles[kept]);
    for (int32_t i = 0; ok && i < kept; ++i)
        ok = list.fGet(list.fViewer, number + 1 + i, &after[i]) && KeepTitleOf(&after[i], &titles[i]);
    if (ok) {
        for (int32_t n = count; n >= number; --n)
            (void)list.fDelete(list.fViewer, n);
        entry.fNumber = number;
        ok = list.fInsert(list.fViewer, &entry);
        for (int32_t i = 0; i < kept; ++i) {
            after[i].fNumber = number + 1 + i;
            if (!list.fInsert(list.fViewer, &after[i]))
                ok = false;
        }
    }
    for (char* title : titles)
        FreeTitle(title);
    return ok ? kPDFCmd_OK : kPDFCmd_NotShown;
}

}  // namespace

int32_t CPDFCommands::GetBookmarksNum(int32_t* count)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (count)
        *count = Bookmarks(fViewer).Count();
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetBookmarkData(int32_t index, char* title, int32_t size, int32_t* page, int32_t* x,
                                      int32_t* y, int32_t* rate, int32_t* rotation, int32_t* origin)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    TPDFBookmark entry;
    const int32_t read = ReadEntry(Bookmarks(fViewer), index, &entry);
    if (read != kPDFCmd_OK)
        return read;
    CopyText(title, size, entry.fTitle);
    const int32_t values[] = {entry.fPage, entry.fX, entry.fY, entry.fRate, entry.fRotation, entry.fOrigin};
    int32_t* outs[] = {page, x, y, rate, rotation, origin};
    for (size_t i = 0; i < 6; ++i)
        if (outs[i])
            *outs[i] = values[i];
    return kPDFCmd_OK;
}

TPDFBookmark CPDFCommands::BookmarkOfView(int32_t number, const char* title)
{
    TPDFViewPlace place{};
    if (fViewer->fCurrentView)
        fViewer->fCurrentView(fViewer->fViewer, &place);
    return TPDFBookmark{number, title, place.fPage + 1, place.fX, place.fY, place.fScale, place.fRotation, 0};
}

TPDFMark CPDFCommands::MarkOfView(int32_t number)
{
    TPDFViewPlace place{};
    if (fViewer->fCurrentView)
        fViewer->fCurrentView(fViewer->fViewer, &place);
    return TPDFMark{number, place.fPage + 1, place.fX, place.fY, 1};
}

int32_t CPDFCommands::EditCheck()
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    return IsPDFEditMode() ? kPDFCmd_OK : kPDFCmd_NotEditing;
}

int32_t CPDFCommands::Edited(int32_t result)
{
    if (result == kPDFCmd_OK)
        fFiles->fDataChanged = tova_true;
    return result;
}

int32_t CPDFCommands::AppendBookmark(const char* title)
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    const TEntryList<TPDFBookmark> list = Bookmarks(fViewer);
    const int32_t count = list.Count();
    if (count >= kPDFCmd_MaxEntries)
        return kPDFCmd_ListFull;
    return Edited(AppendEntry(list, BookmarkOfView(count + 1, title ? title : "")));
}

int32_t CPDFCommands::DeleteBookmark(int32_t index)
{
    const int32_t check = EditCheck();
    return check != kPDFCmd_OK ? check : Edited(DeleteEntry(Bookmarks(fViewer), index));
}

int32_t CPDFCommands::ReplaceBookmark(int32_t index)
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    TPDFBookmark old;
    const int32_t read = ReadEntry(Bookmarks(fViewer), index, &old);
    if (read != kPDFCmd_OK)
        return read;
    return Edited(ReplaceEntry(Bookmarks(fViewer), index + 1, BookmarkOfView(index + 1, old.fTitle)));
}

int32_t CPDFCommands::SetBookmarkTitle(int32_t index, const char* title)
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    TPDFBookmark entry;
    const int32_t read = ReadEntry(Bookmarks(fViewer), index, &entry);
    if (read != kPDFCmd_OK)
        return read;
    entry.fTitle = title ? title : "";
    return Edited(ReplaceEntry(Bookmarks(fViewer), index + 1, entry));
}

int32_t CPDFCommands::JumpBookmark(int32_t index)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    TPDFBookmark entry;
    const int32_t read = ReadEntry(Bookmarks(fViewer), index, &entry);
    if (read != kPDFCmd_OK)
        return read;
    void* v = fViewer->fViewer;
    const int32_t count = fViewer->fPageCount ? fViewer->fPageCount(v) : 0;
    if (entry.fPage < 1 || entry.fPage > count)
        return kPDFCmd_BadArgument;
    const TPDFViewPlace place{entry.fPage - 1, entry.fX, entry.fY, entry.fRate, entry.fRotation};
    if (fViewer->fShowView)
        fViewer->fShowView(v, &place);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetMarksNum(int32_t* count)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (count)
        *count = Marks(fViewer).Count();
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetMarkData(int32_t index, int32_t* page, int32_t* x, int32_t* y, int32_t* kind)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    TPDFMark entry;
    const int32_t read = ReadEntry(Marks(fViewer), index, &entry);
    if (read != kPDFCmd_OK)
        return read;
    const int32_t values[] = {entry.fPage, entry.fX, entry.fY, entry.fClass};
    int32_t* outs[] = {page, x, y, kind};
    for (size_t i = 0; i < 4; ++i)
        if (outs[i])
            *outs[i] = values[i];
    return kPDFCmd_OK;
}

int32_t CPDFCommands::AppendMark()
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    const TEntryList<TPDFMark> list = Marks(fViewer);
    const int32_t count = list.Count();
    if (count >= kPDFCmd_MaxEntries)
        return kPDFCmd_ListFull;
    return Edited(AppendEntry(list, MarkOfView(count + 1)));
}

int32_t CPDFCommands::DeleteMark(int32_t index)
{
    const int32_t check = EditCheck();
    return check != kPDFCmd_OK ? check : Edited(DeleteEntry(Marks(fViewer), index));
}

int32_t CPDFCommands::ReplaceMark(int32_t index)
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    TPDFMark old;
    const int32_t read = ReadEntry(Marks(fViewer), index, &old);
    if (read != kPDFCmd_OK)
        return read;
    return Edited(ReplaceEntry(Marks(fViewer), index + 1, MarkOfView(index + 1)));
}

int32_t CPDFCommands::SetScrollbarSize(int32_t size)
{
    fScrollbarSize = size;
    if (IsPDFShown()) {
        if (fViewer->fSetScrollbarSize)
            fViewer->fSetScrollbarSize(fViewer->fViewer, size);
        if (fViewer->fLayOut)
            fViewer->fLayOut(fViewer->fViewer);
    }
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetScrollbarSize(int32_t* size)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (size)
        *size = fViewer->fScrollbarSize ? fViewer->fScrollbarSize(fViewer->fViewer) : 0;
    return kPDFCmd_OK;
}

void CPDFCommands::GoBackToPage(int32_t page)
{
    if (page >= 0 && fViewer->fGoToPage)
        fViewer->fGoToPage(fViewer->fViewer, page);
}

int32_t CPDFCommands::SetScale(int32_t scale)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    void* v = fViewer->fViewer;
    const int32_t page = fViewer->fCurrentPage ? fViewer->fCurrentPage(v) : -1;
    if (fViewer->fSetScale)
        fViewer->fSetScale(v, scale);
    if (fViewer->fLayoutFlags && (fViewer->fLayoutFlags(v) & kLayout_Continuous))
        GoBackToPage(page);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetScale(int32_t* scale)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (scale)
        *scale = fViewer->fScale ? fViewer->fScale(fViewer->fViewer) : 0;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::SetScaleByState(int32_t state)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (state != 0 && state != 1)
        return kPDFCmd_BadArgument;
    void* v = fViewer->fViewer;
    const int32_t page = fViewer->fCurrentPage ? fViewer->fCurrentPage(v) : -1;
    if (fViewer->fSetZoomType)
        fViewer->fSetZoomType(v, state == 0 ? kZoomType_ByState0 : kZoomType_ByState1);
    const int32_t scale = fViewer->fScale ? fViewer->fScale(v) : kScale_Min;
    const int32_t clamped = scale < kScale_Min ? kScale_Min : scale > kScale_Max ? kScale_Max : scale;
    if (clamped != scale && fViewer->fSetScale)
        fViewer->fSetScale(v, clamped);
    GoBackToPage(page);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::Rotate(int32_t direction)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (direction != 0 && direction != 1)
        return kPDFCmd_BadArgument;
    void* v = fViewer->fViewer;
    const int32_t page = fViewer->fCurrentPage ? fViewer->fCurrentPage(v) : -1;
    const int32_t rotation = fViewer->fRotation ? fViewer->fRotation(v) : 0;
    if (fViewer->fSetRotation)
        fViewer->fSetRotation(v, rotation + (direction == 0 ? 90 : -90));
    if (fViewer->fLayoutFlags && (fViewer->fLayoutFlags(v) & kLayout_Continuous))
        GoBackToPage(page);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetRotation(int32_t* rotation)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (rotation)
        *rotation = fViewer->fRotation ? fViewer->fRotation(fViewer->fViewer) : 0;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetLayoutMode(int32_t* mode)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    const int32_t flags = fViewer->fLayoutFlags ? fViewer->fLayoutFlags(fViewer->fViewer) : 0;
    if (mode)
        *mode = (flags & kLayout_Continuous)  ? kLayoutMode_Continuous
                : (flags & kLayout_TwoPages) ? kLayoutMode_TwoPages
                                             : kLayoutMode_Single;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::SetLayoutMode(int32_t mode)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (mode < kLayoutMode_Single || mode > kLayoutMode_TwoPages)
        return kPDFCmd_BadArgument;
    void* v = fViewer->fViewer;
    const int32_t page = fViewer->fCurrentPage ? fViewer->fCurrentPage(v) : -1;
    if (!fViewer->fSetLayoutMode || !fViewer->fSetLayoutMode(v, mode))
        return kPDFCmd_BadArgument;
    if (fViewer->fLayOut)
        fViewer->fLayOut(v);
    GoBackToPage(page);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::Search(const char* text, int32_t flags)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    void* v = fViewer->fViewer;
    const int32_t can = fViewer->fCanSearch ? fViewer->fCanSearch(v) : -1;
    if (can < 0)
        return kPDFCmd_NoSearch;
    if (can == 0 && fViewer->fPrepareSearch)
        fViewer->fPrepareSearch(v);
    const char* wanted = text ? text : "";
    const bool complete = fViewer->fDocumentComplete && fViewer->fDocumentComplete(v);
    // Pages not loaded yet cannot be searched: only the current one is,
    // and the user hears so when a new search begins.
    if (!complete && !fSearching && std::strcmp(wanted, fSearchText) != 0 && fHost && fHost->fMessageBox)
        fHost->fMessageBox(fHost->fUser, kLabel_SearchCurrentPage, kBox_SearchNotice);
    // A text refused for its length starts no search.
    if (std::strlen(wanted) > size_t(kPDFCmd_MaxSearchBytes))
        return kPDFCmd_NoSearch;
    fSearching = true;
    std::memcpy(fSearchText, wanted, std::strlen(wanted) + 1);
    fSearchFlags = flags;
    const int32_t start = (flags & kSearch_FlagBits) | (complete ? 0 : kSearch_CurrentPageOnly);
    if (!fViewer->fStartSearch || !fViewer->fStartSearch(v, fSearchText, start))
        return kPDFCmd_NoSearch;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::ClearSearch()
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (fViewer->fClearSearch)
        fViewer->fClearSearch(fViewer->fViewer);
    fSearching = false;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetMediaText(int32_t which, char* out, int32_t size)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    void* v = fViewer->fViewer;
    const char* text = nullptr;
    if (which == kPDFCmd_ContentType)
        text = fViewer->fContentType ? fViewer->fContentType(v) : nullptr;
    else if (which == kPDFExt_Name || which == kPDFExt_ObjectURI)
        text = fViewer->fExtensionText ? fViewer->fExtensionText(v, which) : nullptr;
    if (!text)
        return kPDFCmd_NotShown;
    CopyText(out, size, text);
    return kPDFCmd_OK;
}

int32_t CPDFCommands::SetMediaText(int32_t which, const char* text)
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    if ((which != kPDFExt_Name && which != kPDFExt_ObjectURI) || !fViewer->fSetExtensionText ||
        !fViewer->fSetExtensionText(fViewer->fViewer, which, text ? text : ""))
        return kPDFCmd_NotShown;
    fFiles->fDataChanged = tova_true;
    return kPDFCmd_OK;
}

// The marker is read from the viewer once per document.
int32_t CPDFCommands::RedistCache()
{
    if (fFiles->fRedistFlag == -1)
        fFiles->fRedistFlag =
            fViewer->fRedistributionMarker && fViewer->fRedistributionMarker(fViewer->fViewer) != 0 ? 1 : 0;
    return fFiles->fRedistFlag;
}

int32_t CPDFCommands::GetRedistributionFlag(int32_t* flag)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (flag)
        *flag = RedistCache() != 1 ? 1 : 0;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::SetRedistributionFlag(int32_t flag)
{
    const int32_t check = EditCheck();
    if (check != kPDFCmd_OK)
        return check;
    // Compared with the document's marker, not with "not read yet".
    const int32_t marker = flag == 0 ? 1 : 0;
    if (marker != RedistCache()) {
        fFiles->fRedistFlag = marker;
        fFiles->fRedistChanged = tova_true;
        fFiles->fDataChanged = tova_true;
    }
    return kPDFCmd_OK;
}

int32_t CPDFCommands::DocumentSize()
{
    const char* url = fViewer->fDocumentURL ? fViewer->fDocumentURL(fViewer->fViewer) : nullptr;
    if (!url)
        return -1;
    const int64_t size = PDFFile_SizeForFlag(StripFileScheme(url), RedistCache());
    return size < 0 || size > INT32_MAX ? -1 : int32_t(size);
}

int32_t CPDFCommands::CalcChecksum(int32_t flags, int32_t* checksum)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    if (flags != 0 && !IsPDFEditMode())
        return kPDFCmd_NotEditing;
    void* v = fViewer->fViewer;
    const char* name = fFiles->fStoredName;
    const char* uri = fFiles->fStoredURI;
    int32_t size = fFiles->fStoredSize;
    if (flags & kChecksum_FromExtension) {
        name = fViewer->fExtensionText ? fViewer->fExtensionText(v, kPDFExt_Name) : nullptr;
        uri = fViewer->fExtensionText ? fViewer->fExtensionText(v, kPDFExt_ObjectURI) : nullptr;
        size = fViewer->fExtensionSize ? fViewer->fExtensionSize(v) : -1;
    }
    if (flags & kChecksum_SizeFromFile) {
        size = DocumentSize();
        if (size < 0)
            return kPDFCmd_NotShown;
    }
    if (!fViewer->fChecksum)
        return kPDFCmd_NotShown;
    const int32_t sum = fViewer->fChecksum(v, name ? name : "", uri ? uri : "", size);
    if (checksum)
        *checksum = sum;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::CalcFileSize(int32_t flag, int32_t* size)
{
    if (!IsPDFShown())
        return kPDFCmd_NotShown;
    const int32_t n = flag == 0 ? fFiles->fStoredSize : DocumentSize();
    if (n < 0)
        return kPDFCmd_NotShown;
    if (size)
        *size = n;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetRedistributionFlagByFileName(const char* path, int32_t* flag)
{
    int32_t marked = 0;
    const int32_t read = path ? PDFFile_IsProhibited(path, &marked) : kPDFFile_CannotOpen;
    if (read == kPDFFile_CannotOpen)
        return kPDFCmd_FileFailed;
    if (read != kPDFFile_OK)
        return kPDFCmd_FileOther;
    if (flag)
        *flag = marked ? 0 : 1;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::SetRedistributionFlagByFileName(const char* path, int32_t flag)
{
    if (!path || PDFFile_Copy(path, path, flag == 0 ? 1 : 0) != kPDFFile_OK)
        return kPDFCmd_FileFailed;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::GetPDFVersionByFileName(const char* path, char* out, int32_t size)
{
    const int32_t read = path ? PDFFile_GetVersion(path, out, size) : kPDFFile_CannotOpen;
    if (read == kPDFFile_CannotOpen)
        return kPDFCmd_FileFailed;
    if (read != kPDFFile_OK)
        return kPDFCmd_FileOther;
    return kPDFCmd_OK;
}

int32_t CPDFCommands::Reset()
{
    if (IsPDFShown()) {
        if (fViewer->fReset)
            (void)fViewer->fReset(fViewer->fViewer);
        ResetPDFState(fFiles);
    }
    return kPDFCmd_OK;
}

void CPDFCommands::SetShowSplashMode()
{
    if (fCore)
        fCore->fSplashRequested = tova_true;
}

int32_t CPDFCommands::IsDDFLoaded(int32_t* flag) const
{
    const int32_t loaded = fFiles && fFiles->fDDFLoaded ? 1 : 0;
    if (flag)
        *flag = loaded;
    return loaded;
}

}  // namespace tova2
