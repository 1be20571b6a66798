// Contents and stream contents: the users' handles on the shared loads.
#include "tova/libinet/content/tova_content_private.h"

#include <cstring>

#include "tova/libinet/content/tova_content_fragment.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Whether this handle gave up the load. TContent_IsAbort asks the load itself, which other handles
// may share.
tova_bool IsAborted(const TContent* content) { return (content->fFlags & TOVA_CONTENT_FLAG_ABORTED) != 0; }

void DropImage(TContent* content)
{
    if (content->fImage)
        tova_std_handle_free(content->fImage);
    content->fImage = tova_handle_nil;
    if (content->fImageInfo)
        TContentImageInfo_Delete(content->fImageInfo);
    content->fImageInfo = nullptr;
}

// Everything the content holds goes; the load loses the content's reference.
void Empty(TContent* content)
{
    // The last argument tells the load whether the handle that leaves had aborted. The load and
    // multi-content pointers keep their old values here, so the caller must reset or free the
    // content right after. The browser words are left alone.
    if (content->fSpec)
        TContentSpec_ChangeRefCount(content->fSpec, -1, IsAborted(content));
    ContentReleaseURL(&content->fReferer);
    ContentFreeString(&content->fFragment);
    DropImage(content);
    if (content->fMultiContent)
        TMultiContent_Release(content->fMultiContent);
}

// Zero could be a real type, character set or length, so "not set" needs negative values: the
// readers of these fields test for >= 0.
void SetResetValues(TContent* content)
{
    *content = TContent{};
    content->fOwnType = -1;
    content->fCharset = -2;
    content->fLengthOverride = -1;
}

TContentCoreSpec* CoreOf(const TContent* content) { return content->fSpec->fCore; }

// Both parts are needed: a failed decode can leave an info record without an image.
tova_bool HasImageData(const TContent* content) { return content->fImageInfo && content->fImage; }

}  // namespace

// ---- Life -----------------------------------------------------------------------------------

TContent* Content_Create(TContentHub*, const TContentRequest* request)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* content = static_cast<TContent*>(tova_std_memory_alloc(int32_t(sizeof(TContent))));
    if (!content)
        return nullptr;
    // The allocation isn't zeroed, so this must come before any path that releases the content.
    // The result has no load yet; until TContent_AttachSpec, accessors that read fSpec must not be
    // called.
    SetResetValues(content);
    if (!request)
        return content;
    // The oldest handsets' content keeps none of the request's option flags.
    content->fBy = Kernel_Generation().fContentsOldest ? 0 : request->fFlags;
    if (request->fReferer)
        content->fReferer = FixedString_NewFS(request->fReferer);
    // The set is kept without a fragment too: it is the set the URL was given in.
    content->fFragmentCharset = request->fURLCharset;
    // A content without its fragment would point at a different place, so a failed store gives up
    // the whole content.
    if (request->fFragment && !TContent_StoreFragment(content, request->fFragment, request->fURLCharset)) {
        TContent_Release(content);
        return nullptr;
    }
    return content;
}

// Brings the content back to its state after creation but keeps the browser words, which have to
// be saved first because the reset overwrites the whole struct. Afterwards there is no load until
// one is attached.
void TContent_Reset(TContent* content)
{
    TBrowserContentWords* words = content->fBrowserWords;
    Empty(content);
    SetResetValues(content);
    content->fBrowserWords = words;
}

// Takes over the reference the caller holds on spec and adds none of its own. Attaching the load
// that is already there drops nothing.
void TContent_AttachSpec(TContent* content, TContentSpec* spec)
{
    if (content->fSpec && content->fSpec != spec)
        TContentSpec_ChangeRefCount(content->fSpec, -1, IsAborted(content));
    // Cleared only after the old load was released, because that call reports whether this handle
    // had aborted it. The new load starts out not aborted.
    content->fFlags &= ~TOVA_CONTENT_FLAG_ABORTED;
    content->fSpec = spec;
}

// The copy shares the load but gets its own fragment and referer. Decoded image data, browser
// words and the length override are not carried over, so the copy decodes an image again when
// asked for one.
TContent* TContent_Duplicate(const TContent* content)
{
    TContent* copy = Content_Create(nullptr, nullptr);
    if (!copy)
        return nullptr;
    // Done before the load and the multi-content are shared, so releasing the copy on failure has
    // nothing of theirs to undo.
    if (content->fFragment && !(copy->fFragment = String_NewTS(content->fFragment))) {
        TContent_Release(copy);
        return nullptr;
    }
    copy->fBy = content->fBy;
    copy->fFlags = content->fFlags;
    copy->fOwnType = content->fOwnType;
    copy->fCharset = content->fCharset;
    TContent_SetMultiContent(copy, content->fMultiContent);
    copy->fFragmentCharset = content->fFragmentCharset;
    if (content->fReferer)
        copy->fReferer = FixedString_NewFS(content->fReferer);
    if (content->fSpec) {
        copy->fSpec = content->fSpec;
        TContentSpec_ChangeRefCount(copy->fSpec, 1, tova_false);
        // The copied fFlags already mark this handle as aborted, so the load must count it as one
        // more aborted user; its release will report the same flag.
        if (IsAborted(content))
            ++copy->fSpec->fAbortCount;
    }
    return copy;
}

// Accepts nil. Unlike TContent_Reset it frees the browser words too.
void TContent_Release(TContent* content)
{
    if (!content)
        return;
    Empty(content);
    if (content->fBrowserWords)
        tova_std_memory_free(content->fBrowserWords);
    tova_std_memory_free(content);
}

// Makes a small record that keeps the load alive without a content. The load's reference is taken
// last, so the failure paths need to free no more than the record.
int32_t TContent_NewReference(const TContent* content, TContentReference** out_record)
{
    *out_record = nullptr;
    auto* record = static_cast<TContentReference*>(tova_std_memory_alloc(int32_t(sizeof(TContentReference))));
    if (!record)
        return TOVA_E_NOMEM;
    *record = TContentReference{content->fSpec, content->fOwnType >= 0 ? content->fOwnType : -1, 0, TString{}};
    // The oldest handsets' records carry neither option flags nor a fragment; both stay empty
    // there.
    if (!Kernel_Generation().fContentsOldest) {
        record->fFlags = content->fBy;
        if (content->fFragment && !(record->fFragment = String_NewTS(content->fFragment))) {
            tova_std_memory_free(record);
            return TOVA_E_NOMEM;
        }
    }
    if (record->fSpec)
        TContentSpec_ChangeRefCount(record->fSpec, 1, tova_false);
    *out_record = record;
    return TOVA_E_OK;
}

void TContent_ReleaseReference(TContentReference* record)
{
    if (!record)
        return;
    if (record->fSpec)
        TContentSpec_ChangeRefCount(record->fSpec, -1, tova_false);
    if (record->fFragment)
        tova_std_vhandle_free(record->fFragment);
    tova_std_memory_free(record);
}

// An origin that belongs to a multi-content is asked first, and the hub opens the load only if the
// item isn't found there. The request is changed: its cache bits become the effective mode.
int32_t TContent_OpenForRequest(TContentHub* hub, TContentRequest* request, TContent** out_content)
{
    *out_content = nullptr;
    uint32_t mode = ContentRequest_EffectiveCacheMode(request);
    // Must precede Content_Create, which copies the request's flags into the content.
    request->fFlags = (request->fFlags & ~TOVA_CONTENT_CACHE_MASK) | (mode & TOVA_CONTENT_CACHE_MASK);
    if (request->fOrigin && request->fOrigin->fMultiContent) {
        // Success and any error other than "not found" end the search here; a real failure in the
        // multi-content doesn't fall back to the hub.
        int32_t result = TMultiContent_OpenItemContent(request->fOrigin->fMultiContent, request, tova_pix_nil, out_content);
        if (result != TOVA_E_NOTFOUND)
            return result;
    }
    // Made before the load is opened, so running out of memory here leaves no load without an
    // owner.
    TContent* content = Content_Create(hub, request);
    if (!content)
        return TOVA_E_NOMEM;
    TContentSpec* spec = nullptr;
    int32_t result = hub->fOpenHook ? hub->fOpenHook->fOpen(hub->fOpenHook, hub, request, &spec)
                                    : TContentHub_OpenSpec(hub, request, &spec);
    if (result != TOVA_E_OK) {
        TContent_Release(content);
        return result;
    }
    TContent_AttachSpec(content, spec);
    *out_content = content;
    return TOVA_E_OK;
}

// Makes a content whose bytes the caller supplies. The load is already open for writing on return;
// the caller appends data and then calls TContent_FinishWrite. The cache mode passed in flags is
// replaced by reload.
int32_t Content_CreateForWriting(TContentHub* hub, TURLString url, int32_t mime_type, int32_t charset,
                                 uint32_t flags, TContent** out_content)
{
    *out_content = nullptr;
    flags = (flags & ~TOVA_CONTENT_CACHE_MASK) | TOVA_CONTENT_CACHE_RELOAD;
    TContent* content = Content_Create(hub, nullptr);
    TContentSpec* spec = content ? ContentSpec_Create(hub, nullptr) : nullptr;
    // Covers both failures, since TContent_Release accepts the nil content of the first.
    if (!spec) {
        TContent_Release(content);
        return TOVA_E_NOMEM;
    }
    spec->fFlags = flags & ~TOVA_SPEC_STATE_BITS;  // a flag word's low bits are no state of the load
    spec->fSource = TOVA_SPEC_SOURCE_ENGINE;
    spec->fURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    spec->fCore->fMIMEType = mime_type;
    TContentSpec_OpenWrite(spec, -1);
    content->fBy = flags;
    content->fCharset = charset;
    TContent_AttachSpec(content, spec);
    *out_content = content;
    return TOVA_E_OK;
}

// The error code is dropped: a nil result is the sign of failure. The -2 is the same "no character
// set" value a fresh content has, so its text isn't converted.
TContent* Content_NewForURL(TContentHub* hub, TURLString url, int32_t mime_type, uint32_t flags)
{
    TContent* content = nullptr;
    Content_CreateForWriting(hub, url, mime_type, -2, flags, &content);
    return content;
}

tova_bool TContent_AppendData(TContent* content, const char* bytes, int32_t length)
{
    return TContentSpec_AppendData(content->fSpec, bytes, length);
}

tova_bool TContent_WriteText(TContent* content, const char* text, int32_t length)
{
    return TContent_AppendData(content, text, length);
}

void TContent_FinishWrite(TContent* content)
{
    TContentSpec* spec = content->fSpec;
    // The write may have been closed already, so a second call does no harm; the done bit is set
    // either way.
    if (TContentSpec_IsWriteOpen(spec))
        TContentSpec_CloseWrite(spec);
    spec->fFlags |= TOVA_SPEC_DONE;
}

// ---- Fragments ------------------------------------------------------------------------------

tova_bool TContent_StoreFragmentSS(TContent* content, const char* bytes, int32_t length, int32_t charset)
{
    // Recorded before the store is tried, so the character set changes even if storing the
    // fragment fails.
    content->fFragmentCharset = charset;
    return ContentFragment_Store(&content->fFragment, bytes, length, charset);
}

tova_bool TContent_StoreFragment(TContent* content, TString fragment, int32_t charset)
{
    // A nil fragment still goes through the store, so the character set is recorded for it as
    // well.
    if (!fragment)
        return TContent_StoreFragmentSS(content, nullptr, 0, charset);
    int32_t length = TString_Length(fragment);
    // The text is copied out first: escaping allocates, which may move the string.
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return tova_false;
    std::memcpy(copy, tova_std_vhandle_lock(fragment), size_t(length));
    tova_std_vhandle_unlock(fragment);
    tova_bool stored = TContent_StoreFragmentSS(content, copy, length, charset);
    tova_std_memory_free(copy);
    return stored;
}

// Returns the content's own handle, which is freed with the content; the caller must not free it.
TString TContent_FragmentText(const TContent* content) { return content->fFragment; }
int32_t TContent_FragmentCharSetID(const TContent* content) { return content->fFragmentCharset; }

TString TContent_UnescapedFragment(const TContent* content) { return ContentFragment_Unescaped(content->fFragment); }

TURLString TContent_MakeURLWithFragment(const TContent* content, int32_t* out_charset)
{
    if (out_charset)
        *out_charset = content->fFragmentCharset;
    return ContentFragment_MakeURL(TContent_URL(content), content->fFragment);
}

// ---- Stores ---------------------------------------------------------------------------------

void TContent_StoreContentType(TContent* content, int32_t type, tova_bool content_only)
{
    // An own type hides the load's type for this handle alone. The other branch changes the shared
    // type, seen by the other handles on the load that have no own type or decoded image.
    if (content_only) {
        content->fOwnType = type;
        return;
    }
    CoreOf(content)->fMIMEType = type;
    content->fSpec->fFlags |= TOVA_SPEC_TYPE_KNOWN;
}

void TContent_SetFlagBits(TContent* content, uint32_t bits, tova_bool clear)
{
    content->fFlags = clear ? content->fFlags & ~bits : content->fFlags | bits;
}

// The new reference is taken before the old one is dropped. If both are the same object and this
// content is its last user, the other order would destroy it in between.
void TContent_SetMultiContent(TContent* content, TMultiContent* multi)
{
    if (multi)
        TMultiContent_AddRef(multi);
    if (content->fMultiContent)
        TMultiContent_Release(content->fMultiContent);
    content->fMultiContent = multi;
}

// Replaces the cache bits of this content's flags and nothing else; the load that is already
// attached isn't affected.
void TContent_StoreCacheMode(TContent* content, uint32_t mode)
{
    content->fBy = (content->fBy & ~TOVA_CONTENT_CACHE_MASK) | (mode & TOVA_CONTENT_CACHE_MASK);
}

void TContent_StoreReferer(TContent* content, TURLString referer)
{
    // Copied before the old one is released, because the caller may pass in the content's own
    // referer.
    TURLString copy = referer ? FixedString_NewFS(referer) : tova_handle_nil;
    ContentReleaseURL(&content->fReferer);
    content->fReferer = copy;
}

// The stored referer is just an input: the hub's procedure gets it with the target URL and the
// flags, and its answer is what the caller sees.
TURLString TContent_Referer(const TContent* content)
{
    TContentHub* hub = content->fSpec->fHub;
    return hub->fRefererProc(hub, content->fSpec->fURL, content->fReferer, TContent_By(content));
}

// ---- Image data -----------------------------------------------------------------------------

tova_bool TContent_HasImageType(const TContent* content)
{
    return MIMEInfo_IDFlags(content->fSpec->fHub->fMIMEInfo, TContent_ContentType(content), TOVA_MIMEFLAG_IMAGE) != 0;
}

// Decodes once and keeps the result, so later calls return it without a hook. The image and what
// the info refers to stay the content's; the caller gets a plain copy of the values and must free
// neither.
int32_t TContent_ImageInfo(TContent* content, tova_handle* out_image, TContentImageInfo* out_info)
{
    if (!TContent_HasImageType(content))
        return TOVA_E_INVAL;
    if (HasImageData(content)) {
        *out_image = content->fImage;
        *out_info = *content->fImageInfo;
        return TOVA_E_OK;
    }
    TContentImageHook* hook = content->fSpec->fHub->fImageHook;
    if (!hook)
        return TOVA_CONTENT_E_NO_IMAGE_HOOK;
    // Decoding needs the complete body; the caller can try again when the load is done.
    if (!TContent_CheckDone(content))
        return TOVA_E_WOULDBLOCK;
    tova_handle image = tova_handle_nil;
    TContentImageInfo info;
    TContentImageInfo_Initialize(&info);
    int32_t result = hook->fDecode(hook, content, &image, &info);
    if (result == TOVA_E_OK) {
        // The record is allocated only the first time. If that fails, the fresh image and info
        // have no owner yet and must be freed here.
        if (!content->fImageInfo && !(content->fImageInfo = TContentImageInfo_New())) {
            TContentImageInfo_Tidy(&info);
            if (image)
                tova_std_handle_free(image);
            return TOVA_E_NOMEM;
        }
        // The hook may hand back the handle the content already holds; freeing that would leave
        // the new result dangling.
        if (content->fImage && content->fImage != image)
            tova_std_handle_free(content->fImage);
        TContentImageInfo_Tidy(content->fImageInfo);
        *content->fImageInfo = info;
        content->fImage = image;
        *out_image = image;
        *out_info = info;
        return TOVA_E_OK;
    }
    // A failed decode also throws away an older image.
    DropImage(content);
    // Leaves an info record without an image. HasImageData stays false, so the next call tries to
    // decode again, while TContent_ImageInfoValue can read the record's initial values.
    if (result == TOVA_CONTENT_E_NO_IMAGE_HOOK)
        content->fImageInfo = TContentImageInfo_New();
    return result;
}

tova_bool TContent_HasImageInfo(const TContent* content) { return HasImageData(content); }
int32_t TContent_ImageFormat(const TContent* content)
{
    return HasImageData(content) ? content->fImageInfo->fKind : -1;
}

// Selects by number: 2 gives the data's id, 1 the current length and anything else the total
// length. It needs just the info record, not an image.
intptr_t TContent_ImageInfoValue(const TContent* content, int32_t which)
{
    if (!content->fImageInfo)
        return 0;
    if (which == 2)
        return intptr_t(content->fImageInfo->fData.fId);
    return content->fImageInfo->fValues[which == 1 ? 1 : 0];
}

int32_t TContent_ExpectedLength(const TContent* content)
{
    return HasImageData(content) ? content->fImageInfo->fValues[0] : CoreOf(content)->fExpectedLength;
}

// Returns a new string with the body's text: empty when the load isn't done or has no body to
// lock, nil when memory runs out.
TString TContent_TextString(const TContent* content)
{
    TOVA_ASSERT(TContent_CheckDone(content) && CoreOf(content)->fBody &&
                MIMEInfo_IDIsText(content->fSpec->fHub->fMIMEInfo, TContent_ContentType(content)));
    const char* bytes;
    int32_t length;
    if (!TContent_CheckDone(content) || !TContentCoreSpec_LockBody(CoreOf(content), &bytes, &length))
        return String_NewSS("", 0);
    // Building the string may move the body: the bytes go into a copy first.
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy)
        std::memcpy(copy, bytes, size_t(length));
    // Unlocked before the copy is checked, so the failure path doesn't leave the body locked.
    TContentCoreSpec_UnlockBody(CoreOf(content));
    if (!copy)
        return tova_vhandle_nil;
    // A negative character set, such as the -2 of a fresh content, means the bytes are taken
    // without conversion from a given set.
    TString text = content->fCharset >= 0 ? String_NewConvertedSS(copy, length, content->fCharset, nullptr)
                                          : String_NewSS(copy, length);
    tova_std_memory_free(copy);
    return text;
}

// ---- Accessors ------------------------------------------------------------------------------

uint32_t TContent_By(const TContent* content) { return content->fBy & TOVA_CONTENT_BY_MASK; }
void TContent_DoNotCache(TContent* content) { TContentSpec_DoNotCache(content->fSpec); }
int32_t TContent_ErrorCode(const TContent* content) { return content->fSpec->fError; }
int32_t TContent_HeaderCharSet(const TContent* content) { return TContentSpec_CharSetFromHeader(content->fSpec); }
TString TContent_HTTPHeader(const TContent* content) { return CoreOf(content)->fHeader; }
// Reads the shared load's flag. This handle may have aborted while the load goes on for others.
tova_bool TContent_IsAbort(const TContent* content) { return (content->fSpec->fFlags & TOVA_SPEC_ABORTED) != 0; }
tova_bool TContent_IsError(const TContent* content) { return (content->fSpec->fFlags & TOVA_SPEC_ERROR) != 0; }
// Done must be the only one of the three low bits that is set, so a load that is done but has
// another of them set isn't complete.
tova_bool TContent_IsComplete(const TContent* content) { return (content->fSpec->fFlags & 7) == TOVA_SPEC_DONE; }
tova_bool TContent_IsHTTPS(const TContent* content) { return TURLString_IsHTTPS(content->fSpec->fURL); }
// Goes by the presence of a certificate list, not by the URL's scheme as TContent_IsHTTPS does.
tova_bool TContent_IsSecure(const TContent* content) { return CoreOf(content)->fCertList != nullptr; }

int32_t TContent_MakeFileName(const TContent* content, TString* out_name)
{
    return TContentSpec_BuildFileName(content->fSpec, out_name,
                                      TOVA_FILENAME_FROM_DISPOSITION | TOVA_FILENAME_FROM_URL);
}

int32_t TContent_MakeDispositionFileName(const TContent* content, TString* out_name)
{
    return TContentSpec_BuildFileName(content->fSpec, out_name, TOVA_FILENAME_FROM_DISPOSITION);
}

int32_t TContent_StatusCode(const TContent* content) { return content->fSpec->fStatus; }
void TContent_Time(const TContent* content, TTimeStamp* out_time) { *out_time = CoreOf(content)->fTime; }
// Unlike its neighbours this also works on a content without a load, where it gives nil.
TURLString TContent_URL(const TContent* content) { return content->fSpec ? content->fSpec->fURL : tova_handle_nil; }

tova_bool TContent_CheckDone(const TContent* content)
{
    // With an override in place the load isn't consulted at all: done is what the override says.
    if (content->fLengthOverride >= 0)
        return content->fDoneOverride;
    return (content->fSpec->fFlags & TOVA_SPEC_DONE) != 0;
}

// Each handle counts as at most one abort on the load; the flag stops a second call from counting
// again, and a finished content can't be aborted.
void TContent_Abort(TContent* content)
{
    if (TContent_CheckDone(content) || IsAborted(content))
        return;
    TContentSpec_AddAbort(content->fSpec);
    content->fFlags |= TOVA_CONTENT_FLAG_ABORTED;
}

// The handle's own type comes first, then the kind of the decoded image, then the type shared by
// the load. HeaderCharSet and the other header values aren't affected by this choice.
int32_t TContent_ContentType(const TContent* content)
{
    if (content->fOwnType >= 0)
        return content->fOwnType;
    if (HasImageData(content))
        return content->fImageInfo->fKind;
    return CoreOf(content)->fMIMEType;
}

int32_t TContent_ContentLength(const TContent* content)
{
    // The override is the total only once it is done. With an override of 500 and done unset, the
    // current length is 500 but the total still comes from the image or the load.
    if (content->fLengthOverride >= 0 && content->fDoneOverride)
        return content->fLengthOverride;
    if (HasImageData(content))
        return content->fImageInfo->fValues[0];
    return CoreOf(content)->fContentLength;
}

int32_t TContent_CurrentLength(const TContent* content)
{
    if (content->fLengthOverride >= 0)
        return content->fLengthOverride;
    if (HasImageData(content))
        return content->fImageInfo->fValues[1];
    return CoreOf(content)->fCurrentLength;
}

// The decoded image's data is a fixed handle: TContent_ImageInfoValue(content, 2).
tova_vhandle TContent_Content(const TContent* content) { return CoreOf(content)->fBody; }

// ---- Stream contents ------------------------------------------------------------------------

int32_t StreamContent_Create(TContentHub*, const TContent* content, TStreamContent** out_stream)
{
    // A stream is a lighter handle on the content's load, with a reference of its own, so it may
    // outlive the content. The content must have a load. Fragment, character set and image data
    // aren't taken over.
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* stream = static_cast<TStreamContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TStreamContent))));
    *out_stream = stream;
    if (!stream)
        return TOVA_E_NOMEM;
    stream->fSpec = content->fSpec;
    // Taken for the stream and dropped in TStreamContent_Release.
    TContentSpec_ChangeRefCount(stream->fSpec, 1, tova_false);
    stream->fBy = content->fBy;
    stream->fReferer = content->fReferer ? FixedString_NewFS(content->fReferer) : tova_handle_nil;
    stream->fOwnType = content->fOwnType;
    return TOVA_E_OK;
}

int32_t StreamContent_FromContent(const TContent* content, TStreamContent** out_stream)
{
    return StreamContent_Create(content->fSpec->fHub, content, out_stream);
}

void TStreamContent_Release(TStreamContent* stream)
{
    if (!stream)
        return;
    TContentSpec_ChangeRefCount(stream->fSpec, -1, tova_false);
    ContentReleaseURL(&stream->fReferer);
    tova_std_memory_free(stream);
}

namespace {
TContentCoreSpec* StreamCore(const TStreamContent* stream) { return stream->fSpec->fCore; }
}  // namespace

tova_bool TStreamContent_CheckDone(const TStreamContent* stream) { return (stream->fSpec->fFlags & TOVA_SPEC_DONE) != 0; }
tova_vhandle TStreamContent_Content(const TStreamContent* stream) { return StreamCore(stream)->fBody; }
int32_t TStreamContent_ContentLength(const TStreamContent* stream) { return StreamCore(stream)->fContentLength; }
int32_t TStreamContent_CurrentLength(const TStreamContent* stream) { return StreamCore(stream)->fCurrentLength; }
void TStreamContent_DoNotCache(TStreamContent* stream) { TContentSpec_DoNotCache(stream->fSpec); }
int32_t TStreamContent_ErrorCode(const TStreamContent* stream) { return stream->fSpec->fError; }
TString TStreamContent_HTTPHeader(const TStreamContent* stream) { return StreamCore(stream)->fHeader; }
int32_t TStreamContent_HeaderCharSet(const TStreamContent* stream) { return TContentSpec_CharSetFromHeader(stream->fSpec); }
tova_bool TStreamContent_IsAbort(const TStreamContent* stream) { return (stream->fSpec->fFlags & TOVA_SPEC_ABORTED) != 0; }
tova_bool TStreamContent_IsError(const TStreamContent* stream) { return (stream->fSpec->fFlags & TOVA_SPEC_ERROR) != 0; }
tova_bool TStreamContent_IsComplete(const TStreamContent* stream) { return (stream->fSpec->fFlags & 7) == TOVA_SPEC_DONE; }
tova_bool TStreamContent_IsHTTPS(const TStreamContent* stream) { return TURLString_IsHTTPS(stream->fSpec->fURL); }
tova_bool TStreamContent_IsSecure(const TStreamContent* stream) { return StreamCore(stream)->fCertList != nullptr; }

int32_t TStreamContent_MakeFileName(const TStreamContent* stream, TString* out_name)
{
    return TContentSpec_BuildFileName(stream->fSpec, out_name, TOVA_FILENAME_FROM_DISPOSITION | TOVA_FILENAME_FROM_URL);
}

int32_t TStreamContent_MakeDispositionFileName(const TStreamContent* stream, TString* out_name)
{
    return TContentSpec_BuildFileName(stream->fSpec, out_name, TOVA_FILENAME_FROM_DISPOSITION);
}

int32_t TStreamContent_StatusCode(const TStreamContent* stream) { return stream->fSpec->fStatus; }
void TStreamContent_Time(const TStreamContent* stream, TTimeStamp* out_time) { *out_time = StreamCore(stream)->fTime; }
TURLString TStreamContent_URL(const TStreamContent* stream) { return stream->fSpec->fURL; }

// Undecided until the load knows its type, even if an own type is set. TContent_ContentType has no
// such check and returns the own type at once.
int32_t TStreamContent_ContentType(const TStreamContent* stream)
{
    if (!(stream->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN))
        return TOVA_MIME_UNDECIDED;
    return stream->fOwnType >= 0 ? stream->fOwnType : StreamCore(stream)->fMIMEType;
}

// Pair each call with TStreamContent_UnlockData. The pointer must not be kept across
// TStreamContent_Consume, which shifts the bytes and may reallocate the body.
const char* TStreamContent_LockData(TStreamContent* stream)
{
    const char* bytes;
    int32_t length;
    TContentCoreSpec_LockBody(StreamCore(stream), &bytes, &length);
    return bytes;
}

void TStreamContent_UnlockData(TStreamContent* stream) { TContentCoreSpec_UnlockBody(StreamCore(stream)); }
// Goes straight to the load and keeps no mark in the stream, where TContent_Abort counts one abort
// per handle.
void TStreamContent_Abort(TStreamContent* stream) { TContentSpec_Abort(stream->fSpec); }

int32_t TStreamContent_AvailLength(const TStreamContent* stream)
{
    // fCurrentLength isn't lowered by consuming, so the bytes still waiting are the difference:
    // 100 received and 30 consumed leave 70.
    return StreamCore(stream)->fCurrentLength - stream->fSpec->fConsumed;
}

void TStreamContent_SetWindowSize(TStreamContent* stream, int32_t size)
{
    // Consuming removes bytes from the body, so a load read through a window can't serve as a
    // cached copy.
    TContentSpec_DoNotCache(stream->fSpec);
    stream->fSpec->fWindow = size;
}

// Drops bytes from the front of the body and returns how many went. With 100 received, 30 consumed
// and a count of 50, 70 are waiting: fConsumed becomes 80 and the last 20 bytes move to the start.
// The body therefore begins at stream position fConsumed.
int32_t TStreamContent_Consume(TStreamContent* stream, int32_t count)
{
    if (count < 1)
        return 0;
    TContentSpec* spec = stream->fSpec;
    TContentCoreSpec* core = spec->fCore;
    TContentSpec_DoNotCache(spec);
    int32_t unconsumed = core->fCurrentLength - spec->fConsumed;
    // Asking for more than is waiting takes what there is, so fConsumed never passes the current
    // length through this call.
    if (count > unconsumed)
        count = unconsumed;
    spec->fConsumed += count;
    int32_t remaining = unconsumed - count;
    if (core->fBody) {
        auto* body = static_cast<char*>(tova_std_vhandle_lock(core->fBody));
        // The two ranges can overlap, as they do when 10 of 70 bytes go, which memcpy doesn't
        // allow.
        std::memmove(body, body + count, size_t(remaining));
        tova_std_vhandle_unlock(core->fBody);
        // The block is shrunk only when no window size is set, that is, when fWindow is negative.
        // At least one byte is kept so the body handle isn't resized to nothing, and the result is
        // ignored because the remaining bytes are already in place.
        if (spec->fWindow < 0)
            (void)tova_std_vhandle_realloc(core->fBody, remaining > 0 ? remaining : 1);
    }
    return count;
}

}  // namespace tova2
