// Feed parsers: XML content parsers over the feed languages.
#include "tova/libwww/netdoc/tova_feed_parser.h"

#include "tova/libwww/netdoc/tova_feed_names.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

const TFeedParserClass* FeedClassOf(const TContentParser* self)
{
    return reinterpret_cast<const TFeedParserClass*>(self->fClass);
}

const TxxMLSchemaEntry* Entry(TContentParser* self, int32_t key)
{
    return TxxMLSchema_FindEntry(self->fClass->fSchema, nullptr, key, TOVA_xxMLSCHEMA_FIND_KEY);
}

// The entry the feed's names of a language are looked up in.
const TxxMLSchemaEntry* FeedEntry(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* requested)
{
    const int32_t feed = FeedClassOf(self)->fFeed;
    if (ml == TOVA_xxML_DEFAULT)
        return Entry(self, FeedParser_DefaultKey(feed));
    if (feed == TOVA_FEED_RDF && ml == TOVA_xxML_RDF)
        return Entry(self, 6);
    // An RDF feed's RSS names are those of RSS 1.0 unless plain RSS was asked for.
    if (feed == TOVA_FEED_RDF && ml == TOVA_xxML_RSS)
        return Entry(self, requested && requested->fKey == 8 ? 8 : 7);
    if (feed == TOVA_FEED_RSS && ml == TOVA_xxML_RSS)
        return Entry(self, 8);
    if (feed != TOVA_FEED_ATOM && ml >= TOVA_xxML_DC && ml <= TOVA_xxML_CONTENT)
        return Entry(self, 9 + (ml - TOVA_xxML_DC));
    if (feed == TOVA_FEED_ATOM && ml == TOVA_xxML_ATOM)
        return Entry(self, 12);
    const TxxMLInfo* info = TContentParser_MLInfo(self, ml);
    return info ? info->fEntry : nullptr;
}

int32_t TokenOf(const TMarkupName* name)
{
    return name && !TMarkupName_IsString(name) && name->fValue ? reinterpret_cast<const TToken*>(name->fValue)->fID
                                                                : -1;
}

int32_t LanguageOf(const TMarkupName* name) { return name && name->fInfo ? name->fInfo->fxxMLID : TOVA_xxML_UNKNOWN; }

// Whether the element is an RSS channel or item, which keep an HTML link of theirs.
bool KeepsHTMLLink(TPageOutline* outline, tova_pix parent)
{
    if (parent == tova_pix_nil || TPageOutline_ItemTypeID(outline, parent) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return false;
    TOutlineItem copy{};
    TVarBag_CopyOut(&outline->fTree.fBag, parent, 0, sizeof(TOutlineElement), &copy);
    const int32_t token = TokenOf(&copy.uElement.fName);
    return LanguageOf(&copy.uElement.fName) == TOVA_xxML_RSS && (token == TOVA_RSS_CHANNEL || token == TOVA_RSS_ITEM);
}

// HTML inside a feed is kept as markup text; every other element is made.
int32_t MakeElement(TXMLContentParser* parser, tova_pix parent, const TMarkupName* name, const char* uri,
                    int32_t uri_length, const char* prefix, int32_t prefix_length, tova_pix attrs, int32_t serial)
{
    TPageOutline* outline = parser->fBase.fOutline;
    const int32_t ml = LanguageOf(name);
    bool foreign = ml == TOVA_xxML_HTML || ml == TOVA_xxML_XHTML;
    if (foreign && FeedClassOf(&parser->fBase)->fFeed != TOVA_FEED_ATOM && TokenOf(name) == TOVA_HTML_TAG_LINK &&
        KeepsHTMLLink(outline, parent))
        foreign = false;
    if (foreign)
        return TXMLContentParser_KeepAsText(parser, attrs);
    return TXMLContentParser_AddElement(parser, parent, name, uri, uri_length, prefix, prefix_length, attrs, serial);
}

tova_bool Start(TContentParser* self, const TContentParserClass* cls, TContent* content, void*, TPageOutline*,
                tova_bool)
{
    TXMLContentParser* parser = TXMLContentParser_From(self);
    const int32_t feed = reinterpret_cast<const TFeedParserClass*>(cls)->fFeed;
    if (!TXMLContentParser_Start(parser, reinterpret_cast<const TXMLContentParserClass*>(cls), content,
                                 FeedParser_DefaultKey(feed)))
        return tova_false;
    // Feed text names its characters with HTML's entities.
    parser->fEntityMode |= TOVA_XMLCP_ENTITY_HTML;
    return TXMLContentParser_BeginDocument(parser, FeedParser_DocumentKind(feed));
}

}  // namespace

int32_t FeedParser_DefaultKey(int32_t feed) { return feed == TOVA_FEED_RDF ? 6 : feed == TOVA_FEED_RSS ? 8 : 12; }
int32_t FeedParser_DocumentKind(int32_t feed) { return 29 + feed; }

void FeedParserClass_Initialize(TFeedParserClass* cls, int32_t feed, void* url_module,
                                const TCDataFormatterClass* formatter_class, const TxxMLSchema* schema,
                                int32_t* time_slice_pref)
{
    XMLContentParserClass_Initialize(&cls->fBase, url_module, formatter_class, schema, time_slice_pref);
    cls->fFeed = feed;
    cls->fBase.fBase.fStart = Start;
    cls->fBase.fBase.fMLInfo = FeedEntry;
    cls->fBase.fMakeElement = MakeElement;
}

void FeedParserClass_Finalize(TFeedParserClass* cls) { XMLContentParserClass_Finalize(&cls->fBase); }
