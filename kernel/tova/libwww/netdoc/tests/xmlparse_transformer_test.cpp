// Feed transformers: RSS, RDF and Atom feed trees into meta documents.
#include <gtest/gtest.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/netdoc/tova_feed_names.h"
#include "tova/libwww/netdoc/tova_feed_parser.h"
#include "tova/libwww/netdoc/tova_feed_transformer.h"
#include "tova/libwww/netdoc/tova_metadoc.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "xmlparse_support.h"

namespace {

// Turns feed text into a source tree, runs a feed transformer from it into a second tree, the meta
// document, and compares a text dump of that. Most tests call Parse and then Transform, which runs
// to the end. The tests on growing or failing sources start with StartOnTwoItemsReadUpToTheSecond
// instead, step the transformer by hand and move the source's readable limit between steps. The
// two TNetDoc members, once chained, carry the feed document's failure to the transformer. Only
// fDest is sized by MetaDoc_ItemDataSize, as it is the tree that holds meta elements.
class TransformerTest : public ParserSettingsTest {
protected:
    void SetUp() override
    {
        ParserSettingsTest::SetUp();
        // A failed ASSERT in the base's SetUp returns only from that function, so it has to be
        // asked for here before the trees are made over its environment.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(NewOutline(&fSource));
        ASSERT_TRUE(NewOutline(&fDest, MetaDoc_ItemDataSize));
        fBase = FixedString_NewCS("http://h/feeds/feed");
    }
    void TearDown() override
    {
        // A test may have pointed the transformer at fMetaDoc, a bare member of the fixture, so it
        // is detached before it is tidied.
        fTransformer.fBase.fNetDoc = nullptr;
        // The transformer works on both trees and the base URL, so it is tidied before they are
        // given up.
        FeedTransformer_Tidy(&fTransformer);
        TFixedString_AddRefCount(fBase, -1);
        TPageOutline_Tidy(&fSource);
        TPageOutline_Tidy(&fDest);
        ParserSettingsTest::TearDown();
    }
    // Reads the feed into the source tree with the parser of its kind.
    void Parse(int32_t feed, const std::string& text) { ReadFeed(feed, "http://h/feeds/feed", text, &fSource); }
    // The meta document made of the source, one line per meta element.
    std::string Transform(int32_t transformer, uint32_t media = TOVA_META_MEDIA_ALL)
    {
        // Anything but Atom gets the RSS transformer; the tests send RDF feeds through it too.
        if (transformer == TOVA_TRANSFORMER_ATOM)
            AtomTransformer_Initialize(&fClass, nullptr, &fSchema, nullptr);
        else
            RSSTransformer_Initialize(&fClass, nullptr, &fSchema, nullptr);
        // The class is completed before the transformer starts. The MIME table is what an
        // enclosure's type name is turned into a number with, and the mask decides which link
        // becomes the main one.
        fClass.fBase.fMIMEInfo = &fMIME;
        fClass.fMediaMask = media;
        EXPECT_TRUE(FeedTransformer_StartOver(&fTransformer, &fClass, &fSource, &fDest, fBase));
        // The answer 1 is the end of a source that was read completely; a source whose document
        // failed ends with 3 and is not run through here.
        EXPECT_EQ(ProgressToTheEnd(), 1);
        return Made();
    }
    // The transformer's answer once it is no longer at work.
    int32_t ProgressToTheEnd()
    {
        // 0 means there is more to do. If the bound is reached, 0 is returned and the caller's
        // expectation fails, so a transformer that waits for ever cannot hang the test.
        int32_t state = 0;
        for (int32_t i = 0; i < 100000 && state == 0; ++i)
            state = FeedTransformer_Progress(&fTransformer);
        return state;
    }
    // The meta document made so far, one line per meta element.
    std::string Made()
    {
        std::string out;
        Dump(TPageOutline_Root(&fDest), 0, &out);
        return out;
    }
    // Starts the RSS transformer on a feed of two items whose source reads as
    // if the parser stood at the start of the second; the source's flags before
    // into *out_flags.
    void StartOnTwoItemsReadUpToTheSecond(uint32_t* out_flags = nullptr)
    {
        // The feed is parsed completely and only its readable limit is set back afterwards, which
        // puts the limit at an exact place without cutting the text. The markup has no blanks
        // between elements, so the steps from child to child below meet elements only.
        Parse(TOVA_FEED_RSS, "<rss><channel><title>C</title><item><title>One</title></item>"
                             "<item><title>Two</title></item></channel></rss>");
        tova_pix item = TTree_FirstChild(&fSource.fTree, TPageOutline_Root(&fSource));  // rss
        item = TTree_FirstChild(&fSource.fTree, item);                                   // channel
        // The channel's children are the title, the first item and the second item, so two steps
        // from the first child reach the second item.
        const tova_pix second =
            TTree_Next(&fSource.fTree, TTree_Next(&fSource.fTree, TTree_FirstChild(&fSource.fTree, item)));
        // Taken before the flag is cleared below, so a test can put the flags back when the rest
        // of the feed is to arrive.
        if (out_flags)
            *out_flags = fSource.fFlag;
        fSource.fFlag &= ~TOVA_OUTLINE_HOLD_UNREADABLE;
        // The limit is a place and a direction: the second item going down is its start, with its
        // children still out of reach. The root going up, which the tests set later, opens the
        // whole tree.
        fSource.fUnreadablePix = second;
        fSource.fUnreadableDir = TOVA_DOWN;
        RSSTransformer_Initialize(&fClass, nullptr, &fSchema, nullptr);
        // A failure here returns from this helper only, which is why its callers ask
        // HasFatalFailure before they go on.
        ASSERT_TRUE(FeedTransformer_StartOver(&fTransformer, &fClass, &fSource, &fDest, fBase));
    }
    // The transformer's document follows the feed's, as in a page's chain.
    void ChainToTheFeedDocument()
    {
        // The transformer finds the feed's document through fPrev of its own, so a state flag set
        // on fFeedDoc can reach it.
        fMetaDoc.fPrev = &fFeedDoc;
        fTransformer.fBase.fNetDoc = &fMetaDoc;
    }
    std::string Text(tova_pix string)
    {
        // Strings of the meta document are locked through fDest; a string that gives no text
        // prints as empty.
        const char* text = MetaString_Lock(&fDest, string);
        std::string out = text ? std::string(text, size_t(MetaString_Length(&fDest, string))) : "";
        MetaString_Unlock(&fDest, string);
        return out;
    }
    void Dump(tova_pix parent, int depth, std::string* out)
    {
        // Indexed by the kind number, so the order has to follow the TOVA_META kinds; a new kind
        // needs its name at the same place.
        static const char* const kNames[] = {"ITEM",   "TEXT", "LINK",   "CONTENT", "CATEGORY", "PERSON", "DATE",
                                             "INTEGER", "HEADER", "BODY", "FOOTER", "BLOCK", "ANCHOR", "IFRAME"};
        for (tova_pix child = TTree_FirstChild(&fDest.fTree, parent); child; child = TTree_Next(&fDest.fTree, child)) {
            const int32_t kind = MetaDoc_Kind(&fDest, child);
            std::string line(size_t(depth * 2), ' ');
            // A negative kind is a text item that the presentation made, not a meta element. It is
            // printed in quotes and must be handled before kNames is indexed.
            if (kind < 0) {
                int32_t offset = 0, length = 0;
                TPageOutline_TextRange(&fDest, child, &offset, &length);
                line += "\"" + std::string(TPageOutline_LockContent(&fDest) + offset, size_t(length)) + "\"";
                TPageOutline_UnlockContent(&fDest);
                *out += line + "\n";
                continue;
            }
            line += kNames[kind];
            if (kind == TOVA_META_ITEM) {
                TMetaItemData data{};
                MetaDoc_ReadData(&fDest, child, &data, sizeof(data));
                line += " kind " + std::to_string(data.fKind);
            } else if (kind == TOVA_META_TEXT || kind == TOVA_META_DATE) {
                TMetaTextData data{};
                MetaDoc_ReadData(&fDest, child, &data, sizeof(data));
                line += " " + std::to_string(data.fRole) + " " + Text(data.fString);
            } else if (kind == TOVA_META_INTEGER) {
                // An INTEGER keeps its value in the word where a TEXT has its string, so it is
                // printed as a number and never passed to Text.
                TMetaTextData data{};
                MetaDoc_ReadData(&fDest, child, &data, sizeof(data));
                line += " " + std::to_string(data.fRole) + " " + std::to_string(int32_t(data.fString));
            } else if (kind == TOVA_META_LINK || kind == TOVA_META_CONTENT) {
                // LINK and CONTENT share this layout, but the word read as fMedia is the type
                // number in a CONTENT. "LINK 1 1" is role 1 for media 1, while "CONTENT 3 10" is
                // role 3 with type 10.
                TMetaLinkData data{};
                MetaDoc_ReadData(&fDest, child, &data, sizeof(data));
                line += " " + std::to_string(data.fRole) + " " + std::to_string(data.fMedia) + " " + Text(data.fString);
            } else if (kind == TOVA_META_ANCHOR) {
                TMetaAnchorData data{};
                MetaDoc_ReadData(&fDest, child, &data, sizeof(data));
                line += " " + Text(data.fString);
            }
            *out += line + "\n";
            // HEADER, BODY and the other kinds without a branch above show only their name, and
            // their content appears through this descent.
            Dump(child, depth + 1, out);
        }
    }
    TPageOutline fSource{};
    TPageOutline fDest{};
    TFixedString fBase = tova_handle_nil;
    TFeedTransformerClass fClass{};
    TFeedTransformer fTransformer{};
    TNetDoc fFeedDoc{};
    TNetDoc fMetaDoc{};
};

// Links are resolved against the feed's URL: "/home" starts at the host, while "one.html" lands
// beside the feed under /feeds/. An item with a main link has its title inside an ANCHOR, and one
// without has the title directly in the HEADER.
TEST_F(TransformerTest, AnRSSFeedBecomesItsHeadAndItems)
{
    // The first item's description decodes to markup and becomes a CONTENT of role 3, and the
    // encoded element after it a CONTENT of role 1, which the IFRAME shows. The second item's
    // description decodes to plain words with a less-than sign, stays a TEXT of role 2 and is
    // written into the BODY itself.
    Parse(TOVA_FEED_RSS,
          "<rss version='2.0' xmlns:content='http://purl.org/rss/1.0/modules/content/'><channel>"
          "<title>Feed</title><link>/home</link><description>About</description><language>ja</language>"
          "<item><title>One</title><link>one.html</link><description>&lt;p&gt;d&lt;/p&gt;</description>"
          "<content:encoded>&lt;p&gt;full&lt;/p&gt;</content:encoded><guid>g1</guid></item>"
          "<item><title>Two</title><description>a &lt; b</description>"
          "<enclosure url='two.mp3' type='audio/mpeg' length='12345'/></item>"
          "<item><title>Three</title><enclosure url='x.mp3' length='big'/></item></channel></rss>");
    const std::string meta = Transform(TOVA_TRANSFORMER_RSS);
    // An enclosure is a LINK of role 9 and never the main link, so "Two" gets no ANCHOR. Its type
    // and length hang below it as INTEGERs of role 4 and 1. The third item's length "big" is no
    // number and it names no type, so its LINK has no children. The type number is looked up in
    // the MIME table so that the test does not depend on its value.
    EXPECT_EQ(meta,
              "ITEM kind 1\n"
              "  TEXT 1 Feed\n"
              "  LINK 1 1 http://h/home\n"
              "  TEXT 2 About\n"
              "  TEXT 5 ja\n"
              "  HEADER\n"
              "    ANCHOR http://h/home\n"
              "      \"Feed\"\n"
              "  BODY\n"
              "    \"About\"\n"
              "ITEM kind 0\n"
              "  TEXT 1 One\n"
              "  LINK 1 1 http://h/feeds/one.html\n"
              "  CONTENT 3 10 <p>d</p>\n"
              "  CONTENT 1 10 <p>full</p>\n"
              "  TEXT 6 g1\n"
              "  HEADER\n"
              "    ANCHOR http://h/feeds/one.html\n"
              "      \"One\"\n"
              "  BODY\n"
              "    IFRAME\n"
              "ITEM kind 0\n"
              "  TEXT 1 Two\n"
              "  TEXT 2 a < b\n"
              "  LINK 9 1 http://h/feeds/two.mp3\n"
              "    INTEGER 4 " +
                  std::to_string(MIMEInfo_IDFindByX(&fMIME, "audio/mpeg", 10, TOVA_MIMEFIND_NAME)) +
                  "\n"
                  "    INTEGER 1 12345\n"
                  "  HEADER\n"
                  "    \"Two\"\n"
                  "  BODY\n"
                  "    \"a < b\"\n"
                  "ITEM kind 0\n"
                  "  TEXT 1 Three\n"
                  "  LINK 9 1 http://h/feeds/x.mp3\n"
                  "  HEADER\n"
                  "    \"Three\"\n");
}

TEST_F(TransformerTest, AnRDFItemBeforeItsChannelIsPassedOver)
{
    // The item placed before the channel leaves no trace, while the one after it is made. The
    // rdf:about values come out as TEXT of role 6, the role a guid has in RSS.
    Parse(TOVA_FEED_RDF,
          "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns='http://purl.org/rss/1.0/' "
          "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
          "<item rdf:about='http://h/early'><title>Early</title></item>"
          "<channel rdf:about='http://h/'><title>C</title><dc:rights>r</dc:rights></channel>"
          "<image rdf:about='http://h/i.png'><title>I</title><url>i.png</url></image>"
          "<item rdf:about='http://h/late'><title>Late</title><dc:date>2026-12-30</dc:date></item></rdf:RDF>");
    // The image becomes an ITEM of its own, kind 14, with its picture as a LINK of role 4. That
    // role makes no ANCHOR, so the title stands alone in the HEADER.
    EXPECT_EQ(Transform(TOVA_TRANSFORMER_RSS),
              "ITEM kind 1\n"
              "  TEXT 6 http://h/\n"
              "  TEXT 1 C\n"
              "  TEXT 3 r\n"
              "  HEADER\n"
              "    \"C\"\n"
              "ITEM kind 14\n"
              "  TEXT 6 http://h/i.png\n"
              "  TEXT 1 I\n"
              "  LINK 4 1 http://h/feeds/i.png\n"
              "  HEADER\n"
              "    \"I\"\n"
              "ITEM kind 0\n"
              "  TEXT 6 http://h/late\n"
              "  TEXT 1 Late\n"
              "  DATE 2 2026-12-30\n"
              "  HEADER\n"
              "    \"Late\"\n");
}

// A Dublin Core date shares its token number with the RSS channel: outside
// any channel or item it still creates nothing, wherever it stands.
TEST_F(TransformerTest, ADublinCoreElementOutsideChannelAndItemsCreatesNothing)
{
    // In the first case the date, language and rights stand inside the channel but after its item,
    // and the head must not gain them. In the second the channel and item have no namespace, so no
    // ITEM is made at all and the result is empty, the dated item included.
    const struct {
        const char* fName;
        int32_t fFeed;
        const char* fText;
        const char* fMeta;
    } cases[] = {
        {"RSS 2.0, the channel's date after its items", TOVA_FEED_RSS,
         "<rss version='2.0' xmlns:dc='http://purl.org/dc/elements/1.1/'><channel><title>C</title>"
         "<item><title>One</title></item><dc:date>2027-01-03</dc:date><dc:language>ja</dc:language>"
         "<dc:rights>r</dc:rights></channel></rss>",
         "ITEM kind 1\n"
         "  TEXT 1 C\n"
         "  HEADER\n"
         "    \"C\"\n"
         "ITEM kind 0\n"
         "  TEXT 1 One\n"
         "  HEADER\n"
         "    \"One\"\n"},
        {"RDF whose elements are of no known language", TOVA_FEED_RDF,
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
         "xmlns:dc='http://purl.org/dc/elements/1.1/'><channel><title>C</title></channel>"
         "<item><title>One</title><dc:date>2027-01-03</dc:date></item></rdf:RDF>",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        Parse(c.fFeed, c.fText);
        EXPECT_EQ(Transform(TOVA_TRANSFORMER_RSS), c.fMeta);
        // The next case starts on fresh trees, as the fixture's first does.
        FeedTransformer_Tidy(&fTransformer);
        // Fresh values replace the tidied ones, so the next case does not start on leftovers and
        // TearDown can tidy the last set like any other.
        fTransformer = TFeedTransformer{};
        TPageOutline_Tidy(&fSource);
        TPageOutline_Tidy(&fDest);
        fSource = TPageOutline{};
        fDest = TPageOutline{};
        ASSERT_TRUE(NewOutline(&fSource));
        // The destination needs its size procedure again, since the new outline knows nothing of
        // the one it replaces.
        ASSERT_TRUE(NewOutline(&fDest, MetaDoc_ItemDataSize));
    }
}

TEST_F(TransformerTest, AnAtomFeedTakesItsLinksByRelation)
{
    // A link without a relation counts as the alternate one and gets role 1. The entry's "next"
    // link comes first but has role 12, so the ANCHOR takes e.html. In the second entry the empty
    // href makes no LINK, which leaves the title without an ANCHOR, and the published element
    // gives no DATE.
    Parse(TOVA_FEED_ATOM,
          "<feed xmlns='http://purl.org/atom/ns#' version='0.3'><title>A</title><tagline>tl</tagline>"
          "<link href='http://h/'/><modified>2026-12-30T00:00:00Z</modified>"
          "<entry><title>E</title><link rel='next' href='n'/><link rel='alternate' href='e.html'/>"
          "<issued>2026-12-29</issued><content type='text/html'>&lt;b&gt;x&lt;/b&gt;</content></entry>"
          "<entry><title>F</title><link href=''/><summary>s</summary><published>p</published></entry></feed>");
    // The modified and issued elements give DATEs of role 1 and 2. The tagline and the summary
    // both become TEXT of role 2, which is what the BODY shows when there is no CONTENT.
    EXPECT_EQ(Transform(TOVA_TRANSFORMER_ATOM),
              "ITEM kind 1\n"
              "  TEXT 1 A\n"
              "  TEXT 2 tl\n"
              "  LINK 1 1 http://h/\n"
              "  DATE 1 2026-12-30T00:00:00Z\n"
              "  HEADER\n"
              "    ANCHOR http://h/\n"
              "      \"A\"\n"
              "  BODY\n"
              "    \"tl\"\n"
              "ITEM kind 0\n"
              "  TEXT 1 E\n"
              "  LINK 12 1 http://h/feeds/n\n"
              "  LINK 1 1 http://h/feeds/e.html\n"
              "  DATE 2 2026-12-29\n"
              "  CONTENT 1 10 <b>x</b>\n"
              "  HEADER\n"
              "    ANCHOR http://h/feeds/e.html\n"
              "      \"E\"\n"
              "  BODY\n"
              "    IFRAME\n"
              "ITEM kind 0\n"
              "  TEXT 1 F\n"
              "  TEXT 2 s\n"
              "  HEADER\n"
              "    \"F\"\n"
              "  BODY\n"
              "    \"s\"\n");
}

TEST_F(TransformerTest, AnAtomLinkForTheHandsetIsPreferredByItsMedia)
{
    // The media attribute is the one under the prefix "x".
    Parse(TOVA_FEED_ATOM, "<feed xmlns='http://purl.org/atom/ns#' xmlns:x='urn:x' version='0.3'><title>A</title>"
                          "<entry><title>E</title><link href='a.html'/><link x:media='handheld, tv' href='h.html'/>"
                          "<link media='print' href='p.html'/></entry></feed>");
    // The prefixed attribute gives 528, which is 16 for the handheld plus 512 for the other name
    // in the list. The mask 16 meets it, so h.html is the main link although a.html came first.
    // The link with the attribute without a prefix keeps media 1, as if nothing had been said.
    EXPECT_EQ(Transform(TOVA_TRANSFORMER_ATOM, 16), "ITEM kind 1\n"
                                                    "  TEXT 1 A\n"
                                                    "  HEADER\n"
                                                    "    \"A\"\n"
                                                    "ITEM kind 0\n"
                                                    "  TEXT 1 E\n"
                                                    "  LINK 1 1 http://h/feeds/a.html\n"
                                                    "  LINK 1 528 http://h/feeds/h.html\n"
                                                    "  LINK 1 1 http://h/feeds/p.html\n"
                                                    "  HEADER\n"
                                                    "    ANCHOR http://h/feeds/h.html\n"
                                                    "      \"E\"\n");
}

TEST_F(TransformerTest, AGrowingSourceIsTransformedUpToItsReadableLimit)
{
    uint32_t flags = 0;
    StartOnTwoItemsReadUpToTheSecond(&flags);
    ASSERT_FALSE(HasFatalFailure());
    // The answer is 0 and not 1 although nothing more can be done now: the rest of the source may
    // still come.
    EXPECT_EQ(FeedTransformer_Progress(&fTransformer), 0);
    std::string part;
    Dump(TPageOutline_Root(&fDest), 0, &part);
    // The second item's start is final: its ITEM is made, not presented.
    EXPECT_EQ(part, "ITEM kind 1\n  TEXT 1 C\n  HEADER\n    \"C\"\nITEM kind 0\n  TEXT 1 One\n  HEADER\n    \"One\"\n"
                    "ITEM kind 0\n");
    // The page maker may read up to the first item, which is complete.
    tova_pix limit = tova_pix_nil;
    int32_t direction = 0;
    TPageOutline_LastReadable(&fDest, &limit, &direction);
    // The place is an ITEM and the direction is up, so the limit lies at the end of that item,
    // after its children.
    EXPECT_EQ(MetaDoc_Kind(&fDest, limit), TOVA_META_ITEM);
    EXPECT_EQ(direction, TOVA_UP);
    // The rest arrives.
    fSource.fFlag = flags;
    // With the flags restored and the limit at the root going up, the source reads as complete.
    fSource.fUnreadablePix = TPageOutline_Root(&fSource);
    fSource.fUnreadableDir = TOVA_UP;
    EXPECT_EQ(FeedTransformer_Progress(&fTransformer), 1);
    std::string whole;
    Dump(TPageOutline_Root(&fDest), 0, &whole);
    // What was made in the first step stays as it was. The second ITEM already stood empty at the
    // end of the tree, so its children simply follow the earlier text.
    EXPECT_EQ(whole, part + "  TEXT 1 Two\n  HEADER\n    \"Two\"\n");
    TPageOutline_LastReadable(&fDest, &limit, &direction);
    // Once the transformation is over, the limit moves to the root and the whole meta document may
    // be read.
    EXPECT_EQ(limit, TPageOutline_Root(&fDest));
}

TEST_F(TransformerTest, ASourceDocumentThatFailsEndsTheTransformationWithWhatItHad)
{
    // A feed whose parse runs out of memory half way (as a deep enough
    // nesting does) keeps its tree's readable limit where it stood.
    StartOnTwoItemsReadUpToTheSecond();
    ASSERT_FALSE(HasFatalFailure());
    // Without the chain the transformer could not learn of the failure, since the source tree
    // itself does not change in this test.
    ChainToTheFeedDocument();
    EXPECT_EQ(FeedTransformer_Progress(&fTransformer), 0);
    // Only the document's flag changes here; the source's limit still stands at the second item.
    fFeedDoc.fFlag |= TOVA_NETDOC_STATE_FAILED;
    // Before, the transformer waited for the rest for ever and the page never finished.
    EXPECT_EQ(FeedTransformer_Progress(&fTransformer), 3);
    std::string out;
    Dump(TPageOutline_Root(&fDest), 0, &out);
    // Searching backwards from position 0 matches only at the very start, so this tests for a
    // prefix. What follows the first item's text is left open.
    EXPECT_EQ(out.rfind("ITEM kind 1\n  TEXT 1 C\n  HEADER\n    \"C\"\nITEM kind 0\n  TEXT 1 One\n", 0), 0u) << out;
    tova_pix limit = tova_pix_nil;
    int32_t direction = 0;
    TPageOutline_LastReadable(&fDest, &limit, &direction);
    // The limit reaches the root even though the source was cut, so a reader of the meta document
    // can come to its end.
    EXPECT_EQ(limit, TPageOutline_Root(&fDest));
    EXPECT_EQ(direction, TOVA_UP);
    // The outcome is settled: another step gives the same 3.
    EXPECT_EQ(FeedTransformer_Progress(&fTransformer), 3);
}

TEST_F(TransformerTest, ASourceCutForMemoryIsShownAsFarAsItCameAndToldAsCut)
{
    // The parser cut off by the memory leaves its tree readable to the end:
    // all of it is transformed, each item given to the page maker before the
    // next is made (they share what memory is left), and the page still hears
    // it was cut.
    StartOnTwoItemsReadUpToTheSecond();
    ASSERT_FALSE(HasFatalFailure());
    ChainToTheFeedDocument();
    // Failure and a source readable to its end are set together, which is what separates this case
    // from the one before, where the limit stayed behind.
    fFeedDoc.fFlag |= TOVA_NETDOC_STATE_FAILED;
    fSource.fUnreadablePix = TPageOutline_Root(&fSource);
    fSource.fUnreadableDir = TOVA_UP;
    const std::string first = "ITEM kind 1\n  TEXT 1 C\n  HEADER\n    \"C\"\nITEM kind 0\n  TEXT 1 One\n  HEADER\n    \"One\"\n";
    EXPECT_EQ(FeedTransformer_Progress(&fTransformer), 0);
    // The second ITEM is not there yet, not even empty, unlike in a growing source. The step
    // returns once the first item is complete, so that the reader gets its turn.
    EXPECT_EQ(Made(), first);
    tova_pix limit = tova_pix_nil;
    int32_t direction = 0;
    TPageOutline_LastReadable(&fDest, &limit, &direction);
    EXPECT_EQ(MetaDoc_Kind(&fDest, limit), TOVA_META_ITEM);
    EXPECT_EQ(direction, TOVA_UP);
    // The remaining steps finish the second item, and the answer is 3, not 1, although nothing
    // readable was left out.
    EXPECT_EQ(ProgressToTheEnd(), 3);
    EXPECT_EQ(Made(), first + "ITEM kind 0\n  TEXT 1 Two\n  HEADER\n    \"Two\"\n");
    TPageOutline_LastReadable(&fDest, &limit, &direction);
    EXPECT_EQ(limit, TPageOutline_Root(&fDest));
}

TEST_F(TransformerTest, AReadStepsSliceIsSpentOnceItsTimeHasPassed)
{
    // The test clock stands still between calls to Advance, so the elapsed time is exact and the
    // limits can be tested to the millisecond.
    TovaTestClock::Set(0);
    const int32_t none = -1, zero = 0, twenty = 20;
    // Whether a step begun with `pref` has spent its slice once `passed` ms went by.
    const auto spent = [&](const int32_t* pref, uint32_t passed) {
        // The step takes its start time here, before the clock is moved, and the slice is measured
        // from it.
        const TOutlineReadStep step = TPageOutline_BeginReadStep(&fDest, pref);
        EXPECT_EQ(step.fRoot, TPageOutline_Root(&fDest));
        TovaTestClock::Advance(passed);
        return TOutlineReadStep_SliceSpent(&step) != tova_false;
    };
    EXPECT_FALSE(spent(nullptr, 100000));  // no preference never ends a step
    EXPECT_FALSE(spent(&none, 100000));    // nor does a negative slice
    // A slice of zero is spent at once, which sets it apart from a negative one.
    EXPECT_TRUE(spent(&zero, 0));
    // The limit itself counts as spent: with a slice of 20 the step may go on after 19 ms and not
    // after 20.
    EXPECT_FALSE(spent(&twenty, 19));
    EXPECT_TRUE(spent(&twenty, 20));
}

}  // namespace

namespace {

TEST_F(TransformerTest, ATitleNestedDeeperThanTheStackHoldsGivesItsText)
{
    // Deep enough that a frame per element overruns the thread's stack.
    constexpr int kDepth = 100000;
    std::string nested;
    for (int i = 0; i < kDepth; ++i)
        nested += "<b>";
    // The empty element splits the innermost text in two, so the collection has to go on after a
    // child at the greatest depth as well as on the way back up.
    nested += "deep<i/>est";
    for (int i = 0; i < kDepth; ++i)
        nested += "</b>";
    Parse(TOVA_FEED_RSS, "<rss version='2.0'><channel><title>F</title><item><title>a" + nested +
                             "z</title></item></channel></rss>");
    // Only the meta document is dumped, and it stays shallow. A recursive dump of the source tree
    // would itself need a frame for each nested element.
    const std::string meta = Transform(TOVA_TRANSFORMER_RSS);
    // The pieces join in document order: "a", "deep", "est" and "z" give "adeepestz". On failure
    // only the first 300 characters are printed, to keep the message short.
    EXPECT_NE(meta.find("ITEM kind 0\n  TEXT 1 adeepestz\n"), std::string::npos) << meta.substr(0, 300);
}

}  // namespace
