// Scratch XML documents: node tree and element factory.
#include "tova/libwww/netdoc/tova_netdoc_scratch.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/coll/tova_coll_chain.h"
#include "tova/libxml/tova_xml_parser.h"

// Builds, links and frees a tree of named nodes and drives one XML parse of a text into it. A
// scratch document is created with a nameless top node; the parse hands the document to the
// parser, and the element factory and the append operation are there to grow the tree under that
// node. The step state leaves 0 after the first parse, and a later parse call then does nothing.
TNetDocNode* TDOMNode_New(const char* name, int32_t length)
{
    auto* node = static_cast<TNetDocNode*>(tova_std_memory_zeroalloc(sizeof(TNetDocNode)));
    if (node == nullptr)
        return nullptr;
    if (name != nullptr) {
        node->fName = FixedString_NewSS(name, length);
        if (!node->fName) {
            tova_std_memory_free(node);
            return nullptr;
        }
    }
    return node;
}

void TNetDocNode_AppendChild(TNetDocNode* parent, TNetDocNode* child)
{
    child->fParent = parent;
    TChain_Append(parent->fFirstChild, parent->fLastChild, child);
}

void TNetDocNode_DeleteTree(TNetDocNode* node)
{
    if (node == nullptr)
        return;
    // Iterative, so that deep documents cannot exhaust the stack.
    TNetDocNode* at = node;
    for (;;) {
        // Goes down to a leaf, frees it, then goes on to its next sibling or, after the last one,
        // to the parent, which is a leaf by then. For A with children B and C the order is B, C,
        // A.
        while (at->fFirstChild)
            at = at->fFirstChild;
        TNetDocNode* parent = at->fParent;
        TNetDocNode* next = at->fNext;
        if (at->fName)
            TFixedString_AddRefCount(at->fName, -1);
        // Compared before the block is freed, and the loop ends here without touching the siblings
        // or the parent of the top node: a caller must unlink a node that still has a parent.
        bool last = at == node;
        tova_std_memory_free(at);
        if (last)
            return;
        parent->fFirstChild = next;
        if (next == nullptr)
            parent->fLastChild = nullptr;
        at = next ? next : parent;
    }
}

TScratchNetDoc* TScratchNetDoc_New(TScratchXMLParser* parser, const char* text, int32_t length)
{
    auto* doc = static_cast<TScratchNetDoc*>(tova_std_memory_zeroalloc(sizeof(TScratchNetDoc)));
    if (doc == nullptr)
        return nullptr;
    doc->fTop = TDOMNode_New(nullptr, 0);
    if (doc->fTop == nullptr) {
        tova_std_memory_free(doc);
        return nullptr;
    }
    doc->fParser = parser;
    // The text is borrowed, not copied, so it has to live until the parse has run.
    doc->fText = text;
    doc->fTextLength = length;
    return doc;
}

void TScratchNetDoc_Delete(TScratchNetDoc* doc)
{
    if (doc == nullptr)
        return;
    TNetDocNode_DeleteTree(doc->fTop);
    tova_std_memory_free(doc);
}

void TScratchNetDoc_Parse(TScratchNetDoc* doc)
{
    if (doc->fStepState != 0)
        return;
    int32_t result = TScratchXMLParser_Parse(doc->fParser, doc, doc->fText, doc->fTextLength);
    doc->fStepState = result == 0 ? 1 : 3;
}

void TScratchNetDoc_OwnerEnd(TScratchNetDoc* doc) { ++doc->fEndCount; }

int32_t TScratchNetDoc_NewElement(TScratchNetDoc* /*doc*/, const void* /*element_args*/, const char* name, int32_t length,
                           TNetDocNode** out_node)
{
    *out_node = TDOMNode_New(name, length);
    return *out_node ? TOVA_E_OK : TOVA_E_NOMEM;
}
