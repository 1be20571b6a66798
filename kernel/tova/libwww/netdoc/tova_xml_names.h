// Generic XML names: the attributes of the XML namespace (base, id, lang and
// space written with the xml prefix) and the names of the xmlns namespace,
// each a language of the markup-language schema with its entry and
// information record; and the HTML tests over document-tree attributes that
// the parsers and the page maker share.
#pragma once

#include "tova/libwww/netdoc/tova_outline.h"

// Tokens of the XML namespace's attributes (the token is the table index).
enum : int32_t {
    TOVA_XMLATTR_BASE = 0,
    TOVA_XMLATTR_ID = 1,
    TOVA_XMLATTR_LANG = 2,
    TOVA_XMLATTR_SPACE = 3,
    TOVA_XMLATTR_COUNT = 4,
};

// The attribute's token record, names compared exactly; nil when not found.
const TToken* XMLAttribute_Find(const char* name, int32_t length);

// Tokens of the feed modules' element names (the token is the index in byte
// order), names compared exactly; nil when not found.
enum : int32_t {
    TOVA_DC_CONTRIBUTOR = 0,
    TOVA_DC_TYPE = 14,
    TOVA_DC_COUNT = 15,
    TOVA_SYN_COUNT = 3,
    TOVA_CONTENT_COUNT = 5,
};
const TToken* DublinCore_Find(const char* name, int32_t length);
const TToken* Syndication_Find(const char* name, int32_t length);
const TToken* ContentModule_Find(const char* name, int32_t length);
// The name of a record of one of these three tables; false for any other record.
tova_bool FeedModule_Name(const TToken* record, const char** out_text, int32_t* out_length);

// Schema entries: the XML namespace (language 2) and the xmlns namespace (language 3).
void XMLNamesEntry_Init(TxxMLSchemaEntry* entry, int32_t key);
void XmlnsNamesEntry_Init(TxxMLSchemaEntry* entry, int32_t key);
// Information records 2 and 3 with their procedures and the given entry, stored in the schema.
void XMLNamesInfo_Register(TxxMLSchema* schema, const TxxMLSchemaEntry* entry);
void XmlnsNamesInfo_Register(TxxMLSchema* schema, const TxxMLSchemaEntry* entry);

// The page event an event-handler attribute names on an element (HTML tokens), -1 none.
int32_t TOutlineAttr_HTMLEventType(int32_t element_token, int32_t attr_token);
// Whether a script element holds a script the engine runs: its type, else its
// language, names a script type of the engine; with neither it does.
tova_bool TPageOutline_IsRunnableScript(TPageOutline* outline, tova_pix element);
// The one procedure the paged containers tell of their changes (the event,
// the container, the item and an amount); nil stops the telling.
void TPageOutline_SetArrayNotify(tova_memnode_notify_proc proc);
