// Contents: life, clones and aborts, contents written by the program, the
// queries over the spec, fragments, URL and text makers, and the dump.
#include "tova/libinet/content/tova_content.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content_refs.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

// Keeps a TContent as a handle on a reference-counted TContentSpec, which clones share and whose
// core spec holds the body, header and lengths. The handle's own requested type, readable mark,
// fragment and aborted flag override or narrow what the spec says, for that handle alone. A fresh
// handle has its requested type and mark negative, and the queries then fall back to the spec.
// Contents written by the program go through Content_NewForWriting, TContent_WriteData as often as
// needed, and TContent_EndWrite, which marks the spec complete.
void SetInitial(TContent* self)
{
    memset(self, 0, sizeof(*self));
    self->fRequestedType = -1;
    self->fCharSet = -2;
    self->fDoneLength = -1;
}

// Null when there is no spec yet. The queries below turn that into their own "unknown" answers,
// such as -1 for a length or type.
const TContentCoreSpec* Core(const TContent* self)
{
    return self->fContentSpec ? self->fContentSpec->fCoreSpec : nullptr;
}

const URLSchemeInfo* Schemes(const TContent* self)
{
    return self->fContentSpec && self->fContentSpec->fClass ? self->fContentSpec->fClass->fURLSchemeInfo : nullptr;
}

// A new fixed string of the URL text followed by `tail`.
TURLString JoinURL(TURLString url, const char* tail, int32_t tail_length)
{
    TURLStringText text(url);
    const int32_t length = text.Length() + tail_length;
    // At least one byte is asked for, so that a null result means lack of memory and not an empty
    // join.
    char* joined = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (joined == nullptr)
        return tova_handle_nil;
    memcpy(joined, text.Text(), size_t(text.Length()));
    memcpy(joined + text.Length(), tail, size_t(tail_length));
    const TURLString made = FixedString_NewSS(joined, length);
    tova_std_memory_free(joined);
    return made;
}

}  // namespace

// Without a request the handle keeps its initial values, which is how TContent_Clone and
// Content_NewForWriting start. No spec is attached here; the caller does that.
TContent* Content_New(TContentClass*, const TContentRequest* request)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* self = static_cast<TContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContent))));
    if (self == nullptr)
        return nullptr;
    SetInitial(self);
    if (request) {
        self->fRequestFlag = request->fFlag;
        self->fURLCharSet = request->fURLCharSet;
        self->fFragmentCharSet = request->fURLCharSet;
        if (request->fReferer)
            self->fReferer = FixedString_NewFS(request->fReferer);
        if (request->fFragment && !TContent_SetFragment(self, request->fFragment, request->fFragmentCharSet)) {
            // Only the referer can hang on the handle at this point, so releasing it and freeing
            // the block is a full clean-up.
            ContentRefs_Release(&self->fReferer);
            tova_std_memory_free(self);
            return nullptr;
        }
    }
    return self;
}

// Takes over the caller's reference to the spec: none is added here, and TContent_Delete later
// gives one back.
void TContent_SetContentSpec(TContent* self, TContentSpec* spec)
{
    if (self->fContentSpec)
        TContentSpec_Unref(self->fContentSpec, (self->fFlag & TOVA_CONTENT_FLAG_ABORTED) ? tova_true : tova_false);
    // The flag spoke of the old spec. Left standing, it would make the new spec be released as
    // aborted although no abort was ever passed to it.
    self->fFlag &= ~uint32_t(TOVA_CONTENT_FLAG_ABORTED);
    self->fContentSpec = spec;
}

// The clone shares the spec, so both see the same body and progress. The readable mark, answer and
// argument are not carried over: the clone starts with the mark at -1 and the other two null.
TContent* TContent_Clone(TContent* self)
{
    TContent* clone = Content_New(self->fContentSpec ? self->fContentSpec->fClass : nullptr, nullptr);
    if (clone == nullptr)
        return nullptr;
    clone->fRequestFlag = self->fRequestFlag;
    clone->fFlag = self->fFlag;
    clone->fRequestedType = self->fRequestedType;
    clone->fCharSet = self->fCharSet;
    clone->fURLCharSet = self->fURLCharSet;
    clone->fFragmentCharSet = self->fFragmentCharSet;
    if (self->fMultiContent)
        clone->fMultiContent = TMultiContent_AddRef(self->fMultiContent);
    if (self->fContentSpec) {
        TContentSpec_AddRef(self->fContentSpec);
        clone->fContentSpec = self->fContentSpec;
        // The copied flag makes the clone release the spec as aborted later on, so the spec is
        // told of an abort for the clone as well.
        if (clone->fFlag & TOVA_CONTENT_FLAG_ABORTED)
            TContentSpec_Abort(clone->fContentSpec);
    }
    if (self->fReferer)
        clone->fReferer = FixedString_NewFS(self->fReferer);
    if (self->fFragment) {
        // The kept fragment is already escaped. Going through TContent_SetFragment would escape it
        // a second time.
        clone->fFragment = String_NewTS(self->fFragment);
        if (!clone->fFragment) {
            TContent_Delete(clone);
            return nullptr;
        }
    }
    return clone;
}

void TContent_Delete(TContent* self)
{
    if (self == nullptr)
        return;
    // The aborted flag travels with the release, telling the spec whether the handle that leaves
    // had aborted it.
    if (self->fContentSpec)
        TContentSpec_Unref(self->fContentSpec, (self->fFlag & TOVA_CONTENT_FLAG_ABORTED) ? tova_true : tova_false);
    ContentRefs_Release(&self->fReferer);
    ContentRefs_Release(&self->fFragment);
    TMultiContent_Delete(self->fMultiContent);
    TContentAnswer_Delete(self->fAnswer);
    TContentArgument_Delete(self->fArgument);
    tova_std_memory_free(self);
}

// Does nothing once the content is done or already aborted, so repeated calls pass on one abort
// only. The flag set at the end is what TContent_Delete and TContent_SetContentSpec read when they
// release the spec.
void TContent_Abort(TContent* self)
{
    if (TContent_CheckDone(self) || (self->fFlag & TOVA_CONTENT_FLAG_ABORTED))
        return;
    if (self->fContentSpec)
        TContentSpec_Abort(self->fContentSpec);
    TMultiContent_Abort(self->fMultiContent);
    self->fFlag |= TOVA_CONTENT_FLAG_ABORTED;
}

// On success the caller owns the handle, with writing already open. On failure the out pointer is
// null and nothing is left behind.
int32_t Content_NewForWriting(TContentClass* klass, TURLString url, int32_t type, int32_t charset, uint32_t flags,
                              TContent** out_content)
{
    *out_content = nullptr;
    TContent* self = Content_New(klass, nullptr);
    TContentSpec* spec = self ? ContentSpec_New(klass, nullptr) : nullptr;
    TURLString kept = tova_handle_nil;
    if (spec) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC);
        kept = url ? FixedString_NewFS(url) : FixedString_NewSS("", 0);
    }
    // One test covers three failures: kept stays nil when the handle, the spec or the URL string
    // could not be made. The spec is not attached to the handle yet, so each is let go on its own.
    if (!kept) {
        if (spec)
            TContentSpec_Unref(spec, tova_false);
        if (self)
            tova_std_memory_free(self);
        return TOVA_E_NOMEM;
    }
    self->fCharSet = charset;
    self->fContentSpec = spec;
    self->fRequestFlag = (flags & ~TOVA_CONTENT_CACHEMODE_MASK) | TOVA_CONTENT_CACHEMODE_BYPASS;
    spec->fFlag |= flags;
    // Comes after the flags are merged in, so that bypass has the last word over cache mode bits
    // the caller passed.
    TContentSpec_SetCacheMode(spec, TOVA_CONTENT_CACHEMODE_BYPASS);
    spec->fProgressStage = 7;
    TContentSpec_SetURL(spec, kept);
    spec->fCoreSpec->fContentType = type;
    TContentSpec_BeginWrite(spec, -1);
    *out_content = self;
    return TOVA_E_OK;
}

// Writes the whole block or none of it. The handle must have a spec, which is used without a test.
// A count of zero or less succeeds, but still opens the writing if it was closed.
tova_bool TContent_WriteData(TContent* self, const void* bytes, int32_t count)
{
    TContentSpec* spec = self->fContentSpec;
    // The type bit is raised only once a type is known. Content_NewForWriting stores the type
    // without the bit, so a negative type stays unmarked.
    if (!(spec->fFlag & TOVA_CONTENTSPEC_FLAG_TYPE) && spec->fCoreSpec->fContentType >= 0)
        spec->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
    if (!TContentSpec_IsWriteOpen(spec))
        TContentSpec_BeginWrite(spec, -1);
    if (count <= 0)
        return tova_true;
    int32_t size = 0;
    void* buffer = TContentSpec_GetWriteBuffer(spec, count, &size);
    // A buffer smaller than asked counts as failure. With 100 bytes to write and room for 60,
    // nothing is copied.
    if (buffer && size >= count) {
        memcpy(buffer, bytes, size_t(count));
        TContentSpec_CommitWrite(spec, count);
        return tova_true;
    }
    // The request for a buffer is ended with a commit of zero bytes in this case too, before the
    // error is recorded.
    TContentSpec_CommitWrite(spec, 0);
    TContentSpec_SetErrorCode(spec, TOVA_E_NOMEM);
    return tova_false;
}

void TContent_EndWrite(TContent* self)
{
    TContentSpec* spec = self->fContentSpec;
    if (TContentSpec_IsWriteOpen(spec))
        TContentSpec_EndWrite(spec);
    // Set even when nothing was ever written, so an empty content also becomes complete and
    // TContent_CheckDone stops answering 0.
    spec->fFlag |= TOVA_CONTENTSPEC_FLAG_COMPLETE;
}

tova_bool TContent_SetReferer(TContent* self, TURLString url)
{
    // The new string is taken before the old one is released. A failure leaves the old referer in
    // place, and passing the handle's own referer works.
    const TURLString kept = url ? FixedString_NewFS(url) : tova_handle_nil;
    if (url && !kept)
        return tova_false;
    ContentRefs_Release(&self->fReferer);
    self->fReferer = kept;
    return tova_true;
}

// Null or empty text removes the fragment. A failure returns before the handle is touched, so the
// old fragment stays.
tova_bool TContent_SetFragmentSS(TContent* self, const char* text, int32_t length, int32_t charset)
{
    ContentRefs_CheckURLCharSet(charset);
    TString fragment = tova_vhandle_nil;
    if (text && length > 0) {
        // Escaping may turn one byte into three, so ten bytes get a buffer of thirty. The limit,
        // 715827882, keeps three times the length within an int32_t.
        if (length > (INT32_MAX - 1) / 3)
            return tova_false;
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
        char* escaped = static_cast<char*>(tova_std_memory_alloc(3 * length));
        if (escaped == nullptr)
            return tova_false;
        const int32_t written = tova_url_format_escape_ss(escaped, text, length, charset);
        TOVA_ASSERT_MSG(written <= length * 3, "len <= (in_len * 3)");
        fragment = String_NewSS(escaped, written);
        tova_std_memory_free(escaped);
        if (!fragment)
            return tova_false;
    }
    ContentRefs_SetFragment(self, fragment, charset);
    return tova_true;
}

tova_bool TContent_SetFragment(TContent* self, TString fragment, int32_t charset)
{
    TOVA_ASSERT_MSG(!fragment || charset >= 0, "!in_url || in_charset >= 0");
    if (!fragment) {
        ContentRefs_SetFragment(self, tova_vhandle_nil, charset);
        return tova_true;
    }
    const int32_t length = TString_Length(fragment);
    char* copy = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (copy == nullptr)
        return tova_false;
    {
        // The lock lasts only for the copy. The escaping below allocates and may replace this very
        // string, so it works on the copy.
        TovaLocked<const char, TString> text(fragment);
        memcpy(copy, text.get(), size_t(length));
    }
    const tova_bool ok = TContent_SetFragmentSS(self, copy, length, charset);
    tova_std_memory_free(copy);
    return ok;
}

// With `only` the type goes to this handle and wins in TContent_ContentType. Otherwise it goes
// into the core spec, where the other handles on the same spec see it too.
void TContent_SetContentType(TContent* self, int32_t type, tova_bool only)
{
    if (only) {
        self->fRequestedType = type;
        return;
    }
    if (self->fContentSpec) {
        self->fContentSpec->fCoreSpec->fContentType = type;
        self->fContentSpec->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
    }
}

// An answer of -2 means too little data to tell, and an empty or absent body counts the same.
// While bytes can still come, that gives TOVA_E_WOULDBLOCK; afterwards it is a plain failure, as
// is any other negative guess.
int32_t TContent_GuessTypeFromData(TContent* self)
{
    if (!self)
        return TOVA_E_GENERIC;
    const tova_vhandle body = TContent_Content(self);
    const int32_t length = TContent_HeldLength(self);
    const char* data = body && length > 0 ? static_cast<const char*>(tova_std_vhandle_lock(body)) : nullptr;
    const int32_t guessed = data ? MIMEInfo_GuessIDByData(data, length) : -2;
    if (data)
        tova_std_vhandle_unlock(body);
    // What has come whole and is still too short to tell will never tell.
    if (guessed == -2 && !(TContent_CheckDone(self) & TOVA_CONTENT_DONE))
        return TOVA_E_WOULDBLOCK;
    if (guessed < 0)
        return TOVA_E_GENERIC;
    // The guess is kept on this handle only; the shared spec keeps the type it had.
    TContent_SetContentType(self, guessed, tova_true);
    return TOVA_E_OK;
}

void TContent_SetCacheMode(TContent* self, uint32_t flag_word)
{
    self->fRequestFlag = (self->fRequestFlag & ~TOVA_CONTENT_CACHEMODE_MASK) | (flag_word & TOVA_CONTENT_CACHEMODE_MASK);
}

void TContent_SetMultiContent(TContent* self, TMultiContent* multi)
{
    // The reference is added before the old one goes, so that setting the same multi-content again
    // cannot free it in between.
    if (multi)
        TMultiContent_AddRef(multi);
    TMultiContent_Delete(self->fMultiContent);
    self->fMultiContent = multi;
}

void TContent_ChangeFlag(TContent* self, uint32_t bits, tova_bool clear)
{
    self->fFlag = clear ? (self->fFlag & ~bits) : (self->fFlag | bits);
}

// The mark only grows, except that a negative length resets it. From 100, a call with 40 leaves
// 100, a call with -1 gives -1, and 40 is then accepted. The done flag is raised here but not
// lowered, even by a reset.
void TContent_SetCheckDone(TContent* self, int32_t length, tova_bool done)
{
    if (self == nullptr)
        return;
    if (length < 0 || length > self->fDoneLength)
        self->fDoneLength = length;
    if (done)
        self->fDoneFlag = tova_true;
}

TURLString TContent_URL(const TContent* self) { return self->fContentSpec ? self->fContentSpec->fURL : tova_handle_nil; }

TURLString TContent_Referer(TContent* self)
{
    TContentSpec* spec = self->fContentSpec;
    if (spec == nullptr || spec->fClass == nullptr || spec->fClass->fRefererProc == nullptr)
        return tova_handle_nil;
    return spec->fClass->fRefererProc(spec->fClass, spec->fURL, self->fReferer, TContent_By(self));
}

// While the mark is negative the spec's bits decide. Once a mark is set only fDoneFlag counts, and
// the failed bit is not reported. An error without the complete bit still answers 0.
uint32_t TContent_CheckDone(const TContent* self)
{
    if (self->fDoneLength < 0) {
        const uint32_t flag = self->fContentSpec ? self->fContentSpec->fFlag : 0;
        // The completion bits as the markup code reads them: done, and failed.
        if (!(flag & TOVA_CONTENTSPEC_FLAG_COMPLETE))
            return 0;
        const bool failed = (flag & (TOVA_CONTENTSPEC_FLAG_ERROR | TOVA_CONTENTSPEC_FLAG_ABORT)) != 0;
        return uint32_t(TOVA_CONTENT_DONE) | (failed ? uint32_t(TOVA_CONTENT_FAILED) : 0u);
    }
    return self->fDoneFlag ? uint32_t(TOVA_CONTENT_DONE) : 0u;
}

tova_bool TContent_IsComplete(const TContent* self)
{
    // Stricter than TContent_CheckDone: any other of the low three flag bits makes this false,
    // while a failed content may still count as done there.
    return self->fContentSpec && (self->fContentSpec->fFlag & 7) == TOVA_CONTENTSPEC_FLAG_COMPLETE;
}

tova_bool TContent_IsError(const TContent* self)
{
    return self->fContentSpec && (self->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_ERROR);
}

tova_bool TContent_IsAbort(const TContent* self)
{
    // The first test is this handle's own abort, the second one recorded on the shared spec.
    return (self->fFlag & TOVA_CONTENT_FLAG_ABORTED) ||
           (self->fContentSpec && (self->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_ABORT));
}

int32_t TContent_ErrorCode(const TContent* self) { return self->fContentSpec ? self->fContentSpec->fErrorCode : 0; }
int32_t TContent_StatusCode(const TContent* self) { return self->fContentSpec ? self->fContentSpec->fStatusCode : -1; }

void TContent_Time(const TContent* self, TTime* out_time)
{
    const TContentCoreSpec* core = Core(self);
    *out_time = core ? core->fTime : TTime{0, 0};
}

TString TContent_HTTPHeader(const TContent* self)
{
    const TContentCoreSpec* core = Core(self);
    return core ? core->fHeader : tova_vhandle_nil;
}

int32_t TContent_HeaderCharSet(const TContent* self)
{
    return self->fContentSpec ? TContentSpec_HeaderCharSet(self->fContentSpec) : -1;
}

tova_bool TContent_IsHTTPS(const TContent* self)
{
    const TURLString url = TContent_URL(self);
    return url && TURLString_IsHTTPS(url);
}

// The content's own list comes first. The returned list gets no extra reference here, so the
// caller must not release it.
TCertList* TContent_CertList(const TContent* self)
{
    const TContentCoreSpec* core = Core(self);
    if (core && core->fServerCertList)
        return core->fServerCertList;
    if (self->fMultiContent && TContent_IsHTTPS(self)) {
        TMultiContentRootInfo info;
        // The root page's list is lent only when scheme, host and port all match. An item from
        // another host, or from another port of the same host, gets null.
        if (TMultiContent_RootInfo(self->fMultiContent, &info) == TOVA_E_OK && info.fURL && info.fCertList &&
            TURLString_CompareUU(Schemes(self), info.fURL, TContent_URL(self),
                                 TOVA_URLCMP_SCHEME | TOVA_URLCMP_HOST | TOVA_URLCMP_PORT))
            return info.fCertList;
    }
    return nullptr;
}

int32_t TContent_MakeDispositionFileName(const TContent* self, TString* out_string)
{
    return TContentSpec_MakeFileName(self->fContentSpec, out_string, nullptr, TOVA_SPECFILENAME_DISPOSITION);
}

int32_t TContent_MakeFileName(const TContent* self, TString* out_string)
{
    return TContentSpec_MakeFileName(self->fContentSpec, out_string, nullptr,
                                     TOVA_SPECFILENAME_DISPOSITION | TOVA_SPECFILENAME_URL);
}

int32_t TContent_ContentType(const TContent* self)
{
    if (self == nullptr)
        return -1;
    if (self->fRequestedType >= 0)
        return self->fRequestedType;
    const TContentCoreSpec* core = Core(self);
    return core ? core->fContentType : -1;
}

// A mark counts as the full length only together with the done flag. With a mark of 500 and no
// flag the core spec's length is returned, and -1 when there is no spec.
int32_t TContent_ContentLength(const TContent* self)
{
    if (self->fDoneLength >= 0 && self->fDoneFlag)
        return self->fDoneLength;
    const TContentCoreSpec* core = Core(self);
    return core ? core->fContentLength : -1;
}

// With 300 bytes received, a mark of 200 gives 200, while a mark of 400 or a negative one gives
// 300.
int32_t TContent_CurrentLength(const TContent* self)
{
    const TContentCoreSpec* core = Core(self);
    const int32_t received = core ? core->fCurrentLength : 0;
    // A readable mark past the bytes received would let readers run off the body.
    if (self->fDoneLength >= 0 && self->fDoneLength < received)
        return self->fDoneLength;
    return received;
}

int32_t TContent_EntityLength(const TContent* self)
{
    const TContentCoreSpec* core = Core(self);
    return core ? core->fEntityLength : -1;
}

// The bound for reading the body's bytes: the readable length, cut to what the spec says it holds.
// TContent_GuessTypeFromData and TContent_MakeTextString use it for that reason.
int32_t TContent_HeldLength(const TContent* self)
{
    const int32_t length = TContent_CurrentLength(self);
    if (!Core(self))
        return length;
    const int32_t held = TContentSpec_HeldLength(self->fContentSpec);
    return length > held ? held : length;
}

tova_vhandle TContent_Content(const TContent* self)
{
    const TContentCoreSpec* core = Core(self);
    return core ? core->fContent : tova_vhandle_nil;
}

void TContent_DoNotCache(TContent* self)
{
    if (self->fContentSpec)
        TContentSpec_DoNotCache(self->fContentSpec);
}

tova_bool TContent_IsMultiContentType(const TContent* self, int32_t kind)
{
    return self->fMultiContent && self->fMultiContent->fClass->fType == kind;
}

// A missing or complete spec has nothing to wait for, so the sleep is the largest int. Parking is
// a matter for the list's own passes, so the caller sees 0 in its place.
int32_t TContent_Progress(TContent* self, int32_t* out_sleep)
{
    TContentSpec* spec = self->fContentSpec;
    if (spec == nullptr || (spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE)) {
        *out_sleep = INT_MAX;
        return TOVA_CONTENT_SIGDONE;
    }
    const int32_t result = TContentSpec_ProgressChannel(spec, out_sleep);
    // Progressed outside the passes, it may have taken a slot: the passes must see it again.
    if (result != TOVA_CONTENT_SIGPARK && spec->fClass)
        TContentSpecList_Unpark(&spec->fClass->fContentSpecList, spec);
    return result == TOVA_CONTENT_SIGPARK ? 0 : result;
}

// The caller owns the returned string. Empty text stands for a content that is unfinished or has
// no body or no length; nil means that memory ran out or the conversion failed.
TString TContent_MakeTextString(TContent* self, TCharSetState* charset_state, TContentSniffer* sniffer)
{
    const TContentClass* klass = self->fContentSpec ? self->fContentSpec->fClass : nullptr;
    const bool done = TContent_CheckDone(self) != 0;
    const tova_vhandle body = TContent_Content(self);
    TOVA_ASSERT(done);
    TOVA_ASSERT(body);
    TOVA_ASSERT(MIMEInfo_IDTestFlags(klass ? klass->fMIMEInfo : nullptr, TContent_ContentType(self), 1));
    TString text = String_NewSS("", 0);
    if (!text || !done || !body || TContent_ContentLength(self) == 0)
        return text;
    int32_t source = charset_state->fCharSet;
    // The sniffer is asked only when no char set is known yet, and its answer is also left in the
    // caller's state for later use.
    if (source < 0 && sniffer && TContentSniffer_Progress(sniffer) == 1) {
        TContentSniffer_Charset(sniffer, charset_state);
        source = charset_state->fCharSet;
    }
    const int32_t length = TContent_HeldLength(self);
    // The body is copied out first: appending allocates and the body may move.
    char* copy = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (copy == nullptr) {
        tova_std_vhandle_free(text);
        return tova_vhandle_nil;
    }
    {
        TovaLocked<const char, tova_vhandle> bytes(body);
        memcpy(copy, bytes.get(), size_t(length));
    }
    TStringCookie cookie;
    TStringCookie_Open(text, &cookie);
    // With the char set still unknown the bytes are appended as they are; otherwise they are
    // converted from source to the state's target.
    const tova_bool ok = source < 0 ? TStringCookie_AppendSS(text, &cookie, copy, length)
                                    : TStringCookie_AppendConvertedSS(text, &cookie, copy, length,
                                                                      TCharSetState_ArchCharSet(charset_state), source,
                                                                      nullptr);
    // The cookie is closed before the result is looked at, so the string is no longer open when
    // the failure path frees it.
    TStringCookie_Close(text, &cookie);
    tova_std_memory_free(copy);
    if (!ok) {
        tova_std_vhandle_free(text);
        return tova_vhandle_nil;
    }
    return text;
}

TURLString TContent_URLWithFragment(const TContent* self)
{
    const TURLString url = TContent_URL(self);
    if (!url)
        return tova_handle_nil;
    if (!self->fFragment)
        return FixedString_NewFS(url);
    TovaLocked<const char, TString> fragment(self->fFragment);
    return JoinURL(url, fragment.get(), TString_Length(self->fFragment));
}

TString TContent_UnescapedFragment(const TContent* self)
{
    if (!self->fFragment)
        return tova_vhandle_nil;
    const int32_t length = TString_Length(self->fFragment);
    // Unescaping never lengthens text, as %20 shrinks from three bytes to one, so the escaped
    // length is room enough.
    char* decoded = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (decoded == nullptr)
        return tova_vhandle_nil;
    int32_t written;
    {
        TovaLocked<const char, TString> in(self->fFragment);
        written = tova_url_format_unescape_ss(decoded, in.get(), length);
    }
    const TString out = String_NewSS(decoded, written);
    tova_std_memory_free(decoded);
    return out;
}

// The fragment's char set is reported first, so the caller gets it even when the result is nil.
TURLString TContent_MakeUnescapedURL(const TContent* self, int32_t* out_fragment_charset)
{
    ContentRefs_CheckURLCharSet(self->fFragmentCharSet);
    if (out_fragment_charset)
        *out_fragment_charset = self->fFragmentCharSet;
    const TURLString url = TContent_URL(self);
    if (!url)
        return tova_handle_nil;
    if (!self->fFragment)
        return FixedString_NewFS(url);
    TString fragment = TContent_UnescapedFragment(self);
    // TContent_UnescapedFragment gives nil both for no fragment and for no memory. The first case
    // has returned above, so nil here means the string could not be made.
    if (!fragment)
        return tova_handle_nil;
    TURLString joined;
    {
        TovaLocked<const char, TString> text(fragment);
        joined = JoinURL(url, text.get(), TString_Length(fragment));
    }
    tova_std_vhandle_free(fragment);
    return joined;
}

int32_t TContent_MakeDisplayString(const TContent* self, int32_t target_charset, tova_bool idn, TString* out_string)
{
    TovaLocked<const char, TString> fragment(self->fFragment);
    // A length of -1 marks a missing fragment, keeping it apart from one that is present but
    // empty.
    return TURLString_MakeDisplayStringX(Schemes(self), TContent_URL(self), self->fURLCharSet, fragment.get(),
                                         self->fFragment ? TString_Length(self->fFragment) : -1,
                                         self->fFragmentCharSet, target_charset, idn, out_string);
}

// The body, and the sizes of the header and POST data, are printed only when `full` is set.
void TContent_Dump(const TContent* self, tova_bool full)
{
    const TContentSpec* spec = self->fContentSpec;
    tovaDebugPrintfPeer("\n**** Content ****");
    if (spec) {
        tovaDebugPrintfPeer("---- Content Spec ----");
        tovaDebugPrintfPeer("\tRefCount       = %d", spec->fRefCount);
        // The POST body and the header can carry passwords and cookies: their
        // lengths are shown, never their bytes.
        auto print_url = [](const char* format, const char* none, TURLString url) {
            if (url) {
                TURLStringText text(url);
                tovaDebugPrintfPeer(format, text.Length(), text.Text());
            } else {
                tovaDebugPrintfPeer("%s", none);
            }
        };
        print_url("\tSOPURL            = %.*s", "\tSOPURL            = tova_nil", spec->fSOPURL);
        print_url("\tURL            = %.*s", "\tURL            = tova_nil", spec->fURL);
        print_url("\tReferer        = %.*s", "\tReferer        = tova_nil", spec->fReferer);
        if (full) {
            if (spec->fPostData)
                tovaDebugPrintfPeer("\tPostData       = (%d bytes)", spec->fPostData->fDataLength);
            else
                tovaDebugPrintfPeer("\tPostData       = tova_nil");
        }
        const TContentCoreSpec* core = spec->fCoreSpec;
        tovaDebugPrintfPeer("---- Content Core Spec ----");
        tovaDebugPrintfPeer("\tTime           = %d,%d", core->fTime.day, core->fTime.msec);
        if (full) {
            if (core->fHeader)
                tovaDebugPrintfPeer("\tHeader         = (%d bytes)", TString_Length(core->fHeader));
            else
                tovaDebugPrintfPeer("\tHeader         = tova_nil");
            if (core->fContent) {
                TovaLocked<const char, tova_vhandle> body(core->fContent);
                // At most 180 bytes of the body are shown: 1000 received print 180, and 60 print
                // 60. The precision also bounds the read, so no ending zero is needed.
                tovaDebugPrintfPeer("\tContent        =\n%.*s", core->fCurrentLength < 180 ? core->fCurrentLength : 180,
                                    body.get());
            } else {
                tovaDebugPrintfPeer("\tContent        = tova_nil");
            }
        }
        tovaDebugPrintfPeer("\tContentLength  = %d", core->fContentLength);
        tovaDebugPrintfPeer("\tCurrentLength  = %d", core->fCurrentLength);
        tovaDebugPrintfPeer("\tContentType    = %d", core->fContentType);
        tovaDebugPrintfPeer("\tCertList       = %x", core->fServerCertList ? 1u : 0u);
        tovaDebugPrintfPeer("\tCertListSize   = %d", core->fServerCertListSize);
    }
    tovaDebugPrintfPeer("**** Content end ****");
}

// Overwrites the handle without releasing anything, so it must not hold references of its own. The
// spec is stored without adding one either: the caller's reference has to outlast the use, and
// TContent_Delete would give back one never taken.
void TContent_ResetForSniffing(TContent* self, TContentSpec* spec)
{
    SetInitial(self);
    self->fContentSpec = spec;
}

// Says no only for a spec at stage 8; a content without a spec counts as yes.
tova_bool TContent_SourceSuggestsText(const TContent* self)
{
    const TContentSpec* spec = self->fContentSpec;
    return spec && spec->fProgressStage == 8 ? tova_false : tova_true;
}
