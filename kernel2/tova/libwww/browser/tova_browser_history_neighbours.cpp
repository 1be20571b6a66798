// The simplest working forms of what the window history needs of the depot's
// form store, multi-contents and contents (tova_browser_history_neighbours.h).
#include "tova/libwww/browser/tova_browser_history_neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

// A nil form array reports a count of 0 whatever fFormCount holds, so a caller may loop up to
// *out_count without testing the pointer first.
const TPageFormStore* TPageDepot_Forms(const TPageDepot* depot, int32_t* out_count)
{
    *out_count = depot->fForms ? depot->fFormCount : 0;
    return depot->fForms;
}

// The multi-content's own items are not built: the request opens as a new
// pending content of the multi-content, without the pane class's opener.
tova_bool TBrowserPane_OpenInMultiContent(TBrowserPane* pane, TMultiContent* multi, const TContentRequest* request)
{
    TContent* content = TBrowserContent_NewForURL(nullptr, request->fURL, TOVA_MIME_TEXT_HTML, request->fFlags);
    if (!content)
        return tova_false;
    content->fBy = request->fFlags & ~TOVA_CONTENT_READING;  // a content opened for a request keeps its origin
    content->fMultiContent = multi;
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, 1);
    // The result is kept before this function drops its own reference, which it does whether or
    // not the pane accepted the content.
    const tova_bool set = TBrowserPane_SetNextContent(pane, content);
    TContent_Release(content);
    return set;
}

// The text is put together in a temporary buffer: for the url "page" and the fragment "top" of
// length 3, total is 4 + 1 + 3 = 8 and the result is "page#top". The caller passes the fragment
// without its "#".
TFixedString FixedString_WithFragment(TFixedString url, const char* fragment, int32_t length)
{
    if (length <= 0)
        return FixedString_NewFS(url);
    // b points into the locked block, so the URL stays locked until its text and length are no
    // longer needed.
    const auto* b = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    const int32_t total = b->fLength + 1 + length;
    char* text = static_cast<char*>(tova_std_memory_alloc(total));
    TFixedString joined = tova_handle_nil;
    if (text) {
        tova_mem_copy(text, b->fText, b->fLength);
        text[b->fLength] = '#';
        tova_mem_copy(text + b->fLength + 1, fragment, length);
        joined = FixedString_NewSS(text, total);
        tova_std_memory_free(text);
    }
    tova_std_handle_unlock(url);
    return joined;
}

tova_bool TBrowser_FormSavingOff(const TBrowser*) { return tova_false; }
int32_t TBrowser_SavedPageKey(const TBrowser*, int32_t data_id) { return data_id; }

void TMultiContent_AddRef(TMultiContent* multi) { ++multi->fRefs; }
void TMultiContent_Release(TMultiContent* multi) { --multi->fRefs; }

TContentSnapshot* TMultiContent_TakeSnapshot(TMultiContent* multi, tova_bool* out_nomem)
{
    *out_nomem = tova_false;
    if (!multi || multi->fNoSnapshot)
        return nullptr;
    auto* s = static_cast<TContentSnapshot*>(tova_std_memory_alloc(int32_t(sizeof(TContentSnapshot))));
    if (!s) {
        *out_nomem = tova_true;
        return nullptr;
    }
    *s = TContentSnapshot{1, multi, multi->fKey};
    return s;
}

// Two nil snapshots do not count as equal, so a search such as the one in LoadNode cannot match a
// record that has no snapshot.
tova_bool TContentSnapshot_Equals(const TContentSnapshot* a, const TContentSnapshot* b)
{
    return a && b && a->fOf == b->fOf && a->fKey == b->fKey;
}

tova_bool TContentSnapshot_MatchesKey(const TContentSnapshot* snapshot, int32_t key)
{
    return snapshot && snapshot->fKey == key;
}

TMultiContent* TContentSnapshot_Revive(TContentSnapshot* snapshot)
{
    if (!snapshot || !snapshot->fOf)
        return nullptr;
    // The reference is taken for the caller, which owes one TMultiContent_Release; LoadNode pays
    // it on each path that follows a revival.
    TMultiContent_AddRef(snapshot->fOf);
    return snapshot->fOf;
}

void TContentSnapshot_AddRef(TContentSnapshot* snapshot) { ++snapshot->fRefs; }

// Nil is accepted here, unlike in TContentSnapshot_AddRef. The last release frees the snapshot
// alone and leaves the multi-content's count as it is.
void TContentSnapshot_Release(TContentSnapshot* snapshot)
{
    if (snapshot && --snapshot->fRefs == 0)
        tova_std_memory_free(snapshot);
}

}  // namespace tova2
