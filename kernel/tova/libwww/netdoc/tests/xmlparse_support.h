// An XML content parser over a document tree of the built-in schema, fed
// from memory, and a text dump of the tree it builds.
#pragma once

#include <string>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_xml_content.h"

class XMLParse {
public:
    // `charset` is the content's character set, -1 for none (UTF-8 unless the bytes tell).
    explicit XMLParse(int32_t charset = -1, int32_t key = -1, uint32_t entity_mode = 0);
    ~XMLParse();
    XMLParse(const XMLParse&) = delete;
    XMLParse& operator=(const XMLParse&) = delete;

    bool Started() const { return fStarted; }
    // Feeds the bytes whole (piece 0) or in pieces; the last Feed result.
    int32_t Parse(const std::string& bytes, int32_t piece = 0);
    // Elements as <prefix:name {uri} attr{uri}=value ...>, texts as "text",
    // CDATA as [text], comments as <!--text-->, one item a line, indented by depth.
    std::string Dump();

    TxxMLSchema fSchema;
    TOutlineEnv fEnv;
    TPageOutline fOutline;
    TCDataFormatterClass fFormatterClass;
    TXMLContentParserClass fClass;
    TXMLContentParser fParser;

private:
    bool fStarted = false;
    bool fOutlineMade = false;
    bool fParserMade = false;
};

// The dump of a tree item by item, as XMLParse::Dump gives it.
std::string XMLDumpTree(TPageOutline* outline, tova_pix root);

// What a content parser class reads in: the MIME table, the built-in schema,
// the tree environment over it and the text formatter.
class ParserSettingsTest : public TovaTankTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Reads `text`, a UTF-8 XML content from `url`, whole with the feed parser
    // of `feed` into `outline`.
    void ReadFeed(int32_t feed, const char* url, const std::string& text, TPageOutline* outline);
    // The parser class reads the fixture's language preference and MIME table.
    void UseSettings(TContentParserClass* cls)
    {
        cls->fLangSetPref = &fLangPref;
        cls->fMIMEInfo = &fMIME;
    }
    // An empty outline of the fixture's environment, with items of `item_size`.
    bool NewOutline(TPageOutline* outline, TOutlineItemSizeProc item_size = nullptr)
    {
        TPageOutline_SetEnv(outline, &fEnv);
        return TPageOutline_Initialize(outline, item_size) != 0;
    }

    int32_t fLangPref = TOVA_I18N_LANGSET_JAPANESE;
    TMIMEInfo fMIME;
    TxxMLSchema fSchema;
    TOutlineEnv fEnv;
    TCDataFormatterClass fFormatterClass;
};

// A content of `mime` from `url` made for writing, with `header` as its
// header when it was made; the answer of Content_NewForWriting.
int32_t NewContentForWriting(const char* url, int32_t mime, const std::string& header, TContent** out_content);
