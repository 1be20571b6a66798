// Stand-ins behind tova_content_standin.h (see there).
#include "tova/libwww/browser/tova_content_standin.h"

#include "tova/libinet/content/tova_content_fragment.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Over `load` (a reference taken; an abort too for `aborted`, as the
// content it duplicates asked the load to stop) or a load of its own when nil.
TContent* NewWithLoad(TContentSpec* load = nullptr, bool aborted = false)
{
    // The zeroed record matters below: fSpec and fBrowserWords read as nil until they are set, and
    // the cleanup tests rely on that.
    auto* content = static_cast<TContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContent))));
    if (!content)
        return nullptr;
    // Without words neither branch runs, so fSpec stays nil and the failure falls into the same
    // cleanup as a load that could not be made.
    tova_bool worded = TBrowserContent_GiveWords(content);
    if (worded && load) {
        // The reference is taken without an abort and the abort is counted by hand, so that
        // TContent_Release can give both back in one call.
        TContentSpec_ChangeRefCount(content->fSpec = load, 1, tova_false);
        if (aborted)
            ++load->fAbortCount;
    }
    else if (worded)
        content->fSpec = ContentSpec_Create(nullptr, nullptr);
    if (!content->fSpec) {
        if (content->fBrowserWords)
            tova_std_memory_free(content->fBrowserWords);
        tova_std_memory_free(content);
        return nullptr;
    }
    // -1 leaves the type to the load's core, -2 is a charset not decided yet, and a negative
    // length override makes TContent_CheckDone ask the load.
    content->fOwnType = -1;
    content->fCharset = -2;
    content->fLengthOverride = -1;
    return content;
}

}  // namespace

TContent* TContent_New()
{
    TContent* content = NewWithLoad();
    return content;
}

int32_t Content_CreateForWriting(TContentHub* hub, TURLString url, int32_t mime_type, int32_t charset,
                                 uint32_t flags, TContent** out_content)
{
    *out_content = nullptr;
    // Whatever cache bits the caller passes are replaced by reload; the other bits go through
    // unchanged.
    flags = (flags & ~TOVA_CONTENT_CACHE_MASK) | TOVA_CONTENT_CACHE_RELOAD;
    auto* content = static_cast<TContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContent))));
    TContentSpec* spec = content ? ContentSpec_Create(hub, nullptr) : nullptr;
    // One test covers both allocations, since the load is not tried when the record failed. The
    // caller's pointer is already nil by then.
    if (!spec) {
        tova_std_memory_free(content);
        return TOVA_E_NOMEM;
    }
    // The caller cannot preset the load's state bits. The content's own fBy below keeps the flags
    // without this filter.
    spec->fFlags = flags & ~TOVA_SPEC_STATE_BITS;
    spec->fSource = TOVA_SPEC_SOURCE_ENGINE;
    spec->fURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    spec->fCore->fMIMEType = mime_type;
    TContentSpec_OpenWrite(spec, -1);
    content->fSpec = spec;
    content->fBy = flags;
    // The type was put in the core above, so with no type of its own the content reports mime_type
    // through TContent_ContentType.
    content->fOwnType = -1;
    content->fCharset = charset;
    content->fLengthOverride = -1;
    *out_content = content;
    return TOVA_E_OK;
}

TContent* Content_NewForURL(TContentHub* hub, TURLString url, int32_t mime_type, uint32_t flags)
{
    TContent* content = nullptr;
    // The result code can be dropped because the out pointer is cleared first and set only on
    // success, so nil tells the failure.
    Content_CreateForWriting(hub, url, mime_type, -2, flags, &content);
    return content;
}

// The count lives in the browser's words, so a content from Content_CreateForWriting must be given
// its words before it can be shared.
void TContent_AddRef(TContent* content) { ++content->fBrowserWords->fReferences; }

TContent* TContent_Duplicate(const TContent* content)
{
    TContent* copy = NewWithLoad(content->fSpec, (content->fFlags & TOVA_CONTENT_FLAG_ABORTED) != 0);
    if (!copy)
        return nullptr;
    copy->fBrowserWords->fRequest.fSecurity = -1;
    copy->fBy = content->fBy;
    // The aborted bit copied here matches the abort NewWithLoad counted on the load.
    // TContent_Release reads this bit, so it has to be in place before the failure path below can
    // run.
    copy->fFlags = content->fFlags;
    copy->fOwnType = content->fOwnType;
    copy->fCharset = content->fCharset;
    copy->fFragmentCharset = content->fFragmentCharset;
    copy->fMultiContent = content->fMultiContent;  // held by whoever set it, as on the original
    // Fragment and referer are copied, not shared, because each content frees its own. If the
    // second copy fails, the release drops the first one along with the load's reference and the
    // words.
    if ((content->fFragment && !(copy->fFragment = String_NewTS(content->fFragment))) ||
        (content->fReferer && !(copy->fReferer = FixedString_NewFS(content->fReferer)))) {
        TContent_Release(copy);
        return nullptr;
    }
    return copy;
}

void TContent_Release(TContent* content)
{
    // A content the browser has not given its words yet holds no reference of the browser's.
    if (!content || (content->fBrowserWords && --content->fBrowserWords->fReferences > 0))
        return;
    // Only what the content owns is freed: fMultiContent is left to its holder, and the load just
    // loses one reference, as duplicates may still use it.
    if (content->fReferer)
        TFixedString_Delete(content->fReferer);
    if (content->fFragment)
        tova_std_vhandle_free(content->fFragment);
    // Its abort goes with it, as the network's contents give theirs back.
    TContentSpec_ChangeRefCount(content->fSpec, -1, (content->fFlags & TOVA_CONTENT_FLAG_ABORTED) != 0);
    if (content->fBrowserWords)
        tova_std_memory_free(content->fBrowserWords);
    tova_std_memory_free(content);
}

tova_bool TContent_CheckDone(const TContent* content)
{
    // An override of 0 counts as set, so an overridden empty content answers from fDoneOverride
    // and the load's done flag is not looked at.
    if (content->fLengthOverride >= 0)
        return content->fDoneOverride;
    return (content->fSpec->fFlags & TOVA_SPEC_DONE) != 0;
}

uint32_t TContent_By(const TContent* content) { return content->fBy & TOVA_CONTENT_BY_MASK; }
uint32_t TContent_ByFlags(const TContent* content) { return content->fBy; }
int32_t TContent_ContentType(const TContent* content)
{
    // Type 0 is a valid own type. With fOwnType -1 and a core type of 3 the answer is 3; with
    // fOwnType 0 it is 0.
    return content->fOwnType >= 0 ? content->fOwnType : content->fSpec->fCore->fMIMEType;
}
// The stored handle itself is returned, not a copy, and it belongs to the load that duplicates
// share.
TFixedString TContent_URL(const TContent* content) { return content->fSpec->fURL; }
TString TContent_HTTPHeader(const TContent* content) { return content->fSpec->fCore->fHeader; }
int32_t TContent_CurrentLength(const TContent* content) { return content->fSpec->fCore->fCurrentLength; }
tova_vhandle TContent_Content(const TContent* content) { return content->fSpec->fCore->fBody; }
int32_t TContent_ContentLength(const TContent* content) { return content->fSpec->fCore->fContentLength; }
int32_t TContent_StatusCode(const TContent* content) { return content->fSpec->fStatus; }
int32_t TContent_ErrorCode(const TContent* content) { return content->fSpec->fError; }
// This is the state of the load, seen alike by its duplicates, and not the content's own aborted
// bit that TContent_Duplicate and TContent_Release go by.
tova_bool TContent_IsAbort(const TContent* content) { return (content->fSpec->fFlags & TOVA_SPEC_ABORTED) != 0; }
tova_bool TContent_IsError(const TContent* content) { return (content->fSpec->fFlags & TOVA_SPEC_ERROR) != 0; }
TFixedString TContent_Referer(const TContent* content) { return content->fReferer; }
void TContent_Time(const TContent* content, TTimeStamp* out_time)
{
    TContentCoreSpec_GetTime(content->fSpec->fCore, out_time);
}

void TContent_StoreContentType(TContent* content, int32_t type, tova_bool content_only)
{
    // A type stored this way stays with this content; duplicates over the same load keep reading
    // theirs.
    if (content_only) {
        content->fOwnType = type;
        return;
    }
    // The core's type changes for every content over this load, but one with a type of its own
    // still reports that. The copy in the words is kept in step, so the words must exist on this
    // path.
    content->fSpec->fCore->fMIMEType = content->fBrowserWords->fCoreType = type;
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_TYPE_KNOWN, tova_true);
}

tova_bool TContent_StoreFragmentSS(TContent* content, const char* bytes, int32_t length, int32_t charset)
{
    content->fFragmentCharset = charset;
    return ContentFragment_Store(&content->fFragment, bytes, length, charset);
}
TString TContent_FragmentText(const TContent* content) { return content->fFragment; }
int32_t TContent_FragmentCharSetID(const TContent* content) { return content->fFragmentCharset; }
TString TContent_UnescapedFragment(const TContent* content) { return ContentFragment_Unescaped(content->fFragment); }
TURLString TContent_MakeURLWithFragment(const TContent* content, int32_t* out_charset)
{
    if (out_charset)
        *out_charset = content->fFragmentCharset;
    // The URL comes from the shared load and the fragment from this content, so duplicates of one
    // load can give different URLs.
    return ContentFragment_MakeURL(TContent_URL(content), content->fFragment);
}

}  // namespace tova2
