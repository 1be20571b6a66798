/*
 * Supplies the text type test, the URL pattern match, the stream contents, the pane switch and the
 * visit record that the helper code calls. A stream content holds its own duplicate of a content,
 * to be aborted if unfinished and then deleted.
 */
#include "tova/libwww/helper/tova_helper_neighbours.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Changes ASCII letters only, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// '*' matches any run, other bytes themselves; iterative with one backtrack point.
bool Glob(const char* pattern, int32_t plen, const char* text, int32_t tlen)
{
    // On a mismatch the latest star takes one more byte and matching resumes after it. For "*.gif"
    // on "a.b.gif", mark goes from 0 to 3, the star covers "a.b", and the rest matches.
    int32_t p = 0, t = 0, star = -1, mark = 0;
    while (t < tlen) {
        // The star is tested first, so a pattern cannot ask for a literal '*'.
        if (p < plen && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < plen && pattern[p] == text[t]) {
            ++p, ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" matches "a".
    while (p < plen && pattern[p] == '*')
        ++p;
    return p == plen;
}

}  // namespace

tova_bool MIMEInfo_IsText(const TMIMERegistry* registry, int32_t mime_id)
{
    if (!registry || mime_id < 0 || mime_id >= registry->fCount || !registry->fTypes[mime_id])
        return 0;
    const char* name = registry->fTypes[mime_id];
    static const char kText[] = "text/";
    // Stops at the first difference, so a short name is not read past its terminating zero.
    // "TEXT/html" passes, "text" does not.
    for (int32_t i = 0; i < 5; ++i)
        if (Lower(name[i]) != kText[i])
            return 0;
    return 1;
}

tova_bool WWWUtil_MatchURLPattern(TString pattern, TFixedString url)
{
    if (!pattern || !url)
        return 0;
    const int32_t plen = TString_Length(pattern);
    const int32_t tlen = TFixedString_Length(url);
    const auto* p = static_cast<const char*>(tova_std_vhandle_lock(pattern));
    const auto* u = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    const bool match = Glob(p, plen, u->fText, tlen);
    tova_std_handle_unlock(url);
    tova_std_vhandle_unlock(pattern);
    return match;
}

TStreamContent* TStreamContent_New(TContent* content)
{
    auto* stream = static_cast<TStreamContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TStreamContent))));
    if (!stream)
        return nullptr;
    // The stream's own content over the load, known by the content's stream id.
    stream->fContent = TBrowserContent_Duplicate(content);
    // Callers get a stream with a content or null, never one without.
    if (!stream->fContent) {
        tova_std_memory_free(stream);
        return nullptr;
    }
    return stream;
}

// Ends the load but keeps the reference, which TStreamContent_Delete releases; hence abort comes
// first.
void TStreamContent_Abort(TStreamContent* stream)
{
    stream->fAborted = 1;
    TContent_Abort(stream->fContent);
}

void TStreamContent_Delete(TStreamContent* stream)
{
    if (!stream)
        return;
    TContent_Release(stream->fContent);
    tova_std_memory_free(stream);
}


// A content must be pending. Its reference moves to fContent, so fNextContent is cleared to keep
// it from being released twice.
int32_t TBrowserPane_SwitchContent(TBrowserPane* pane, intptr_t parser, intptr_t binding)
{
    pane->fEvaluator[0] = parser;
    pane->fEvaluator[1] = binding;
    TContent_Release(const_cast<TContent*>(pane->fContent));
    pane->fContent = pane->fNextContent;
    pane->fNextContent = nullptr;
    return 0;
}


TBrowserVisitHook gTova2VisitHook = nullptr;

void TBrowserVisit_Add(TBrowser* browser, TFixedString url, TString title, int32_t charset, tova_bool front)
{
    // Without a hook the visit is not recorded.
    if (gTova2VisitHook)
        gTova2VisitHook(browser, url, title, charset, front);
}

}  // namespace tova2
