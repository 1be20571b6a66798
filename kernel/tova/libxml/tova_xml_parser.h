// The XML content parser in the least form that scratch XML documents need:
// a hook table the holder replaces, a flag word, a state number, and a parse
// of start and end tags into document nodes.
#pragma once

#include "tova/libtova/tova_base.h"

struct TScratchNetDoc;
struct TNetDocNode;
struct TXMLContentParser;

// One entry of the parser's information per markup-language id.
struct TContentParserMLInfo {
    int32_t fId;  // the markup-language id, -1 default, -2 fallback
    const char* fName;
};

using TXMLDocStartHook = int32_t (*)(TXMLContentParser* parser, TScratchNetDoc* doc);
using TXMLMLInfoHook = const TContentParserMLInfo* (*)(TXMLContentParser* parser, int32_t ml);
// Makes the node for a start tag under `parent`, keeps it as the parser's last
// node; 0, or 3 when it cannot be made.
using TXMLNodeCreateHook = int32_t (*)(TXMLContentParser* parser, TScratchNetDoc* doc, TNetDocNode* parent,
                                       const char* name, int32_t length);
using TXMLDocEndHook = int32_t (*)(TXMLContentParser* parser, TScratchNetDoc* doc);

struct TXMLContentParserHooks {
    TXMLDocStartHook fDocStart;
    TXMLMLInfoHook fMLInfo;
    TXMLNodeCreateHook fNodeCreate;
    TXMLDocEndHook fDocEnd;
};

struct TXMLContentParser {
    TXMLContentParserHooks fHooks;
    void* fContexts[3];
    uint32_t fFlags;
    int32_t fState;
    int32_t fLimit;  // -1: no length limit
    tova_bool fBegun;
    TNetDocNode* fLastNode;
    int32_t fNodeCount;
};

void TXMLContentParser_Initialize(TXMLContentParser* parser, void* const contexts[3]);
void TXMLContentParser_Finalize(TXMLContentParser* parser);
tova_bool TXMLContentParser_BeginXML(TXMLContentParser* parser, int32_t limit);
void TXMLContentParser_EnterState(TXMLContentParser* parser, int32_t state);
// The information entry for an id below 24, -1 (default) or -2 (fallback); nil otherwise.
const TContentParserMLInfo* TContentParser_MLInfo(TXMLContentParser* parser, int32_t ml);
// The default node-creation hook: a new element appended to the parent,
// counted and kept as the last node; 3 when memory ran out.
int32_t TXMLContentParser_AppendNode(TXMLContentParser* parser, TScratchNetDoc* doc, TNetDocNode* parent,
                                     const char* name, int32_t length);
// Runs the document-start hook, a node-creation hook per start tag, and the
// document-end hook; 0, or the first non-zero hook result (or TOVA_E_INVAL
// for a tag that is not closed).
int32_t TXMLContentParser_Parse(TXMLContentParser* parser, TScratchNetDoc* doc, const char* text, int32_t length);
