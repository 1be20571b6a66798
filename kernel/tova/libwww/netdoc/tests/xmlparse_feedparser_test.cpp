// The feed parsers bound to a feed content: the feed languages' names, HTML
// entities in feed text, and HTML inside a feed kept as markup text.
#include <gtest/gtest.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/netdoc/tova_feed_parser.h"
#include "xmlparse_support.h"

namespace {

class FeedParserTest : public ParserSettingsTest {
protected:
    // The tree of a feed read whole by the parser of its kind.
    std::string Read(int32_t feed, const std::string& text, int32_t* out_kind)
    {
        TPageOutline outline;
        EXPECT_TRUE(NewOutline(&outline));
        ReadFeed(feed, "http://h/feed", text, &outline);
        *out_kind = outline.fDocKind;
        const std::string tree = XMLDumpTree(&outline, TPageOutline_Root(&outline));
        TPageOutline_Tidy(&outline);
        return tree;
    }
};

TEST_F(FeedParserTest, EachFeedIsReadInItsLanguages)
{
    const struct {
        const char* fName;
        int32_t fFeed;
        const char* fText;
        const char* fTree;
    } cases[] = {
        {"RSS 2.0 with an HTML entity and HTML kept as text", TOVA_FEED_RSS,
         "<rss version='2.0'><channel><title>a&nbsp;b &copy;</title><description>"
         "<p xmlns='http://www.w3.org/1999/xhtml'>x</p></description></channel></rss>",
         // A no-break space of a Japanese browser is an item of its own.
         "<#rss  #version=2.0>\n  <#channel >\n    <#title >\n      \"a\"\n      \" \" nbsp\n"
         "      \"b \xC2\xA9\"\n    <#description >\n"},
        {"RSS names of the RSS 0.91 module are plain RSS names", TOVA_FEED_RSS,
         "<rss><x:author xmlns:x='http://purl.org/rss/1.0/modules/rss091#'>a</x:author></rss>",
         "<#rss >\n  <x:#author {http://purl.org/rss/1.0/modules/rss091#}>\n    \"a\"\n"},
        {"RSS 1.0: the RSS 1.0 names, an HTML link of the channel kept", TOVA_FEED_RDF,
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns='http://purl.org/rss/1.0/' "
         "xmlns:h='http://www.w3.org/1999/xhtml'><channel rdf:about='x'><author>a</author><Channel/>"
         "<h:link href='s.css'/></channel></rdf:RDF>",
         "<rdf:#RDF {http://www.w3.org/1999/02/22-rdf-syntax-ns#}>\n"
         "  <#channel {http://purl.org/rss/1.0/} rdf:#about{http://www.w3.org/1999/02/22-rdf-syntax-ns#}=x>\n"
         "    <author {http://purl.org/rss/1.0/}>\n      \"a\"\n    <#Channel {http://purl.org/rss/1.0/}>\n"
         "    <h:#link {http://www.w3.org/1999/xhtml} #href=s.css>\n"},
        {"Atom", TOVA_FEED_ATOM, "<feed xmlns='http://purl.org/atom/ns#'><entry><title>t</title></entry></feed>",
         "<#feed {http://purl.org/atom/ns#}>\n  <#entry {http://purl.org/atom/ns#}>\n"
         "    <#title {http://purl.org/atom/ns#}>\n      \"t\"\n"},
        // A namespace no vocabulary claims takes the Atom feed's own names:
        // Atom 1.0's names that Atom 0.3 also has are known, its new ones not.
        {"Atom 1.0", TOVA_FEED_ATOM,
         "<feed xmlns='http://www.w3.org/2005/Atom'><subtitle>s</subtitle><entry><title>t</title></entry></feed>",
         "<#feed {http://www.w3.org/2005/Atom}>\n  <subtitle {http://www.w3.org/2005/Atom}>\n    \"s\"\n"
         "  <#entry {http://www.w3.org/2005/Atom}>\n    <#title {http://www.w3.org/2005/Atom}>\n      \"t\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        int32_t kind = 0;
        const std::string tree = Read(c.fFeed, c.fText, &kind);
        // The HTML paragraph is one markup text under the description.
        EXPECT_EQ(tree.substr(0, std::string(c.fTree).size()), c.fTree) << tree;
        EXPECT_EQ(kind, 29 + c.fFeed);
    }
    int32_t kind = 0;
    const std::string rss = Read(TOVA_FEED_RSS, cases[0].fText, &kind);
    EXPECT_NE(rss.find("\"<p xmlns=\"http://www.w3.org/1999/xhtml\">x</p>\""), std::string::npos) << rss;
}

}  // namespace
