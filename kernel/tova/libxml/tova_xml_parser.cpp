// Scratch XML documents' parser: hooks, state, and the SAX reader's elements made into nodes.
#include "tova/libxml/tova_xml_parser.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libwww/netdoc/tova_netdoc_scratch.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

// Builds a document's node tree from the start and end tags that a SAX reader reports.
// TScratchXMLParser_Parse puts the parser, the document and the current node into one ScratchParse
// on its stack and hands it to the reader as user data, so both handlers share it without globals.
// A start tag goes through the node-creation hook and moves the current node down to the new one;
// an end tag moves it back up. TScratchXMLParser_Initialize has to run before a parse, because it
// fills the hook table that Parse calls without a check.
constexpr TContentParserMLInfo kDefaultInfo = {-1, "xml"};
constexpr TContentParserMLInfo kFallbackInfo = {-2, "text"};
constexpr TContentParserMLInfo kInfo[24] = {
    {0, "html"},   {1, "xhtml"},  {2, "xml"},    {3, "wml"},    {4, "chtml"},  {5, "svg"},
    {6, "rss"},    {7, "atom"},   {8, "rdf"},    {9, "smil"},   {10, "ml10"},  {11, "ml11"},
    {12, "ml12"},  {13, "ml13"},  {14, "ml14"},  {15, "ml15"},  {16, "ml16"},  {17, "ml17"},
    {18, "ml18"},  {19, "ml19"},  {20, "ml20"},  {21, "ml21"},  {22, "ml22"},  {23, "ml23"},
};

int32_t DefaultDocStart(TScratchXMLParser* parser, TScratchNetDoc*) { return TScratchXMLParser_BeginXML(parser, -1) ? 0 : 3; }

int32_t DefaultDocEnd(TScratchXMLParser*, TScratchNetDoc* doc)
{
    TScratchNetDoc_OwnerEnd(doc);
    return 0;
}

constexpr TScratchXMLParserHooks kDefaultHooks = {
    .fDocStart = DefaultDocStart,
    .fMLInfo = TScratchXMLParser_MLInfo,
    .fNodeCreate = TScratchXMLParser_AppendNode,
    .fDocEnd = DefaultDocEnd,
};

// One parse: the parser, its document, the node new elements go under, and
// the first hook result that was not 0.
struct ScratchParse {
    TScratchXMLParser* fParser;
    TScratchNetDoc* fDoc;
    TNetDocNode* fCurrent;
    int32_t fResult;
};

ScratchParse& Of(TXMLContentHandler* handler) { return *static_cast<ScratchParse*>(handler->fUserData); }

int32_t StartElement(TXMLContentHandler* handler, const char*, int32_t, const char*, int32_t, const char* qname,
                     int32_t qname_length, TXMLAttributes*)
{
    ScratchParse& parse = Of(handler);
    parse.fResult = parse.fParser->fHooks.fNodeCreate(parse.fParser, parse.fDoc, parse.fCurrent, qname, qname_length);
    if (parse.fResult != 0)
        return TOVA_SAX_FATAL;
    // A replaced hook that returns 0 must also have set fLastNode, because the next child goes
    // under whatever is kept there. For <a><b/></a> the current node runs top, a, b, a, top.
    parse.fCurrent = parse.fParser->fLastNode;
    return TOVA_SAX_OK;
}

int32_t EndElement(TXMLContentHandler* handler, const char*, int32_t, const char*, int32_t, const char*, int32_t)
{
    ScratchParse& parse = Of(handler);
    // At the top the position stays put, so an end tag cannot carry it above the node the parse
    // started from.
    if (parse.fCurrent != parse.fDoc->fTop)
        parse.fCurrent = parse.fCurrent->fParent;
    return TOVA_SAX_OK;
}

constexpr TXMLContentHandlerProcs kScratchProcs = {
    .fStartElement = StartElement,
    .fEndElement = EndElement,
};

}  // namespace

int32_t TScratchXMLParser_AppendNode(TScratchXMLParser* parser, TScratchNetDoc*, TNetDocNode* parent,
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

void TScratchXMLParser_Initialize(TScratchXMLParser* parser, void* const contexts[3])
{
    tova_memset(parser, 0, sizeof(*parser));
    parser->fHooks = kDefaultHooks;
    for (int32_t i = 0; i < 3; ++i)
        parser->fContexts[i] = contexts ? contexts[i] : nullptr;
    parser->fLimit = -1;
}

void TScratchXMLParser_Finalize(TScratchXMLParser* parser) { parser->fBegun = tova_false; }

tova_bool TScratchXMLParser_BeginXML(TScratchXMLParser* parser, int32_t limit)
{
    parser->fLimit = limit;
    parser->fBegun = tova_true;
    return tova_true;
}

void TScratchXMLParser_EnterState(TScratchXMLParser* parser, int32_t state) { parser->fState = state; }

const TContentParserMLInfo* TScratchXMLParser_MLInfo(TScratchXMLParser*, int32_t ml)
{
    if (ml == -1)
        return &kDefaultInfo;
    if (ml == -2)
        return &kFallbackInfo;
    // Entries are found by position, so kInfo[n] has to carry id n: 23 gives the last entry, 24
    // gives nil.
    if (ml >= 0 && ml < 24)
        return &kInfo[ml];
    return nullptr;
}

int32_t TScratchXMLParser_Parse(TScratchXMLParser* parser, TScratchNetDoc* doc, const char* text, int32_t length)
{
    if (int32_t r = parser->fHooks.fDocStart(parser, doc))
        return r;
    ScratchParse parse = {parser, doc, doc->fTop, 0};
    TXMLContentHandler content;
    TXMLContentHandler_Init(&content, &kScratchProcs, &parse);
    const int32_t step = TextXMLReader_ParseText(&content, text, length, -1);
    // Checked ahead of the reader's own result: a failed hook stops the reader too, and its code
    // would otherwise come out as TOVA_E_INVAL.
    if (parse.fResult != 0)
        return parse.fResult;
    if (step == TOVA_XMLREADER_NOMEM)
        return 3;
    if (step != TOVA_XMLREADER_DONE)
        return TOVA_E_INVAL;
    // The end hook runs only for a document read to its end; the earlier returns leave without it.
    return parser->fHooks.fDocEnd(parser, doc);
}
