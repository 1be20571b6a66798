// HTML parser tests: a browser's worth of set-up around one network document
// (schema, tokenizer, formatter and parser classes, a pane with its scripts and
// style sheets) and a compact dump of the document tree.
//
// The dump writes elements as name(children) with [attr=value] lists, texts in
// quotes, no-break spaces as &nbsp;, soft hyphens as &shy;, comments as
// <!--text-->, CDATA as <![CDATA[text]]> and processing instructions as <?target?>.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libwww/depot/tova_depot_netdoc.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_style.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libtova/testing/tova_testing.h"

struct HTMLParseOptions {
    int32_t fType = 10;              // the content's MIME type id
    int32_t fCharSet = -1;           // the charset the content arrives in, -1 sniffed
    int32_t fHeaderCharSet = -1;     // the Content-Type header's charset
    size_t fPiece = 0;               // 0: the content arrives whole, N: N bytes at a time
    uint32_t fFrameOptions = 0;      // the browser's frame display options
    uint32_t fOptionWords[14] = {};  // the pane's option words
    bool fAttributes = true;         // dump attributes
    bool fObjectDocument = false;    // the content is one image or object, not markup
    bool fSpeculative = false;       // scripts are passed over and run afterwards
    std::string fHeaderFields;       // further response header lines, each ending in CRLF
    TPageThreadStepProc fScriptStep = nullptr;  // runs a script's page thread; nil: done at once
    void* fScriptUser = nullptr;
    // Called after every time slice with the script user: stands for what the
    // host does between slices.
    void (*fAfterSlice)(void* user) = nullptr;
};

class HTMLParseHarness {
public:
    HTMLParseHarness();
    ~HTMLParseHarness();
    HTMLParseHarness(const HTMLParseHarness&) = delete;
    HTMLParseHarness& operator=(const HTMLParseHarness&) = delete;

    // Parses the bytes into a document and keeps it until the next parse or
    // Clear; false when parsing failed or did not finish.
    bool Parse(const std::string& bytes, const HTMLParseOptions& options = {});
    // The document tree of the last parse.
    std::string Dump(bool attributes = true);
    // One item and its subtree.
    std::string DumpItem(tova_pix item, bool attributes = true);
    void Clear();

    TNetDoc* Doc() { return fHolder.fCurrent; }
    TTextHTMLParser* Parser() { return TextHTMLParser_From(TNetDoc_Parser(Doc())); }
    TBrowserPane* Pane() { return &fPane; }
    TBrowser* Browser() { return &fBrowser; }
    TPageScriptContext* Scripts() { return &fScripts; }
    TPageStyleSheets* StyleSheets() { return &fSheets; }
    int32_t Slices() const { return fSlices; }
    // The page-maker class the pane's page maker runs on; tests fill its slots.
    TPageMakerClass* MakerClass() { return &fMakerClass; }
    // The HTML parser class; tests may derive from it as the operator extensions do.
    THTMLParserClass* ParserClass() { return &fParserClass; }

private:
    TBrowser fBrowser;
    TMIMEInfo fMIME;
    int32_t fLangPref = 1;
    int32_t fTimeSlice = -1;
    uint32_t fFrameOptions = 0;
    TContentSnifferConfig fSnifferConfig;
    TxxMLSchema fSchema;
    TOutlineEnv fEnv;
    TCDataFormatterClass fFormatterClass;
    TXXMLTokenizerClass fTokenizerClass;
    THTMLParserClass fParserClass;
    THTMLParserClass fObjectClass;
    TPageMakerClass fMakerClass;
    TPageMakerKind fBinding;
    TContentHandler fHandler;
    TContentHandler fObjectHandler;
    TPageScriptContext fScripts;
    TPageStyleSheets fSheets;
    TPageMaker fPageMaker;
    TBrowserPane fPane;
    TNetDoc fRecords[TOVA_NETDOC_RESERVED_RECORDS];
    TNetDocClass fDocClass;
    TNetDocChain fHolder;
    TContent* fContent = nullptr;
    int32_t fSlices = 0;
};

// Steps a page maker until it answers that it is done (the answer's low bit)
// or 100 steps have run; the last answer.
inline int32_t ProgressPageMaker(TPageMaker* maker)
{
    int32_t answer = 0;
    for (int32_t steps = 0; steps < 100 && !(answer & 1); ++steps)
        answer = TPageMaker_Progress(maker);
    return answer;
}

// A test over one harness in a checked tank: the page is cleared before the
// tank is checked.
class HTMLParseTest : public TovaTankTest {
protected:
    void TearDown() override
    {
        fPage.Clear();
        TovaTankTest::TearDown();
    }
    // Parses markup that arrives in UTF-8; the parse must finish.
    void Parse(const std::string& html, HTMLParseOptions options = {})
    {
        options.fCharSet = TOVA_CHARSET_UTF_8;
        ASSERT_TRUE(fPage.Parse(html, options));
    }
    // The tree of markup that arrives in UTF-8, with its attributes where asked.
    std::string Tree(const std::string& html, HTMLParseOptions options = {}, bool attributes = false)
    {
        options.fCharSet = TOVA_CHARSET_UTF_8;
        EXPECT_TRUE(fPage.Parse(html, options));
        return fPage.Dump(attributes);
    }
    // The tree of a page whose body holds `children`.
    static std::string Body(const std::string& children) { return "html(head,body(" + children + "))"; }

    // A named piece of markup and the children its body gets.
    struct BodyRow {
        const char* fName;
        const char* fHTML;
        const char* fBody;
    };
    // Each piece of markup gives its body; a failure names the row.
    void ExpectBodies(std::initializer_list<BodyRow> rows)
    {
        for (const BodyRow& row : rows) {
            SCOPED_TRACE(row.fName);
            EXPECT_EQ(Tree(row.fHTML), Body(row.fBody));
        }
    }

    TNetDoc* Doc() { return fPage.Doc(); }
    HTMLParseHarness fPage;
};
