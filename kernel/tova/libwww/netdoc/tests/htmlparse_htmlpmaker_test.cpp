// HTML page maker on parsed pages, against a recording layout tree and
// recording page styles: the order of the style origins, list numbering, the
// text that is not laid out, the canvas background and the late defaults.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "htmlparse_support.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_style_enum_texts.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"

namespace {

// The layout tree as a list of what was appended.
struct RecordingLayout {
    // Used to turn an element handle into its name. Like fStore it is borrowed: the fixture's
    // SetUp points both at its own members before the maker can call a hook.
    HTMLParseHarness* fPage = nullptr;
    TElementStyleStore* fStore = nullptr;
    std::vector<std::string> fLog;
    // Keyed by layout handle. Handles are dealt in rising order, so walking the map gives the
    // order in which the boxes were appended. Each entry made by Keep owns one reference in
    // fStore, which Release gives back.
    std::map<tova_pix, TElementStyleRef> fStyles;
    // Release does not clear this map. A test that makes a second page and looks an element up by
    // name clears it first; otherwise the name leads to a handle of the earlier page, whose style
    // is gone. A test that leaves it alone counts nth over the pages together.
    std::map<tova_pix, std::string> fNames;
    // Runs on from page to page, so a handle is not used twice within a test. Text takes handles
    // from here too, but gets no entry in fStyles or fNames.
    tova_pix fNext = 1;
    uint32_t fBodyFlags = 0;
    TElementStyleRef fCanvas = 0;

    // The dump of an item begins with its name and goes on with a parenthesis, so the text before
    // the first one is the name. With no parenthesis, find answers npos and substr keeps the whole
    // text.
    std::string Name(tova_pix element)
    {
        std::string dump = fPage->DumpItem(element, false);
        return dump.substr(0, dump.find('('));
    }
    // The recording takes its own reference, so the style can still be read after page making has
    // ended. The count is taken once, through Assign into an empty ref; putting kept into the map
    // afterwards is a plain copy and counts nothing.
    tova_pix Keep(tova_pix element, TElementStyleRef style)
    {
        const tova_pix layout = fNext++;
        TElementStyleRef kept = 0;
        (void)TElementStyleRef_Assign(&kept, &style, fStore);
        fStyles[layout] = kept;
        fNames[layout] = Name(element);
        return layout;
    }
    // Has to run before the store is finalized, and before a new page when the test looks styles
    // up by name again. It can run with nothing laid out, as the loops over rows do in their first
    // round. The log, the names, fNext and fBodyFlags stay as they are.
    void Release()
    {
        for (auto& entry : fStyles)
            TElementStyleRef_Release(&entry.second, fStore);
        TElementStyleRef_Release(&fCanvas, fStore);
        fStyles.clear();
    }
};

RecordingLayout* Rec(void* user) { return static_cast<RecordingLayout*>(user); }

// The parent handle is not recorded, so the log shows the order in which boxes were appended and
// not how they nest.
tova_bool AppendBox(void* user, tova_pix, tova_pix element, TElementStyleRef style, tova_pix* out)
{
    *out = Rec(user)->Keep(element, style);
    Rec(user)->fLog.push_back(Rec(user)->fNames[*out]);
    return tova_true;
}

// The body brings two styles. Its own goes into the map under its handle like that of a box, while
// the canvas style is kept apart in fCanvas, where Assign replaces the one of an earlier page.
tova_bool AppendBody(void* user, tova_pix element, TElementStyleRef canvas, TElementStyleRef body, tova_pix* out)
{
    *out = Rec(user)->Keep(element, body);
    (void)TElementStyleRef_Assign(&Rec(user)->fCanvas, &canvas, Rec(user)->fStore);
    Rec(user)->fLog.push_back("body");
    return tova_true;
}

// Logs the number in place of the element's name. A list item that arrives as an ordinary box is
// logged as a bare "li", so the two ways can be told apart in the log.
tova_bool AppendListItem(void* user, tova_pix, tova_pix element, TElementStyleRef style, int32_t number, tova_pix* out)
{
    *out = Rec(user)->Keep(element, style);
    Rec(user)->fLog.push_back("li " + std::to_string(number));
    return tova_true;
}

// Text comes as a range of the outline's content and not as a string. The bytes are copied into
// the log while the content is locked, because the pointer may be used only between the lock and
// the unlock.
tova_bool AppendText(void* user, tova_pix, uint32_t, int32_t offset, int32_t length, tova_pix* out)
{
    TPageOutline* outline = &Rec(user)->fPage->Doc()->fOutline;
    const char* base = TPageOutline_LockContent(outline);
    Rec(user)->fLog.push_back("\"" + std::string(base + offset, size_t(length)) + "\"");
    TPageOutline_UnlockContent(outline);
    *out = Rec(user)->fNext++;
    return tova_true;
}

// The table of hooks built in SetUp leaves this one out, and only the last test puts it in. In the
// other tests tables, cells and columns reach the recording as boxes, which is why their styles
// can be looked up there as well.
tova_bool AppendTablePart(void* user, tova_pix, tova_pix element, TElementStyleRef style, const int32_t* words,
                          int32_t count, tova_pix* out)
{
    *out = Rec(user)->Keep(element, style);
    std::string entry = "part " + Rec(user)->fNames[*out];
    for (int32_t i = 0; i < count; ++i) entry += " " + std::to_string(words[i]);
    Rec(user)->fLog.push_back(entry);
    return tova_true;
}
// Takes the layout handle given out when the cell was appended, so the cell's name can be found
// again in fNames.
void SetCellContent(void* user, tova_pix layout, uint32_t flags)
{
    Rec(user)->fLog.push_back("content " + Rec(user)->fNames[layout] + " " + std::to_string(flags));
}

tova_bool CloseElement(void*, tova_pix) { return tova_true; }
void SetBodyBoxFlags(void* user, tova_pix, uint32_t flags) { Rec(user)->fBodyFlags = flags; }
// Hands out the recording's own ref without counting a new one. For a handle with no style, such
// as that of a text, the map adds an entry of 0 and that is the answer.
TElementStyleRef StyleOf(void* user, tova_pix layout) { return Rec(user)->fStyles[layout]; }

// The page's styles: each call is logged with the writer's origin; element
// defaults give some elements a background colour.
struct RecordingStyles {
    std::vector<std::string> fLog;
    std::vector<std::string> fBackgrounds;  // element names whose defaults set a background colour
    // Written in the call for the levels that start at 2, which comes after the presentational
    // attributes.
    bool fAuthorPadding = false;            // the author sheet gives every element padding-left 10 px
    int32_t fImageAt = -1;                  // the author sheet gives every element a lone image at this % (thousandths)
    bool fImageAtWhole = false;             // fImageAt is in whole percent instead
    // The test that sets this owns the reference and gives it back at its end; the recording does
    // no counting of its own.
    TFixedString fImage = tova_handle_nil;
    HTMLParseHarness* fPage = nullptr;
};

RecordingStyles* Styles(void* user) { return static_cast<RecordingStyles*>(user); }

// The maker has set the writer's origin before the call, so the logged number shows in which phase
// the call came. The only thing written here is the background colour for the names listed in
// fBackgrounds, so the other defaults the tests read back come from the maker itself.
tova_bool Defaults(void* user, THTMLPageMaker*, tova_pix element, TStyleWriter* writer)
{
    Styles(user)->fLog.push_back("defaults " + std::to_string(writer->fOrigin));
    std::string name = Styles(user)->fPage->DumpItem(element, false);
    name = name.substr(0, name.find('('));
    for (const std::string& with : Styles(user)->fBackgrounds)
        if (with == name)
            TStyleWriter_SetColor(writer, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x6495ED);
    return tova_true;
}

// Logs and writes nothing. Values that later tests find with the presentation origin were
// therefore written by the maker from the element's attributes, and not by this hook.
tova_bool Attributes(void* user, THTMLPageMaker*, tova_pix, TStyleWriter* writer)
{
    Styles(user)->fLog.push_back("attributes " + std::to_string(writer->fOrigin));
    return tova_true;
}

tova_bool ByLevel(void* user, TStyleWriter* writer, uint32_t, int32_t low, int32_t high)
{
    Styles(user)->fLog.push_back("levels " + std::to_string(low) + "-" + std::to_string(high));
    // The range starting at 2 stands for the author sheet here. While the page's sheets are
    // pending the maker asks for 64-64 and 113-113 instead, so neither the padding nor the image
    // is written then.
    if (Styles(user)->fAuthorPadding && low == 2)
        TStyleWriter_SetInteger(writer, TOVA_STYLE_NAME_PADDING_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 10);
    if (Styles(user)->fImageAt >= 0 && low == 2) {
        TStyleWriter_SetURL(writer, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, TOVA_STYLE_ENUM_ANON, Styles(user)->fImage);
        TStyleWriter_SetEnum(writer, TOVA_STYLE_NAME_BACKGROUND_REPEAT, 0, TOVA_STYLE_ENUM_NONE - 1);  // no_repeat
        // With the float bit a percentage is in thousandths, without it in whole percent: 80000
        // with the bit is 80%, and 51 without it is 51%. The pair puts fImageAt across and 0 down,
        // both in the same unit.
        const int32_t percent =
            TOVA_STYLE_UNIT_PERCENT | (Styles(user)->fImageAtWhole ? 0 : TOVA_STYLE_SCALARPAIR_FLOAT);
        TStyleWriter_SetPair(writer, TOVA_STYLE_NAME_BACKGROUND_POSITION, 0, TOVA_STYLE_ENUM_ANON,
                             Styles(user)->fImageAt, 0, percent, percent);
    }
    return tova_true;
}

class HTMLPageMakerTest : public HTMLParseTest {
protected:
    void SetUp() override
    {
        // The parsing fixture is set up first because the rest builds on its page. The ops tables
        // hold the addresses of fRecording and fStyleLog, members that live as long as the test,
        // and they are filled by position, so the hooks must stand in the order of the fields.
        HTMLParseTest::SetUp();
        ASSERT_TRUE(ElementStyle_InitializeStore(&fStore, nullptr, nullptr));
        HTMLPageMaker_Initialize(&fClass, nullptr);
        fRecording.fPage = &fPage;
        fRecording.fStore = &fStore;
        fStyleLog.fPage = &fPage;
        fLayout = THTMLLayoutOps{&fRecording, AppendBox, AppendBody, AppendListItem, AppendText, CloseElement,
                                 SetBodyBoxFlags, StyleOf};
        fStyles = THTMLStyleOps{&fStyleLog, Defaults, Attributes, ByLevel, nullptr, nullptr, tova_false};
    }
    void TearDown() override
    {
        // The recorded refs, the maker's strings and the page go before the store is finalized,
        // because Release hands its references back to that store.
        fRecording.Release();
        THTMLPageMaker_ReleaseStrings(&fMaker);
        fPage.Clear();
        ElementStyle_FinalizeStore(&fStore);
        TovaTankTest::TearDown();
    }
    // Parses the page and makes it; the answer of the last progress step.
    int32_t Make(const std::string& html)
    {
        // Nothing of the recording is reset here: log, names and styles of a further page are
        // added to those already there, and a test that wants a fresh start clears them before the
        // call.
        HTMLParseOptions options;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        options.fOptionWords[1] = fPageFlags;
        EXPECT_TRUE(fPage.Parse(html, options));
        // The old maker's strings are given back before the assignment overwrites it, since
        // afterwards nothing would know of them. On the first call the maker is still zeroed and
        // has none to give back.
        THTMLPageMaker_ReleaseStrings(&fMaker);
        fMaker = THTMLPageMaker{};
        fMaker.fLayout = &fLayout;
        fMaker.fStyles = &fStyles;
        fMaker.fStore = &fStore;
        // A failed start answers -1, which cannot be mistaken for the 1 that the tests expect from
        // a finished page.
        if (!TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()))
            return -1;
        // A single step is made, so a test that expects 1 also demands that its page is finished
        // in one go.
        return ProgressPageMaker(&fMaker.fBase);
    }
    // The style of the nth element of that name that was laid out.
    TElementStyleRef StyleNamed(const std::string& name, int32_t nth = 0)
    {
        // nth is counted down only on entries whose name matches, because the comparison of names
        // comes first. With nth 1 the first match takes it to 0 and the second match is the
        // answer. A miss fails the test but still returns 0, so the caller goes on with an empty
        // ref.
        for (const auto& entry : fRecording.fNames)
            if (entry.second == name && nth-- == 0)
                return fRecording.fStyles[entry.first];
        ADD_FAILURE() << "no " << name;
        return 0;
    }
    // The initial values are what an absent property reads as: no enum, no unit and a value of 0.
    // Some tests compare fValue with 0 for a property that must not be there and rely on this.
    struct Value {
        bool fFound = false;
        int32_t fEnum = -1, fValue = 0, fUnit = -1;
        uint8_t fOrigin = 0;
        bool fLocked = false;
    };
    // Copies plain numbers out of the style, so the answer stays good after the ref is released.
    // The origin sits in the low-level flag byte of the tuple beside other bits and has to be
    // masked out; the final bit tells whether the value is locked.
    Value Read(TElementStyleRef ref, int32_t name)
    {
        Value v;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &fStore);
        if (const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, name)) {
            v.fFound = true;
            (void)TStyleReader_GetValue(&reader, name, &v.fEnum, &v.fValue, &v.fUnit);
            v.fOrigin = tuple->fFlag & TOVA_STYLE_ORIGINMASK;
            v.fLocked = (tuple->fFlag & TOVA_STYLE_FLAG_FINAL) != 0;
        }
        TStyleReader_Close(&reader);
        return v;
    }
    // Picks the entries that begin with the prefix, in log order. The space in "li " matters, as
    // it leaves out the bare "li" of an item laid out as a box. A lone quote mark picks the texts.
    std::vector<std::string> Laid(const char* prefix)
    {
        std::vector<std::string> out;
        for (const std::string& entry : fRecording.fLog)
            if (entry.rfind(prefix, 0) == 0)
                out.push_back(entry);
        return out;
    }
    uint32_t fPageFlags = 0;  // the pane's second option word for the pages made
    TElementStyleStore fStore{};
    THTMLPageMakerClass fClass{};
    THTMLPageMaker fMaker{};
    RecordingLayout fRecording;
    RecordingStyles fStyleLog;
    THTMLLayoutOps fLayout;
    THTMLStyleOps fStyles;
};

TEST_F(HTMLPageMakerTest, StylesAreWrittenInOriginOrder)
{
    ASSERT_EQ(Make("<p>x"), 1);
    // Making the page has already logged the calls for its elements. The log is emptied so that it
    // holds just the calls for the one style built next.
    fStyleLog.fLog.clear();
    const tova_pix p = TTree_FirstChild(&fPage.Doc()->fOutline.fTree, TPageOutline_BodyElement(&fPage.Doc()->fOutline));
    TElementStyleRef ref = 0;
    // The caller owns the ref it gets and releases it. The order in the log is what decides the
    // cascade: the element's defaults, the lowest sheet levels, the presentational attributes,
    // then the remaining levels.
    ASSERT_TRUE(TPageMaker_BuildElementStyle(&fMaker, p, 0, &ref));
    TElementStyleRef_Release(&ref, &fStore);
    EXPECT_EQ(fStyleLog.fLog,
              std::vector<std::string>({"defaults 32", "levels 0-1", "attributes 96", "levels 2-113"}));
    // While the page's own sheets load, the important declarations of the
    // default and the user sheet are asked for by their own levels.
    fStyleLog.fLog.clear();
    // The maker holds a pointer to fStyles and not a copy, so the change works on the maker
    // already there without making the page again.
    fStyles.fStylesPending = tova_true;
    ASSERT_TRUE(TPageMaker_BuildElementStyle(&fMaker, p, 0, &ref));
    TElementStyleRef_Release(&ref, &fStore);
    EXPECT_EQ(fStyleLog.fLog, std::vector<std::string>(
                                  {"defaults 32", "levels 0-1", "attributes 96", "levels 64-64", "levels 113-113"}));
}

TEST_F(HTMLPageMakerTest, ListItemsAreNumberedFromTheListsStartAndTheirValues)
{
    // Traced: start=5 numbers a as 5, value=10 makes b 10, and c counts on to 11. The values -3
    // and x are not taken, so d and e simply count on to 12 and 13. The ul starts its own count at
    // 1.
    ASSERT_EQ(Make("<ol start=5><li>a<li value=10>b<li>c<li value=-3>d<li value=x>e</ol><ul><li>u</ul><li>z"), 1);
    EXPECT_EQ(Laid("li "), std::vector<std::string>({"li 5", "li 10", "li 11", "li 12", "li 13", "li 1"}));
    // A list item outside any list is an ordinary box.
    EXPECT_EQ(fRecording.fLog.back(), "\"z\"");
    EXPECT_EQ(fRecording.fLog[fRecording.fLog.size() - 2], "li");
}

TEST_F(HTMLPageMakerTest, TitleScriptAndTextAfterTheBodyAreNotLaidOut)
{
    ASSERT_EQ(Make("<html><head><title>T</title></head><body>x<script>s</script>y<title>t2</title>z</body></html>"),
              1);
    EXPECT_EQ(Laid("\""), std::vector<std::string>({"\"x\"", "\"y\"", "\"z\""}));
    // Text after the body's end, as a tree built by scripts can have it.
    TPageOutline* outline = &fPage.Doc()->fOutline;
    // The parser has no part in this: the text is added to the finished tree as a child of html,
    // behind the body. Setting the maker's state back then lays the same document out again
    // without parsing. The log is cleared first, or the texts of the first pass would be listed
    // twice.
    const tova_pix html = TPageOutline_HTMLElement(outline);
    ASSERT_NE(TPageOutline_AddText(outline, html, "late", 4, 0, 1000), tova_pix_nil);
    fRecording.Release();
    fRecording.fLog.clear();
    THTMLPageMaker_InitState(&fMaker, &fMaker.fPrimaryState);
    (void)ProgressPageMaker(&fMaker.fBase);
    EXPECT_EQ(Laid("\""), std::vector<std::string>({"\"x\"", "\"y\"", "\"z\""}));
}

TEST_F(HTMLPageMakerTest, TheBodysBackgroundGoesToTheCanvasWhenHtmlHasNone)
{
    // Only the body gets a colour, so the canvas must carry that colour and the flag must say it
    // came from the body. In the second half html has one of its own and the flag is gone.
    fStyleLog.fBackgrounds = {"body"};
    ASSERT_EQ(Make("<body>x"), 1);
    EXPECT_EQ(fRecording.fBodyFlags, TOVA_BODYBOX_BACKGROUND_FROM_BODY);
    TStyleReader canvas;
    TStyleReader_Open(&canvas, &fRecording.fCanvas, &fStore);
    EXPECT_EQ(TStyleReader_BackgroundColor(&canvas), 0x6495EDu);
    TStyleReader_Close(&canvas);

    fRecording.Release();
    fStyleLog.fBackgrounds = {"body", "html"};
    ASSERT_EQ(Make("<body>x"), 1);
    // Release leaves fBodyFlags as the first page set it, so a 0 here shows that the maker
    // reported the flags anew for the second page.
    EXPECT_EQ(fRecording.fBodyFlags, 0u);
}

TEST_F(HTMLPageMakerTest, ListsGetTheirIndentUnlessAStyleGaveOne)
{
    ASSERT_EQ(Make("<ol><li>a</ol><dd>d</dd><table><td>c</table>"), 1);
    // Finds the first element of that name, like StyleNamed, but answers a miss with an empty ref
    // and no failure of its own.
    auto style_of = [&](const char* name) {
        for (const auto& entry : fRecording.fNames)
            if (entry.second == name)
                return fRecording.fStyles[entry.first];
        return TElementStyleRef(0);
    };
    struct Row {
        const char* fElement;
        int32_t fName;
        int32_t fValue;
    };
    // The list is indented by padding and the dd by margin. The opposite property is written as 0
    // in both cases, so a tuple must be there for it too. The code origin marks these as values
    // filled in late, after the sheets had their say.
    const Row rows[] = {{"ol", TOVA_STYLE_NAME_PADDING_LEFT, 40},
                        {"ol", TOVA_STYLE_NAME_MARGIN_LEFT, 0},
                        {"dd", TOVA_STYLE_NAME_MARGIN_LEFT, 40},
                        {"dd", TOVA_STYLE_NAME_PADDING_LEFT, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fElement) + " " + std::to_string(row.fName));
        TElementStyleRef ref = style_of(row.fElement);
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &fStore);
        const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, row.fName);
        ASSERT_NE(tuple, nullptr);
        EXPECT_EQ(tuple->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_CODE);
        int32_t value = -1, unit = -1;
        EXPECT_TRUE(TStyleReader_GetWord(&reader, row.fName, &value, &unit));
        EXPECT_EQ(value, row.fValue);
        TStyleReader_Close(&reader);
    }
    TElementStyleRef table = style_of("table");
    TStyleReader reader;
    TStyleReader_Open(&reader, &table, &fStore);
    int32_t align = -1;
    EXPECT_TRUE(TStyleReader_FindEnum(&reader, TOVA_STYLE_NAME_TEXT_ALIGN, &align));
    EXPECT_EQ(align, TOVA_STYLE_ENUM_LEFT);
    TStyleReader_Close(&reader);

    // A padding the author gave stays.
    fRecording.Release();
    // Without this the lookup would find the first page's ol, whose style was released a line
    // earlier.
    fRecording.fNames.clear();
    fStyleLog.fAuthorPadding = true;
    ASSERT_EQ(Make("<ol><li>a</ol>"), 1);
    TElementStyleRef ol = style_of("ol");
    TStyleReader_Open(&reader, &ol, &fStore);
    int32_t padding = -1, unit = -1;
    EXPECT_TRUE(TStyleReader_GetWord(&reader, TOVA_STYLE_NAME_PADDING_LEFT, &padding, &unit));
    // The author's 10 px stand, and the late 40 px are not written over them.
    EXPECT_EQ(padding, 10);
    TStyleReader_Close(&reader);
}

// ---- Default styles and presentational attributes ---------------------------------------------

// Style enums by their place in the store's list.
int32_t EnumNamed(const char* name)
{
    // The position in the list is the enum's value. The loop takes in the undefined entry as well,
    // and a text that is not in the list gives -1.
    for (int32_t i = 0; i <= TOVA_STYLE_ENUM_UNDEFINED; ++i)
        if (std::string(cTova_StyleEnumTexts[i]) == name)
            return i;
    return -1;
}
const int32_t E_NOWRAP = EnumNamed("nowrap");
const int32_t E_UPPER_ALPHA = EnumNamed("upper_alpha");

// Put before a page to take it out of layout mode A, the mode a page without a doctype gets.
const std::string kStandards = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">";

TEST_F(HTMLPageMakerTest, FontSizesAreSizeStepsFromTheBaseFont)
{
    struct Row {
        const char* fPage;
        int32_t fStep;  // INT32_MIN: no font-size written
    };
    // A size from 0 to 7 is written as size minus 8: size 4 gives -4. A relative size adds to the
    // base, 3 when none is named, so +2 gives 5 and -3. The base is limited before the sum:
    // basefont 12 counts as 7, and 7-1=6 gives -2, where limiting the sum alone would give -1. A
    // sum below 0 counts as 0, hence -8, and one above 7 counts as 7.
    const Row rows[] = {
        {"<body><basefont size=5><font size=+2>x</font>", -1},
        {"<font size=+2>x</font>", -3},
        {"<body><basefont size=12><font size=-1>x</font>", -2},
        {"<body><basefont size=0><font size=-3>x</font>", -8},
        {"<font size=0>x</font>", -8},
        {"<font size=9>x</font>", -1},
        {"<font size=+99999999999>x</font>", -1},
        {"<font size=4>x</font>", -4},
        {"<font size=big>x</font>", INT32_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fPage);
        fRecording.Release();
        fRecording.fNames.clear();
        ASSERT_EQ(Make(row.fPage), 1);
        const Value size = Read(StyleNamed("font"), TOVA_STYLE_NAME_FONT_SIZE);
        // A size that is no number leaves the property out altogether; it does not fall back to
        // the base size.
        if (row.fStep == INT32_MIN) {
            EXPECT_FALSE(size.fFound);
            continue;
        }
        EXPECT_EQ(size.fValue, row.fStep);
        EXPECT_EQ(size.fUnit, TOVA_STYLE_UNIT_PX);
        EXPECT_EQ(size.fOrigin, TOVA_STYLE_ORIGIN_PRESENTATION);
    }
}

// Generated pages load elements with handlers and ids: what comes after them still counts.
TEST_F(HTMLPageMakerTest, APresentationalAttributeAfterManyOthersIsStillRead)
{
    // The loop puts 34 attributes in front of size and color. Reading that stopped after some
    // fixed number of attributes would miss the two that matter, and the font would come out
    // without a step of -1 and without its red.
    std::string page = "<font";
    for (const char* name : {"id", "class", "title", "lang", "dir", "onclick", "ondblclick", "onmousedown",
                             "onmouseup", "onmouseover", "onmousemove", "onmouseout", "onkeypress", "onkeydown",
                             "onkeyup", "onfocus", "onblur", "onload", "onunload", "onabort", "onerror", "onchange",
                             "onselect", "onsubmit", "onreset", "oncontextmenu", "onmousewheel", "accesskey",
                             "tabindex", "name", "align", "valign", "hidden", "label"})
        page += std::string(" ") + name + "=v";
    page += " size=7 color=#FF0000>x</font>";
    ASSERT_EQ(Make(page.c_str()), 1);
    const TElementStyleRef font = StyleNamed("font");
    EXPECT_EQ(Read(font, TOVA_STYLE_NAME_FONT_SIZE).fValue, -1);
    const Value color = Read(font, TOVA_STYLE_NAME_COLOR);
    EXPECT_TRUE(color.fFound);
    EXPECT_EQ(uint32_t(color.fValue), 0xFF0000u);
}

// A snippet card's tables show the card's ground through them; a page's do not.
TEST_F(HTMLPageMakerTest, TablesOfACardInheritTheirBackground)
{
    // Of the three kinds of pane only kind 1 is a card. The kinds on both sides of it show that
    // the test is for that very value and not for anything that isn't 0.
    for (const int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        fRecording.Release();
        fRecording.fNames.clear();
        fPage.Pane()->fKindWord = kind;
        ASSERT_EQ(Make("<table><td>x</table>"), 1);
        const Value background = Read(StyleNamed("table"), TOVA_STYLE_NAME_BACKGROUND_COLOR);
        EXPECT_EQ(background.fFound, kind == 1);
        if (kind == 1) {
            EXPECT_EQ(background.fEnum, TOVA_STYLE_ENUM_INHERIT);
            EXPECT_EQ(background.fOrigin, TOVA_STYLE_ORIGIN_DEFAULT);
        }
    }
    fPage.Pane()->fKindWord = 0;
}

TEST_F(HTMLPageMakerTest, TableFrameSidesWithoutABorder)
{
    ASSERT_EQ(Make("<table frame=hsides><td>x</table>"), 1);
    const TElementStyleRef table = StyleNamed("table");
    struct Row {
        int32_t fWidth, fStyle, fPixels, fKind;
    };
    // The kind of line is read from the top side and then demanded of the bottom side too. The
    // test thus fixes that both have a visible line of the same kind, without naming the kind.
    const int32_t outset = Read(table, TOVA_STYLE_NAME_BORDER_TOP_STYLE).fEnum;
    EXPECT_NE(outset, TOVA_STYLE_ENUM_NONE);
    const Row rows[] = {
        {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_TOP_STYLE, 1, outset},
        {TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, 1, outset},
        {TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, 0, TOVA_STYLE_ENUM_NONE},
        {TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, 0, TOVA_STYLE_ENUM_NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fWidth);
        EXPECT_EQ(Read(table, row.fWidth).fValue, row.fPixels);
        EXPECT_EQ(Read(table, row.fStyle).fEnum, row.fKind);
    }
}

TEST_F(HTMLPageMakerTest, HeadingsUseSizeStepsOnlyInLayoutModeA)
{
    // In this mode sizes are in thousandths of an em, so 1000 is 1 em, the size of the surrounding
    // text. Without the doctype the same h4 gets -5 instead, a size step as in the font test,
    // where -5 stands for size 3.
    ASSERT_EQ(Make(kStandards + "<h4>x</h4><h1>y</h1>"), 1);
    const Value h4 = Read(StyleNamed("h4"), TOVA_STYLE_NAME_FONT_SIZE);
    EXPECT_EQ(h4.fValue, 1000);
    EXPECT_EQ(h4.fUnit, TOVA_STYLE_UNIT_EM);
    EXPECT_EQ(h4.fOrigin, TOVA_STYLE_ORIGIN_DEFAULT);
    EXPECT_GT(Read(StyleNamed("h1"), TOVA_STYLE_NAME_FONT_SIZE).fValue, 1000);
    EXPECT_EQ(Read(StyleNamed("h4"), TOVA_STYLE_NAME_FONT_WEIGHT).fFound, true);

    fRecording.Release();
    fRecording.fNames.clear();
    ASSERT_EQ(Make("<h4>x</h4>"), 1);
    const Value quirks = Read(StyleNamed("h4"), TOVA_STYLE_NAME_FONT_SIZE);
    EXPECT_EQ(quirks.fValue, -5);
    EXPECT_EQ(quirks.fUnit, TOVA_STYLE_UNIT_PX);
    EXPECT_EQ(Read(StyleNamed("h4"), TOVA_STYLE_NAME_MARGIN_TOP).fValue, 19);
}

TEST_F(HTMLPageMakerTest, ListBulletsAndMarginsFollowTheNesting)
{
    // The depth of ul inside ul picks disc, circle and square, and only the outermost list has
    // margins. The fourth ul stands in a dl: that does not count for the bullet, which is disc
    // again, but it does take the margins away.
    ASSERT_EQ(Make("<ul><li>a<ul><li>b<ul><li>c</ul></ul></ul><ol><li>d</ol><dl><dd><ul><li>e</ul></dl>"), 1);
    struct Row {
        const char* fName;
        int32_t fNth;
        int32_t fType;
        bool fMargins;
    };
    const Row rows[] = {
        {"ul", 0, TOVA_STYLE_ENUM_DISC, true},    {"ul", 1, TOVA_STYLE_ENUM_CIRCLE, false},
        {"ul", 2, TOVA_STYLE_ENUM_SQUARE, false}, {"ol", 0, TOVA_STYLE_ENUM_DECIMAL, true},
        {"ul", 3, TOVA_STYLE_ENUM_DISC, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fName) + std::to_string(row.fNth));
        const TElementStyleRef list = StyleNamed(row.fName, row.fNth);
        EXPECT_EQ(Read(list, TOVA_STYLE_NAME_LIST_STYLE_TYPE).fEnum, row.fType);
        EXPECT_EQ(Read(list, TOVA_STYLE_NAME_MARGIN_TOP).fFound, row.fMargins);
    }
}

TEST_F(HTMLPageMakerTest, LockedAndWeakDefaults)
{
    ASSERT_EQ(Make("<table><tr><th>h</th></tr></table>"), 1);
    const Value align = Read(StyleNamed("th"), TOVA_STYLE_NAME_TEXT_ALIGN);
    EXPECT_EQ(align.fOrigin, TOVA_STYLE_ORIGIN_WEAK_DEFAULT);
    EXPECT_EQ(Read(StyleNamed("th"), TOVA_STYLE_NAME_FONT_WEIGHT).fOrigin, TOVA_STYLE_ORIGIN_DEFAULT);
    // The html element's display cannot be changed by a sheet.
    TElementStyleRef html = 0;
    // The lookup by name reaches just what was laid out through the recording, so the html
    // element's style is built directly. The ref is released before the checks, which work on the
    // copied values.
    ASSERT_TRUE(TPageMaker_BuildElementStyle(&fMaker, TPageOutline_HTMLElement(&fPage.Doc()->fOutline), 0, &html));
    const Value display = Read(html, TOVA_STYLE_NAME_DISPLAY);
    TElementStyleRef_Release(&html, &fStore);
    EXPECT_TRUE(display.fLocked);
    EXPECT_EQ(display.fEnum, TOVA_STYLE_ENUM_BLOCK);
}

TEST_F(HTMLPageMakerTest, AttributesOfTablePartsFramesAndControls)
{
    // Tells which field of the read value is compared: the enum, or the number. Units are not
    // compared in this table.
    enum Kind { kEnum, kWord, kAbsent };
    struct Row {
        const char* fName;
        const char* fPage;
        const char* fElement;
        int32_t fNth;
        int32_t fStyle;
        Kind fKind;
        int32_t fExpected;
    };
    // The numbers follow the units the styles use: 50.25% becomes 50250 thousandths of a percent,
    // border without digits counts as 1 pixel, and cellpadding=5 shows up as the padding of the
    // td. A col with no width takes 30 from its colgroup, while one with the relative width 3*
    // gets none, not even the colgroup's.
    const Row rows[] = {
        {"caption at the bottom", "<table><caption align=bottom>c</caption><td>x</table>", "caption", 0,
         TOVA_STYLE_NAME_CAPTION_SIDE, kEnum, TOVA_STYLE_ENUM_BOTTOM},
        {"caption centred", "<table><caption align=middle>c</caption><td>x</table>", "caption", 0,
         TOVA_STYLE_NAME_TEXT_ALIGN, kEnum, TOVA_STYLE_ENUM_CENTER},
        {"a col takes its colgroup's width", "<table><colgroup width=30><col><col width=3*></colgroup><td>x</table>",
         "col", 0, TOVA_STYLE_NAME_WIDTH, kWord, 30},
        {"a relative col width is refused", "<table><colgroup width=30><col><col width=3*></colgroup><td>x</table>",
         "col", 1, TOVA_STYLE_NAME_WIDTH, kAbsent, 0},
        {"a cell width in percent", "<table><td width=50.25%>x</table>", "td", 0, TOVA_STYLE_NAME_WIDTH, kWord, 50250},
        {"a pixel width suppresses nowrap", "<table><td width=120 nowrap>x</table>", "td", 0,
         TOVA_STYLE_NAME_WHITE_SPACE, kAbsent, 0},
        {"nowrap without a pixel width", "<table><td nowrap>x</table>", "td", 0, TOVA_STYLE_NAME_WHITE_SPACE, kEnum,
         E_NOWRAP},
        {"cellpadding reaches the cells", "<table cellpadding=5><td>x</table>", "td", 0, TOVA_STYLE_NAME_PADDING_LEFT,
         kWord, 5},
        {"border without digits", "<table border><td>x</table>", "table", 0, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, kWord,
         1},
        {"a left iframe floats with a 3 px margin", "<iframe align=left frameborder=0></iframe>", "iframe", 0,
         TOVA_STYLE_NAME_MARGIN_RIGHT, kWord, 3},
        {"frameborder 0 draws no border", "<iframe frameborder=0></iframe>", "iframe", 0,
         TOVA_STYLE_NAME_BORDER_TOP_WIDTH, kAbsent, 0},
        {"a frameborder by default", "<iframe></iframe>", "iframe", 0, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, kWord, 1},
        {"submit buttons are centred", "<form><input type=submit></form>", "input", 0, TOVA_STYLE_NAME_TEXT_ALIGN,
         kEnum, TOVA_STYLE_ENUM_CENTER},
        {"a disabled button is grey", "<button disabled>b</button>", "button", 0, TOVA_STYLE_NAME_COLOR, kWord,
         0x848284},
        {"embed spaces", "<embed hspace=4>", "embed", 0, TOVA_STYLE_NAME_MARGIN_LEFT, kWord, 4},
        {"hr noshade alone is solid grey", "<hr noshade>", "hr", 0, TOVA_STYLE_NAME_BORDER_TOP_COLOR, kWord, 0xC0C0C0},
        {"hr left sets only margin-right", "<hr align=left>", "hr", 0, TOVA_STYLE_NAME_MARGIN_LEFT, kAbsent, 0},
        {"hr left keeps to the left", "<hr align=left>", "hr", 0, TOVA_STYLE_NAME_MARGIN_RIGHT, kEnum,
         TOVA_STYLE_ENUM_AUTO},
        {"hr right sets only margin-left", "<hr align=right>", "hr", 0, TOVA_STYLE_NAME_MARGIN_RIGHT, kAbsent, 0},
        {"hr without a side is centred", "<hr width=50%>", "hr", 0, TOVA_STYLE_NAME_MARGIN_LEFT, kEnum,
         TOVA_STYLE_ENUM_AUTO},
        {"hr of another align is centred", "<hr align=middle>", "hr", 0, TOVA_STYLE_NAME_MARGIN_RIGHT, kEnum,
         TOVA_STYLE_ENUM_AUTO},
        {"marquee loop 0 writes nothing", "<marquee loop=0>m</marquee>", "marquee", 0,
         TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, kAbsent, 0},
        {"list type A", "<ol type=A><li>a</ol>", "ol", 0, TOVA_STYLE_NAME_LIST_STYLE_TYPE, kEnum, E_UPPER_ALPHA},
        {"a fixed body background", "<body bgproperties=FIXED>b</body>", "body", 0,
         TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, kEnum, TOVA_STYLE_ENUM_FIXED},
        {"bgproperties of another word", "<body bgproperties=scroll>b</body>", "body", 0,
         TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, kAbsent, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fRecording.Release();
        fRecording.fNames.clear();
        ASSERT_EQ(Make(row.fPage), 1);
        const Value v = Read(StyleNamed(row.fElement, row.fNth), row.fStyle);
        if (row.fKind == kAbsent) {
            // Absent means that no attribute wrote the property. A default or a late value for it
            // may be there, and the row still passes.
            EXPECT_FALSE(v.fFound && v.fOrigin == TOVA_STYLE_ORIGIN_PRESENTATION);
            continue;
        }
        ASSERT_TRUE(v.fFound);
        EXPECT_EQ(row.fKind == kEnum ? v.fEnum : v.fValue, row.fExpected);
    }
}

TEST_F(HTMLPageMakerTest, AButtonElementLooksLikeAButton)
{
    // Both maximum-margin page flags: the button's maximum paddings too.
    fPageFlags = 0x6;
    // 0x6 joins the flag for the side maxima, 0x2, with the one for the top maxima, 0x4. Without
    // them the rows for the maximum paddings would have nothing to find.
    ASSERT_EQ(Make("<button>b</button>"), 1);
    fPageFlags = 0;
    const TElementStyleRef button = StyleNamed("button");
    struct Row {
        int32_t fStyle;
        bool fEnum;
        int32_t fExpected, fUnit;
    };
    const int32_t px = TOVA_STYLE_UNIT_PX, em = TOVA_STYLE_UNIT_EM;
    // A unit of -1 means that the row does not check it. Lengths in em are in thousandths, so the
    // side paddings are 1 em with a maximum of half an em, while those at top and bottom are whole
    // pixels. The font size of -6 is a size step and stands for size 2.
    const Row rows[] = {
        {TOVA_STYLE_NAME_DISPLAY, true, TOVA_STYLE_ENUM_INLINE_BLOCK, -1},
        {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, false, 2, px},
        {TOVA_STYLE_NAME_BORDER_LEFT_STYLE, true, EnumNamed("outset"), -1},
        {TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR, false, 0xC0C0C0, -1},
        {TOVA_STYLE_NAME_BACKGROUND_COLOR, false, 0xC6C3C6, -1},
        {TOVA_STYLE_NAME_PADDING_TOP, false, 2, px},
        {TOVA_STYLE_NAME_PADDING_BOTTOM, false, 2, px},
        {TOVA_STYLE_NAME_PADDING_LEFT, false, 1000, em},
        {TOVA_STYLE_NAME_PADDING_RIGHT, false, 1000, em},
        {TOVA_STYLE_NAME_TEXT_ALIGN, true, TOVA_STYLE_ENUM_CENTER, -1},
        {TOVA_STYLE_NAME_FONT_SIZE, false, -6, px},
        {TOVA_STYLE_NAME_FONT_WEIGHT, true, TOVA_STYLE_ENUM_400, -1},
        {TOVA_STYLE_NAME_OVERFLOW, true, TOVA_STYLE_ENUM_HIDDEN, -1},
        {TOVA_STYLE_NAME_X_MAX_PADDING_LEFT, false, 500, em},
        {TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT, false, 500, em},
        {TOVA_STYLE_NAME_X_MAX_PADDING_TOP, false, 2, px},
        {TOVA_STYLE_NAME_X_MAX_PADDING_BOTTOM, false, 2, px},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStyle);
        const Value v = Read(button, row.fStyle);
        ASSERT_TRUE(v.fFound);
        EXPECT_EQ(v.fOrigin, TOVA_STYLE_ORIGIN_DEFAULT);
        EXPECT_EQ(row.fEnum ? v.fEnum : v.fValue, row.fExpected);
        if (row.fUnit >= 0) {
            EXPECT_EQ(v.fUnit, row.fUnit);
        }
    }
}

// The page flags that show noembed and noframes content and ask for the
// maximum margins are the pane's second option word, the one its layout
// reads them from; the pane's state flags (started, an inline frame's own
// pane, a frameset) say nothing of them.
TEST_F(HTMLPageMakerTest, PageFlagsAreThePanesOptionsNotItsStateFlags)
{
    // These state bits have the same values as the option bits used below: 0x2 is also the option
    // for side maxima, 0x4 the one for top maxima and 0x10 the one that shows noembed. Taking the
    // flags from the wrong word would therefore turn the answer of the rows round.
    constexpr uint32_t kStarted = 0x2, kFrameset = 0x4, kInlineFrame = 0x10;
    struct Row {
        const char* fName;
        uint32_t fState, fOptions;
        const char* fPage;
        const char* fElement;
        int32_t fStyle;
        bool fWritten;
    } const rows[] = {
        {"an inline frame's page hides noembed", kStarted | kInlineFrame, 0, "<noembed>n</noembed>", "noembed",
         TOVA_STYLE_NAME_DISPLAY, true},
        {"the option shows it", kStarted, 0x10, "<noembed>n</noembed>", "noembed", TOVA_STYLE_NAME_DISPLAY, false},
        {"the option shows noframes", kStarted, 0x20, "<noframes>n</noframes>", "noframes", TOVA_STYLE_NAME_DISPLAY,
         false},
        {"a started pane has no side maxima", kStarted, 0, "<blockquote>q</blockquote>", "blockquote",
         TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, false},
        {"the option gives them", 0, 0x2, "<blockquote>q</blockquote>", "blockquote",
         TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, true},
        {"a frameset pane has no top maxima", kStarted | kFrameset, 0, "<p>p</p>", "p",
         TOVA_STYLE_NAME_X_MAX_MARGIN_TOP, false},
        {"the option gives them", 0, 0x4, "<p>p</p>", "p", TOVA_STYLE_NAME_X_MAX_MARGIN_TOP, true},
    };
    TBrowserPane* pane = fPage.Pane();
    // Kept so that the row's bits are added to what the fixture had set, and so that the pane can
    // be put back at the end.
    const uint32_t state = pane->fPage.fFlags;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fRecording.Release();
        fRecording.fNames.clear();
        pane->fPage.fFlags = state | row.fState;
        fPageFlags = row.fOptions;
        ASSERT_EQ(Make(std::string("<body>") + row.fPage), 1);
        const Value v = Read(StyleNamed(row.fElement), row.fStyle);
        // For noembed and noframes the property is a display written by the defaults, which is
        // there when the content is to be hidden. The elements are handed to the layout in both
        // cases, so their styles can be looked up.
        EXPECT_EQ(v.fFound && v.fOrigin == TOVA_STYLE_ORIGIN_DEFAULT, row.fWritten);
    }
    pane->fPage.fFlags = state;
    fPageFlags = 0;
}

TEST_F(HTMLPageMakerTest, TablesOfLayoutModeAStartTheirTextAfresh)
{
    // Without a doctype: mode A. A table inside big preformatted text keeps neither.
    ASSERT_EQ(Make("<pre><font size=7><table><td>a  b</table></font></pre>"), 1);
    const Value size = Read(StyleNamed("table"), TOVA_STYLE_NAME_FONT_SIZE);
    EXPECT_EQ(size.fOrigin, TOVA_STYLE_ORIGIN_DEFAULT);
    // Compared with the store's defaults and not with fixed numbers, so the test holds whatever
    // the store starts with. The surrounding size 7 and the preformatted white space must both
    // have been overridden.
    EXPECT_EQ(size.fValue, fStore.fDefaults.fFontSize);
    const Value space = Read(StyleNamed("table"), TOVA_STYLE_NAME_WHITE_SPACE);
    EXPECT_EQ(space.fOrigin, TOVA_STYLE_ORIGIN_DEFAULT);
    EXPECT_EQ(space.fEnum, fStore.fDefaults.fWhiteSpace);
    EXPECT_EQ(Read(StyleNamed("table"), TOVA_STYLE_NAME_EMPTY_CELLS).fEnum, EnumNamed("hide"));

    // With one the table inherits them.
    fRecording.Release();
    fRecording.fNames.clear();
    ASSERT_EQ(Make(kStandards + "<pre><table><td>a  b</table></pre>"), 1);
    EXPECT_NE(Read(StyleNamed("table"), TOVA_STYLE_NAME_WHITE_SPACE).fOrigin, TOVA_STYLE_ORIGIN_DEFAULT);
}

TEST_F(HTMLPageMakerTest, FamiliesStayAliveWithThePage)
{
    ASSERT_EQ(Make("<pre>x</pre><font face=Osaka>y</font>"), 1);
    struct Row {
        const char* fElement;
        const char* fFamily;
    };
    for (const Row& row : {Row{"pre", "monospace"}, Row{"font", "Osaka"}}) {
        SCOPED_TRACE(row.fElement);
        // The value of a family is the id of a counted string. It is read while the maker still
        // has its strings, since the next Make or the teardown gives them back; the comparison
        // goes by the characters.
        const Value family = Read(StyleNamed(row.fElement), TOVA_STYLE_NAME_FONT_FAMILY);
        ASSERT_TRUE(family.fFound);
        EXPECT_TRUE(TFixedString_IsEqualSS(TFixedString{uint32_t(family.fValue)}, row.fFamily,
                                           int32_t(strlen(row.fFamily))));
    }
}

TEST_F(HTMLPageMakerTest, NarrowScreensKeepTextClearOfALoneBackgroundImage)
{
    // This reference belongs to the test and is given back on its last line, after the last page
    // that used the image.
    fStyleLog.fImage = FixedString_NewCS("http://h/i.png");
    fPage.Pane()->fPage.fLayoutOptions = 0x2;
    const int32_t direction = fStore.fDefaults.fDirection;
    // Right of centre the padding goes right; else on the start side,
    // which a right-to-left page has on the right.
    // Centre itself is not right of it.
    struct Row {
        int32_t fAt;
        bool fWhole;
        int32_t fDirection;
        int32_t fSide;
    };
    // Above 50% the padding goes right: 80000 is 80%, and 51 in whole percent is above too.
    // Exactly 50% falls to the start side in both notations. In a right-to-left page both choices
    // end on the right, so 20% and 80% give the same side there. The amount is 2000 thousandths,
    // or 2 em.
    for (const Row& row : {Row{80000, false, TOVA_STYLE_ENUM_LTR, TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT},
                           Row{20000, false, TOVA_STYLE_ENUM_LTR, TOVA_STYLE_NAME_X_MAX_PADDING_LEFT},
                           Row{50000, false, TOVA_STYLE_ENUM_LTR, TOVA_STYLE_NAME_X_MAX_PADDING_LEFT},
                           Row{51, true, TOVA_STYLE_ENUM_LTR, TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT},
                           Row{50, true, TOVA_STYLE_ENUM_LTR, TOVA_STYLE_NAME_X_MAX_PADDING_LEFT},
                           Row{20000, false, TOVA_STYLE_ENUM_RTL, TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT},
                           Row{80000, false, TOVA_STYLE_ENUM_RTL, TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT}}) {
        SCOPED_TRACE(testing::Message() << row.fAt << (row.fWhole ? " whole" : "") << " direction " << row.fDirection);
        fRecording.Release();
        fRecording.fNames.clear();
        fStyleLog.fImageAt = row.fAt;
        fStyleLog.fImageAtWhole = row.fWhole;
        // The direction is taken from the store's defaults, so it has to be set before the page is
        // made. The old one is put back after the loop.
        fStore.fDefaults.fDirection = row.fDirection;
        ASSERT_EQ(Make("<div>x</div>"), 1);
        const Value padding = Read(StyleNamed("div"), row.fSide);
        ASSERT_TRUE(padding.fFound);
        EXPECT_EQ(padding.fValue, 2000);
        EXPECT_EQ(padding.fUnit, TOVA_STYLE_UNIT_EM);
    }
    fStore.fDefaults.fDirection = direction;
    fStyleLog.fImageAtWhole = false;
    fPage.Pane()->fPage.fLayoutOptions = 0;
    TFixedString_AddRefCount(fStyleLog.fImage, -1);
}

// A started pane's list items take the narrow screen's padding; the page
// flag of the maximum side margins leaves it out.
TEST_F(HTMLPageMakerTest, NarrowScreensPadTheListItemsOfAStartedPane)
{
    constexpr uint32_t kStarted = 0x2;
    TBrowserPane* pane = fPage.Pane();
    const uint32_t state = pane->fPage.fFlags;
    pane->fPage.fLayoutOptions = 0x2;
    // The state flag for a started pane is set in both rounds and has the same value, 0x2, as the
    // page flag. Only the page flag differs, so the padding must follow that one. In the second
    // round the value of 0 is what Read gives for an absent property.
    for (const uint32_t flags : {0u, 0x2u}) {
        SCOPED_TRACE(flags);
        fRecording.Release();
        fRecording.fNames.clear();
        pane->fPage.fFlags = state | kStarted;
        fPageFlags = flags;
        ASSERT_EQ(Make("<ul><li>a</ul>"), 1);
        const Value padding = Read(StyleNamed("li"), TOVA_STYLE_NAME_X_MAX_PADDING_LEFT);
        EXPECT_EQ(padding.fFound, flags == 0);
        EXPECT_EQ(padding.fValue, flags == 0 ? 2000 : 0);
    }
    pane->fPage.fFlags = state;
    pane->fPage.fLayoutOptions = 0;
    fPageFlags = 0;
}

TEST_F(HTMLPageMakerTest, RightToLeftPagesIndentAndAlignOnTheRight)
{
    // Set before the page is made and not put back, because gtest gives each test a new fixture
    // with a store of its own.
    fStore.fDefaults.fDirection = TOVA_STYLE_ENUM_RTL;
    ASSERT_EQ(Make("<ul><li>a</ul><table><td>c</table>"), 1);
    EXPECT_EQ(Read(StyleNamed("ul"), TOVA_STYLE_NAME_PADDING_RIGHT).fValue, 40);
    EXPECT_FALSE(Read(StyleNamed("ul"), TOVA_STYLE_NAME_PADDING_LEFT).fFound);
    EXPECT_EQ(Read(StyleNamed("table"), TOVA_STYLE_NAME_TEXT_ALIGN).fEnum, TOVA_STYLE_ENUM_RIGHT);
}

TEST_F(HTMLPageMakerTest, StopEndsPageMaking)
{
    // A stopped maker answers "done" and lays nothing out; one that goes on
    // lays the page out in the same step.
    struct Row {
        const char* name;
        bool stop;
        std::vector<std::string> laidOut;
    } rows[] = {
        {"stopped before the first step", true, {}},
        {"going on", false, {"body", "p", "\"x\""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The maker is put together here by hand and not with Make, because the stop has to come
        // after the maker is initialized and before its first step.
        HTMLParseOptions options;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        ASSERT_TRUE(fPage.Parse("<p>x", options));
        fRecording.Release();
        fRecording.fLog.clear();
        THTMLPageMaker_ReleaseStrings(&fMaker);
        fMaker = THTMLPageMaker{};
        fMaker.fLayout = &fLayout;
        fMaker.fStyles = &fStyles;
        fMaker.fStore = &fStore;
        ASSERT_TRUE(TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()));
        if (row.stop)
            TPageMaker_Stop(&fMaker.fBase);
        // Both rows answer 1, so the answer alone does not tell a stopped maker from one that
        // finished; the log does.
        EXPECT_EQ(TPageMaker_Progress(&fMaker.fBase), 1);
        EXPECT_EQ(fRecording.fLog, row.laidOut);
    }
}


// Background attributes resolve into the page's string pool: the depot here is
// started only as far as its tree and that pool go.
TEST_F(HTMLPageMakerTest, BackgroundAttributesBecomeImageURLsOfThePage)
{
    // The depot is zeroed raw memory with just the fields set that resolving an address needs. It
    // must outlive the pages made with it, and its tree is finalized by hand before the memory
    // goes at the end of the test.
    std::unique_ptr<uint8_t[]> space(new uint8_t[sizeof(TPageDepot)]());
    auto* depot = reinterpret_cast<TPageDepot*>(space.get());
    ASSERT_TRUE(TTree_Initialize(&depot->fTree));
    depot->fStringPoolRoot = TTree_NewZeroItem(&depot->fTree, 1);
    depot->fFlag = TOVA_DEPOT_STARTED;
    depot->fPane = fPage.Pane();
    std::vector<uint32_t> kept;
    // Besides giving the text, this notes the id of the URL for the release at the end. It may be
    // asked once for an element: asking twice would note the id twice and give one reference back
    // two times. An absent image and an inherited one both come back as an empty text.
    const auto url_of = [&](const char* name, int32_t nth) {
        TElementStyleRef ref = StyleNamed(name, nth);
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &fStore);
        std::string text;
        int32_t keyword = -1;
        tova_handle url = tova_handle_nil;
        if (TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_BACKGROUND_IMAGE) &&
            TStyleReader_GetURL(&reader, TOVA_STYLE_NAME_BACKGROUND_IMAGE, &keyword, &url) && url) {
            const TURLStringText t(TURLString{url.fId});
            // Copied, because the text object ends with this block.
            text.assign(t.Text(), size_t(t.Length()));
            kept.push_back(url.fId);
        }
        TStyleReader_Close(&reader);
        return text;
    };

    fPage.Pane()->fPage.fPageDepot = depot;
    ASSERT_EQ(Make("<body background=sky.png><table background='/t.gif'><tbody background=no.gif>"
                   "<tr background=r.gif><td background=c.gif>x<th>y</table>"),
              1);
    // The pane has the depot just while a page is made, so nothing later in the test, nor the
    // teardown, meets the partly filled one.
    fPage.Pane()->fPage.fPageDepot = nullptr;
    // Each page laid out adds its elements to the recording: nth counts over all.
    EXPECT_EQ(url_of("body", 0), "http://h/sky.png");
    EXPECT_EQ(url_of("table", 0), "http://h/t.gif");
    EXPECT_EQ(url_of("tbody", 0), "");  // row groups take none
    EXPECT_EQ(url_of("tr", 0), "http://h/r.gif");
    EXPECT_EQ(url_of("td", 0), "http://h/c.gif");
    EXPECT_EQ(url_of("th", 0), "");
    // Cells inherit their row's background until they name their own.
    EXPECT_EQ(Read(StyleNamed("th"), TOVA_STYLE_NAME_BACKGROUND_IMAGE).fEnum, TOVA_STYLE_ENUM_INHERIT);

    // A base element moves the base; without a depot nothing is written.
    fPage.Pane()->fPage.fPageDepot = depot;
    ASSERT_EQ(Make("<head><base href='http://b/dir/'></head><body background=sky.png>"), 1);
    fPage.Pane()->fPage.fPageDepot = nullptr;
    // The second body in the recording, since names of earlier pages are kept throughout this
    // test. The address now builds on the base element's directory and no longer on the page's own
    // address.
    EXPECT_EQ(url_of("body", 1), "http://b/dir/sky.png");
    ASSERT_EQ(Make("<body background=sky.png>"), 1);
    // The same markup as before, but the pane has no depot, so there is no pool to put the address
    // in and the property is left out.
    EXPECT_EQ(url_of("body", 2), "");

    // A long address is kept whole, not cut to some buffer's size.
    const std::string path = "/" + std::string(600, 'p') + ".png";
    fPage.Pane()->fPage.fPageDepot = depot;
    ASSERT_EQ(Make("<body background='" + path + "'>"), 1);
    fPage.Pane()->fPage.fPageDepot = nullptr;
    EXPECT_EQ(url_of("body", 3), "http://h" + path);

    // The pool holds the one reference of each URL; the depot's tidy would drop them.
    for (const uint32_t url : kept)
        TFixedString_AddRefCount(TFixedString{url}, -1);
    // Comes after the URLs are released and before the memory holding the tree is freed.
    TTree_Finalize(&depot->fTree);
}

TEST_F(HTMLPageMakerTest, TablePartsGetTheWordsOfTheirAttributesAndCellsWhatTheyHold)
{
    // These two hooks are added before the page is made. With them in place the table parts go
    // through AppendTablePart with their words, and no longer through the hook for ordinary boxes.
    fLayout.fAppendTablePart = AppendTablePart;
    fLayout.fSetCellContent = SetCellContent;
    // Traced: the colgroup's 3* shows as 3, and the first col takes it over. The second col has a
    // pixel width of 40, which is not relative, so its word is -1. Both spans of 0 become 1. The
    // last word of a td is 0 for the plain cell and 1 for the one with nowrap.
    ASSERT_EQ(Make("<table border frame=hsides><colgroup width=\"3*\"><col><col width=40></colgroup>"
                   "<tr><td colspan=0 rowspan=0> </td><td nowrap width=80>text</td></tr></table>"),
              1);
    // A page without a doctype is in layout mode A: spans of 0 count 1 there.
    EXPECT_EQ(Laid("part "), std::vector<std::string>({"part table 40 6", "part colgroup 1 3", "part col 1 3",
                                                       "part col 1 -1", "part td 1 1 0", "part td 1 1 1"}));
    // The first cell holds nothing but a space and the second holds text, and the two are reported
    // with different flags.
    EXPECT_EQ(Laid("content "), std::vector<std::string>({"content td 128", "content td 256"}));
}

}  // namespace
