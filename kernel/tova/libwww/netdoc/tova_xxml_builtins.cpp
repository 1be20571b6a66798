// Start-up registration of the built-in markup languages.
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libwww/netdoc/tova_feed_names.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_xml_names.h"
#include "tova/libwww/netdoc/tova_xxml.h"

tova_bool TxxMLSchema_RegisterBuiltins(TxxMLSchema* schema)
{
    struct Row {
        int32_t fKey;
        int32_t fML;
        uint32_t fFlags;
        TxxMLTextTestProc fNamespaceTest;
        TxxMLTextTestProc fPublicIDTest;
    };
    static constexpr Row kRows[] = {
        {-1, TOVA_xxML_META, 0, nullptr, nullptr},
    };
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
    // The meta page starts with the schema's own lookups and texts, which know no names; the feeds
    // have vocabularies of their own.
    const TxxMLSchemaEntry nameless = *TxxMLSchema_FindEntry(schema, nullptr, -1, TOVA_xxMLSCHEMA_FIND_KEY);
    for (const Row& row : kRows) {
        const TxxMLSchemaEntry* stored = nullptr;
        if (row.fKey >= 0) {
            TxxMLSchemaEntry entry;
            TxxMLSchemaEntry_Init(&entry, row.fKey, row.fML, nameless.fElementLookup, nameless.fAttrLookup,
                                  row.fNamespaceTest, row.fPublicIDTest);
            stored = TxxMLSchema_RegisterEntry(schema, &entry);
            if (!stored)
                return tova_false;
        }
        TxxMLInfo info = *TxxMLSchema_Info(schema, TOVA_xxML_UNKNOWN);
        info.fxxMLID = row.fML;
        info.fFlag = row.fFlags;
        info.fEntry = stored;
        TxxMLSchema_SetInfo(schema, &info);
    }
    return FeedNames_Register(schema);
}
