// The rule dictionary: every rule of one page's style sheets, filed by the
// element name of its subject, with shared selectors, values and lookup
// results, and the strings and URLs the sheets made.
#pragma once

#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace tova2 {

tova_bool TCSSDict_Setup(TCSSDict* dict, const TCSSParserSettings* settings, tova_bool xml);
void TCSSDict_Tidy(TCSSDict* dict);

// A zero-filled item of the dictionary's bag under its category, or nil.
tova_pix TCSSDict_Alloc(TCSSDict* dict, int32_t size);
void TCSSDict_Free(TCSSDict* dict, tova_pix item);
// The address of an item, good until it is unlocated (records hold no addresses).
void* TCSSDict_Locate(TCSSDict* dict, tova_pix item);
void TCSSDict_Unlocate(TCSSDict* dict, tova_pix item);

tova_bool TCSSDict_AddRule(TCSSParser* parser, tova_pix selector, tova_pix decl_list, int32_t subject_id,
                           uint16_t subject_kind);
uint32_t TCSSDict_SelectorKey(TCSSDict* dict, tova_pix selector, uint32_t* out_signature);

// The handle, registered for release at tidy time; nil (and the handle
// released) when no node can be made.
uint32_t TCSSDict_RegisterResource(TCSSDict* dict, uint32_t handle, uint32_t kind);
void TCSSDict_ReleaseResources(TCSSDict* dict, tova_pix list);

// Appends a NUL-terminated copy to the selector-text buffer; 0 when it cannot grow.
tova_bool TCSSDict_AppendSelectorText(TCSSDict* dict, const char* text, int32_t length, TCSSTextRef* out_ref);
// Copies a selector text out, NUL-terminated and cut to the buffer's size; answers its length.
int32_t TCSSDict_SelectorText(TCSSDict* dict, const TCSSTextRef* ref, char* buffer, int32_t size);

// The shared value record of a tuple (a new one unless values are unshared
// and one is equal), or nil when memory runs out.
tova_pix TCSSDict_InternValue(TCSSDict* dict, const TStyleTuple* tuple);
// The rule entry of a subject, nil when none was filed.
tova_pix TCSSDict_FindRuleEntry(TCSSDict* dict, int32_t subject_id, uint16_t subject_kind);

// The stored result of equal entries (value handles), a new one when there
// is none (*out_made set), nil when memory runs out.
tova_pix TCSSDict_InternResult(TCSSDict* dict, const TCSSLookUpEntry* entries, int32_t count, tova_bool* out_made);
// The hash of a lookup result's entries (value handles in order).
uint32_t TCSSDict_ResultHash(const tova_pix* values, int32_t count);

void TCSSDict_FreeSelectors(TCSSDict* dict, tova_pix selector);
void TCSSDict_FreeCompounds(TCSSDict* dict, tova_pix compound);
void TCSSDict_FreeSimpleSelectors(TCSSDict* dict, tova_pix simple);
void TCSSDict_FreeDeclarations(TCSSDict* dict, tova_pix decl);
void TCSSDict_FreeDeclLists(TCSSDict* dict, tova_pix node);
void TCSSDict_FreeValueChain(TCSSDict* dict, tova_pix value);

void TCSSDict_Dump(TCSSDict* dict, tova_bool verbose);
// A tuple's typed value (enumeration byte TOVA_STYLE_ENUM_ANON) and the name
// of a tuple type, as the dumps print them.
void TCSSDict_DumpTupleValue(const TStyleTuple* tuple, TCSSMessageProc out);
const char* TCSSDict_TupleTypeName(int32_t type);

}  // namespace tova2
