// The operator downloader: its containers, their events and the range record.
#include "package/brek/tova_bk2downloader.h"

#include "package/brek/tova_bk2dlwindow.h"

#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

constexpr uint32_t kDownloaderOpened = 0x1;
// A container being deleted reports no more and is not deleted twice.
constexpr uint32_t kDeleting = 0x80000000u;
constexpr uint32_t kRangeRequestFlags = (1u << 28) | (1u << 9);

// ---- Strings ----

void Free(TString* text)
{
    if (*text)
        tova_std_vhandle_free(*text);
    *text = tova_vhandle_nil;
}

// The text replaced by a copy of the bytes (nil for none); false when memory runs out.
bool SetText(TString* text, const char* bytes, int32_t length)
{
    Free(text);
    if (!bytes)
        return true;
    *text = String_NewSS(bytes, length);
    return *text != tova_vhandle_nil;
}

bool CopyText(TString source, TString* target)
{
    *target = source ? String_NewTS(source) : tova_vhandle_nil;
    return !source || *target;
}

bool IsEmpty(TString text) { return !text || TString_Length(text) == 0; }

// A header's value in the header text, false when it has none.
bool FindHeader(const char* header, int32_t length, int32_t id, TTextSlice* out_value)
{
    TInetHeaderScan scan{{header, length}, {}, {}};
    if (!header || !tova_inet_find_http_headerX(&scan, nullptr, id))
        return false;
    *out_value = scan.fValue;
    return true;
}

bool FindNamedHeader(const char* header, int32_t length, const char* name, TTextSlice* out_value)
{
    TInetHeaderScan scan{{header, length}, {}, {}};
    if (!header || !tova_inet_find_header_field(&scan, name, int32_t(strlen(name))))
        return false;
    *out_value = scan.fValue;
    return true;
}

bool ReadDecimal(const TTextSlice& value, int32_t* out_number)
{
    const char* rest = nullptr;
    int32_t rest_length = 0;
    tova_bool overflow = tova_false;
    const int32_t number = tova_ss_to_long(value.s, value.len, &rest, &rest_length, 10, &overflow);
    if (value.len == 0 || rest_length == value.len || overflow)
        return false;
    *out_number = number;
    return true;
}

// ---- The tree ----

TBK2DLCont* ContainerOf(TBK2Downloader* d, tova_pix node) { return TTree_ReadItem<TBK2DLCont*>(&d->fTree, node); }

// The first container opened after the one of that serial number; a walk
// that goes by numbers is not misled by containers deleted on the way.
TBK2DLCont* ContainerAfter(TBK2Downloader* d, uint32_t serial)
{
    for (tova_pix node = TTree_FirstChild(&d->fTree, d->fContainerRoot); node; node = TTree_Next(&d->fTree, node)) {
        TBK2DLCont* c = ContainerOf(d, node);
        if (c->fSerial > serial)
            return c;
    }
    return nullptr;
}

bool IsAlive(TBK2Downloader* d, uint32_t serial)
{
    const TBK2DLCont* c = ContainerAfter(d, serial - 1);
    return c && c->fSerial == serial;
}

bool Carries(TBK2Downloader* d, const TBK2DLCont* c, const TBK2DLListener* l)
{
    for (tova_pix node = TTree_FirstChild(&d->fTree, c->fNode); node; node = TTree_Next(&d->fTree, node)) {
        const TBK2DLListener held = TTree_ReadItem<TBK2DLListener>(&d->fTree, node);
        if (held.fUser == l->fUser && held.fProc == l->fProc)
            return true;
    }
    return false;
}

// The flag change made before the listeners hear the event. A listener may
// delete any container, this one included: after each call the container
// is looked up again and the report ends when it has gone.
void Report(TBK2DLCont* c, int32_t event, void* object)
{
    switch (event) {
    case TOVA_BK2DL_EVENT_OPENED: c->fFlags |= TOVA_BK2DLCONT_FLAG_OPENED; break;
    case TOVA_BK2DL_EVENT_HEADER: c->fFlags |= TOVA_BK2DLCONT_FLAG_HEADER_AVAIL; break;
    case TOVA_BK2DL_EVENT_DATA: c->fFlags |= TOVA_BK2DLCONT_FLAG_DATA_AVAIL; break;
    case TOVA_BK2DL_EVENT_ABORTED:
    case TOVA_BK2DL_EVENT_FAILED:
    case TOVA_BK2DL_EVENT_COMPLETED: c->fFlags |= TOVA_BK2DLCONT_FLAG_DONE; break;
    default: break;
    }
    TBK2Downloader* d = c->fDownloader;
    const uint32_t serial = c->fSerial;
    for (tova_pix node = TTree_FirstChild(&d->fTree, c->fNode); node;) {
        const TBK2DLListener listener = TTree_ReadItem<TBK2DLListener>(&d->fTree, node);
        const tova_pix next = TTree_Next(&d->fTree, node);
        if (listener.fProc)
            listener.fProc(listener.fUser, c, event, object);
        if (!IsAlive(d, serial))
            return;
        node = next;
    }
}

// ---- Contents ----

TContentSpec* SpecOf(const TBK2DLCont* c)
{
    return c->fStreamContent ? c->fStreamContent->fContentSpec : c->fContent ? c->fContent->fContentSpec : nullptr;
}

TString HeaderOf(const TBK2DLCont* c)
{
    return c->fStreamContent ? TStreamContent_HTTPHeader(c->fStreamContent)
           : c->fContent     ? TContent_HTTPHeader(c->fContent)
                             : tova_vhandle_nil;
}

int32_t StatusOf(const TBK2DLCont* c)
{
    return c->fStreamContent ? TStreamContent_StatusCode(c->fStreamContent)
           : c->fContent     ? TContent_StatusCode(c->fContent)
                             : -1;
}

int32_t CurrentLength(const TBK2DLCont* c)
{
    return c->fStreamContent ? TStreamContent_CurrentLength(c->fStreamContent)
           : c->fContent     ? TContent_CurrentLength(c->fContent)
                             : 0;
}

// The content request record has a status once the response's header has been read.
bool HeaderReceived(const TBK2DLCont* c) { return HeaderOf(c) || StatusOf(c) != -1; }

bool BodyBegun(const TBK2DLCont* c)
{
    const TContentSpec* spec = SpecOf(c);
    return spec && (spec->fFlag & TOVA_CONTENTSPEC_FLAG_DATA);
}

bool Complete(const TBK2DLCont* c)
{
    if (TBK2DLCont_IsStream(c))
        return TStreamContent_CheckDone(c->fStreamContent);
    return c->fContent && (TContent_CheckDone(c->fContent) & TOVA_CONTENT_DONE);
}

void RaiseReceived(TBK2DLCont* c)
{
    const int32_t now = CurrentLength(c);
    if (now > c->fReceived)
        c->fReceived = now;
}

void Step(TBK2DLCont* c)
{
    TBK2Downloader* d = c->fDownloader;
    const uint32_t serial = c->fSerial;
    uint32_t progress = c->fFlags & TOVA_BK2DLCONT_MASK_PROGRESS;
    if (progress == TOVA_BK2DLCONT_FLAG_OPENED && HeaderReceived(c)) {
        Report(c, TOVA_BK2DL_EVENT_HEADER, nullptr);
        if (!IsAlive(d, serial))
            return;
        progress = c->fFlags & TOVA_BK2DLCONT_MASK_PROGRESS;
    }
    if (progress == (TOVA_BK2DLCONT_FLAG_OPENED | TOVA_BK2DLCONT_FLAG_HEADER_AVAIL)) {
        if (BodyBegun(c) && (HeaderReceived(c) || Complete(c))) {
            RaiseReceived(c);
            Report(c, TOVA_BK2DL_EVENT_DATA, nullptr);
            if (!IsAlive(d, serial))
                return;
            RaiseReceived(c);
            Report(c, TOVA_BK2DL_EVENT_PROGRESS, nullptr);
            if (!IsAlive(d, serial))
                return;
        }
    } else if (progress == (TOVA_BK2DLCONT_FLAG_OPENED | TOVA_BK2DLCONT_FLAG_HEADER_AVAIL |
                            TOVA_BK2DLCONT_FLAG_DATA_AVAIL)) {
        RaiseReceived(c);
        Report(c, TOVA_BK2DL_EVENT_PROGRESS, nullptr);
        if (!IsAlive(d, serial))
            return;
    }
    if ((c->fFlags & TOVA_BK2DLCONT_FLAG_DONE) || !Complete(c))
        return;
    const TContentSpec* spec = SpecOf(c);
    const bool aborted = TBK2DLCont_IsStream(c) ? TStreamContent_IsAbort(c->fStreamContent)
                                                 : TContent_IsAbort(c->fContent);
    if (spec && (spec->fFlag & TOVA_CONTENTSPEC_FLAG_ERROR))
        Report(c, TOVA_BK2DL_EVENT_FAILED, nullptr);
    else if (aborted || (spec && (spec->fFlag & TOVA_CONTENTSPEC_FLAG_ABORT)))
        Report(c, TOVA_BK2DL_EVENT_ABORTED, nullptr);
    else
        Report(c, TOVA_BK2DL_EVENT_COMPLETED, nullptr);
}

// The body's Content-Length. It is read from the header: the content's own
// length ends at what arrived once a transfer is cut off, and a resumption
// needs the announced one.
int32_t AnnouncedBody(const TBK2DLCont* c)
{
    if (const TString header = HeaderOf(c)) {
        TovaLocked<const char, TString> text(header);
        TTextSlice value{};
        int32_t announced = -1;
        if (FindNamedHeader(text.get(), TString_Length(header), "Content-Length", &value) &&
            ReadDecimal(value, &announced) && announced >= 0)
            return announced;
    }
    return TBK2DLCont_IsStream(c) ? TStreamContent_ContentLength(c->fStreamContent)
           : c->fContent          ? TContent_ContentLength(c->fContent)
                                  : -1;
}

// The length announced for the body; the bytes received when none was.
int32_t AnnouncedOrReceived(const TBK2DLCont* c)
{
    const int32_t announced = AnnouncedBody(c);
    return announced >= 0 ? announced : CurrentLength(c);
}

int32_t AddHeader(TContentRequest* request, const char* name, TString value)
{
    TovaLocked<const char, TString> text(value);
    return TContentRequest_AddHTTPHeaderX(request, name, 0, int32_t(strlen(name)), text.get(), TString_Length(value))
               ? TOVA_E_OK
               : TOVA_E_GENERIC;
}

}  // namespace

// ---- Range information ----

void TRangeInfo_Clear(TRangeInfo* self) { *self = TRangeInfo{}; }

void TRangeInfo_Finalize(TRangeInfo* self)
{
    if (self->fURL)
        TFixedString_Delete(self->fURL);
    for (TString* text : {&self->fLastModified, &self->fType, &self->fResponseMIMEType, &self->fDate,
                          &self->fIfUnmodifiedSince})
        Free(text);
    TRangeInfo_Clear(self);
}

int32_t TRangeInfo_Copy(const TRangeInfo* source, TRangeInfo* target)
{
    TRangeInfo_Clear(target);
    target->fSize = source->fSize;
    target->fOffset = source->fOffset;
    target->fURL = source->fURL ? FixedString_NewFS(source->fURL) : tova_handle_nil;
    if ((source->fURL && !target->fURL) || !CopyText(source->fLastModified, &target->fLastModified) ||
        !CopyText(source->fType, &target->fType) || !CopyText(source->fResponseMIMEType, &target->fResponseMIMEType) ||
        !CopyText(source->fDate, &target->fDate) || !CopyText(source->fIfUnmodifiedSince, &target->fIfUnmodifiedSince)) {
        TRangeInfo_Finalize(target);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

int32_t TRangeInfo_SetOffset(TRangeInfo* self, int32_t offset)
{
    // A size of 0 or less is unknown and bounds the offset only from below:
    // no request starts before the entity's first byte.
    if (offset < 0 || (self->fSize > 0 && offset >= self->fSize))
        return TOVA_E_INVAL;
    self->fOffset = offset;
    return TOVA_E_OK;
}

int32_t TRangeInfo_SetSize(TRangeInfo* self, int32_t size)
{
    if (size < 0 || size <= self->fOffset)
        return TOVA_E_INVAL;
    self->fSize = size;
    return TOVA_E_OK;
}

int32_t TRangeInfo_FromHeader(TRangeInfo* self, const char* header, int32_t length)
{
    TTextSlice value{};
    const struct {
        int32_t fID;
        TString* fText;
    } fields[] = {{TOVA_HPHDR_CONTENT_TYPE, &self->fResponseMIMEType},
                  {TOVA_HPHDR_LAST_MODIFIED, &self->fLastModified},
                  {TOVA_HPHDR_DATE, &self->fDate}};
    for (const auto& field : fields) {
        const bool found = FindHeader(header, length, field.fID, &value) &&
                           (field.fID != TOVA_HPHDR_DATE || value.len > 0);
        if (!SetText(field.fText, found ? value.s : nullptr, value.len)) {
            TRangeInfo_Finalize(self);
            return TOVA_E_NOMEM;
        }
    }
    Free(&self->fType);
    if (self->fDate)
        return TOVA_E_OK;
    TTime now{};
    if (!tova_time_now(&now)) {
        if (self->fLastModified || self->fIfUnmodifiedSince)
            return TOVA_E_OK;
        TRangeInfo_Finalize(self);
        return TOVA_E_GENERIC;
    }
    TDate date{};
    tova_time_utcdate(&now, &date);
    char text[64];
    const int32_t written = tova_time_format(text, int32_t(sizeof text), "%a, %d %b %Y %H:%M:%S GMT", &date);
    if (!SetText(&self->fDate, text, written)) {
        TRangeInfo_Finalize(self);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

namespace {

// The record's URL, header fields, size and offset from a content or stream
// content: its content request record, header, entity length and bytes
// received.
int32_t FromTransfer(TRangeInfo* self, TContentSpec* spec, TString header, int32_t entity, int32_t received)
{
    if (!header)
        return TOVA_E_GENERIC;
    if (self->fURL)
        TFixedString_Delete(self->fURL);
    self->fURL = spec && spec->fURL ? FixedString_NewFS(spec->fURL) : tova_handle_nil;
    if (!self->fURL)
        return TOVA_E_NOMEM;
    int32_t result = TOVA_E_OK;
    {
        TovaLocked<const char, TString> text(header);
        result = TRangeInfo_FromHeader(self, text.get(), TString_Length(header));
    }
    if (result != TOVA_E_OK)
        return result;
    self->fSize = entity >= 0 ? entity : received;
    self->fOffset = received;
    return TOVA_E_OK;
}

}  // namespace

int32_t TRangeInfo_FromStreamContent(TRangeInfo* self, TStreamContent* stream)
{
    return FromTransfer(self, stream->fContentSpec, TStreamContent_HTTPHeader(stream),
                        TStreamContent_EntityLength(stream), TStreamContent_CurrentLength(stream));
}

int32_t TRangeInfo_FromContent(TRangeInfo* self, TContent* content)
{
    return FromTransfer(self, content->fContentSpec, TContent_HTTPHeader(content), TContent_EntityLength(content),
                        TContent_CurrentLength(content));
}

TString TRangeInfo_MakeRangeValue(const TRangeInfo* self)
{
    char text[40] = "bytes=";
    int32_t length = 6;
    length += tova_format_int(text + length, self->fOffset);
    text[length++] = '-';
    if (self->fSize > 0 && self->fOffset < self->fSize)
        length += tova_format_int(text + length, self->fSize - 1);
    return String_NewSS(text, length);
}

int32_t TRangeInfo_AddRequestHeaders(const TRangeInfo* self, TContentRequest* request, TContentClass* klass,
                                     uint32_t flags)
{
    if (!(flags & TOVA_RANGEINFO_REQUEST_INITIALIZED) &&
        TContentRequest_InitWithURL(request, klass, kRangeRequestFlags, TOVA_CONTENT_METHOD_GET,
                                    tova_handle_nil, self->fURL, 0, nullptr) != TOVA_E_OK)
        return TOVA_E_INVAL;
    if (!request->fHeaders && !(request->fHeaders = String_NewSS(nullptr, 0)))
        return TOVA_E_NOMEM;
    int32_t result = TOVA_E_OK;
    if (!(flags & TOVA_RANGEINFO_REQUEST_RANGE)) {
        TString value = TRangeInfo_MakeRangeValue(self);
        if (!value)
            return TOVA_E_NOMEM;
        result = AddHeader(request, "Range", value);
        Free(&value);
    }
    if (flags & TOVA_RANGEINFO_REQUEST_VALIDATOR)
        return result;
    TString validator = !IsEmpty(self->fIfUnmodifiedSince) ? self->fIfUnmodifiedSince
                        : !IsEmpty(self->fLastModified)    ? self->fLastModified
                        : !IsEmpty(self->fDate)            ? self->fDate
                                                           : tova_vhandle_nil;
    if (!validator || AddHeader(request, "If-Unmodified-Since", validator) != TOVA_E_OK)
        return TOVA_E_GENERIC;
    return result;
}

// ---- Downloader ----

tova_bool TBK2Downloader_Initialize(TBK2Downloader* self, TBrowser* browser)
{
    *self = TBK2Downloader{};
    self->fBrowser = browser;
    self->fContentClass = browser ? TBrowser_ContentClass(browser) : nullptr;
    if (!TTree_Initialize(&self->fTree))
        return false;
    const tova_pix root = TTree_NewZeroItem(&self->fTree, 4);
    self->fContainerRoot = root ? TTree_NewZeroItem(&self->fTree, 4) : tova_pix_nil;
    self->fWindowRoot = self->fContainerRoot ? TTree_NewZeroItem(&self->fTree, 4) : tova_pix_nil;
    if (!self->fWindowRoot) {
        TTree_Finalize(&self->fTree);
        return false;
    }
    TTree_SetRoot(&self->fTree, root);
    TTree_ChainChildAfter(&self->fTree, root, tova_pix_nil, self->fContainerRoot);
    TTree_ChainChildAfter(&self->fTree, root, self->fContainerRoot, self->fWindowRoot);
    return true;
}

void TBK2Downloader_Finalize(TBK2Downloader* self)
{
    while (TBK2DLCont* c = ContainerAfter(self, 0))
        TBK2DLCont_Delete(c);
    // A window its owner left would outlive the tree that holds it.
    TBK2Downloader_DeleteWindows(self);
    TTree_Finalize(&self->fTree);
}

int32_t TBK2Downloader_Open(TBK2Downloader* self, TBK2DLRequest* request, const TRangeInfo* range,
                            TBK2DLCont** out_container)
{
    *out_container = nullptr;
    TContent* content = nullptr;
    const int32_t opened = TContent_OpenRequest(self->fContentClass, &request->fRequest, &content);
    if (opened != TOVA_E_OK)
        return opened;
    auto* c = static_cast<TBK2DLCont*>(tova_std_memory_alloc(int32_t(sizeof(TBK2DLCont))));
    TRangeInfo* copy = nullptr;
    if (c && range) {
        copy = static_cast<TRangeInfo*>(tova_std_memory_alloc(int32_t(sizeof(TRangeInfo))));
        if (copy && TRangeInfo_Copy(range, copy) != TOVA_E_OK) {
            tova_std_memory_free(copy);
            copy = nullptr;
        }
    }
    if (!c || (range && !copy)) {
        if (c)
            tova_std_memory_free(c);
        TContent_Delete(content);
        return TOVA_E_NOMEM;
    }
    *c = TBK2DLCont{content, nullptr, self, copy, tova_pix_nil, 0, 0, ++self->fSerial};
    if (range)
        c->fFlags = TOVA_BK2DLCONT_FLAG_RANGE | (range->fOffset > 0 ? uint32_t(TOVA_BK2DLCONT_FLAG_RESUMED) : 0u);
    // A container that cannot be placed is freed before anyone heard of it.
    const auto unmake = [&] {
        if (c->fNode)
            TTree_Remove(&self->fTree, c->fNode);
        TContent_Delete(content);
        if (copy) {
            TRangeInfo_Finalize(copy);
            tova_std_memory_free(copy);
        }
        tova_std_memory_free(c);
        return TOVA_E_NOMEM;
    };
    c->fNode = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TBK2DLCont*)));
    if (!c->fNode)
        return unmake();
    TTree_WriteItem(&self->fTree, c->fNode, c);
    TTree_ChainChildAfter(&self->fTree, self->fContainerRoot, TTree_LastChild(&self->fTree, self->fContainerRoot),
                          c->fNode);
    if (request->fListener.fProc || request->fListener.fUser) {
        const tova_pix node = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TBK2DLListener)));
        if (!node)
            return unmake();
        TTree_WriteItem(&self->fTree, node, request->fListener);
        TTree_ChainChildAfter(&self->fTree, c->fNode, tova_pix_nil, node);
    }
    *out_container = c;
    Report(c, TOVA_BK2DL_EVENT_OPENED, nullptr);
    self->fFlags |= kDownloaderOpened;
    return TOVA_E_OK;
}

int32_t TBK2Downloader_Progress(TBK2Downloader* self)
{
    for (uint32_t serial = 0; TBK2DLCont* c = ContainerAfter(self, serial);) {
        serial = c->fSerial;
        Step(c);
    }
    const int32_t wait = TBK2Downloader_WindowsProgress(self);
    if (self->fFlags & kDownloaderOpened) {
        self->fFlags &= ~kDownloaderOpened;
        return 0;
    }
    return wait;
}

int32_t TBK2Downloader_CountContainers(TBK2Downloader* self, const TBK2DLListener* listener)
{
    int32_t count = 0;
    for (uint32_t serial = 0; TBK2DLCont* c = ContainerAfter(self, serial); serial = c->fSerial)
        count += Carries(self, c, listener) ? 1 : 0;
    return count;
}

TBK2DLCont* TBK2Downloader_NthContainer(TBK2Downloader* self, const TBK2DLListener* listener, int32_t n)
{
    for (uint32_t serial = 0; TBK2DLCont* c = ContainerAfter(self, serial); serial = c->fSerial)
        if (Carries(self, c, listener) && n-- == 0)
            return c;
    return nullptr;
}

namespace {

// Each container a listener (not an empty one) carries; the serial is taken
// before the visit, so that the visit may delete the container.
template <typename Visit>
void ForEachCarried(TBK2Downloader* self, const TBK2DLListener* listener, Visit visit)
{
    if (!listener || (!listener->fProc && !listener->fUser))
        return;
    for (uint32_t serial = 0; TBK2DLCont* c = ContainerAfter(self, serial);) {
        serial = c->fSerial;
        if (Carries(self, c, listener))
            visit(c);
    }
}

}  // namespace

void TBK2Downloader_StopContainers(TBK2Downloader* self, const TBK2DLListener* listener)
{
    ForEachCarried(self, listener, [](TBK2DLCont* c) { (void)TBK2DLCont_Stop(c); });
}

void TBK2Downloader_DeleteContainers(TBK2Downloader* self, const TBK2DLListener* listener)
{
    ForEachCarried(self, listener, TBK2DLCont_Delete);
}

// ---- Requests ----

namespace {

void SetListener(TBK2DLRequest* self, const TBK2DLListener* listener)
{
    self->fListener = listener ? *listener : TBK2DLListener{nullptr, nullptr};
}

}  // namespace

int32_t TBK2DLRequest_InitWithURL(TBK2DLRequest* self, TBK2Downloader* downloader, TURLString url,
                                  const TBK2DLListener* listener)
{
    SetListener(self, listener);
    return TContentRequest_InitWithURL(&self->fRequest, downloader->fContentClass, 0, TOVA_CONTENT_METHOD_GET,
                                       tova_handle_nil, url, 0, nullptr);
}

int32_t TBK2DLRequest_InitByMove(TBK2DLRequest* self, TContentRequest* source, const TBK2DLListener* listener)
{
    SetListener(self, listener);
    TContentRequest_Move(&self->fRequest, source);
    return TOVA_E_OK;
}

int32_t TBK2DLRequest_InitFromContainer(TBK2DLRequest* self, TBK2DLCont* container, const TBK2DLListener* listener)
{
    SetListener(self, listener);
    if (!container->fContent)
        return TOVA_E_GENERIC;
    return TContentRequest_InitFromContent(&self->fRequest, 0, container->fContent);
}

void TBK2DLRequest_Tidy(TBK2DLRequest* self) { TContentRequest_Tidy(&self->fRequest); }

// ---- Containers ----

TContent* TBK2DLCont_Content(const TBK2DLCont* self) { return self->fContent; }

TStreamContent* TBK2DLCont_StreamContent(const TBK2DLCont* self) { return self->fStreamContent; }

int32_t TBK2DLCont_ContentType(const TBK2DLCont* self)
{
    return TBK2DLCont_IsStream(self) ? TStreamContent_ContentType(self->fStreamContent)
                                     : TContent_ContentType(self->fContent);
}

int32_t TBK2DLCont_ContentLength(const TBK2DLCont* self)
{
    // A partial answer announces the whole entity in its Content-Range.
    if (const TString header = HeaderOf(self)) {
        TovaLocked<const char, TString> text(header);
        TTextSlice value{};
        int32_t first = -1, last = -1, total = -1;
        if (FindHeader(text.get(), TString_Length(header), TOVA_HPHDR_CONTENT_RANGE, &value) &&
            tova_inet_read_content_range(value.s, value.len, &first, &last, &total) && total >= 0)
            return total;
    }
    return AnnouncedBody(self);
}
int32_t TBK2DLCont_ExpectedLength(const TBK2DLCont* self) { return AnnouncedOrReceived(self); }

TString TBK2DLCont_HTTPHeader(const TBK2DLCont* self) { return HeaderOf(self); }

int32_t TBK2DLCont_StatusCode(const TBK2DLCont* self) { return StatusOf(self); }

int32_t TBK2DLCont_ErrorCode(const TBK2DLCont* self)
{
    const TContentSpec* spec = SpecOf(self);
    return spec ? spec->fErrorCode : 0;
}

tova_bool TBK2DLCont_IsError(const TBK2DLCont* self)
{
    const TContentSpec* spec = SpecOf(self);
    return spec && (spec->fFlag & TOVA_CONTENTSPEC_FLAG_ERROR);
}

TContentSpec* TBK2DLCont_ContentSpec(const TBK2DLCont* self) { return SpecOf(self); }

tova_bool TBK2DLCont_IsStream(const TBK2DLCont* self)
{
    return (self->fFlags & TOVA_BK2DLCONT_FLAG_STREAM) && self->fStreamContent;
}

tova_bool TBK2DLCont_IsResumed(const TBK2DLCont* self) { return (self->fFlags & TOVA_BK2DLCONT_FLAG_RESUMED) != 0; }

tova_bool TBK2DLCont_HasRangeInfo(const TBK2DLCont* self) { return (self->fFlags & TOVA_BK2DLCONT_FLAG_RANGE) != 0; }

tova_bool TBK2DLCont_IsDone(const TBK2DLCont* self) { return Complete(self); }

int32_t TBK2DLCont_MakeStream(TBK2DLCont* self)
{
    if (TBK2DLCont_IsStream(self))
        return TOVA_E_OK;
    TStreamContent* stream = nullptr;
    const int32_t result =
        TContent_NewStreamContent(self->fDownloader->fContentClass, self->fContent, &stream);
    if (result != TOVA_E_OK)
        return result;
    TContent_Delete(self->fContent);
    self->fContent = nullptr;
    self->fStreamContent = stream;
    self->fFlags |= TOVA_BK2DLCONT_FLAG_STREAM;
    return TOVA_E_OK;
}

tova_bool TBK2DLCont_SetWindowSize(TBK2DLCont* self, int32_t size)
{
    if (!TBK2DLCont_IsStream(self))
        return false;
    TStreamContent_SetWindowSize(self->fStreamContent, size);
    return true;
}

int32_t TBK2DLCont_Consume(TBK2DLCont* self, int32_t count)
{
    return TBK2DLCont_IsStream(self) ? TStreamContent_Consume(self->fStreamContent, count) : -1;
}

int32_t TBK2DLCont_AvailLength(const TBK2DLCont* self)
{
    return TBK2DLCont_IsStream(self) ? TStreamContent_AvailLength(self->fStreamContent) : -1;
}

const char* TBK2DLCont_LockData(TBK2DLCont* self)
{
    if (TBK2DLCont_IsStream(self))
        return TStreamContent_LockData(self->fStreamContent);
    const tova_vhandle body = TContent_Content(self->fContent);
    return body ? static_cast<const char*>(tova_std_vhandle_lock(body)) : nullptr;
}

void TBK2DLCont_UnlockData(TBK2DLCont* self)
{
    if (TBK2DLCont_IsStream(self)) {
        TStreamContent_UnlockData(self->fStreamContent);
    } else if (const tova_vhandle body = TContent_Content(self->fContent)) {
        tova_std_vhandle_unlock(body);
    }
}

int32_t TBK2DLCont_RangeOffset(const TBK2DLCont* self, int32_t* out_offset)
{
    if (!self->fRangeInfo)
        return TOVA_E_INVAL;
    *out_offset = self->fRangeInfo->fOffset;
    return TOVA_E_OK;
}

int32_t TBK2DLCont_RangeRemaining(const TBK2DLCont* self, int32_t* out_remaining)
{
    if (!self->fRangeInfo)
        return TOVA_E_INVAL;
    *out_remaining = self->fRangeInfo->fSize - self->fRangeInfo->fOffset;
    return TOVA_E_OK;
}

int32_t TBK2DLCont_SetRange(TBK2DLCont* self, int32_t first, int32_t last)
{
    if (!self->fRangeInfo)
        return TOVA_E_INVAL;
    self->fRangeInfo->fOffset = first;
    self->fRangeInfo->fSize = last + 1;
    return TOVA_E_OK;
}

int32_t TBK2DLCont_SetRangeType(TBK2DLCont* self, const char* text, int32_t length)
{
    if (!self->fRangeInfo)
        return TOVA_E_INVAL;
    return SetText(&self->fRangeInfo->fType, text, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TBK2DLCont_SetRangeValidator(TBK2DLCont* self, const char* text, int32_t length)
{
    if (!self->fRangeInfo)
        return TOVA_E_INVAL;
    return SetText(&self->fRangeInfo->fIfUnmodifiedSince, text, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

void TBK2DLCont_RewindHeader(TBK2DLCont* self)
{
    if ((self->fFlags & TOVA_BK2DLCONT_MASK_PROGRESS) == (TOVA_BK2DLCONT_FLAG_OPENED | TOVA_BK2DLCONT_FLAG_HEADER_AVAIL))
        self->fFlags &= ~TOVA_BK2DLCONT_FLAG_HEADER_AVAIL;
}

int32_t TBK2DLCont_HasContentRange(const char* header, int32_t length)
{
    TTextSlice value{};
    return length <= 0 || FindHeader(header, length, TOVA_HPHDR_CONTENT_RANGE, &value) ? TOVA_E_OK
                                                                                        : TOVA_E_GENERIC;
}

int32_t TBK2DLCont_GetRangeInfo(TBK2DLCont* self, TRangeInfo* out_info)
{
    if (!out_info)
        return TOVA_E_INVAL;
    TRangeInfo_Clear(out_info);
    if (self->fRangeInfo) {
        const int32_t copied = TRangeInfo_Copy(self->fRangeInfo, out_info);
        if (copied != TOVA_E_OK)
            return copied;
        const int32_t announced = TBK2DLCont_ContentLength(self);
        if (self->fRangeInfo->fSize == 0 && announced > 0)
            self->fRangeInfo->fSize = out_info->fSize = announced;
        // Counted in 64 bits: an offset near the top of the range with more
        // arriving would wrap to a place before the start; no 32-bit offset
        // lies past the largest.
        const int64_t reached = int64_t(self->fReceived) + self->fRangeInfo->fOffset;
        out_info->fOffset = reached > INT32_MAX ? INT32_MAX : int32_t(reached);
        if (out_info->fSize > 0 && out_info->fOffset > out_info->fSize)
            out_info->fOffset = out_info->fSize;
        return TOVA_E_OK;
    }
    const TString header = HeaderOf(self);
    int32_t result = TOVA_E_GENERIC;
    if (header) {
        TovaLocked<const char, TString> text(header);
        result = TRangeInfo_FromHeader(out_info, text.get(), TString_Length(header));
    }
    if (result != TOVA_E_OK)
        return result;
    const TContentSpec* spec = SpecOf(self);
    out_info->fURL = spec && spec->fURL ? FixedString_NewFS(spec->fURL) : tova_handle_nil;
    if (!out_info->fURL) {
        TRangeInfo_Finalize(out_info);
        return TOVA_E_NOMEM;
    }
    out_info->fSize = TBK2DLCont_ContentLength(self);
    out_info->fOffset = CurrentLength(self);
    return TOVA_E_OK;
}

int32_t TBK2DLCont_CheckPartial(TBK2DLCont* self, const char* header, int32_t length, tova_bool final)
{
    TRangeInfo* range = self->fRangeInfo;
    if (!range)
        return TOVA_E_GENERIC;
    if (!header)
        return TOVA_E_INVAL;
    TTextSlice value{};
    if (!range->fDate && FindHeader(header, length, TOVA_HPHDR_DATE, &value) &&
        !SetText(&range->fDate, value.s, value.len))
        return TOVA_E_NOMEM;
    const int32_t first = range->fOffset;
    const int32_t last = range->fSize > 0 ? range->fSize - 1 : -1;
    const int32_t total = range->fSize != 0 ? range->fSize : -1;
    int32_t body = -1;
    if (!final) {
        if (FindNamedHeader(header, length, "Content-Length", &value) && !ReadDecimal(value, &body))
            body = -1;
    } else if (!HeaderReceived(self)) {
        body = 0;
    } else {
        body = AnnouncedOrReceived(self);
    }
    if (FindNamedHeader(header, length, "Transfer-Encoding", &value) && value.len >= 7 &&
        tova_ss_istreq_ss(value.s, 7, "chunked", 7))
        return TOVA_E_GENERIC;
    const TTextSlice whole{header, length};
    int32_t checked = tova_inet_check_206_headers(&whole, nullptr, nullptr, first, last, total, body);
    if (final && checked != TOVA_E_OK && body >= 0 && body > last - first + 1)
        checked = TOVA_E_INVAL;
    if (checked != TOVA_E_OK)
        return checked;
    if (FindHeader(header, length, TOVA_HPHDR_CONTENT_TYPE, &value)) {
        if (!range->fResponseMIMEType)
            return SetText(&range->fResponseMIMEType, value.s, value.len) ? TOVA_E_OK : TOVA_E_NOMEM;
        if (!TString_IsIEqualSS(range->fResponseMIMEType, value.s, value.len))
            return TOVA_E_GENERIC;
    }
    return TOVA_E_OK;
}

int32_t TBK2DLCont_Stop(TBK2DLCont* self)
{
    if (TBK2DLCont_IsStream(self)) {
        if (TStreamContent_CheckDone(self->fStreamContent))
            return 1;
        TStreamContent_Abort(self->fStreamContent);
    } else if (self->fContent) {
        if (const uint32_t done = TContent_CheckDone(self->fContent))
            return int32_t(done);
        TContent_Abort(self->fContent);
    }
    Report(self, TOVA_BK2DL_EVENT_ABORTED, nullptr);
    return TOVA_E_OK;
}

void TBK2DLCont_Delete(TBK2DLCont* self)
{
    if (self->fFlags & kDeleting)
        return;
    TBK2Downloader* d = self->fDownloader;
    const uint32_t serial = self->fSerial;
    (void)TBK2DLCont_Stop(self);
    if (!IsAlive(d, serial))
        return;
    self->fFlags |= kDeleting;
    Report(self, TOVA_BK2DL_EVENT_CLOSED, nullptr);
    if (!IsAlive(d, serial))
        return;
    TTree_Remove(&d->fTree, self->fNode);
    if (self->fStreamContent)
        TStreamContent_Delete(self->fStreamContent);
    else if (self->fContent)
        TContent_Delete(self->fContent);
    if (self->fRangeInfo) {
        TRangeInfo_Finalize(self->fRangeInfo);
        tova_std_memory_free(self->fRangeInfo);
    }
    tova_std_memory_free(self);
}

int32_t TBK2DLCont_AddListener(TBK2DLCont* self, const TBK2DLListener* listener)
{
    TBK2Downloader* d = self->fDownloader;
    const tova_pix node = TTree_NewZeroItem(&d->fTree, int32_t(sizeof(TBK2DLListener)));
    if (!node)
        return TOVA_E_NOMEM;
    TTree_WriteItem(&d->fTree, node, *listener);
    TTree_ChainChildAfter(&d->fTree, self->fNode, TTree_LastChild(&d->fTree, self->fNode), node);
    return TOVA_E_OK;
}

void TBK2DLCont_RemoveListener(TBK2DLCont* self, const TBK2DLListener* listener)
{
    TBK2Downloader* d = self->fDownloader;
    for (tova_pix node = TTree_FirstChild(&d->fTree, self->fNode); node; node = TTree_Next(&d->fTree, node)) {
        const TBK2DLListener held = TTree_ReadItem<TBK2DLListener>(&d->fTree, node);
        if (held.fUser == listener->fUser && held.fProc == listener->fProc) {
            TTree_Remove(&d->fTree, node);
            return;
        }
    }
}

void TBK2DLCont_Report(TBK2DLCont* self, int32_t event, void* object) { Report(self, event, object); }

int32_t TBK2DLCont_CheckPartialHeader(TBK2DLCont* self, TString header, tova_bool final)
{
    TovaLocked<const char, TString> text(header);
    return TBK2DLCont_CheckPartial(self, text.get(), TString_Length(header), final);
}

bool TBK2DLCont_HeaderHasContentRange(TString header)
{
    TovaLocked<const char, TString> text(header);
    return TString_Length(header) > 0 && TBK2DLCont_HasContentRange(text.get(), TString_Length(header)) == TOVA_E_OK;
}
