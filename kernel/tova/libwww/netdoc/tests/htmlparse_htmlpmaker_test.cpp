// HTML page maker on parsed pages, against a recording layout tree and
// recording page styles: the order of the style origins, list numbering, the
// text that is not laid out, the canvas background and the late defaults.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "htmlparse_support.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"

namespace {

// The layout tree as a list of what was appended.
struct RecordingLayout {
    HTMLParseHarness* fPage = nullptr;
    TElementStyleStore* fStore = nullptr;
    std::vector<std::string> fLog;
    std::map<tova_pix, TElementStyleRef> fStyles;
    std::map<tova_pix, std::string> fNames;
    tova_pix fNext = 1;
    uint32_t fBodyFlags = 0;
    TElementStyleRef fCanvas = 0;

    std::string Name(tova_pix element)
    {
        std::string dump = fPage->DumpItem(element, false);
        return dump.substr(0, dump.find('('));
    }
    tova_pix Keep(tova_pix element, TElementStyleRef style)
    {
        const tova_pix layout = fNext++;
        TElementStyleRef kept = 0;
        (void)TElementStyleRef_Assign(&kept, &style, fStore);
        fStyles[layout] = kept;
        fNames[layout] = Name(element);
        return layout;
    }
    void Release()
    {
        for (auto& entry : fStyles)
            TElementStyleRef_Release(&entry.second, fStore);
        TElementStyleRef_Release(&fCanvas, fStore);
        fStyles.clear();
    }
};

RecordingLayout* Rec(void* user) { return static_cast<RecordingLayout*>(user); }

tova_bool AppendBox(void* user, tova_pix, tova_pix element, TElementStyleRef style, tova_pix* out)
{
    *out = Rec(user)->Keep(element, style);
    Rec(user)->fLog.push_back(Rec(user)->fNames[*out]);
    return tova_true;
}

tova_bool AppendBody(void* user, tova_pix element, TElementStyleRef canvas, TElementStyleRef body, tova_pix* out)
{
    *out = Rec(user)->Keep(element, body);
    (void)TElementStyleRef_Assign(&Rec(user)->fCanvas, &canvas, Rec(user)->fStore);
    Rec(user)->fLog.push_back("body");
    return tova_true;
}

tova_bool AppendListItem(void* user, tova_pix, tova_pix element, TElementStyleRef style, int32_t number, tova_pix* out)
{
    *out = Rec(user)->Keep(element, style);
    Rec(user)->fLog.push_back("li " + std::to_string(number));
    return tova_true;
}

tova_bool AppendText(void* user, tova_pix, uint32_t, int32_t offset, int32_t length, tova_pix* out)
{
    TPageOutline* outline = &Rec(user)->fPage->Doc()->fOutline;
    const char* base = TPageOutline_LockContent(outline);
    Rec(user)->fLog.push_back("\"" + std::string(base + offset, size_t(length)) + "\"");
    TPageOutline_UnlockContent(outline);
    *out = Rec(user)->fNext++;
    return tova_true;
}

tova_bool CloseElement(void*, tova_pix) { return tova_true; }
void SetBodyBoxFlags(void* user, tova_pix, uint32_t flags) { Rec(user)->fBodyFlags = flags; }
TElementStyleRef StyleOf(void* user, tova_pix layout) { return Rec(user)->fStyles[layout]; }

// The page's styles: each call is logged with the writer's origin; element
// defaults give some elements a background colour.
struct RecordingStyles {
    std::vector<std::string> fLog;
    std::vector<std::string> fBackgrounds;  // element names whose defaults set a background colour
    bool fAuthorPadding = false;            // the author sheet gives every element padding-left 10 px
    HTMLParseHarness* fPage = nullptr;
};

RecordingStyles* Styles(void* user) { return static_cast<RecordingStyles*>(user); }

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

tova_bool Attributes(void* user, THTMLPageMaker*, tova_pix, TStyleWriter* writer)
{
    Styles(user)->fLog.push_back("attributes " + std::to_string(writer->fOrigin));
    return tova_true;
}

tova_bool ByLevel(void* user, TStyleWriter* writer, uint32_t, int32_t low, int32_t high)
{
    Styles(user)->fLog.push_back("levels " + std::to_string(low) + "-" + std::to_string(high));
    if (Styles(user)->fAuthorPadding && low == 2)
        TStyleWriter_SetInteger(writer, TOVA_STYLE_NAME_PADDING_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 10);
    return tova_true;
}

class HTMLPageMakerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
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
        fRecording.Release();
        fPage.Clear();
        ElementStyle_FinalizeStore(&fStore);
        TovaTankTest::TearDown();
    }
    // Parses the page and makes it; the answer of the last progress step.
    int32_t Make(const std::string& html)
    {
        HTMLParseOptions options;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        EXPECT_TRUE(fPage.Parse(html, options));
        fMaker = THTMLPageMaker{};
        fMaker.fLayout = &fLayout;
        fMaker.fStyles = &fStyles;
        fMaker.fStore = &fStore;
        if (!TPageMaker_Start(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()))
            return -1;
        int32_t answer = 0;
        for (int32_t steps = 0; steps < 100 && !(answer & 1); ++steps)
            answer = TPageMaker_Progress(&fMaker.fBase);
        return answer;
    }
    std::vector<std::string> Laid(const char* prefix)
    {
        std::vector<std::string> out;
        for (const std::string& entry : fRecording.fLog)
            if (entry.rfind(prefix, 0) == 0)
                out.push_back(entry);
        return out;
    }
    HTMLParseHarness fPage;
    TElementStyleStore fStore;
    THTMLPageMakerClass fClass;
    THTMLPageMaker fMaker;
    RecordingLayout fRecording;
    RecordingStyles fStyleLog;
    THTMLLayoutOps fLayout;
    THTMLStyleOps fStyles;
};

TEST_F(HTMLPageMakerTest, StylesAreWrittenInOriginOrder)
{
    ASSERT_EQ(Make("<p>x"), 1);
    fStyleLog.fLog.clear();
    const tova_pix p = TTree_FirstChild(&fPage.Doc()->fOutline.fTree, TPageOutline_BodyElement(&fPage.Doc()->fOutline));
    TElementStyleRef ref = 0;
    ASSERT_TRUE(TPageMaker_BuildElementStyle(&fMaker, p, 0, &ref));
    TElementStyleRef_Release(&ref, &fStore);
    EXPECT_EQ(fStyleLog.fLog,
              std::vector<std::string>({"defaults 32", "levels 0-1", "attributes 96", "levels 2-113"}));
    // While the page's own sheets load, the important declarations of the
    // default and the user sheet are asked for by their own levels.
    fStyleLog.fLog.clear();
    fStyles.fStylesPending = tova_true;
    ASSERT_TRUE(TPageMaker_BuildElementStyle(&fMaker, p, 0, &ref));
    TElementStyleRef_Release(&ref, &fStore);
    EXPECT_EQ(fStyleLog.fLog, std::vector<std::string>(
                                  {"defaults 32", "levels 0-1", "attributes 96", "levels 64-64", "levels 113-113"}));
}

TEST_F(HTMLPageMakerTest, ListItemsAreNumberedFromTheListsStartAndTheirValues)
{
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
    const tova_pix html = TPageOutline_HTMLElement(outline);
    ASSERT_NE(TPageOutline_AddText(outline, html, "late", 4, 0, 1000), tova_pix_nil);
    fRecording.Release();
    fRecording.fLog.clear();
    THTMLPageMaker_InitState(&fMaker, &fMaker.fPrimaryState);
    int32_t answer = 0;
    for (int32_t steps = 0; steps < 100 && !(answer & 1); ++steps)
        answer = TPageMaker_Progress(&fMaker.fBase);
    EXPECT_EQ(Laid("\""), std::vector<std::string>({"\"x\"", "\"y\"", "\"z\""}));
}

TEST_F(HTMLPageMakerTest, TheBodysBackgroundGoesToTheCanvasWhenHtmlHasNone)
{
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
    EXPECT_EQ(fRecording.fBodyFlags, 0u);
}

TEST_F(HTMLPageMakerTest, ListsGetTheirIndentUnlessAStyleGaveOne)
{
    ASSERT_EQ(Make("<ol><li>a</ol><dd>d</dd><table><td>c</table>"), 1);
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
    fRecording.fNames.clear();
    fStyleLog.fAuthorPadding = true;
    ASSERT_EQ(Make("<ol><li>a</ol>"), 1);
    TElementStyleRef ol = style_of("ol");
    TStyleReader_Open(&reader, &ol, &fStore);
    int32_t padding = -1, unit = -1;
    EXPECT_TRUE(TStyleReader_GetWord(&reader, TOVA_STYLE_NAME_PADDING_LEFT, &padding, &unit));
    EXPECT_EQ(padding, 10);
    TStyleReader_Close(&reader);
}

TEST_F(HTMLPageMakerTest, StopEndsPageMaking)
{
    HTMLParseOptions options;
    options.fCharSet = TOVA_CHARSET_UTF_8;
    ASSERT_TRUE(fPage.Parse("<p>x", options));
    fMaker = THTMLPageMaker{};
    ASSERT_TRUE(TPageMaker_Start(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()));
    TPageMaker_Stop(&fMaker.fBase);
    EXPECT_EQ(TPageMaker_Progress(&fMaker.fBase), 1);
}

}  // namespace
