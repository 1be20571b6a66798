// Attribute changes of forms and form controls on a made page: a form's
// accept-charset picks the character set the form sends in, and a change
// that would remake a live control is refused.
#include <cstring>
#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

class PageFormAttrTest : public PageMutationTest {
protected:
    TPageDepot* Depot() { return THTMLPageMaker_Depot(Maker(fRoot)); }
    void LoadMade(const char* body)
    {
        ASSERT_TRUE(LoadPageText(fRoot, (std::string("<html><body>") + body + "</body></html>").c_str()));
        Settle();
    }
    int32_t Charset(const char* name) { return CharSetInfo_LookupName(name, int32_t(strlen(name)))->fBase.fID; }
    int32_t FormCharset(tova_pix form)
    {
        return TPageDepot_ReadForm(Depot(), tova_pix(THTMLPageMaker_ElementWord(
                                                Maker(fRoot), form, TOVA_HTML_WORD(uFormElement.fPageForm))))
            .fCharset;
    }
};

TEST_F(PageFormAttrTest, AFormsAcceptCharsetPicksTheSetItSendsIn)
{
    LoadMade("<form id=f><input name=a></form>");
    const tova_pix form = ById("f");
    const int32_t page = TPageDepot_DocumentCharset(Depot(), 0);
    ASSERT_EQ(FormCharset(form), page);
    const char* other_name = page == Charset("utf-8") ? "euc-jp" : "utf-8";
    const int32_t other = Charset(other_name);
    const std::string page_name = TCharSetInfo_Name(CharSetInfo_IDToInfo(page));
    ASSERT_FALSE(page_name.empty());
    // The page's own set wins wherever the list names it; else the first known one.
    struct Row {
        std::string fList;
        int32_t fCharset;
    } const rows[] = {
        {std::string("x-none, ") + other_name, other},
        {std::string(other_name) + " " + page_name, page},
        {std::string(other_name) + ",x-none," + page_name, page},
        {"x-none", page},
        {"", page},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fList);
        ASSERT_EQ(SetAttr(form, "accept-charset", row.fList.c_str()), 0);
        EXPECT_EQ(FormCharset(form), row.fCharset);
    }
}

TEST_F(PageFormAttrTest, TheTypeOfAControlThatIsMadeCannotChange)
{
    LoadMade("<form><input id=i type=text name=a><button id=b type=submit>go</button></form>");
    for (const char* id : {"i", "b"}) {
        SCOPED_TRACE(id);
        const tova_pix control = ById(id);
        EXPECT_EQ(SetAttr(control, "type", "checkbox"), TOVA_E_NOTSUPPORTED);
        // What the control can follow still changes.
        EXPECT_EQ(SetAttr(control, "name", "other"), 0);
    }
    // An input not made into a control yet takes any type.
    const tova_pix loose = NewElement("input");
    ASSERT_NE(loose, tova_pix_nil);
    EXPECT_EQ(SetAttr(loose, "type", "checkbox"), 0);
}

}  // namespace

namespace {

// An image input keeps its picture before its page input; every other
// control keeps its page input in the same place, where its form finds it.
TEST_F(PageFormAttrTest, AnImageInputKeepsItsPictureBeforeItsPageInput)
{
    LoadMade("<form><input id=i type=image src=\"b.gif\" alt=go><input id=t name=t></form>");
    THTMLPageMaker* maker = Maker(fRoot);
    const tova_pix image = ById("i");
    const tova_pix picture = tova_pix(THTMLPageMaker_ElementWord(maker, image, TOVA_HTML_WORD(uInputElement.fPageImage)));
    const tova_pix input = tova_pix(THTMLPageMaker_ElementWord(maker, image, TOVA_HTML_WORD(uInputElement.fPageInput)));
    ASSERT_NE(picture, tova_pix_nil);
    EXPECT_NE(picture, input);
    EXPECT_TRUE(TPageDepot_IsPageInput(Depot(), input));
    EXPECT_FALSE(TPageDepot_IsPageInput(Depot(), picture));
    const tova_pix text = tova_pix(THTMLPageMaker_ElementWord(maker, ById("t"), TOVA_HTML_WORD(uControlElement.fPageInput)));
    EXPECT_TRUE(TPageDepot_IsPageInput(Depot(), text));
    EXPECT_EQ(TPageDepot_ReadInput(Depot(), text).fForm, TPageDepot_ReadInput(Depot(), input).fForm);
    EXPECT_NE(TPageDepot_ReadInput(Depot(), input).fForm, tova_pix_nil);
}

// What a plug-in instance was made from cannot change under it; its size can.
TEST_F(PageFormAttrTest, TheSourceOfAnEmbedWithAnInstanceCannotChange)
{
    LoadMade("<p><embed id=e src=\"a.bin\" width=8 height=8></p>");
    THTMLPageMaker* maker = Maker(fRoot);
    const tova_pix element = ById("e");
    const tova_pix embed =
        tova_pix(THTMLPageMaker_ElementWord(maker, element, TOVA_HTML_WORD(uEmbedElement.fPageEmbed)));
    ASSERT_NE(embed, tova_pix_nil);
    EXPECT_EQ(SetAttr(element, "src", "b.bin"), 0) << "no instance yet";
    // The record stands for an instance the plug-in host made.
    const TPageEmbed kept = TPageDepot_ReadEmbed(Depot(), embed);
    TPageEmbed live = kept;
    live.fPluginPix = embed;
    TPageDepot_WriteEmbed(Depot(), embed, live);
    EXPECT_EQ(SetAttr(element, "src", "c.bin"), TOVA_E_NOTSUPPORTED);
    EXPECT_EQ(SetAttr(element, "type", "application/x-other"), TOVA_E_NOTSUPPORTED);
    EXPECT_EQ(SetAttr(element, "width", "9"), 0);
    TPageDepot_WriteEmbed(Depot(), embed, kept);
}

}  // namespace
