// The parser of scratch XML documents: a hook table the holder replaces, a
// flag word, a state number, and the elements the SAX XML reader finds made
// into document nodes.
#pragma once

#include "tova/libtova/tova_base.h"

struct TScratchNetDoc;
struct TNetDocNode;
struct TScratchXMLParser;

// One entry of the parser's information per markup-language id.
struct TContentParserMLInfo {
    int32_t fId;  // the markup-language id, -1 default, -2 fallback
    const char* fName;
};

using TXMLDocStartHook = int32_t (*)(TScratchXMLParser* parser, TScratchNetDoc* doc);
using TXMLMLInfoHook = const TContentParserMLInfo* (*)(TScratchXMLParser* parser, int32_t ml);
// Makes the node for a start tag under `parent`, keeps it as the parser's last
// node; 0, or 3 when it cannot be made.
using TXMLNodeCreateHook = int32_t (*)(TScratchXMLParser* parser, TScratchNetDoc* doc, TNetDocNode* parent,
                                       const char* name, int32_t length);
using TXMLDocEndHook = int32_t (*)(TScratchXMLParser* parser, TScratchNetDoc* doc);

struct TScratchXMLParserHooks {
    TXMLDocStartHook fDocStart;
    TXMLMLInfoHook fMLInfo;
    TXMLNodeCreateHook fNodeCreate;
    TXMLDocEndHook fDocEnd;
};

struct TScratchXMLParser {
    TScratchXMLParserHooks fHooks;
    void* fContexts[3];
    uint32_t fFlags;
    int32_t fState;
    int32_t fLimit;  // -1: no length limit
    tova_bool fBegun;
    TNetDocNode* fLastNode;
    int32_t fNodeCount;
};

void TScratchXMLParser_Initialize(TScratchXMLParser* parser, void* const contexts[3]);
void TScratchXMLParser_Finalize(TScratchXMLParser* parser);
tova_bool TScratchXMLParser_BeginXML(TScratchXMLParser* parser, int32_t limit);
void TScratchXMLParser_EnterState(TScratchXMLParser* parser, int32_t state);
// The information entry for an id below 24, -1 (default) or -2 (fallback); nil otherwise.
const TContentParserMLInfo* TScratchXMLParser_MLInfo(TScratchXMLParser* parser, int32_t ml);
// The default node-creation hook: a new element appended to the parent,
// counted and kept as the last node; 3 when memory ran out.
int32_t TScratchXMLParser_AppendNode(TScratchXMLParser* parser, TScratchNetDoc* doc, TNetDocNode* parent,
                                     const char* name, int32_t length);
// Runs the document-start hook, a node-creation hook per element (named by
// its qualified name), and the document-end hook; 0, or the first non-zero
// hook result, 3 when memory runs out, TOVA_E_INVAL for a document that is
// not well formed.
int32_t TScratchXMLParser_Parse(TScratchXMLParser* parser, TScratchNetDoc* doc, const char* text, int32_t length);
