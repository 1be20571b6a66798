// The level-1 module: the attributes of the core and HTML interfaces (193
// descriptors in name order, looked up through 79 buckets), the methods
// (65 records, tova_dom1_method), the map from handler attributes to event
// types, and the module record the binding class holds.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

namespace tova2 {

inline constexpr int32_t TOVA_DOM1_ATTR_COUNT = 193;
inline constexpr int32_t TOVA_DOM1_ATTR_BUCKETS = 79;
inline constexpr int32_t TOVA_DOM1_METHOD_COUNT = 65;

// With a name, the descriptor of exactly that name; without one, the record
// of the token id `id` (none for 193 and above).
const TDOMAttrRecord* DOM1_LookupAttr(const char* name, int32_t length, int32_t id);
// The same over the method table (ids 0 to 64).
const TDOMMethodRecord* DOM1_LookupMethod(const char* name, int32_t length, int32_t id);
// The event type of a handler attribute, -1 for a descriptor not in the map.
int32_t DOM1_EventOfAttr(const TDOMAttrRecord* record);

extern const TDOMIfModule kDOM1_Module;

}  // namespace tova2
