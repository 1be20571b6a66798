// Start-up registration of the built-in markup languages.
#include "tova/libwww/netdoc/tova_feed_names.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_xml_names.h"
#include "tova/libwww/netdoc/tova_xxml.h"

tova_bool TxxMLSchema_RegisterBuiltins(TxxMLSchema* schema)
{
    if (!HTMLSchema_Register(schema))  // keys 0 and 1
        return tova_false;
    // The xml and xmlns namespaces, keys 4 and 5, with their own names.
    TxxMLSchemaEntry names;
    XMLNamesEntry_Init(&names, 4);
    const TxxMLSchemaEntry* names_entry = TxxMLSchema_RegisterEntry(schema, &names);
    if (!names_entry)
        return tova_false;
    XMLNamesInfo_Register(schema, names_entry);
    XmlnsNamesEntry_Init(&names, 5);
    names_entry = TxxMLSchema_RegisterEntry(schema, &names);
    if (!names_entry)
        return tova_false;
    XmlnsNamesInfo_Register(schema, names_entry);
    // The meta document and the feeds have vocabularies of their own.
    return FeedNames_Register(schema);
}
