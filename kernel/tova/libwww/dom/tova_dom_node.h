// DOM bindings: how long node objects live. A node object of an item in the
// live document stays while the document does (it may carry what scripts put
// on it); items that scripts took out of the document wait under the
// outline's detached roots, and a detached subtree lives as a whole while any
// of its node objects is reachable: each object keeps the next one of its
// subtree alive, and the last one to die takes all the subtree's objects.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// The collector's keep-alive question for an unreferenced DOM object.
bool TDOMNode_KeepAlive(TJSClass* engine, TJSObject object);
// A node object marks the next node object of its detached subtree.
void TDOMNode_MarkDetachedNeighbour(TJSClass* engine, const TDOMBindEntry* entry);
// An element's object marks its attribute map, which may hold what the
// outline does not.
void TDOMNode_MarkAttributeMap(TJSClass* engine, const TDOMBindEntry* entry);
// A dying node object: true when it took its detached subtree's objects and
// entries with it (its own entry included); false leaves the entry to the
// caller.
bool TDOMNode_CollectDetachedSubtree(TJSClass* engine, TJSObject object);
