// The network document in the least form that scratch XML documents need: a
// document node tree, the element factory and the owner's end operation.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"

struct TXMLContentParser;

// A node of the document tree; nodes are fixed blocks from the tank.
struct TNetDocNode {
    TNetDocNode* fParent;
    TNetDocNode* fFirstChild;
    TNetDocNode* fLastChild;
    TNetDocNode* fNext;
    TFixedString fName;  // nil for the document node
};

// The document object model's node factory: an element node named `name`,
// nil when memory runs out.
TNetDocNode* TDOMNode_New(const char* name, int32_t length);
void TNetDocNode_AppendChild(TNetDocNode* parent, TNetDocNode* child);
// Deletes the node and everything under it.
void TNetDocNode_DeleteTree(TNetDocNode* node);

enum : uint32_t {
    TOVA_NETDOC_FLAG_ENDED = 2,  // the owner's end operation ran
};

struct TNetDoc {
    uint32_t fState;       // bit 0x2000: parsing as XML
    uint32_t fFlags;       // TOVA_NETDOC_FLAG_*
    int32_t fStepState;    // 0 running, 1 finished, 3 failed
    TNetDocNode* fTop;     // the document node
    TXMLContentParser* fParser;
    const char* fText;     // the content's bytes, parsed by fParser
    int32_t fTextLength;
    TNetDoc* fNext;        // the depot's chain
    int32_t fEndCount;     // how often the owner's end operation ran
};

// A net document with an empty document node; nil when memory runs out.
TNetDoc* TNetDoc_New(TXMLContentParser* parser, const char* text, int32_t length);
void TNetDoc_Delete(TNetDoc* doc);
// Runs the whole parse of the document's text once; the step state follows.
void TNetDoc_Parse(TNetDoc* doc);
// The owner's end operation, run when the parser reaches the end of the document.
void TNetDoc_OwnerEnd(TNetDoc* doc);
// The element factory: 0 with the new element, or TOVA_E_NOMEM.
int32_t TNetDoc_NewElement(TNetDoc* doc, const void* element_args, const char* name, int32_t length,
                           TNetDocNode** out_node);
