// Feed parsers: the XML content parser for RDF (RSS 1.0 and 0.90), RSS and
// Atom feeds. Each names the feed's elements in the feed languages, resolves
// the HTML entity names in feed text, and keeps HTML inside a feed as markup
// text for the transformer that makes the feed's page.
#pragma once

#include "tova/libwww/netdoc/tova_xml_content.h"

enum : int32_t { TOVA_FEED_RDF = 0, TOVA_FEED_RSS = 1, TOVA_FEED_ATOM = 2 };

struct TFeedParserClass {
    TXMLContentParserClass fBase;
    int32_t fFeed;
};
static_assert(offsetof(TFeedParserClass, fBase) == 0);

void FeedParserClass_Initialize(TFeedParserClass* cls, int32_t feed, void* url_module,
                                const TCDataFormatterClass* formatter_class, const TxxMLSchema* schema,
                                int32_t* time_slice_pref);
void FeedParserClass_Finalize(TFeedParserClass* cls);
// The schema key of the feed's default language and the document kind its tree gets.
int32_t FeedParser_DefaultKey(int32_t feed);
int32_t FeedParser_DocumentKind(int32_t feed);
