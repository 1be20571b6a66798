// Fuzz target of the feeds: an RSS, RDF or Atom content read by the feed
// parser of its kind, whole and again arriving in pieces, and the tree read
// whole made into the meta document by the transformer of its kind.
//
// Input: one option byte, then the feed. Bits 0-1 the kind (RDF, RSS, Atom,
// and Atom read by the RSS transformer, as a feed whose type lies), bits
// 2-4 the piece size (1, 2, 3, 7, 16, 61, 256, 4096), bits 5-6 the character
// set the response header names (UTF-8, Shift_JIS, EUC-JP, none: the
// bytes tell). Both reads must end,
// alike, with the same tree; the transformer must end; the tank must be left
// as it was. A failed check aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/netdoc/tova_feed_parser.h"
#include "tova/libwww/netdoc/tova_feed_transformer.h"
#include "tova/libwww/netdoc/tova_metadoc.h"
#include "xmlparse_support.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

constexpr int32_t kPieces[] = {1, 2, 3, 7, 16, 61, 256, 4096};
const char* const kHeaders[] = {"Content-Type: text/xml; charset=UTF-8\r\n\r\n",
                                "Content-Type: text/xml; charset=Shift_JIS\r\n\r\n",
                                "Content-Type: text/xml; charset=EUC-JP\r\n\r\n", "Content-Type: text/xml\r\n\r\n"};
// More steps than any content within the input's length takes: a parser
// still at work after them is stuck.
constexpr int32_t kMostSteps = 200000;

// What a feed parser class reads in, as the browser gives it.
struct Settings {
    TMIMEInfo fMIME{};
    TxxMLSchema fSchema{};
    TOutlineEnv fEnv{};
    TCDataFormatterClass fFormatterClass{};
    int32_t fLangPref = TOVA_I18N_LANGSET_JAPANESE;

    bool Start()
    {
        MIMEInfo_Initialize(&fMIME);
        TxxMLSchema_Initialize(&fSchema);
        if (!TxxMLSchema_RegisterBuiltins(&fSchema))
            return false;
        TOutlineEnv_Init(&fEnv, &fSchema);
        CDataFormatterClass_Initialize(&fFormatterClass, nullptr);
        return true;
    }
    void Finish()
    {
        TOutlineEnv_Finalize(&fEnv);
        MIMEInfo_Finalize(&fMIME);
    }
};

// Reads `text` into `outline` in pieces of `piece` bytes (0: whole), the
// parser stepping between them as the network document does; the parser's
// last answer, 0 when it never ended.
int32_t ReadFeed(Settings& s, int32_t feed, const char* header, const std::string& text, int32_t piece,
                 TPageOutline* outline)
{
    TFeedParserClass cls;
    FeedParserClass_Initialize(&cls, feed, nullptr, &s.fFormatterClass, &s.fSchema, nullptr);
    cls.fBase.fBase.fLangSetPref = &s.fLangPref;
    cls.fBase.fBase.fMIMEInfo = &s.fMIME;
    TContent* content = nullptr;
    int32_t state = -1;
    if (NewContentForWriting("http://h/feeds/feed", 29 + feed, header, &content) == TOVA_E_OK) {
        TXMLContentParser parser{};
        if (TContentParser_Bind(&parser.fBase, &cls.fBase.fBase, content, nullptr, outline)) {
            state = 0;
            const size_t step = piece > 0 ? size_t(piece) : text.size();
            for (size_t at = 0; at < text.size() && state == 0; at += step) {
                const size_t n = std::min(step, text.size() - at);
                if (!TContent_WriteData(content, text.data() + at, int32_t(n)))
                    FuzzFail("the content refused its bytes");
                state = TContentParser_Progress(&parser.fBase);
            }
            TContent_EndWrite(content);
            for (int32_t i = 0; i < kMostSteps && state == 0; ++i)
                state = TContentParser_Progress(&parser.fBase);
            TContentParser_Unbind(&parser.fBase);
        }
        TContent_Delete(content);
    }
    FeedParserClass_Finalize(&cls);
    return state;
}

}  // namespace

// A fixed tick: a time slice must not end at different places in the two reads.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string text;
    if (!FuzzOptionByteAndBody(data, size, 16384, gArea, int32_t(sizeof gArea), &bits, &text))
        return 0;
    static const int32_t kFeeds[] = {TOVA_FEED_RDF, TOVA_FEED_RSS, TOVA_FEED_ATOM, TOVA_FEED_ATOM};
    const int32_t feed = kFeeds[bits & 3];
    const int32_t transformer = (bits & 3) == 2 ? TOVA_TRANSFORMER_ATOM : TOVA_TRANSFORMER_RSS;
    const TTankUsage before = FuzzTankUsage();
    {
        Settings s;
        if (!s.Start())
            FuzzFail("no schema");
        TPageOutline whole{}, pieces{}, meta{};
        TPageOutline_SetEnv(&whole, &s.fEnv);
        TPageOutline_SetEnv(&pieces, &s.fEnv);
        TPageOutline_SetEnv(&meta, &s.fEnv);
        if (!TPageOutline_Initialize(&whole, nullptr) || !TPageOutline_Initialize(&pieces, nullptr) ||
            !TPageOutline_Initialize(&meta, MetaDoc_ItemDataSize))
            FuzzFail("no tree");
        const char* header = kHeaders[(bits >> 5) & 3];
        const int32_t read = ReadFeed(s, feed, header, text, 0, &whole);
        if (read == 0)
            FuzzFail("the feed read whole never ended");
        const int32_t read_in_pieces = ReadFeed(s, feed, header, text, kPieces[(bits >> 2) & 7], &pieces);
        const std::string tree = XMLDumpTree(&whole, TPageOutline_Root(&whole));
        if (read_in_pieces != read || XMLDumpTree(&pieces, TPageOutline_Root(&pieces)) != tree) {
            fprintf(stderr, "whole (%d):\n%s\nin pieces (%d):\n%s\n", read, tree.c_str(), read_in_pieces,
                    XMLDumpTree(&pieces, TPageOutline_Root(&pieces)).c_str());
            FuzzFail("the feed in pieces differs");
        }
        if (read == 1) {
            TFeedTransformerClass cls{};
            if (transformer == TOVA_TRANSFORMER_ATOM)
                AtomTransformer_Initialize(&cls, nullptr, &s.fSchema, nullptr);
            else
                RSSTransformer_Initialize(&cls, nullptr, &s.fSchema, nullptr);
            cls.fBase.fMIMEInfo = &s.fMIME;
            TFixedString base = FixedString_NewCS("http://h/feeds/feed");
            TFeedTransformer made{};
            if (base && FeedTransformer_StartOver(&made, &cls, &whole, &meta, base)) {
                int32_t state = 0;
                for (int32_t i = 0; i < kMostSteps && state == 0; ++i)
                    state = FeedTransformer_Progress(&made);
                if (state == 0)
                    FuzzFail("the transformer never ended");
            }
            made.fBase.fNetDoc = nullptr;
            FeedTransformer_Tidy(&made);
            TFixedString_AddRefCount(base, -1);
        }
        TPageOutline_Tidy(&meta);
        TPageOutline_Tidy(&pieces);
        TPageOutline_Tidy(&whole);
        s.Finish();
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
