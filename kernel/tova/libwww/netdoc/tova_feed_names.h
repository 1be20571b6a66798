// Feed vocabularies: the names of RSS, RDF and Atom, each a language of the
// markup-language schema, so that a feed read by the XML content parser
// holds its element and attribute names as tokens of its language.
//
// Every name table is looked up exactly; a name's token is its place in the
// table. RSS names carry a mask of the RSS version families that know them:
// a document in the RSS 1.0 namespace and a plain RSS one accept different
// names.
#pragma once

#include "tova/libwww/netdoc/tova_xxml.h"
#include "tova/libtova/coll/tova_coll_hash.h"

enum : int32_t {
    TOVA_RSS_ELEMENT_COUNT = 36,
    TOVA_RSS_ATTR_COUNT = 10,
    TOVA_RDF_NAME_COUNT = 26,
    TOVA_ATOM_ELEMENT_COUNT = 27,
    TOVA_ATOM_ATTR_COUNT = 12,
    TOVA_META_ELEMENT_COUNT = 14,
    TOVA_RSS_CHANNEL = 3,
    TOVA_RSS_ITEM = 17,
    TOVA_RDF_ID = 3,
    TOVA_ATOM_ATTR_TITLE = 10,
};

// The version families an RSS document in the RSS 1.0 namespace (RDF) and a
// plain RSS one accept.
enum : uint32_t { TOVA_RSS_MASK_RDF = 0x31, TOVA_RSS_MASK_PLAIN = 0x4E };

// Records by name (exact), nil when not in the table; with a nil name
// `length` is the token.
const TToken* RSSElement_Find(const char* name, int32_t length);
const TToken* RSSAttribute_Find(const char* name, int32_t length);
const TToken* RDFName_Find(const char* name, int32_t length);
const TToken* AtomElement_Find(const char* name, int32_t length);
const TToken* AtomAttribute_Find(const char* name, int32_t length);
// The Atom element token of a name, -1 with the text "<UNKNOWN>" for a
// name Atom does not know: a name of no language (held as text) is looked
// up among the Atom names; any other name answers through its own
// language's record. The text (nil outs: not asked for) lives as long as
// the tables.
struct TMarkupName;
int32_t AtomName_Element(const TMarkupName* name, const char** out_text, int32_t* out_length);
// The meta document's element kinds, by name ("ITEM" to "IFRAME") or token.
const TToken* MetaElement_Find(const char* name, int32_t length);
// The version mask of an RSS element or attribute token, 0 outside the table.
uint32_t RSSElement_Mask(int32_t token);
uint32_t RSSAttribute_Mask(int32_t token);

// Registers the meta document's names, and the feed languages over their schema keys (6 RDF, 7 RSS 1.0, 8
// RSS, 9 Dublin Core, 10 syndication, 11 content, 12 Atom) with their name
// lookups and information records; false when the schema has no room.
tova_bool FeedNames_Register(TxxMLSchema* schema);
