// What the fuzz targets of the second line's HTML parsers share: the failed
// check that aborts, and a document tree as text with neighbouring texts
// joined (the recogniser may cut malformed markup where the bytes ended).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace fuzz2 {

[[noreturn]] inline void Fail(const char* what, int32_t a)
{
    fprintf(stderr, "%s (%d)\n", what, a);
    abort();
}

inline std::string Dump(tova2::TPageOutline* outline, tova_pix item)
{
    using namespace tova2;
    TTree* tree = &outline->fTree;
    std::string out;
    const int32_t kind = TPageOutline_KindOf(outline, item);
    if (kind == TOVA_OUTLINE_TYPEID_TEXT) {
        auto* text = static_cast<TOutlineText*>(TTree_LockItem(tree, item));
        const int32_t offset = text->fOffset;
        const int32_t length = text->fLength;
        TTree_UnlockItem(tree, item);
        if (offset < 0 || length < 0 || offset + length > outline->fUsed)
            Fail("text outside the buffer", offset);
        const char* bytes = TPageOutline_LockText(outline);
        out = "'" + std::string(bytes + offset, size_t(length)) + "'";
        TPageOutline_UnlockText(outline);
        return out;
    }
    if (kind == TOVA_OUTLINE_TYPEID_ELEMENT)
        out = TOutlineItem_GetHTMLElementInfo(outline, item)->fToken.fName;
    out += "(";
    for (tova_pix child = TTree_FirstChild(tree, item); child; child = TTree_Next(tree, child)) {
        const std::string part = Dump(outline, child);
        if (part[0] == '\'' && out.size() > 1 && out.back() == '\'')
            out.insert(out.size() - 1, part.substr(1, part.size() - 2));
        else
            out += part;
    }
    return out + ")";
}

// Feeds the page whole or a byte at a time through `next` (a parser's
// continuation: data, in/out length, end) until the parse ends, starting
// again from the first byte when the parser asks to; a parse that does not
// end aborts.
template <typename Continue>
void Feed(tova2::TPageOutline* outline, const char* text, int32_t length, bool bytewise, Continue next)
{
    using namespace tova2;
    int32_t consumed = 0;
    int32_t arrived = bytewise ? 0 : length;
    int32_t result = TOVA_HTML_CONTINUE_MORE;
    for (int32_t call = 0; call < 8 * length + 64 && result == TOVA_HTML_CONTINUE_MORE; ++call) {
        if (arrived < length && (bytewise || arrived == consumed))
            ++arrived;
        int32_t n = arrived - consumed;
        result = next(text + consumed, &n, arrived == length ? tova_true : tova_false);
        if (result == TOVA_HTML_CONTINUE_RESTART) {
            consumed = 0;
            outline->fConsumed = 0;
            result = TOVA_HTML_CONTINUE_MORE;
            continue;
        }
        consumed += n;
    }
    if (result == TOVA_HTML_CONTINUE_MORE)
        Fail("the parse did not end", consumed);
}

}  // namespace fuzz2
