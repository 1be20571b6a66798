// Scratch XML documents: the least form of the document they parse into, a
// document node tree with its element factory and the owner's end operation,
// kept apart from the network document of panes until the XML content parser
// builds them into a document tree.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"

struct TScratchXMLParser;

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

struct TScratchNetDoc {
    uint32_t fState;       // bit 0x2000: parsing as XML
    uint32_t fFlags;       // TOVA_NETDOC_FLAG_*
    int32_t fStepState;    // 0 running, 1 finished, 3 failed
    TNetDocNode* fTop;     // the document node
    TScratchXMLParser* fParser;
    const char* fText;     // the content's bytes, parsed by fParser
    int32_t fTextLength;
    TScratchNetDoc* fNext;        // the depot's chain
    int32_t fEndCount;     // how often the owner's end operation ran
};

// A net document with an empty document node; nil when memory runs out.
TScratchNetDoc* TScratchNetDoc_New(TScratchXMLParser* parser, const char* text, int32_t length);
void TScratchNetDoc_Delete(TScratchNetDoc* doc);
// Runs the whole parse of the document's text once; the step state follows.
void TScratchNetDoc_Parse(TScratchNetDoc* doc);
// The owner's end operation, run when the parser reaches the end of the document.
void TScratchNetDoc_OwnerEnd(TScratchNetDoc* doc);
// The element factory: 0 with the new element, or TOVA_E_NOMEM.
int32_t TScratchNetDoc_NewElement(TScratchNetDoc* doc, const void* element_args, const char* name, int32_t length,
                           TNetDocNode** out_node);
