/*
 * Runs a viewer between the glue, which reads and draws the document, the scattered store, which
 * holds the bytes received, and the host, which hears of events as numbered messages.
 * TPDFUtil_Step drives it: it files received bytes, gives the glue a time slice, asks for wanted
 * data and pages and advances the opening. The glue calls back through TPDFUtil_SideEffectProc,
 * and bytes it lacks come in as TPDFUtil_RequestByteRange or PDFUtil_NotifyNoBlockProc, which
 * queue ranges in the store. What a callback learns is left in the viewer's flag words for a later
 * step. TPDFPlugin_Initialize has to come before the first viewer, since the procedure table and
 * the pixel map module are shared by the process.
 */
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

#include <climits>
#include <cstring>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_stubprocs.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

constexpr int32_t kCacheLimit = 500000;
constexpr int32_t kTimeSlice = 300;
constexpr int32_t kRedrawDelay = 3000;
// Copied word for word into fGluePref by Initialize, whose loop counts to 8; a change in the
// number of words has to be made in both places.
constexpr int32_t kGluePref[8] = {60, 3, 1, 10000, 800, INT_MAX, 20, 800000};

TPDFStubProcs gProcs;
// Keeps a second TPDFPlugin_Initialize from setting up the pixel map module again, and lets
// TPDFPlugin_ClassFin return at once when there is nothing to take down.
bool gProcsLive = false;
constexpr int32_t NPERR_OUT_OF_MEMORY = 5;
TWWWPixelMapModule gPixelMaps;

auto* Viewer(void* viewer) { return static_cast<TPDFUtil*>(viewer); }

bool ActionAbandoned(const TPDFUtil* self)
{
    // The host must have allowed aborting through the display flag, and there must be something to
    // abort: a pending link or outline action, or a negative fAbortWord, whose top bit
    // RecoverAbandonedAction clears later.
    return (self->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION) &&
           ((self->fFlag & (TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_OUTLINE_PENDING)) || self->fAbortWord < 0);
}

// The viewer's flag and the glue's switch are a pair. LinkResult, ClearLinkActions and
// RecoverAbandonedAction clear both together; clearing one alone would leave the glue and the
// viewer disagreeing.
void AbandonAction(TPDFUtil* self)
{
    self->fFlag |= TOVA_PDFUTIL_ABORT_ACTION;
    TDocJoin_SetAbortAction(self->fHandle, 1);
}

int32_t RoundUp(int32_t value)
{
    // The mask needs a block size that is a power of two. With blocks of 0x400, for example, 0x401
    // becomes 0x800 and 0x400 stays. The sum is made in 64 bits because a value near INT_MAX would
    // overflow, and such a value is cut to the largest whole block an int32_t can hold.
    const int64_t up = (int64_t(value) + TOVA_PDFUTIL_BLOCK - 1) & ~int64_t(TOVA_PDFUTIL_BLOCK - 1);
    return up > INT_MAX ? INT_MAX & ~(TOVA_PDFUTIL_BLOCK - 1) : int32_t(up);
}

void DeleteRequestProc(void* viewer, void* block) { TDocJoin_NotifyDeleteRequest(Viewer(viewer)->fHandle, block); }

// The glue draws in the pixels of whatever shows its buffer: the caller's
// map when one is set, else the viewer's type.
int32_t NewPixelMap(TPDFUtil* self, TDocJoinWord* record)
{
    // The glue passes the wanted rectangle in word 2 and its own map structure in word 3. Row
    // bytes and pixel type go back in words 4 and 5, which stay untouched when this fails; the
    // caller puts the result into word 1.
    const auto* rect = reinterpret_cast<const TDocJoinRect*>(record[2]);
    auto* map = reinterpret_cast<TWWWPixelMap*>(record[3]);
    if (!rect || !map) return -1;
    const int32_t type = self->fExternalPixelMap ? self->fExternalPixelMap->fPixelMapType : self->fPixelType;
    TWWWPixelMap_Initialize(map, &gPixelMaps);
    TWWWPixelMap_SetType(map, type);
    TWWWPixelMap_SetSize(map, rect->width, rect->height);
    if (!TWWWPixelMap_AllocPixels(map)) {
        TWWWPixelMap_Finalize(map);
        return TOVA_E_NOMEM;
    }
    map->fValidRows = rect->height;
    record[4] = map->fRowBytes;
    record[5] = type;
    return 0;
}

constexpr uint32_t kOpenErrorReported = 0x1;  // message flag

void DisplayBegin(TPDFUtil* self)
{
    // Display reports may nest. Two begins followed by two ends give the host one begin message,
    // at the first, and one end message, when the count is back at 0 with the document shown. The
    // bits below are set even when the message is held back, as the later steps depend on them.
    self->fDisplayNesting++;
    // After an open error the host has its answer; a display message would
    // contradict it.
    if (!(self->fMessageFlags & kOpenErrorReported) && !(self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_BEGIN_SENT))
        TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_BEGIN);
    self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_SOMETHING_SHOWN | TOVA_PDFUTIL_DISPLAY_BEGUN | TOVA_PDFUTIL_DISPLAY_BEGIN_SENT;
    self->fFlag |= TOVA_PDFUTIL_DISPLAY_ACTIVITY;
}

// Dropping the activity flag lets TPDFUtil_Progress stop answering would-block on its account, and
// dropping the sent bit lets the next display announce itself again.
void EndDisplayActivity(TPDFUtil* self)
{
    TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_END);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY);
    self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
}

bool WaitsForNamedDests(const TPDFUtil* self)
{
    // Named destinations are waited for in range mode alone; a body read whole does not hold up
    // the end of the display for them.
    return (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE) && !(self->fFlag & TOVA_PDFUTIL_RECEIVED_NAMEDDESTS);
}

void DisplayEnd(TPDFUtil* self, TDocJoinWord* record)
{
    // TPDFUtil_Step sets the count to 0 when it drops a search, so an end can arrive whose begin
    // is no longer counted; the test keeps the count from going negative.
    if (self->fDisplayNesting > 0) self->fDisplayNesting--;
    // The end of a display can come before the document is reported open. It is then only noted,
    // and DocumentOpened sends the message later. After an open error the function returns early,
    // so fProgressEndProc is not called either.
    if (!(self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN)) {
        self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN;
    } else if (WaitsForNamedDests(self)) {
        self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS;
    } else if (self->fMessageFlags & kOpenErrorReported) {
        return;
    } else if (self->fDisplayNesting == 0) {
        EndDisplayActivity(self);
    }
    if (self->fProgressEndProc) self->fProgressEndProc(self, record);
}

void DocumentOpened(TPDFUtil* self)
{
    // Makes up for a display that ended before the document was open. If named destinations are
    // still missing, the end is put off once more through the wait bit, which TPDFUtil_Progress
    // looks at.
    if (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN) {
        if (WaitsForNamedDests(self)) {
            self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS;
        } else if (self->fDisplayNesting == 0) {
            EndDisplayActivity(self);
            self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN);
        }
    }
    self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN;
    // Read before anything is recorded, because both choices below depend on the state the viewer
    // was in when the report came. From state 5, for instance, it records 5, then 6, then the
    // closing state.
    const int32_t from = self->fState;
    TPDFUtil_RecordState(self, from);
    if (from == 5) TPDFUtil_RecordState(self, 6);
    TPDFUtil_RecordState(self, from == TOVA_PDFSTATE_OPEN_FILE_PAGE ? TOVA_PDFSTATE_DISPLAY : TOVA_PDFSTATE_OPENED);
}

constexpr uint32_t kLinearizationReported = 0x80000000;
constexpr int32_t kUnsupportedSecurity = -13;  // the glue's open-failed result that lets the open go on

void DocumentState(TPDFUtil* self, const TDocJoinWord* record)
{
    switch (record[1]) {
    case 0:
        DocumentOpened(self);
        return;
    case 3:
        // A document that is not linearised is still read in parts: this
        // glue finds its pages without the hint table.
        self->fDisplayBits |= kLinearizationReported;
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_LINEARIZATION_KNOWN);
        return;
    case 4: {
        const int32_t result = int32_t(record[3]);
        // The host sees one code for both: a -23 is passed on as -14.
        if (result == -23 || result == -14) {
            TPDFUtil_GlueResult(self, -14);
        } else if (result == -17) {
            // Once report 3 has set the linearisation bit, a later -17 tells nothing new and is
            // not passed on. The state is recorded in either case so that the opening can proceed.
            if (!(self->fDisplayBits & kLinearizationReported)) TPDFUtil_GlueResult(self, -17);
            TPDFUtil_RecordState(self, TOVA_PDFSTATE_LINEARIZATION_KNOWN);
        } else if (result == -15) {
            TPDFUtil_GlueResult(self, -15);
        } else if (result != 0 && result != kUnsupportedSecurity) {
            // The glue ends its open after this report and sends nothing
            // more: a document it cannot read (no memory for it, bytes beyond
            // its end, an offset past it) would leave the viewer waiting
            // for ever. A security handler it does not know is only a warning.
            TPDFUtil_GlueResult(self, result);
        }
        return;
    }
    default:
        return;
    }
}

TRect RecordRect(const TDocJoinWord* words)
{
    return TRect{int32_t(words[0]), int32_t(words[1]), int32_t(words[2]), int32_t(words[3])};
}

void ViewReport(TPDFUtil* self, TDocJoinWord* record)
{
    if (record[1] == 0) {
        // A layer that restores its own view takes the attached document.
        if (self->fSideEffectHook) {
            self->fSideEffectHook(self, record);
            return;
        }
        // A page remembered from elsewhere may not exist in this document: with 10 pages a pending
        // page 12 is replaced by the most visible one, while -1, meaning none, is left as it is.
        // This must come before the view is restored.
        const int32_t count = TDocJoin_NumPages(self->fHandle);
        if ((count > 0 && self->fPendingPage >= count) || count < 0)
            self->fPendingPage = TDocJoin_GetMostVisiblePage(self->fHandle);
        TDocJoin_RestorePageViewState(self->fHandle, &self->fPendingView, 1);
        return;
    }
    if (record[1] != 3) return;
    self->fPendingPage = int32_t(record[2]);
    // A new page is requested only when the document is past the opened state and no page is
    // awaited (-1), so that a scroll report does not displace a request already under way.
    if (self->fState > TOVA_PDFSTATE_OPENED && self->fPageRequest == -1) TPDFUtil_RequestPage(self, self->fPendingPage);
    // Words 4 to 7 are the visible rectangle and 8 to 11 the full extent. They are stored before
    // the hook runs, so the layer already finds the new geometry in the viewer.
    self->fVisibleRect = RecordRect(record + 4);
    self->fExtentRect = RecordRect(record + 8);
    self->fViewX = self->fVisibleRect.fX;
    self->fViewY = self->fVisibleRect.fY;
    if (self->fSideEffectHook) self->fSideEffectHook(self, record);
    self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_GEOMETRY_KNOWN;
}

void LinkResult(TPDFUtil* self, int32_t value)
{
    // A link takes precedence over an outline action, and the flags are cleared before the host is
    // told, so its handler finds no action pending. The link's value is passed on whatever it is;
    // for an outline only -22 gives a message. With neither pending the value is ignored.
    if (self->fFlag & TOVA_PDFUTIL_LINK_PENDING) {
        self->fFlag &= ~uint32_t(TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_ABORT_ACTION);
        TDocJoin_SetAbortAction(self->fHandle, 0);
        TPDFUtil_NotifyLinkResult(self, value);
    } else if (self->fFlag & TOVA_PDFUTIL_OUTLINE_PENDING) {
        self->fFlag &= ~uint32_t(TOVA_PDFUTIL_OUTLINE_PENDING | TOVA_PDFUTIL_ABORT_ACTION);
        TDocJoin_SetAbortAction(self->fHandle, 0);
        if (value == -22) TPDFUtil_NotifyCode(self, TOVA_PDFMES_ACTION_ABORTED);
    }
}

constexpr uint32_t kOutlinePreparing = 0x2;  // message flag

// Ends both kinds of action without a message to the host, unlike LinkResult. FollowLinkURI uses
// it once it has dealt with the link itself.
void ClearLinkActions(TPDFUtil* self)
{
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_OUTLINE_PENDING | TOVA_PDFUTIL_ABORT_ACTION);
    TDocJoin_SetAbortAction(self->fHandle, 0);
}

}  // namespace

// Fails with TOVA_E_INVAL when the viewer has no plug-in instance or the instance no browser;
// out_url has been emptied by then. On success the caller holds a reference and gives it back with
// TFixedString_AddRefCount(url, -1), as FollowLinkURI does.
int32_t TPDFUtil_MakeURL(TPDFUtil* self, const char* text, int32_t length, TFixedString base, TURLString* out_url)
{
    *out_url = TURLString{};
    TBrowser* browser = self->fNPP ? TNPNFunc_InstanceBrowser(self->fNPP) : nullptr;
    if (!browser) return TOVA_E_INVAL;
    const int32_t charset = TNPNFunc_DocumentCharset(self->fNPP);
    int32_t out_charset = 0;
    return WWWUtil_MakeURL(out_url, text, length, charset, charset, base, &browser->fURLSchemeInfo, &out_charset);
}

namespace {

// Whether a document's link may be loaded in place of the page: a script
// would run in the page that embeds the document, and a local file would be
// opened for whoever sent it.
bool MayFollow(TPDFUtil* self, TURLString url)
{
    // The scheme is looked up on the finished absolute URL, so a relative link is judged by the
    // scheme it takes from the page's base.
    const TBrowser* browser = TNPNFunc_InstanceBrowser(self->fNPP);
    const int32_t scheme = browser ? URLSchemeInfo_FindIDOfURL(&browser->fURLSchemeInfo, url) : -1;
    return scheme != TOVA_URLSCHEME_JAVASCRIPT && scheme != TOVA_URLSCHEME_FILE;
}

// A link's target, made absolute against the page's base and loaded in the
// viewer's own frame.
int32_t FollowLinkURI(TPDFUtil* self, const void* counted)
{
    int32_t result = TOVA_E_INVAL;
    if (counted && self->fNPP) {
        // The text is counted: a four-byte length, then that many characters, with no closing zero
        // relied upon. The length is copied out with memcpy because the pointer need not be
        // aligned for an int32_t.
        int32_t length = 0;
        memcpy(&length, counted, sizeof length);
        const char* text = static_cast<const char*>(counted) + sizeof length;
        TURLString url{};
        result = TPDFUtil_MakeURL(self, text, length, TNPNFunc_BaseURL(self->fNPP), &url);
        // A refused URL still holds a reference, so the result is changed here instead of
        // returning; the release further down then covers this path too.
        if (result == TOVA_E_OK && url && !MayFollow(self, url)) result = TOVA_E_INVAL;
        if (result == TOVA_E_OK && url) {
            // The lock has to last through geturl, which gets a pointer into the string's block.
            // The characters start TOVA_FIXEDSTRING_TEXT bytes into it.
            TovaLocked<const char, TFixedString> block(url);
            (void)TNSPlugin_BrowserFuncs()->geturl(self->fNPP, block.get() + TOVA_FIXEDSTRING_TEXT, "_self");
            TPDFUtil_RequestRedraw(self);
        }
        if (url) TFixedString_AddRefCount(url, -1);
    }
    // Runs on every path, failures included; otherwise a link that led nowhere would stay pending
    // and ActionAbandoned would go on treating later reads as part of it.
    ClearLinkActions(self);
    return result;
}

// The glue reads the outcome in word 1: untouched when the destinations are there, -1 when the
// action is given up, -2 when they have been asked for and it must wait. The return value carries
// real errors only.
int32_t NeedNamedDests(TPDFUtil* self, TDocJoinWord* record)
{
    tova_bool ready = tova_false;
    const int32_t checked = TPDFUtil_CheckNamedDests(self, &ready);
    if (checked != TOVA_E_OK) return checked;
    // Comes before the abandon test, so an action whose data has already arrived is completed even
    // if the host would have it aborted for missing data.
    if (ready) return TOVA_E_OK;
    if (ActionAbandoned(self)) {
        AbandonAction(self);
        record[1] = -1;
        return TOVA_E_OK;
    }
    const int32_t wanted = TPDFUtil_WantNamedDests(self);
    if (wanted != TOVA_E_OK) return wanted;
    record[1] = -2;
    return TOVA_E_OK;
}

// A scaled copy into a destination that must hold the whole rectangle.
int32_t StretchBlt(TDocJoinWord* record)
{
    const auto* source = reinterpret_cast<const TWWWPixelMap*>(record[2]);
    auto* destination = reinterpret_cast<TWWWPixelMap*>(record[3]);
    const auto* from = reinterpret_cast<const TRect*>(record[4]);
    const auto* to = reinterpret_cast<const TRect*>(record[5]);
    if (!source || !destination || !from || !to) return -1;
    // An empty target counts as done. It is settled before the partial map is made, so there is
    // nothing to release.
    if (to->fWidth == 0 || to->fHeight == 0) return 0;
    // A target past the right or bottom edge is not clipped but left undrawn, and the glue is
    // still told 0. On a destination 100 wide, a target at x = 90 with width 20 ends at 110 and is
    // dropped.
    if (to->fX + to->fWidth > destination->fWidth || to->fY + to->fHeight > destination->fHeight) {
        tovaDebugPrintfPeer("TOVA_PDF_SIDEEFFECT_STRETCHBLTPIXELMAP out of clip rect\n");
        return 0;
    }
    TWWWPixelMap part{};
    if (!TWWWPixelMap_InitializePartialPixelMap(&part, source->fPixelMapType, from->fWidth, from->fHeight, from,
                                                source))
        return -1;
    // The stretch works between maps of one pixel type. With different types nothing is drawn, yet
    // the answer is 0 as well.
    if (part.fPixelMapType == destination->fPixelMapType)
        TWWWPixelMap_StretchBltToSameType(&part, destination, to, to);
    TWWWPixelMap_Finalize(&part);
    return 0;
}

}  // namespace

TWWWPixelMapModule* TPDFUtil_PixelMapModule() { return &gPixelMaps; }

namespace {

// The one table of the process: a table made earlier is filled and handed
// over again.
bool TPDFPlugin_BuildStubProcs()
{
    // The module is set up once, while the table is filled on each call; a repeated initialisation
    // hands over the same table again.
    if (!gProcsLive) WWWPixelMap_Initialize(&gPixelMaps);
    gProcsLive = true;
    TPDFPlugin_FillStubProcs(&gProcs);
    return TPDFStub_Initialize(&gProcs) != 0;
}

void TPDFPlugin_FreeStubProcs()
{
    TPDFStub_Finalize(&gProcs);
    WWWPixelMap_Finalize(&gPixelMaps);
    gProcsLive = false;
}

}  // namespace

int32_t TPDFPlugin_Initialize()
{
    // The table comes first because the glue calls the kernel through it, which is also why
    // TPDFPlugin_ClassFin takes the two down in the opposite order.
    if (!TPDFPlugin_BuildStubProcs()) return NPERR_OUT_OF_MEMORY;
    return DocJoin_Initialize() ? 0 : NPERR_OUT_OF_MEMORY;
}

tova_bool TPDFPlugin_ClassInit() { return TPDFPlugin_Initialize() == 0 ? tova_true : tova_false; }

void TPDFPlugin_ClassFin()
{
    // Makes a second call, or one without any initialisation, do nothing; TPDFPlugin_FreeStubProcs
    // resets the flag.
    if (!gProcsLive) return;
    // The glue goes before the table it calls through.
    DocJoin_Finalize();
    TPDFPlugin_FreeStubProcs();
}

namespace {

// The record cleared and its defaults set, with the glue handle given (a
// new one without): false without one.
// The transfers' progress reaches the host as the viewer's messages, and
// their responses pass the layer's check first.
void TransferNotify(void* viewer, int32_t notification, int32_t result, int32_t percent)
{
    TPDFUtil_NotifyValues(Viewer(viewer), notification, result, percent);
}

int32_t TransferCheck(void* viewer, TContent* content)
{
    TPDFUtil* self = Viewer(viewer);
    // Looked up at the time of the response, so the layer may set its check after the viewer is
    // made. Without one each response is accepted.
    return self->fCheckContentProc ? self->fCheckContentProc(self, content) : TOVA_E_OK;
}

// Overwrites the whole record without freeing anything, so a record already in use has to go
// through Finalize first. A restart passes the handle it has made; otherwise one is created here,
// and its absence is the sole cause of failure.
bool Initialize(TPDFUtil* self, void* host, TPDFUtilMessageProc message_proc, TDocJoin* handle = nullptr)
{
    *self = TPDFUtil{};
    TPDFTransfer_Initialize(self);
    self->fClient = self;
    self->fNotifyProc = TransferNotify;
    self->fCheckProc = TransferCheck;
    self->fHandle = handle ? handle : DocJoin_New();
    if (!self->fHandle) return false;
    // INT_MAX stands for no limit until the host sets one. fRMax and fDMax are the ones read
    // below, for the size of a request and for the bytes held.
    self->fNMax = self->fRMax = self->fPMax = self->fDMax = INT_MAX;
    self->fCacheLimit = kCacheLimit;
    self->fTimeSlice = kTimeSlice;
    self->fMinScale = 8;
    self->fMaxScale = 1000;
    // Here -1 means none, since 0 is a valid page.
    self->fPendingPage = -1;
    self->fPageRequest = -1;
    self->fSelectionAnchor = -1;
    self->fScrollBarWidth = 20;
    self->fPageNumberWidth = 100;
    self->fScaleWidth = 50;
    self->fComponentHeight = 20;
    self->fPixelType = TDOCJOIN_PIXELTYPE_32;
    self->fBackgroundColor = 0x808080;
    self->fRedrawDelay = kRedrawDelay;
    self->fViewStateSwitch = 1;
    self->fPendingView.fFlags = 0x10000000;
    self->fSoftLimit = INT_MAX;
    for (int32_t i = 0; i < 8; i++) self->fGluePref.fWords[i] = kGluePref[i];
    self->fHost = host;
    self->fMessageProc = message_proc;
    self->fRestartProc = TPDFUtil_DefaultRestart;
    // The glue keeps the viewer's address for its callbacks, so the record must stay where it is
    // as long as the handle lives; a plain copy of it is not a second viewer.
    TDocJoin_SetSideEffectProc(self->fHandle, self, TPDFUtil_SideEffectProc);
    // The call takes no handle: the cache limit belongs to the glue as a whole, and the viewer
    // that sets it last decides. The second value is three quarters of the first, here 375000;
    // dividing before multiplying keeps large limits from overflowing.
    DocJoin_SetCacheLimit(kCacheLimit, kCacheLimit / 4 * 3);
    TDocJoin_SetGluePref(self->fHandle, &self->fGluePref);
    TDocJoin_SetNotifyProc(self->fHandle, nullptr, nullptr);
    return true;
}

void Finalize(TPDFUtil* self)
{
    // Transfers and the search go first, while the store and the glue handle they work with still
    // exist.
    TPDFDownload_EndTransfers(self, tova_false);
    TPDFUtil_EndSearch(self);
    if (self->fUserDataDeleteProc) self->fUserDataDeleteProc(self->fUserData);
    self->fUserData = nullptr;
    self->fUserDataDeleteProc = nullptr;
    // Cleared before the document is deleted, because the glue can still call back during the
    // deletion and the layer's user data has just been given up.
    self->fSideEffectHook = nullptr;
    // The glue drops its side-effect procedure before its view when deleted,
    // so the pixel map it holds of ours is given back with the document first.
    TDocJoin_DeleteDoc(self->fHandle);
    TDocJoin_Delete(self->fHandle);
    self->fHandle = nullptr;
    // Deleted after the glue, which reads its bytes from this store.
    TScatterContent_Delete(self->fScatterContent);
    self->fScatterContent = nullptr;
    if (self->fPassword) tova_std_vhandle_free(self->fPassword);
    self->fPassword = tova_vhandle_nil;
    // The search text is a plain memory block, whereas the password is a handle; each needs its
    // own free procedure.
    if (self->fSearchText) tova_std_memory_free(self->fSearchText);
    self->fSearchText = nullptr;
}

}  // namespace

TPDFUtil* TPDFUtil_New(void* host, TPDFUtilMessageProc message_proc)
{
    auto* self = static_cast<TPDFUtil*>(tova_std_memory_zeroalloc(int32_t(sizeof(TPDFUtil))));
    if (!self) return nullptr;
    if (!Initialize(self, host, message_proc)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

// Data set earlier is not deleted when it is replaced. A caller that wants it gone fetches it with
// its procedure from TPDFUtil_UserData first.
void TPDFUtil_SetUserData(TPDFUtil* self, void* data, void (*delete_proc)(void* data))
{
    self->fUserData = data;
    self->fUserDataDeleteProc = delete_proc;
}

void* TPDFUtil_UserData(const TPDFUtil* self, void (**out_delete_proc)(void* data))
{
    if (out_delete_proc) *out_delete_proc = self->fUserDataDeleteProc;
    return self->fUserData;
}

void TPDFUtil_SetSideEffectHook(TPDFUtil* self, TPDFUtilSideEffectHook hook) { self->fSideEffectHook = hook; }

TDocJoin* TPDFUtil_GlueHandle(const TPDFUtil* self) { return self->fHandle; }

void TPDFUtil_Delete(TPDFUtil* self)
{
    if (!self) return;
    // Abort comes before Finalize because it needs the glue handle and the store, which Finalize
    // deletes.
    TPDFUtil_Abort(self);
    Finalize(self);
    tova_std_memory_free(self);
}

// Swaps the document for an empty viewer with the same settings in the same record, so pointers to
// the viewer stay valid. It answers 1 when done and 0 when no new handle could be had, in which
// case nothing has changed.
int32_t TPDFUtil_DefaultRestart(TPDFUtil* self)
{
    int32_t width = 0, height = 0;
    // The device size and the notify procedure live in the old glue handle and not in the record,
    // so they are read out before that handle is deleted.
    TDocJoin_DeviceSize(self->fHandle, &width, &height);
    void* notify_user = nullptr;
    TDocJoinNotifyProc notify = nullptr;
    TDocJoin_NotifyProc(self->fHandle, &notify_user, &notify);
    // The settings, the host's links and the layer's record outlive the
    // handle; finalising must not delete the record.
    // The new handle is made first: without one the viewer keeps its
    // document rather than be left with none.
    TDocJoin* handle = DocJoin_New();
    if (!handle) {
        tovaDebugPrintfPeer("TPDFUtil_DefaultRestart: no glue handle\n");
        return 0;
    }
    // A shallow copy. After Finalize its handle, store, password and search text point to freed
    // things, so only settings and links to the host may be taken back from it.
    const TPDFUtil kept = *self;
    self->fUserData = nullptr;
    self->fUserDataDeleteProc = nullptr;
    Finalize(self);
    (void)Initialize(self, kept.fHost, kept.fMessageProc, handle);
    self->fUserData = kept.fUserData;
    self->fUserDataDeleteProc = kept.fUserDataDeleteProc;
    TDocJoin_SetNotifyProc(self->fHandle, notify_user, notify);
    // Initialize has put every field back to its default. A setting added to the record has to be
    // added to this list as well, or a restart silently loses it.
    self->fNPP = kept.fNPP;
    self->fWindow = kept.fWindow;
    self->fWakeProc = kept.fWakeProc;
    self->fPaintWindow = kept.fPaintWindow;
    self->fDisplayFlag = kept.fDisplayFlag;
    self->fNMax = kept.fNMax;
    self->fRMax = kept.fRMax;
    self->fPMax = kept.fPMax;
    self->fDMax = kept.fDMax;
    self->fCacheLimit = kept.fCacheLimit;
    self->fSoftLimit = kept.fSoftLimit;
    self->fPixelType = kept.fPixelType;
    self->fBackgroundColor = kept.fBackgroundColor;
    self->fTimeSlice = kept.fTimeSlice;
    self->fRedrawDelay = kept.fRedrawDelay;
    self->fScrollBarWidth = kept.fScrollBarWidth;
    self->fDebugBarWidth = kept.fDebugBarWidth;
    self->fPageNumberWidth = kept.fPageNumberWidth;
    self->fScaleWidth = kept.fScaleWidth;
    self->fComponentHeight = kept.fComponentHeight;
    self->fComponentFont = kept.fComponentFont;
    self->fGluePref = kept.fGluePref;
    self->fMinScale = kept.fMinScale;
    self->fMaxScale = kept.fMaxScale;
    self->fViewStateSwitch = kept.fViewStateSwitch;
    self->fAfterPaintProc = kept.fAfterPaintProc;
    self->fCheckContentProc = kept.fCheckContentProc;
    self->fRestartProc = kept.fRestartProc;
    self->fProgressEndProc = kept.fProgressEndProc;
    self->fStopProc = kept.fStopProc;
    self->fCommandProc = kept.fCommandProc;
    self->fSideEffectHook = kept.fSideEffectHook;
    self->fHostRegistry = kept.fHostRegistry;
    self->fHostInstance = kept.fHostInstance;
    self->fHostLocks = kept.fHostLocks;
    // Initialize has just set the process-wide cache limit to its default; this restores the
    // viewer's own.
    DocJoin_SetCacheLimit(self->fCacheLimit, self->fCacheLimit / 4 * 3);
    TPDFUtil_SetDeviceSize(self, width, height);
    // Components can be laid out only once the viewer has an instance and a window; before that
    // the layout waits for the window to be set.
    if (self->fNPP && self->fWindow) TPDFUtil_LayoutComponents(self);
    return 1;
}

int32_t TPDFUtil_Restart(TPDFUtil* self)
{
    return self->fRestartProc ? self->fRestartProc(self) : TPDFUtil_DefaultRestart(self);
}

// Does nothing for a viewer without a registry item. The item's address is the one this lock
// returned, so ndata is set anew with each lock. An instance that belongs to another viewer is
// merely reported, and the lock still counts.
void TPDFUtil_LockInstance(TPDFUtil* self)
{
    if (!self->fHostRegistry || !self->fHostInstance || !self->fNPP) return;
    auto* instance =
        static_cast<TNSPlugin_Instance*>(TTree_LockItem(&self->fHostRegistry->fTree, self->fHostInstance));
    if (!instance) return;
    self->fHostLocks++;
    self->fNPP->ndata = instance;
    if (!instance->fNPInstance || instance->fNPInstance->pdata != self->fNPP->pdata)
        tovaDebugPrintfPeer("TPDFUtil_LockInstance: the host's instance is not this viewer's\n");
}

void TPDFUtil_UnlockInstance(TPDFUtil* self)
{
    // With no lock counted this does nothing, so Locked can call it after a lock that found no
    // instance.
    if (self->fHostLocks <= 0) return;
    self->fHostLocks--;
    TTree_UnlockItem(&self->fHostRegistry->fTree, self->fHostInstance);
}

int32_t TPDFUtil_NotifyCode(TPDFUtil* self, int32_t code)
{
    return TPDFUtil_NotifyValue(self, code, 0);
}

void TPDFUtil_StopWith(TPDFUtil* self, int32_t code)
{
    // The flag goes up before the message, so a host that lets the viewer go on from inside its
    // handler is not stopped again when the handler returns.
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_NotifyCode(self, code);
}

void TPDFUtil_SetRangeMode(TPDFUtil* self, TScatterContent* store)
{
    // A document read whole is never turned back to ranges.
    TOVA_ASSERT(!(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE));
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) return;
    self->fScatterContent = store;
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
    // From here on the store reports bytes that a read lacks to PDFUtil_NotifyNoBlockProc, and the
    // responses to its requests go to TPDFUtil_ResponseProc, both with the viewer as their data.
    TScatterContent_SetClient(store, self, PDFUtil_NotifyNoBlockProc, TPDFUtil_ResponseProc);
    TScatterContent_SetDeleteProc(store, DeleteRequestProc);
}

// Answers TOVA_E_OK when all the bytes are held, TOVA_E_IOSLEEP when they are on their way or the
// viewer is stopped, TOVA_E_GENERIC when the request is refused and TOVA_E_NOMEM without memory.
// The caller's list is changed: the parts already stored are taken out of it.
int32_t TPDFUtil_RequestByteRange(TPDFUtil* self, int32_t, tova_bool keep, TScatterRangeListK* list)
{
    if (self->fFlag & TOVA_PDFUTIL_STOP_PROGRESS) return TOVA_E_IOSLEEP;
    TScatterContent* store = self->fScatterContent;
    if (!TScatterContent_SubtractStored(store, list)) return TOVA_E_NOMEM;
    if (!TList_First(list)) return TOVA_E_OK;
    // The refusals come after the test for held bytes, so an action, a search or an offline viewer
    // can still use whatever the store already has.
    if (ActionAbandoned(self)) {
        AbandonAction(self);
        return TOVA_E_GENERIC;
    }
    if (self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) {
        tovaDebugPrintfPeer("TPDFUtil_RequestByteRange TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION\n");
        self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
        return TOVA_E_GENERIC;
    }
    // A search may not fetch data. It is marked for ending here, and TPDFUtil_Step ends it and
    // clears the mark; until then the next test refuses requests of any origin.
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH) {
        self->fSearchFlag |= TOVA_PDFSEARCH_FLAG_ABORTSEARCH;
        tovaDebugPrintfPeer("TPDFUtil_RequestByteRange TOVA_PDFUTIL_MODEFLAG_SEARCH\n");
        return TOVA_E_GENERIC;
    }
    if (self->fSearchFlag & TOVA_PDFSEARCH_FLAG_ABORTSEARCH) {
        tovaDebugPrintfPeer("TPDFUtil_RequestByteRange TOVA_PDFSEARCH_FLAG_ABORTSEARCH\n");
        return TOVA_E_GENERIC;
    }
    const int32_t held = TScatterContent_CurrentLength(store);
    const int32_t request = TScatterRangeList_TotalLength(list);
    // Going over the limit takes the host's consent to purge. The first time the viewer stops and
    // asks; once allowed, a request that comes again purges, and after a refusal it fails.
    if (held > self->fDMax) {
        if (self->fFlag & TOVA_PDFUTIL_PURGE_REFUSED) return TOVA_E_GENERIC;
        if (!(self->fFlag & TOVA_PDFUTIL_PURGE_ALLOWED)) {
            TPDFUtil_StopWith(self, TOVA_PDFMES_CONFIRM_PURGE);
            return TOVA_E_IOSLEEP;
        }
        const int32_t after = TScatterContent_Purge(store);
        // Purging drops bytes, so the claim that everything has been received no longer holds.
        self->fFlag &= ~uint32_t(TOVA_PDFUTIL_RECEIVED_ALL);
        tovaDebugPrintfPeer("purge(Dmax): %d -> %d, request = %d\n", held, after, request);
        // Added in 64 bits, as both parts may be large. With a limit of 500000, 300000 bytes left
        // after the purge and a request of 300000 more are too many, and the host is told that
        // memory is full.
        if (int64_t(after) + request > self->fDMax) {
            TPDFUtil_NotifyCode(self, TOVA_PDFMES_ERROR_MEMORY_FULL);
            tovaDebugPrintfPeer("full data\n");
            return TOVA_E_GENERIC;
        }
    }
    // Shares out at most fRMax per call, charging each range a fixed amount on top of its length,
    // so many small ranges use it up sooner. What does not fit is left for a later request. The
    // count is signed and 64 bits wide because the charge may take it below zero.
    int64_t budget = self->fRMax;
    for (tova_pix pix = TList_First(list); pix && budget > 0; pix = TList_Next(list, pix)) {
        TScatterRange range{};
        TBag_GetSpec(&list->fBag, pix, &range);
        tovaDebugPrintfWPeer("[%d %d]\n", range.off, range.len);
        if (budget < range.len) {
            // The last range is cut down to whole blocks; when less than one block of budget is
            // left, nothing more is asked for.
            range.len = int32_t(budget) & ~(TOVA_PDFUTIL_BLOCK - 1);
            if (range.len <= 0) break;
        }
        // A range whose first byte is already on its way is passed over and costs no budget.
        if (TScatterContent_IsRequested(store, range.off)) continue;
        if (!TScatterContent_AddRange(store, range.off, range.len, keep)) return TOVA_E_NOMEM;
        budget -= int64_t(range.len) + TOVA_PDFUTIL_REQUEST_CHARGE;
    }
    if (!TScatterContent_OpenRequests(store)) return TOVA_E_NOMEM;
    self->fFlag |= TOVA_PDFUTIL_WORK_PENDING;
    return TOVA_E_IOSLEEP;
}

int32_t TPDFUtil_PageRangeRemainder(TPDFUtil* self, int32_t offset)
{
    // The glue copies a view of its own list, in the glue's list space.
    TScatterRangeList space{};
    if (TDocJoin_ByteRangeForPage(self->fHandle, TDocJoin_GetFirstVisiblePage(self->fHandle), &space) != 0)
        return TOVA_PDFUTIL_BLOCK;
    auto* view = reinterpret_cast<TScatterRangeListK*>(&space);
    for (tova_pix pix = TList_First(view); pix; pix = TList_Next(view, pix)) {
        TScatterRange range{};
        TBag_GetSpec(&view->fBag, pix, &range);
        // With a page range from 5000 to 8000 and offset 6000 the answer is 2000, the bytes left
        // to the end of that range. An offset in none of the ranges gets a single block.
        if (range.off <= offset && offset < iTScatterRange_End(range)) return iTScatterRange_End(range) - offset;
    }
    return TOVA_PDFUTIL_BLOCK;
}

void PDFUtil_NotifyNoBlockProc(void* viewer, int32_t offset)
{
    TPDFUtil* self = Viewer(viewer);
    TScatterContent* store = self->fScatterContent;
    const int32_t content_length = TScatterContent_ContentLength(store);
    TOVA_ASSERT(offset >= 0 && (content_length < 0 || offset < content_length) && !TScatterContent_IsNoRange(store));
    // Set while this same procedure questions the glue further down; a read that misses during
    // those questions returns here without a request.
    if (self->fFlag & TOVA_PDFUTIL_NOBLOCK_SUSPENDED) return;
    if (ActionAbandoned(self)) {
        AbandonAction(self);
        tovaDebugPrintfPeer("PDFUtil_NotifyNoBlockProc TOVA_PDFUTIL_ABORT_ACTION\n");
    } else if (self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) {
        tovaDebugPrintfPeer("PDFUtil_NotifyNoBlockProc TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION\n");
        self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    } else if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH) {
        tovaDebugPrintfPeer("PDFUtil_NotifyNoBlockProc TOVA_PDFUTIL_MODEFLAG_SEARCH\n");
        self->fSearchFlag |= TOVA_PDFSEARCH_FLAG_ABORTSEARCH;
    } else if (self->fSearchFlag & TOVA_PDFSEARCH_FLAG_ABORTSEARCH) {
        tovaDebugPrintfPeer("PDFUtil_NotifyNoBlockProc TOVA_PDFSEARCH_FLAG_ABORTSEARCH\n");
    } else if (!TScatterContent_IsRequested(store, offset)) {
        // The request starts at the block that holds the missing byte. With blocks of 0x400,
        // offset 0x1234 would start at 0x1000. The length begins unlimited and is cut down in the
        // steps below.
        int32_t start = offset & ~(TOVA_PDFUTIL_BLOCK - 1);
        int32_t length = INT_MAX;
        // The glue may read what it does not hold while it answers: this call
        // asks for the bytes, its nested ones would ask for the same again.
        const uint32_t suspended = self->fFlag & TOVA_PDFUTIL_NOBLOCK_SUSPENDED;
        self->fFlag |= TOVA_PDFUTIL_NOBLOCK_SUSPENDED;
        const int32_t xref = TDocJoin_XRefOffset(self->fHandle);
        // Ahead of the cross-reference table, or while its place is unknown (-1), the length is
        // fitted to the first page or to the range of the visible page. From the table on it stays
        // open, and the limits below decide.
        if (xref == -1 || offset < xref) {
            const int32_t first = TDocJoin_FirstPageSize(self->fHandle);
            length = offset < first ? RoundUp(first) - start : TPDFUtil_PageRangeRemainder(self, start);
        }
        self->fFlag = (self->fFlag & ~uint32_t(TOVA_PDFUTIL_NOBLOCK_SUSPENDED)) | suspended;
        // When the store already has the block at the rounded start, that part is not fetched
        // twice: the request runs from the missing byte to the end of its block. In the example
        // above that is 0x400 - 0x234 = 0x1CC bytes.
        if (TScatterContent_FindBlock(store, start)) {
            start = offset;
            length = TOVA_PDFUTIL_BLOCK - offset % TOVA_PDFUTIL_BLOCK;
        }
        // Three upper bounds follow, and the smallest wins: the end of the content when its length
        // is known, the gap up to the next bytes in the store, and fRMax.
        if (content_length > 0 && length > content_length - start) length = content_length - start;
        const int32_t gap = TScatterContent_GapLength(store, start);
        if (gap > 0 && length > gap) length = gap;
        if (length > self->fRMax) length = self->fRMax;
        if (!TScatterContent_AddRange(store, start, length, tova_false) || !TScatterContent_OpenRequests(store)) return;
    }
    // Set after a refusal too, since it takes a step to act on what the refusal left behind, such
    // as ending the search.
    self->fFlag |= TOVA_PDFUTIL_WORK_PENDING;
}

// Word 0 of the record names the request and the words after it hold its arguments. Most answers
// go back in word 1 with a return value of 0; link targets and named destinations return their own
// result instead.
int32_t TPDFUtil_SideEffectProc(void* viewer, TDocJoinWord* record)
{
    TPDFUtil* self = Viewer(viewer);
    switch (record[0]) {
    case TOVA_PDF_SIDEEFFECT_SETPOSITION:
    case 4:
        break;
    case TOVA_PDF_SIDEEFFECT_LINKURI:
        return FollowLinkURI(self, reinterpret_cast<const void*>(record[1]));
    case 2:
        return NeedNamedDests(self, record);
    case 3:
        record[1] = TPDFUtil_RequestPage(self, int32_t(record[1]));
        break;
    case 8:
        if (const auto* source = reinterpret_cast<const TWWWPixelMap*>(record[2])) {
            TWWWPixelMap_BitBltToSameType(source, int32_t(record[4]), int32_t(record[5]),
                                          reinterpret_cast<TWWWPixelMap*>(record[3]),
                                          reinterpret_cast<const TRect*>(record[6]));
            record[1] = 0;
        } else {
            record[1] = -1;
        }
        break;
    case 9:
        record[1] = record[3] ? 0 : -1;
        break;
    case TOVA_PDF_SIDEEFFECT_STRETCHBLTPIXELMAP:
        record[1] = StretchBlt(record);
        break;
    case TOVA_PDF_SIDEEFFECT_OUTLINESREADY:
        // A synchronous preparation has told the host already.
        if (self->fMessageFlags & kOutlinePreparing)
            self->fMessageFlags &= ~kOutlinePreparing;
        else
            TPDFUtil_NotifyValue(self, 25, 0);
        break;
    case TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED:
        // While a link or outline action is pending, its outcome is settled by LinkResult, so the
        // refusal is not handled a second time here.
        if (self->fFlag & (TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_OUTLINE_PENDING)) break;
        if (!(self->fFlag & TOVA_PDFUTIL_JUMP_ARMED)) {
            TDocJoin_SetAbortAction(self->fHandle, 0);
            tovaDebugPrintfPeer("TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED\n");
        } else {
            // The layer's armed jump was refused: the layer answers it.
            if (self->fSideEffectHook) self->fSideEffectHook(self, record);
            if (self->fCommandProc) (void)self->fCommandProc(self, TOVA_PDFCOMMAND_PREV_PAGEVIEW_STATE);
        }
        break;
    case TOVA_PDF_SIDEEFFECT_REQUESTBYTERANGE:
        // The result is dropped here. A refusal shows in the viewer's flags, and the next step
        // works from those.
        TPDFUtil_RequestByteRange(self, 1, tova_false, reinterpret_cast<TScatterRangeListK*>(record[1]));
        break;
    case TOVA_PDF_SIDEEFFECT_NEWPIXELMAP:
        record[1] = NewPixelMap(self, record);
        break;
    case TOVA_PDF_SIDEEFFECT_DELETEPIXELMAP:
        if (auto* map = reinterpret_cast<TWWWPixelMap*>(record[2])) {
            // Releases the pixels that NewPixelMap allocated; the map structure itself was
            // supplied by the glue and is not freed.
            TWWWPixelMap_Finalize(map);
            record[1] = 0;
        } else {
            record[1] = -1;
        }
        break;
    case TOVA_PDF_SIDEEFFECT_PROGRESS:
        // Kinds 0 and 1 open and close a busy spell, 2 and 3 a display, and 4 and 5 count ticks up
        // and reset them. TPDFUtil_Progress keeps the loop going while either counter is above 0.
        // The busy count may have been zeroed by a step in between, hence the test before it is
        // lowered.
        if (record[1] == 0) self->fBusyCount++;
        if (record[1] == 1 && self->fBusyCount > 0) self->fBusyCount--;
        if (record[1] == 4 && !(self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION)) self->fTickCount++;
        if (record[1] == 5) self->fTickCount = 0;
        if (record[1] == 0) TPDFUtil_Schedule(self);
        if (record[1] == 2) DisplayBegin(self);
        if (record[1] == 3) DisplayEnd(self, record);
        break;
    case TOVA_PDF_SIDEEFFECT_SEARCH:
        TPDFUtil_SearchEnded(self, int32_t(record[1]));
        break;
    case TOVA_PDF_SIDEEFFECT_VIEW:
        ViewReport(self, record);
        break;
    case TOVA_PDF_SIDEEFFECT_RESULT:
        LinkResult(self, int32_t(record[1]));
        break;
    case TOVA_PDF_SIDEEFFECT_DOCSTATE:
        DocumentState(self, record);
        break;
    case TOVA_PDF_SIDEEFFECT_PASSWORD:
        TPDFUtil_GlueResult(self, record[1] ? -20 : -18);
        break;
    case TOVA_PDF_SIDEEFFECT_GETVIEWSTATE:
        // Hands out the address of the viewer's own field, not a copy, so it stays good for as
        // long as the viewer does.
        record[1] = reinterpret_cast<TDocJoinWord>(&self->fPendingView);
        break;
    default:
        // A code within the known range but without a case is taken as done, with the record
        // unchanged; only codes outside the range are answered with -1.
        if (record[0] < 0 || record[0] > TOVA_PDF_SIDEEFFECT_GETVIEWSTATE) {
            tovaDebugPrintfPeer("side effect %d unknown\n", int32_t(record[0]));
            record[1] = -1;
        }
        break;
    }
    return 0;
}

namespace {

// Both codes mean that the work is not finished and the call should be made again; neither is an
// error.
bool Pending(int32_t result) { return result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP; }

// The locked call's answer; a pending one asks for the next step at once.
template <typename Call>
int32_t Locked(TPDFUtil* self, int32_t* delay, Call call)
{
    // The unlock follows the call directly, whatever its result, so locks and unlocks stay in
    // step.
    TPDFUtil_LockInstance(self);
    const int32_t result = call();
    TPDFUtil_UnlockInstance(self);
    if (Pending(result)) *delay = 0;
    return result;
}

// A link or outline action abandoned for want of its data: the host is told,
// and the view goes back to the first page where that can be shown.
int32_t RecoverAbandonedAction(TPDFUtil* self, int32_t* delay)
{
    // Acts only once the action itself is no longer pending, while the top bit of fAbortWord and
    // the abort flag are both still set; in other cases the step simply goes on.
    if ((self->fFlag & (TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_OUTLINE_PENDING)) || self->fAbortWord >= 0 ||
        !(self->fFlag & TOVA_PDFUTIL_ABORT_ACTION))
        return TOVA_E_OK;
    TPDFUtil_NotifyCode(self, TOVA_PDFMES_ACTION_ABORTED);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_ABORT_ACTION);
    TDocJoin_SetAbortAction(self->fHandle, 0);
    // Clears the top bit and keeps the rest, so 0x80000005 becomes 5. The word is then no longer
    // negative, and the recovery does not run again at the next step.
    self->fAbortWord = int32_t(uint32_t(self->fAbortWord) & 0x7FFFFFFF);
    tova_bool ready = tova_false;
    // With the network shut off the first page can be shown only if it is already held. A failed
    // check counts as not held, and the view is left as it is.
    if ((self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) &&
        (TPDFUtil_IsPageReady(self, 0, &ready) != TOVA_E_OK || !ready))
        return TOVA_E_OK;
    if (TPDFUtil_GoToPage(self, 0) != TOVA_E_OK) return TOVA_E_OK;
    TPDFUtil_SetPendingPagePosition(self, 0, 0, -1, -1);
    TPDFUtil_SetPendingScale(self, 50);
    TPDFUtil_SetPendingRotation(self, 0);
    *delay = 0;
    return TOVA_E_WOULDBLOCK;
}

// A download or fill-up stops once the store holds bytes beyond dmax.
void GuardHeld(TPDFUtil* self, const char* what, uint32_t error_bit)
{
    TScatterContent* store = self->fScatterContent;
    // Compares the end of the last bytes held and not their number, so one block far into a long
    // document can exceed the limit. An end exactly at fDMax still passes.
    if (!store || TScatterContent_LastOffset(store) <= self->fDMax) return;
    tovaDebugPrintfPeer("%s: last_offset=%d content_len=%d\n", what, TScatterContent_LastOffset(store),
                        TScatterContent_ContentLength(store));
    TScatterContent_StopLoading(store);
    TPDFUtil_NotifyCode(self, TOVA_PDFMES_ERROR_TOO_LARGE);
    self->fModeFlag |= error_bit;
}

// A loaded store is read as it was saved: by ranges, or as a whole body
// (which opens at once when every byte came with it).
void TakeLoadedStore(TPDFUtil* self)
{
    TScatterContent* store = self->fScatterContent;
    // Both mode bits are cleared first, because TPDFUtil_SetRangeMode refuses a viewer that is
    // still marked as reading its document whole.
    self->fModeFlag &= ~(uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE) | TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS | TOVA_PDFUTIL_RECEIVED_ALL);
    if (!TScatterContent_IsNoRange(store)) {
        TPDFUtil_SetRangeMode(self, store);
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_FIRSTPAGE_SIZE);
        return;
    }
    TPDFUtil_SetNoRangeMode(self);
    TPDFUtil_RecordState(self, TScatterContent_IsComplete(store) ? TOVA_PDFSTATE_WHOLE_CONTENT : TOVA_PDFSTATE_NO_RANGE);
}

// A running transfer takes the step in place of the document: true with
// its result.
bool TransferStep(TPDFUtil* self, int32_t* delay, int32_t* out_result)
{
    // The mode is read once at the start, so the rest of the function still knows which transfer
    // it served even if the step below ends it.
    const uint32_t mode = self->fModeFlag;
    int32_t result = TOVA_E_OK;
    if (mode & (TOVA_PDFUTIL_MODEFLAG_DOWNLOAD | TOVA_PDFUTIL_MODEFLAG_FILLUP)) {
        const bool download = mode & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD;
        if (self->fScatterContent && Pending(TScatterContent_WriteReceivedData(self->fScatterContent))) *delay = 0;
        GuardHeld(self, download ? "download" : "fillup",
                  download ? TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR : TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR);
        result = download ? TPDFDownload_DownloadStep(self) : TPDFDownload_FillUpStep(self);
        if (Pending(result)) *delay = 0;
    } else if (mode & TOVA_PDFUTIL_MODEFLAG_SAVE) {
        result = TPDFDownload_SaveStep(self);
        // For a save only would-block brings the next step at once; one that sleeps on input or
        // output leaves the caller's delay alone.
        if (result == TOVA_E_WOULDBLOCK) *delay = 0;
    } else if (mode & TOVA_PDFUTIL_MODEFLAG_LOAD) {
        result = TPDFDownload_LoadStep(self);
        // A finished load also asks for an immediate step, since the store it brought in can be
        // opened straight away. It returns before the resume below, as TakeLoadedStore has lifted
        // the stop itself.
        if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_OK) *delay = 0;
        if (result == TOVA_E_OK)
            TakeLoadedStore(self);
        else if (!Pending(result))
            TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
        *out_result = result;
        return true;
    } else {
        return false;
    }
    // Once the transfer is over the document's own work goes on.
    if (!Pending(result)) TPDFUtil_Resume(self);
    *out_result = result;
    return true;
}

}  // namespace

int32_t TPDFUtil_Progress(TPDFUtil* self, int32_t* delay)
{
    // This glue announces no busy spell for the work a command starts (a
    // page, a search): each step offers it a slice, and what it began shows
    // in its value-4 bit (engine work left). That work may wait for data the
    // rest of the step asks for, so it only keeps the loop going.
    TDocJoin_Progress(self->fHandle, self->fTimeSlice);
    // The display has ended but its end message waits for the named destinations, so the step goes
    // to the opening sequence that fetches them.
    if (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS) return TPDFUtil_Advance(self);
    int32_t result = TOVA_E_OK;
    // The first case that fits decides. A display, busy spell or running tick count asks for
    // another step; engine work left over does so through the delay alone; a delay the caller has
    // already set to 0 is honoured. Otherwise the viewer is idle, the delay becomes INT_MAX and a
    // requested redraw is finished.
    if ((self->fFlag & TOVA_PDFUTIL_DISPLAY_ACTIVITY) || self->fBusyCount > 0 || self->fTickCount > 0) {
        result = TOVA_E_WOULDBLOCK;
    } else if (TDocJoin_Flag(self->fHandle) & 0x4) {
        *delay = 0;
    } else if (*delay == 0) {
        result = TOVA_E_WOULDBLOCK;
    } else {
        *delay = INT_MAX;
        if (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED) {
            self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_IDLE_IN_REDRAW;
            TPDFUtil_FinishRedraw(self);
        } else {
            TPDFUtil_ClearRedraw(self);
        }
    }
    if (Pending(result)) *delay = 0;
    return result;
}

// Order matters here: store the bytes received, give the glue its slice, ask for what is wanted,
// advance the opening, then give a second slice. A pending result along the way usually ends the
// step early, with the delay at 0 so that the caller returns soon.
int32_t TPDFUtil_Step(TPDFUtil* self, int32_t* delay)
{
    int32_t unused = INT_MAX;
    if (!delay) delay = &unused;
    // Runs ahead of the stop test below, so a download, save or load goes on even while the
    // document's own progress is stopped.
    if (int32_t transferred = 0; TransferStep(self, delay, &transferred)) return transferred;
    if (self->fFlag & (TOVA_PDFUTIL_STOP_PROGRESS | TOVA_PDFUTIL_PASSWORD_GIVEN_UP)) return TOVA_E_OK;
    // Cleared before the work and not after it, so that a request raised during this step is still
    // marked when it ends.
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_WORK_PENDING);
    if (self->fScatterContent) {
        // Received bytes are filed before the glue gets its slice, so it can read them in this
        // same step. A pending write does not hold up the rest, but an error ends the step.
        const int32_t written = TScatterContent_WriteReceivedData(self->fScatterContent);
        if (Pending(written))
            *delay = 0;
        else if (written != TOVA_E_OK)
            return written;
    }
    // A search that reached bytes not held gives way, so that they may be
    // asked for; until then every request is refused.
    if (self->fSearchFlag & TOVA_PDFSEARCH_FLAG_ABORTSEARCH) {
        TPDFUtil_EndSearch(self);
        self->fSearchFlag &= ~TOVA_PDFSEARCH_FLAG_ABORTSEARCH;
        // The dropped search may have left spells open whose ends will not be reported; counts
        // left above 0 would keep TPDFUtil_Progress answering would-block.
        self->fBusyCount = self->fTickCount = self->fDisplayNesting = 0;
    }
    int32_t result = Locked(self, delay, [&] { return TPDFUtil_Progress(self, delay); });
    if (Pending(result)) return result;
    if (TPDFUtil_HasWanted(self)) {
        result = TPDFUtil_RequestWanted(self);
        if (Pending(result)) *delay = 0;
        if (result != TOVA_E_OK) return result;
    }
    if (self->fPageRequest != -1) {
        // The awaited page is asked for again at each step until the request succeeds, and until
        // then the opening is not advanced.
        result = TPDFUtil_RequestPage(self, self->fPageRequest);
        if (Pending(result)) *delay = 0;
        if (result != TOVA_E_OK) return result;
    }
    result = Locked(self, delay, [&] { return TPDFUtil_Advance(self); });
    // A document that can go no further (a whole body that stopped short)
    // ends the loading rather than leave the viewer silently waiting.
    if (result != TOVA_E_OK && !Pending(result)) return result;
    if (RecoverAbandonedAction(self, delay) != TOVA_E_OK) return TOVA_E_WOULDBLOCK;
    // Gives the glue a slice for whatever the advance has just made possible, without waiting for
    // the next step.
    result = Locked(self, delay, [&] { return TPDFUtil_Progress(self, delay); });
    // A transfer begun meanwhile takes the next step.
    if (self->fModeFlag & (TOVA_PDFUTIL_MODEFLAG_DOWNLOAD | TOVA_PDFUTIL_MODEFLAG_FILLUP)) *delay = 0;
    return result;
}
