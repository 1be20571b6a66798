// XML content parser: hooks, state and the tag walk.
#include "tova/libxml/tova_xml_parser.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libwww/netdoc/tova_netdoc_scratch.h"

namespace {

constexpr TContentParserMLInfo kDefaultInfo = {-1, "xml"};
constexpr TContentParserMLInfo kFallbackInfo = {-2, "text"};
constexpr TContentParserMLInfo kInfo[24] = {
    {0, "html"},   {1, "xhtml"},  {2, "xml"},    {3, "wml"},    {4, "chtml"},  {5, "svg"},
    {6, "rss"},    {7, "atom"},   {8, "rdf"},    {9, "smil"},   {10, "ml10"},  {11, "ml11"},
    {12, "ml12"},  {13, "ml13"},  {14, "ml14"},  {15, "ml15"},  {16, "ml16"},  {17, "ml17"},
    {18, "ml18"},  {19, "ml19"},  {20, "ml20"},  {21, "ml21"},  {22, "ml22"},  {23, "ml23"},
};

int32_t DefaultDocStart(TXMLContentParser* parser, TScratchNetDoc*) { return TXMLContentParser_BeginXML(parser, -1) ? 0 : 3; }

int32_t DefaultDocEnd(TXMLContentParser*, TScratchNetDoc* doc)
{
    TScratchNetDoc_OwnerEnd(doc);
    return 0;
}

constexpr TXMLContentParserHooks kDefaultHooks = {
    .fDocStart = DefaultDocStart,
    .fMLInfo = TContentParser_MLInfo,
    .fNodeCreate = TXMLContentParser_AppendNode,
    .fDocEnd = DefaultDocEnd,
};

inline bool IsNameEnd(char c) { return tova_iswhite(static_cast<uint8_t>(c)) || c == '>' || c == '/'; }

}  // namespace

int32_t TXMLContentParser_AppendNode(TXMLContentParser* parser, TScratchNetDoc*, TNetDocNode* parent,
                                     const char* name, int32_t length)
{
    TNetDocNode* node = TDOMNode_New(name, length);
    if (node == nullptr)
        return 3;
    TNetDocNode_AppendChild(parent, node);
    parser->fLastNode = node;
    ++parser->fNodeCount;
    return 0;
}

void TXMLContentParser_Initialize(TXMLContentParser* parser, void* const contexts[3])
{
    tova_memset(parser, 0, sizeof(*parser));
    parser->fHooks = kDefaultHooks;
    for (int32_t i = 0; i < 3; ++i)
        parser->fContexts[i] = contexts ? contexts[i] : nullptr;
    parser->fLimit = -1;
}

void TXMLContentParser_Finalize(TXMLContentParser* parser) { parser->fBegun = tova_false; }

tova_bool TXMLContentParser_BeginXML(TXMLContentParser* parser, int32_t limit)
{
    parser->fLimit = limit;
    parser->fBegun = tova_true;
    return tova_true;
}

void TXMLContentParser_EnterState(TXMLContentParser* parser, int32_t state) { parser->fState = state; }

const TContentParserMLInfo* TContentParser_MLInfo(TXMLContentParser*, int32_t ml)
{
    if (ml == -1)
        return &kDefaultInfo;
    if (ml == -2)
        return &kFallbackInfo;
    if (ml >= 0 && ml < 24)
        return &kInfo[ml];
    return nullptr;
}

int32_t TXMLContentParser_Parse(TXMLContentParser* parser, TScratchNetDoc* doc, const char* text, int32_t length)
{
    if (int32_t r = parser->fHooks.fDocStart(parser, doc))
        return r;
    TNetDocNode* current = doc->fTop;
    int32_t i = 0;
    while (i < length) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        int32_t close = i + 1;
        while (close < length && text[close] != '>')
            ++close;
        if (close >= length)
            return TOVA_E_INVAL;
        const char* tag = text + i + 1;
        int32_t tag_length = close - i - 1;
        i = close + 1;
        if (tag_length == 0 || tag[0] == '?' || tag[0] == '!')
            continue;
        if (tag[0] == '/') {
            if (current != doc->fTop)
                current = current->fParent;
            continue;
        }
        int32_t name_length = 0;
        while (name_length < tag_length && !IsNameEnd(tag[name_length]))
            ++name_length;
        if (int32_t r = parser->fHooks.fNodeCreate(parser, doc, current, tag, name_length))
            return r;
        if (tag[tag_length - 1] != '/')
            current = parser->fLastNode;
    }
    return parser->fHooks.fDocEnd(parser, doc);
}
