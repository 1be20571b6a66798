// Wrapper page feed, element name keys and the network-document pool.
#include "tova/libtova/util/tova_www_feed.h"

#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {

// Feeds a short stored text to the HTML parser in pieces, finds the element entry for a
// document-tree name key, and sets up the pool of network documents. Each feed call resumes at
// fWrapperParsed and adds what the parser took, so the caller repeats it while the answer is MORE.
// The text is locked just for the parser call and stays owned by the parser record until the
// destroy routine frees it.
int32_t THTMLParser_FeedWrapperPage(THTMLParser* parser)
{
    const int32_t length = parser->fWrapperText ? TString_Length(parser->fWrapperText) : 0;
    const int32_t position = parser->fWrapperParsed;
    const char* text = parser->fWrapperText ? static_cast<const char*>(tova_std_vhandle_lock(parser->fWrapperText))
                                            : "";
    const int32_t consumed = THTMLParserFeed(parser, text + position, length - position, tova_false, tova_true);
    if (parser->fWrapperText)
        tova_std_vhandle_unlock(parser->fWrapperText);
    // A failed feed leaves fWrapperParsed where it was.
    if (consumed < 0) {
        THTMLParserEnd(parser);
        return TOVA_WRAPPER_FAILED;
    }
    parser->fWrapperParsed = position + consumed;
    // With no wrapper text, length and position are both 0, so the first call already answers
    // DONE.
    if (parser->fWrapperParsed < length)
        return TOVA_WRAPPER_MORE;
    THTMLParserEnd(parser);
    return TOVA_WRAPPER_DONE;
}

void THTMLParser_DestroyWrapperPage(THTMLParser* parser)
{
    if (parser->fWrapperText) {
        tova_std_vhandle_free(parser->fWrapperText);
        // Cleared so that a second destroy does not free the text again.
        parser->fWrapperText = tova_vhandle_nil;
    }
    THTMLParserDestroy(parser);
}

const THTMLElementEntry cTova_UnknownElement = {{">UNKNOWN<", 0, TOVA_TOKEN_CHAIN_END, -1, 9}, 3, 0, 0};

const TToken* HTMLElement_InfoOfNameKey(const TAttrName* key)
{
    // A key without a language has no flags and gets the catch-all entry. The text flag is tested
    // first, so it wins when both are set.
    const uint32_t flags = key->fLanguage ? key->fLanguage->fFlags : 0;
    const TToken* entry = nullptr;
    if (flags & TOVA_XXML_LANG_TEXT) {
        const char* text;
        int32_t length;
        if (TAttrName_LockText(key, &text, &length)) {
            entry = HTMLElement_LookupName(text, length);
            TAttrName_UnlockText(key);
        }
    } else if (flags & TOVA_XXML_LANG_TABLE) {
        entry = TAttrName_Entry(key);
    }
    return entry ? entry : &cTova_UnknownElement.fToken;
}

// Borrows the items array and the loop limit, so both must outlive the pool. The allocator, free
// and item-size fields are not written here.
void TNetDocPool_Initialize(TNetDocPool* pool, TNetDoc* items, int32_t count, const TBrowserLoopLimit* loop_limit,
                            int32_t first_reference, int32_t second_reference)
{
    pool->fCount = count;
    pool->fItems = items;
    pool->fLoopLimit = loop_limit;
    pool->fReferences[0] = first_reference;
    pool->fReferences[1] = second_reference;
    // A free document holds nothing: its records open over what they held.
    for (int32_t i = 0; i < count; ++i)
        tova_mem_fill(&items[i], 0, int32_t(sizeof items[i]));
}

}  // namespace tova2
