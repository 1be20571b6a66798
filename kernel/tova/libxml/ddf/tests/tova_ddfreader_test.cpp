// The operator downloaders' descriptor reader: checks, drops, renumbering,
// records and the building operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libxml/ddf/tova_ddfreader.h"

namespace {

using DDFReaderTest = TovaTankTest;

// A nil handle gets a text of its own, so a failed comparison tells a missing string from an empty
// one. The length is taken from the handle, not from a terminator.
std::string Text(TString s)
{
    if (!s)
        return "<nil>";
    TovaLocked<const char, TString> bytes(s);
    return std::string(bytes.get(), size_t(TString_Length(s)));
}

// The sink handed to TDDFTree_Write. It takes every piece whole, and has to report the full length
// and return 0 to say so.
int32_t Append(void* user, const void* data, int32_t length, int32_t* out_written)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size_t(length));
    *out_written = length;
    return 0;
}

std::string Written(TDDFTree* tree)
{
    std::string out;
    EXPECT_EQ(TDDFTree_Write(tree, Append, &out), TOVA_E_OK);
    return out;
}

// A descriptor whose checksum test is skipped, with what the row adds inside
// media and inside extension.
std::string Descriptor(const std::string& media_extra, const std::string& extension_extra = "",
                       const std::string& uri = "http://example.test/a.pdf")
{
    // The rows below cut this text by position: "<media>" is 7 characters and "<media><Name>" 13,
    // so replace(13, 5, ...) swaps the name "a.pdf" and substr(7) drops the opening tag. A change
    // to the beginning of this text must be carried over to them.
    return "<media><Name>a.pdf</Name><size>1000</size><objectURI>" + uri +
           "</objectURI><type>application/pdf</type>" + media_extra + "<extension><checksum>-1</checksum>" +
           extension_extra + "</extension></media>";
}

// The default rest holds the page, which a bookmark cannot do without. Passing another rest
// replaces it, so a test that wants a valid bookmark has to give the page again.
std::string Bookmark(const std::string& number, const std::string& rest = "<page>1</page>")
{
    return "<bookmark><number>" + number + "</number>" + rest + "</bookmark>";
}

struct Read {
    int32_t fResult;
    std::string fWritten;
};

// Reads into a tree of its own and writes it out again, so the tests see what survived the reader.
// After a failed read the text stays empty, and the tree is finalized either way.
Read ReadText(const std::string& text, tova_bool allow_ext = false)
{
    TDDFTree tree;
    EXPECT_TRUE(TDDFTree_Initialize(&tree));
    Read read{TDDFTree_ReadDescriptor(&tree, text.data(), int32_t(text.size()), allow_ext), ""};
    if (read.fResult == TOVA_E_OK)
        read.fWritten = Written(&tree);
    TDDFTree_Finalize(&tree);
    return read;
}

TEST_F(DDFReaderTest, WhatMakesADescriptorInvalid)
{
    const std::string name = "a.pdf", uri = "http://example.test/a.pdf";
    // The sum covers name, address and size together, so the 1000 here must stay equal to the
    // default size in with_checksum.
    const int32_t sum = TDDF_Checksum(name.data(), int32_t(name.size()), uri.data(), int32_t(uri.size()), 1000);
    const auto with_checksum = [&](int32_t checksum, const std::string& size = "1000") {
        return "<media><Name>a.pdf</Name><size>" + size + "</size><objectURI>" + uri +
               "</objectURI><type>t</type><extension><checksum>" + std::to_string(checksum) +
               "</checksum></extension></media>";
    };
    // Many rows fail indirectly: a name of 129 bytes or a type of 65 breaks its length rule, the
    // element is dropped, and the descriptor lacks something it requires. A size of -1 passes even
    // with a wrong sum, while -2 fails with the right one. In the unknown-elements row the Name
    // inside junk must not be taken for the descriptor's own. The cut at 40 characters falls
    // inside "</size>".
    struct Row {
        const char* name;
        std::string text;
        tova_bool allow_ext;
        int32_t result;
    } rows[] = {
        {"plain", Descriptor(""), false, TOVA_E_OK},
        {"declaration and line breaks", "<?xml version=\"1.0\"?>\n" + Descriptor("\n ") + "\n", false, TOVA_E_OK},
        {"checksum matches", with_checksum(sum), false, TOVA_E_OK},
        {"checksum differs", with_checksum(sum + 1), false, -1},
        {"size -1 skips the test", with_checksum(sum + 1, "-1"), false, TOVA_E_OK},
        {"other negative size", with_checksum(sum, "-2"), false, -1},
        {"unknown elements anywhere", "<media><junk><Name>x</Name></junk>" + Descriptor("<x-y>1</x-y>").substr(7) +
             "", false, TOVA_E_OK},
        {"non-ASCII Name leaves none", Descriptor("").replace(13, 5, "\xC3\xA9.pdf"), false, -1},
        {"Name too long", Descriptor("").replace(13, 5, std::string(129, 'n')), false, -1},
        {"type too long", Descriptor("").replace(Descriptor("").find("application/pdf"), 15, std::string(65, 't')),
         false, -1},
        {"no extension", "<media><Name>a</Name><size>1</size><objectURI>http://h/a</objectURI><type>t</type></media>",
         false, -1},
        {"extension without checksum",
         "<media><Name>a</Name><size>1</size><objectURI>http://h/a</objectURI><type>t</type><extension>"
         "</extension></media>",
         false, -1},
        {"size not a number", Descriptor("").replace(Descriptor("").find("1000"), 4, "1k"), false, -1},
        {"offset not a number", Descriptor("", "<offset>x</offset>"), false, -1},
        {"upper-case HTTP", Descriptor("", "", "HTTP://example.test/a"), false, TOVA_E_OK},
        {"https", Descriptor("", "", "https://example.test/a"), false, TOVA_E_OK},
        {"ftp", Descriptor("", "", "ftp://example.test/a"), false, -1},
        {"scheme without path", Descriptor("", "", "http://example.test"), false, -1},
        {"no scheme", Descriptor("", "", "example.test/a"), false, -1},
        {"ext: refused", Descriptor("", "", "ext:doc"), false, -1},
        {"ext: allowed", Descriptor("", "", "ext:doc"), true, TOVA_E_OK},
        {"cut off", Descriptor("").substr(0, 40), false, -1},
        {"not markup", "media", false, -1},
        {"empty", "", false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadText(row.text, row.allow_ext).fResult, row.result);
    }
}

TEST_F(DDFReaderTest, BrokenValuesAndRepeatsDropOnlyTheirElement)
{
    // The debug text is searched at the end, so it must hold the messages of this read only.
    TovaClearDebugText();
    // Each fault has one element to lose: a second Name, an empty last-modified, an etag one byte
    // over its 128, a rate above 1000 and an unknown element inside vendor.
    const Read read = ReadText(
        "<media><Name>a.pdf</Name><Name>b.pdf</Name><size>1000</size><objectURI>http://example.test/a.pdf"
        "</objectURI><type>t</type><vendor><skip>s<in>x</in></skip>v</vendor><extension><checksum>-1</checksum>"
        "<last-modified></last-modified><etag>" + std::string(129, 'e') + "</etag></extension><bookmarks>" +
        Bookmark("1", "<page>2</page><rate>1001</rate><title>t</title>") + "</bookmarks></media>");
    ASSERT_EQ(read.fResult, TOVA_E_OK);
    // Of two Names the first wins. The vendor text goes on after the skipped element, giving "v"
    // without the "s" and "x" inside it. The bookmark loses its rate but stays.
    EXPECT_EQ(read.fWritten,
              "<media><Name>a.pdf</Name><size>1000</size><objectURI>http://example.test/a.pdf</objectURI>"
              "<type>t</type><vendor>v</vendor><extension><checksum>-1</checksum></extension><bookmarks>"
              "<bookmark><number>1</number><page>2</page><title>t</title></bookmark></bookmarks></media>");
    const std::string debug = TovaDebugText();
    // Inside an unknown element every tag and text is reported as skipped. Its own close tag ends
    // the skipping and is not reported so, which is what the last check holds.
    EXPECT_NE(debug.find("unknown open tag: skip"), std::string::npos);
    EXPECT_NE(debug.find("skip open tag: in"), std::string::npos);
    EXPECT_NE(debug.find("skip chracters: x"), std::string::npos);
    EXPECT_NE(debug.find("skip close tag: in"), std::string::npos);
    EXPECT_EQ(debug.find("skip close tag: skip"), std::string::npos);
}

// Dropped records lower the numbers above them, and then the list is kept only as far as it counts
// up from 1 without a gap.
TEST_F(DDFReaderTest, RecordListsAreNumberedOneToNWithoutGaps)
{
    const std::string broken = "<title>no page</title>";
    // With 1, 3 and a broken 2, the 3 becomes 2. Two broken 2s count twice, so 4 becomes 2 as
    // well. A repeated 1 or an 11 goes without lowering anything: the 2 beside them stays 2. Order
    // in the document is kept, hence "2 1" when the broken 1 is followed by 3 and 2. A page that
    // is there but is no number leaves nothing, although a missing page in bookmark 1 lets the
    // others close up.
    struct Row {
        const char* name;
        std::string records;
        const char* numbers;  // the bookmark numbers left, in document order
    } rows[] = {
        {"a gap drops what follows", Bookmark("1") + Bookmark("2") + Bookmark("4"), "1 2"},
        {"a dropped number closes up", Bookmark("1") + Bookmark("3") + Bookmark("2", broken), "1 2"},
        {"dropped first", Bookmark("1", broken) + Bookmark("3") + Bookmark("2"), "2 1"},
        {"twice the same drop", Bookmark("2", broken) + Bookmark("2", broken) + Bookmark("1") + Bookmark("4"),
         "1 2"},
        {"repeats and range", Bookmark("1") + Bookmark("1", "<page>9</page>") + Bookmark("11") + Bookmark("2"),
         "1 2"},
        {"dropped 11 is not remembered", Bookmark("11", broken) + Bookmark("1") + Bookmark("3"), "1"},
        {"page that does not read", Bookmark("1", "<page>p</page>") + Bookmark("2"), ""},
        {"none start at one", Bookmark("2") + Bookmark("3"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Read read = ReadText(Descriptor("<bookmarks>" + row.records + "</bookmarks>"));
        ASSERT_EQ(read.fResult, TOVA_E_OK);
        std::string numbers;
        // Only bookmarks carry a number in this descriptor, so every match belongs to one. The tag
        // is 8 characters long, and the number runs from there to the next "<".
        for (size_t at = read.fWritten.find("<number>"); at != std::string::npos;
             at = read.fWritten.find("<number>", at + 1)) {
            const size_t from = at + 8;
            numbers += (numbers.empty() ? "" : " ") + read.fWritten.substr(from, read.fWritten.find('<', from) - from);
        }
        EXPECT_EQ(numbers, row.numbers);
    }
}

TEST_F(DDFReaderTest, EachListKeepsItsOwnDroppedNumbers)
{
    // A mark needs x and y; the parameter and header lists need a number only.
    const Read read = ReadText(Descriptor(
        "<marks><mark><number>1</number><page>1</page><x>1</x></mark><mark><number>2</number><page>1</page>"
        "<x>1</x><y>1</y></mark></marks><objectparaminfos><objectparaminfo><number>1</number><paramname>p"
        "</paramname></objectparaminfo><objectparaminfo><paramname>q</paramname></objectparaminfo>"
        "<objectparaminfo><number>3</number></objectparaminfo></objectparaminfos><xheaders><xheader><value>v"
        "</value></xheader><xheader><number>2</number></xheader></xheaders>"));
    ASSERT_EQ(read.fResult, TOVA_E_OK);
    // Mark 1 lacks its y and is dropped, so mark 2 takes the number 1.
    EXPECT_NE(read.fWritten.find("<marks><mark><number>1</number><page>1</page><x>1</x><y>1</y></mark></marks>"),
              std::string::npos)
        << read.fWritten;
    // Parameter 3 goes because there is no 2, and header 2 because there is no 1; the records
    // without a number lower nothing. Had the dropped mark 1 counted here too, 3 would have become
    // 2, 2 would have become 1, and both would have stayed. A list that loses all its records is
    // still written, empty.
    EXPECT_NE(read.fWritten.find("<objectparaminfos><objectparaminfo><number>1</number><paramname>p</paramname>"
                                 "</objectparaminfo></objectparaminfos><xheaders></xheaders>"),
              std::string::npos)
        << read.fWritten;
}

TEST_F(DDFReaderTest, RecordsAndTheirDefaults)
{
    // The bookmarks stand in the order 2, 3, 1 and the parameters in the order 2, 1, so that a
    // lookup by position instead of by number would show.
    const std::string text = Descriptor(
        "<bookmarks>" + Bookmark("2", "<page>7</page><rotation>45</rotation><origin>middle</origin>") +
            Bookmark("3", "<page>9</page><title>T</title><x>5</x><y>-6</y><rate>50</rate><rotation>270</rotation>"
                          "<origin>center</origin>") +
            Bookmark("1") + "</bookmarks><objectparaminfos><objectparaminfo><number>2</number>"
            "</objectparaminfo><objectparaminfo><number>1</number><value>v</value></objectparaminfo>"
            "</objectparaminfos>",
        "<complete>yes</complete><etag>\"e\"</etag><lastpage>x</lastpage><last-modified>lm</last-modified>");
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    ASSERT_EQ(TDDFTree_ReadDescriptor(&tree, text.data(), int32_t(text.size()), false), TOVA_E_OK);

    TDDFRecord record;
    ASSERT_EQ(TDDFTree_ExtractRecord(&tree, &record), TOVA_E_OK);
    EXPECT_EQ(Text(record.fName), "a.pdf");
    EXPECT_EQ(Text(record.fObjectURI), "http://example.test/a.pdf");
    EXPECT_EQ(Text(record.fType), "application/pdf");
    EXPECT_EQ(record.fSize, 1000);
    EXPECT_EQ(record.fChecksum, -1);
    EXPECT_TRUE(record.fComplete);
    // The lastpage "x" does not read as a number and gives 1, while the absent offset gives 0.
    EXPECT_EQ(record.fLastPage, 1);
    EXPECT_EQ(record.fOffset, 0);
    EXPECT_EQ(Text(record.fETag), "\"e\"");
    EXPECT_EQ(Text(record.fLastModified), "lm") << "only an empty one is dropped";
    EXPECT_EQ(record.fDate, tova_vhandle_nil);
    // Each successful extraction in these tests is followed by one tidy call before the record is
    // used again or goes away; failed extractions get none. Bookmarks are treated the same way.
    TDDFRecord_Tidy(&record);

    TDDFBookmark latest;
    // The latest bookmark is the one with the highest number, here the middle one of the list.
    ASSERT_EQ(TDDFTree_LatestBookmark(&tree, &latest), TOVA_E_OK);
    EXPECT_EQ(latest.fNumber, 3);
    EXPECT_EQ(Text(latest.fTitle), "T");
    EXPECT_EQ(latest.fPage, 9);
    EXPECT_EQ(latest.fX, 5);
    EXPECT_EQ(latest.fY, -6);
    EXPECT_EQ(latest.fRate, 50);
    EXPECT_EQ(latest.fRotation, 270);
    EXPECT_EQ(latest.fOrigin, TOVA_DDF_ORIGIN_CENTER);
    TDDFBookmark_Tidy(&latest);

    // Bookmark 2's odd rotation and origin take their defaults.
    const tova_pix bookmarks = TDDFTree_FindChildElement(&tree, TDDFTree_FindMediaElement(&tree),
                                                         TOVA_PDEELEM_BOOKMARKS);
    // The second child is bookmark 3, as reading keeps the document's order. With it gone, 2 is
    // the highest number left.
    TDDFTree_RemoveElement(&tree, TTree_Next(&tree.fTree, TTree_FirstChild(&tree.fTree, bookmarks)));
    ASSERT_EQ(TDDFTree_LatestBookmark(&tree, &latest), TOVA_E_OK);
    EXPECT_EQ(latest.fNumber, 2);
    EXPECT_EQ(latest.fTitle, tova_vhandle_nil);
    EXPECT_EQ(latest.fX, 0);
    EXPECT_EQ(latest.fY, 0);
    // A missing rate means 100, not 0. The rotation of 45 and the origin "middle" are present but
    // not among the accepted values, and read like missing ones.
    EXPECT_EQ(latest.fRate, 100);
    EXPECT_EQ(latest.fRotation, 0);
    EXPECT_EQ(latest.fOrigin, TOVA_DDF_ORIGIN_LEFTTOP);
    TDDFBookmark_Tidy(&latest);

    // The highest number, not the count, is what a new record builds on; a tree without the list
    // gives 0, so the first new record gets 1.
    EXPECT_EQ(TDDFTree_HighestParamNumber(&tree), 2);
    EXPECT_EQ(TDDFTree_HighestXHeaderNumber(&tree), 0);
    EXPECT_EQ(Written(&tree).find("<value>v</value>") != std::string::npos, true);
    const tova_pix first = TDDFTree_FindParamRecord(&tree, 1);
    ASSERT_NE(first, tova_pix_nil);
    EXPECT_NE(TDDFTree_FindChildElement(&tree, first, TOVA_PDEELEM_VALUE), tova_pix_nil);
    EXPECT_EQ(TDDFTree_FindParamRecord(&tree, 3), tova_pix_nil);
    EXPECT_EQ(TDDFTree_FindXHeaderRecord(&tree, 1), tova_pix_nil);
    TDDFTree_Finalize(&tree);
}

TEST_F(DDFReaderTest, ExtractionNeedsMediaAndItsRequiredElements)
{
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    TDDFRecord record;
    // A tree without media gives -1, whereas a media element that lacks something required gives
    // TOVA_E_NOTFOUND.
    EXPECT_EQ(TDDFTree_ExtractRecord(&tree, &record), -1);
    // This call makes the element when there is none, unlike TDDFTree_FindMediaElement; the
    // changed result on the next line shows it.
    const tova_pix media = TDDFTree_MediaElement(&tree);
    EXPECT_EQ(TDDFTree_ExtractRecord(&tree, &record), TOVA_E_NOTFOUND);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_NAME, "n", 1), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_OBJECTURI, "http://h/n", 10), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_TYPE, "t", 1), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, media, TOVA_PDEELEM_SIZE, 5), TOVA_E_OK);
    // Name, address, type and size are not enough: the checksum is required too, and it belongs in
    // extension, not in media.
    EXPECT_EQ(TDDFTree_ExtractRecord(&tree, &record), TOVA_E_NOTFOUND) << "no checksum";
    const tova_pix extension = TDDFTree_ExtensionElement(&tree);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, extension, TOVA_PDEELEM_CHECKSUM, 6), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, extension, TOVA_PDEELEM_COMPLETE, "false", 5), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, extension, TOVA_PDEELEM_OFFSET, 400), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, extension, TOVA_PDEELEM_LASTPAGE, 3), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_ExtractRecord(&tree, &record), TOVA_E_OK);
    EXPECT_FALSE(record.fComplete);
    EXPECT_EQ(record.fOffset, 400);
    EXPECT_EQ(record.fLastPage, 3);
    EXPECT_EQ(record.fChecksum, 6);
    TDDFRecord_Tidy(&record);
    TDDFTree_Finalize(&tree);
}

TEST_F(DDFReaderTest, BuildingRefusesValuesTheReaderWouldDrop)
{
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    const tova_pix media = TDDFTree_MediaElement(&tree);
    // Text for a number element is refused when it reads as a number out of range, such as a rate
    // of 1001, but "fast" passes because it fits the length. Names must be ASCII, and a
    // description has no limit. Everything goes under the same media: building does not refuse
    // repeats, which the reader would drop.
    struct Row {
        const char* name;
        int32_t element;
        std::string text;
        int32_t result;
    } texts[] = {
        {"ASCII name", TOVA_PDEELEM_NAME, "a.pdf", TOVA_E_OK},
        {"name above 0x7F", TOVA_PDEELEM_NAME, "\xE9", TOVA_E_INVAL},
        {"type at its limit", TOVA_PDEELEM_TYPE, std::string(64, 't'), TOVA_E_OK},
        {"type past it", TOVA_PDEELEM_TYPE, std::string(65, 't'), TOVA_E_INVAL},
        {"objectURI past its limit", TOVA_PDEELEM_OBJECTURI, std::string(1025, 'u'), TOVA_E_INVAL},
        {"rate as text", TOVA_PDEELEM_RATE, "1001", TOVA_E_INVAL},
        {"rate not a number", TOVA_PDEELEM_RATE, "fast", TOVA_E_OK},
        {"description has no rule", TOVA_PDEELEM_DESCRIPTION, std::string(2000, 'd'), TOVA_E_OK},
        {"empty", TOVA_PDEELEM_ETAG, "", TOVA_E_OK},
    };
    for (const Row& row : texts) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TDDFTree_AddTextElement(&tree, media, row.element, row.text.data(), int32_t(row.text.size())),
                  row.result);
    }
    // The count of element kinds lies one past the last of them, so it names no element.
    EXPECT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_COUNT, "x", 1), TOVA_E_INVAL);
    // Every length rule holds at its limit and breaks one byte past it.
    const struct {
        int32_t element;
        int32_t limit;
    } limits[] = {{TOVA_PDEELEM_TYPE, 64},      {TOVA_PDEELEM_SIZE, 16},     {TOVA_PDEELEM_OFFSET, 16},
                  {TOVA_PDEELEM_OBJECTURI, 1024}, {TOVA_PDEELEM_NAME, 128},  {TOVA_PDEELEM_CHECKSUM, 20},
                  {TOVA_PDEELEM_COMPLETE, 5},   {TOVA_PDEELEM_RATE, 5},      {TOVA_PDEELEM_LASTPAGE, 4},
                  {TOVA_PDEELEM_PAGE, 4},       {TOVA_PDEELEM_ROTATION, 3},  {TOVA_PDEELEM_NUMBER, 2},
                  {TOVA_PDEELEM_CLASS, 2},      {TOVA_PDEELEM_X, 10},        {TOVA_PDEELEM_Y, 10},
                  {TOVA_PDEELEM_ORIGIN, 11},    {TOVA_PDEELEM_LASTMODIFIED, 128}, {TOVA_PDEELEM_ETAG, 128},
                  {TOVA_PDEELEM_TITLE, 128},    {TOVA_PDEELEM_PARAMNAME, 128}, {TOVA_PDEELEM_VALUE, 128},
                  {TOVA_PDEELEM_VALUETYPE, 128}, {TOVA_PDEELEM_DATE, 128},   {TOVA_PDEELEM_RESPONSEMIMETYPE, 128},
                  {TOVA_PDEELEM_IF_UNMODIFIED_SINCE, 128}};
    for (const auto& row : limits) {
        SCOPED_TRACE(kDDFElements[row.element].fName);
        // One text serves both calls, so the length argument alone decides. Letters also do for
        // the number elements, since text that is no number is held to its length only.
        const std::string text(size_t(row.limit + 1), 'z');
        EXPECT_EQ(TDDFTree_AddTextElement(&tree, media, row.element, text.data(), row.limit), TOVA_E_OK);
        EXPECT_EQ(TDDFTree_AddTextElement(&tree, media, row.element, text.data(), row.limit + 1), TOVA_E_INVAL);
    }
    // Numbers are checked by range as well as by length: 100 has three digits where a record
    // number may have two, and 10000 has five where lastpage may have four. A rotation must be one
    // of the quarter turns, and x may be negative. A checksum of -1 is refused here although the
    // reader accepts it as the sign to skip the test.
    struct Number {
        int32_t element;
        int32_t value;
        int32_t result;
    } numbers[] = {
        {TOVA_PDEELEM_SIZE, 0, TOVA_E_OK},          {TOVA_PDEELEM_SIZE, -1, TOVA_E_INVAL},
        {TOVA_PDEELEM_CHECKSUM, -1, TOVA_E_INVAL},  {TOVA_PDEELEM_OFFSET, -5, TOVA_E_INVAL},
        {TOVA_PDEELEM_LASTPAGE, 0, TOVA_E_INVAL},   {TOVA_PDEELEM_PAGE, 1, TOVA_E_OK},
        {TOVA_PDEELEM_NUMBER, 0, TOVA_E_INVAL},     {TOVA_PDEELEM_NUMBER, 100, TOVA_E_INVAL},
        {TOVA_PDEELEM_RATE, 0, TOVA_E_INVAL},       {TOVA_PDEELEM_RATE, 1000, TOVA_E_OK},
        {TOVA_PDEELEM_CLASS, 0, TOVA_E_INVAL},      {TOVA_PDEELEM_ROTATION, 90, TOVA_E_OK},
        {TOVA_PDEELEM_ROTATION, 45, TOVA_E_INVAL},  {TOVA_PDEELEM_X, -3, TOVA_E_OK},
        {TOVA_PDEELEM_ROTATION, 180, TOVA_E_OK},    {TOVA_PDEELEM_ROTATION, 270, TOVA_E_OK},
        {TOVA_PDEELEM_SIZE, INT32_MAX, TOVA_E_OK},  {TOVA_PDEELEM_LASTPAGE, 10000, TOVA_E_INVAL},
    };
    // The trace names both element and value, because several elements come up in more than one
    // row.
    for (const Number& row : numbers) {
        SCOPED_TRACE(std::string(kDDFElements[row.element].fName) + " " + std::to_string(row.value));
        EXPECT_EQ(TDDFTree_AddNumberElement(&tree, media, row.element, row.value), row.result);
    }
    TDDFTree_Finalize(&tree);
}

TEST_F(DDFReaderTest, AWrittenDescriptorReadsBack)
{
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    const tova_pix media = TDDFTree_MediaElement(&tree);
    // The "&" in the address is there to be escaped: it must be written as "&amp;" and read back
    // as one character.
    const std::string name = "Range_Downlord", uri = "http://127.0.0.1:8080/f?a=1&b=2";
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_NAME, name.data(), int32_t(name.size())), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, media, TOVA_PDEELEM_SIZE, 5000), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_OBJECTURI, uri.data(), int32_t(uri.size())),
              TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_TYPE, "a/b", 3), TOVA_E_OK);
    const tova_pix extension = TDDFTree_ExtensionElement(&tree);
    // Computed over the plain address. The reader compares it after undoing the escape, so a sum
    // over the written form would not match.
    const int32_t sum = TDDF_Checksum(name.data(), int32_t(name.size()), uri.data(), int32_t(uri.size()), 5000);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, extension, TOVA_PDEELEM_CHECKSUM, sum), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, extension, TOVA_PDEELEM_OFFSET, 2500), TOVA_E_OK);
    // A header record has no value type: "ignored" must not turn up in the written text below.
    const TDDFParam header{1, "X-ETRESULT", 10, "OK", 2, "ignored", 7};
    tova_pix made = tova_pix_nil;
    ASSERT_EQ(TDDFTree_AddXHeaderRecord(&tree, &header, &made), TOVA_E_OK);
    EXPECT_EQ(TDDFTree_FindXHeaderRecord(&tree, 1), made);
    // There is no parameter yet, so the highest number is 0 and this one becomes 1. Its nil value
    // leaves the value element out altogether.
    const TDDFParam param{TDDFTree_HighestParamNumber(&tree) + 1, "p", 1, nullptr, 0, "int", 3};
    ASSERT_EQ(TDDFTree_AddParamRecord(&tree, &param, &made), TOVA_E_OK);
    EXPECT_EQ(TDDFTree_HighestParamNumber(&tree), 1);
    // Asking for a list that exists must return that list. A second one made here would also show
    // up in the text written next.
    EXPECT_EQ(TDDFTree_XHeaderList(&tree), TDDFTree_FindChildElement(&tree, media, TOVA_PDEELEM_XHEADERS));
    EXPECT_EQ(TDDFTree_ParamList(&tree), TDDFTree_FindChildElement(&tree, media, TOVA_PDEELEM_OBJECTPARAMINFOS));

    const std::string written = Written(&tree);
    // The lists stand in the order in which their first records were added, headers before
    // parameters.
    EXPECT_EQ(written, "<media><Name>Range_Downlord</Name><size>5000</size><objectURI>http://127.0.0.1:8080/f?a=1"
                       "&amp;b=2</objectURI><type>a/b</type><extension><checksum>" + std::to_string(sum) +
                       "</checksum><offset>2500</offset></extension><xheaders><xheader><number>1</number>"
                       "<paramname>X-ETRESULT</paramname><value>OK</value></xheader></xheaders><objectparaminfos>"
                       "<objectparaminfo><number>1</number><paramname>p</paramname><valuetype>int</valuetype>"
                       "</objectparaminfo></objectparaminfos></media>");
    TDDFTree read;
    ASSERT_TRUE(TDDFTree_Initialize(&read));
    ASSERT_EQ(TDDFTree_ReadDescriptor(&read, written.data(), int32_t(written.size()), false), TOVA_E_OK);
    // Compared as text, so order, escaping and numbers all have to survive the round trip.
    EXPECT_EQ(Written(&read), written);
    // A second read into the same tree holds the second descriptor only.
    ASSERT_EQ(TDDFTree_ReadDescriptor(&read, written.data(), int32_t(written.size()), false), TOVA_E_OK);
    EXPECT_EQ(Written(&read), written);
    TDDFTree_Finalize(&read);

    const TDDFParam bad{0, "p", 1, nullptr, 0, nullptr, 0};
    EXPECT_EQ(TDDFTree_AddParamRecord(&tree, &bad, &made), TOVA_E_INVAL);
    // The written descriptor merely serves as a long enough text; its first 129 bytes are one more
    // than a value may have.
    const TDDFParam long_value{2, "p", 1, written.data(), 129, nullptr, 0};
    EXPECT_EQ(TDDFTree_AddParamRecord(&tree, &long_value, &made), TOVA_E_INVAL);
    // It held parameter 1 from the successful call above, so nil here shows that a refusal resets
    // the output.
    EXPECT_EQ(made, tova_pix_nil);
    EXPECT_EQ(Written(&tree), written) << "a refused record leaves nothing behind";
    TDDFTree_Finalize(&tree);
}

TEST_F(DDFReaderTest, OutOfMemoryIsReportedAndLeavesNothingBehind)
{
    // Bookmark 2 has an x but no page. It is dropped and 3 closes up to 2, so the failing
    // allocations also meet the code that drops and renumbers.
    const std::string text = Descriptor("<bookmarks>" + Bookmark("1") + Bookmark("3") +
                                        Bookmark("2", "<x>1</x>") + "</bookmarks>");
    TDDFTree tree;
    // What a failed read leaves is freed with its tree.
    TovaFailEachAllocation(
        [&] {
            // Every attempt begins with a fresh tree. One whose initialization failed is not
            // finalized, one whose read failed is, and the successful one is kept for the checks
            // after the loop.
            if (!TDDFTree_Initialize(&tree))
                return false;
            const int32_t result = TDDFTree_ReadDescriptor(&tree, text.data(), int32_t(text.size()), false);
            // Running out of memory must not pass for an invalid descriptor, so -1 is not accepted
            // here.
            EXPECT_TRUE(result == TOVA_E_OK || result == TOVA_E_NOMEM) << result;
            if (result != TOVA_E_OK)
                TDDFTree_Finalize(&tree);
            return result == TOVA_E_OK;
        },
        [&] {});
    EXPECT_NE(Written(&tree).find("<number>2</number><page>1</page></bookmark></bookmarks>"), std::string::npos);
    // The parameter list is made before the text is taken for comparison, so what follows is about
    // the record alone and not about a new empty list.
    ASSERT_NE(TDDFTree_ParamList(&tree), tova_pix_nil);
    const std::string before = Written(&tree);
    const TDDFParam param{1, "p", 1, "v", 1, "t", 1};
    tova_pix made = tova_pix_nil;
    TovaFailEachAllocation([&] { return TDDFTree_AddParamRecord(&tree, &param, &made) == TOVA_E_OK; },
                           [&] {
                               // Checked after a failed attempt: no record is handed out, and a
                               // half-built one must not show in the written text.
                               EXPECT_EQ(made, tova_pix_nil);
                               EXPECT_EQ(Written(&tree), before);
                           });
    EXPECT_NE(made, tova_pix_nil);
    TDDFTree_Finalize(&tree);
}

TEST_F(DDFReaderTest, DeepAndHugeInputIsReadWithoutRecursion)
{
    // Deep enough that a reader or a clean-up calling itself once for each level would risk
    // running out of stack.
    constexpr int kDepth = 20000;
    std::string deep;
    for (int i = 0; i < kDepth; ++i)
        deep += "<x>";
    for (int i = 0; i < kDepth; ++i)
        deep += "</x>";
    // x is a known element, so all the levels are really opened and closed, unlike the q elements
    // below.
    EXPECT_EQ(ReadText(Descriptor(deep)).fResult, TOVA_E_OK);
    std::string skipped;
    for (int i = 0; i < kDepth; ++i)
        skipped += "<q>";
    for (int i = 0; i < kDepth; ++i)
        skipped += "</q>";
    // Skipping does not count levels of the same name. The outer q starts it, the inner ones are
    // passed over, the first close tag ends it, and the next one has nothing left to close. With
    // an inner element of another name, as in the vendor test above, the skip ends where it
    // should.
    EXPECT_EQ(ReadText(Descriptor(skipped)).fResult, -1) << "the first close tag ends the skip";
    // A text of 1 MiB passes because a description has no length rule.
    EXPECT_EQ(ReadText(Descriptor("<description>" + std::string(1 << 20, 'd') + "</description>")).fResult,
              TOVA_E_OK);
}

}  // namespace
