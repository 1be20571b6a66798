// The BREK08-2nd handsets' default element styles (TOVA_HTMLPMAKER_PIXEL_DEFAULTS)
// against the master's on one standards page: headings by size step,
// block and button spacings in plain pixels, nested list bullets.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

struct Looks {
    int32_t fH1Size, fH6Size;  // the font-size tuple: a size step when negative
    int32_t fParagraphTop;
    int32_t fButtonPaddingLeft;
    int32_t fOuterBullet, fInnerBullet, fInnerTop;
};

class OlderStylesTest : public BrowserPageTest {
protected:
    Looks Read(bool older)
    {
        uint32_t& flag = fBrowser.fPageClasses->fPageMaker.fMakerFlag;
        flag = older ? flag | TOVA_HTMLPMAKER_PIXEL_DEFAULTS : flag & ~uint32_t(TOVA_HTMLPMAKER_PIXEL_DEFAULTS);
        TPageEditor* editor = LaidOut("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                                      "\"http://www.w3.org/TR/html4/strict.dtd\">"
                                      "<html><body><h1>a</h1><h6>f</h6><p>t</p><button>b</button>"
                                      "<ul><li>x<ul><li>y</li></ul></li></ul></body></html>");
        EXPECT_NE(editor, nullptr);
        Looks looks{};
        if (!editor) return looks;
        const auto word = [&](tova_pix element, int32_t name, int32_t* out_enum = nullptr) {
            TElementStyleRef style = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
            TStyleReader reader;
            TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
            const TStyleTuple* t = TStyleReader_FindTuple(&reader, name);
            const int32_t value = t ? TStyleTuple_Word(t, 0) : INT32_MIN;
            if (out_enum) *out_enum = t ? t->fEnum : -1;
            TStyleReader_Close(&reader);
            return value;
        };
        const auto block = [&](tova_pix element) {
            return TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, element, &TEditorElement::fBox));
        };
        looks.fH1Size = word(ItemsOf(TOVA_HTML_TAG_H1).at(0), TOVA_STYLE_NAME_FONT_SIZE);
        looks.fH6Size = word(ItemsOf(TOVA_HTML_TAG_H6).at(0), TOVA_STYLE_NAME_FONT_SIZE);
        looks.fParagraphTop = block(ItemsOf(TOVA_HTML_TAG_P).at(0)).fMargin[TOVA_EDITOR_SIDE_TOP];
        looks.fButtonPaddingLeft = word(ItemsOf(TOVA_HTML_TAG_BUTTON).at(0), TOVA_STYLE_NAME_PADDING_LEFT);
        const std::vector<tova_pix> lists = ItemsOf(TOVA_HTML_TAG_UL);
        EXPECT_EQ(lists.size(), 2u);
        if (lists.size() != 2) return looks;
        word(lists[0], TOVA_STYLE_NAME_LIST_STYLE_TYPE, &looks.fOuterBullet);
        word(lists[1], TOVA_STYLE_NAME_LIST_STYLE_TYPE, &looks.fInnerBullet);
        looks.fInnerTop = block(lists[1]).fMargin[TOVA_EDITOR_SIDE_TOP];
        return looks;
    }
};

TEST_F(OlderStylesTest, HeadingsListsParagraphsAndButtons)
{
    const Looks older = Read(true);
    EXPECT_EQ(older.fH1Size, -2);
    EXPECT_EQ(older.fH6Size, -7);
    EXPECT_EQ(older.fParagraphTop, 19);
    EXPECT_EQ(older.fButtonPaddingLeft, 16);
    EXPECT_EQ(older.fOuterBullet, TOVA_STYLE_ENUM_DISC);
    EXPECT_EQ(older.fInnerBullet, TOVA_STYLE_ENUM_CIRCLE);
    EXPECT_EQ(older.fInnerTop, 0);

    const Looks master = Read(false);
    EXPECT_GT(master.fH1Size, 0) << "an em size";
    EXPECT_NE(master.fParagraphTop, 19);
    EXPECT_NE(master.fButtonPaddingLeft, 16);
    EXPECT_EQ(master.fInnerBullet, TOVA_STYLE_ENUM_CIRCLE);
}

}  // namespace
