// Sending a form: which controls' pairs the form data hold and in which
// order, how texts reach the submission's character set, and an image
// button's coordinates.
#include <cstring>
#include <string>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charsetlib.h"
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"

namespace {

// The body the post data make, "-" when there are none.
std::string Body(TPostData* data)
{
    if (!data) return "-";
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    EXPECT_EQ(TPostData_MakeData(data, &block, &length), TOVA_E_OK);
    std::string body;
    if (length > 0) {
        body.assign(static_cast<const char*>(tova_std_vhandle_lock(block)), size_t(length));
        tova_std_vhandle_unlock(block);
    }
    if (block) tova_std_vhandle_free(block);
    TPostData_Delete(data);
    return body;
}

class DepotSubmitTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        ASSERT_TRUE(CharSetLib_Initialize());
    }
    void TearDown() override
    {
        CharSetLib_Finalize();
        DepotTest::TearDown();
    }
    tova_pix Make(tova_pix form, int32_t type, const char* name, const char* value)
    {
        TPageInputInfo info;
        TPageInputInfo_Initialize(&info, form, TOVA_CHARSET_ISO_8859_1);
        info.fInputType = type;
        info.fName = name;
        info.fNameLength = name ? int32_t(strlen(name)) : 0;
        info.fValue = value;
        info.fValueLength = value ? int32_t(strlen(value)) : -1;
        const tova_pix input = TPageDepot_NewPageInput(&fDepot, &info);
        EXPECT_NE(input, tova_pix_nil);
        if (input) TPageDepot_ChainPageInput(&fDepot, input, &info, tova_false);
        return input;
    }
    tova_pix Form()
    {
        TPageForm description{};
        description.fCharset = TOVA_CHARSET_ISO_8859_1;
        description.fMethod = TOVA_FORM_METHOD_POST;
        description.fEncoding = TOVA_FORM_ENCODING_URL;
        return TPageDepot_NewPageForm(&fDepot, &description);
    }
};

// Only the pressed submit button is sent, none when a script sends the
// form; a disabled control and a control without a name send nothing; a
// hidden input is sent from its record, in document order; a check box
// with no control to ask (not laid out) is not sent even when checked.
TEST_F(DepotSubmitTest, TheFormDataHoldThePressedButtonAndTheRecordsValuesInOrder)
{
    const tova_pix form = Form();
    Make(form, TOVA_PAGEINPUT_HIDDEN, "a", "1 2");
    const tova_pix first = Make(form, TOVA_PAGEINPUT_SUBMIT, "go", "first");
    const tova_pix second = Make(form, TOVA_PAGEINPUT_SUBMIT, "go", "second");
    const tova_pix off = Make(form, TOVA_PAGEINPUT_HIDDEN, "off", "x");
    TPageInput r = TPageDepot_ReadInput(&fDepot, off);
    r.fInputFlag |= TOVA_PAGEINPUT_FLAG_DISABLED;
    TPageDepot_WriteInput(&fDepot, off, r);
    Make(form, TOVA_PAGEINPUT_HIDDEN, nullptr, "nameless");
    Make(form, TOVA_PAGEINPUT_CHECKBOX, "c", "on");
    Make(form, TOVA_PAGEINPUT_HIDDEN, "b", "&=");
    const struct {
        const char* name;
        tova_pix submitter;
        std::string body;
    } rows[] = {
        {"the first button", first, "a=1+2&go=first&b=%26%3D"},
        {"the second button", second, "a=1+2&go=second&b=%26%3D"},
        {"no button", tova_pix_nil, "a=1+2&b=%26%3D"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Body(TPageDepot_BuildFormData(&fDepot, form, row.submitter, TOVA_FORM_ENCODING_URL, tova_false, 0, 0)),
                  row.body);
    }
}

// An image button's point follows every control, named by the button or,
// without a name, by the bare letters.
TEST_F(DepotSubmitTest, AnImageButtonsPointComesAfterTheControls)
{
    const tova_pix form = Form();
    const tova_pix named = Make(form, TOVA_PAGEINPUT_IMAGE, "go", nullptr);
    const tova_pix nameless = Make(form, TOVA_PAGEINPUT_IMAGE, nullptr, nullptr);
    Make(form, TOVA_PAGEINPUT_HIDDEN, "h", "v");
    EXPECT_EQ(Body(TPageDepot_BuildFormData(&fDepot, form, named, TOVA_FORM_ENCODING_URL, tova_true, 3, 7)),
              "h=v&go.x=3&go.y=7");
    EXPECT_EQ(Body(TPageDepot_BuildFormData(&fDepot, form, nameless, TOVA_FORM_ENCODING_URL, tova_true, -1, 0)),
              "h=v&x=-1&y=0");
}

// Texts leave the page's internal set for the form's; a no-break space is
// sent as a plain space unless the option word keeps it, as a Japanese
// or Latin set can hold it.
TEST_F(DepotSubmitTest, TextsAreConvertedIntoTheSubmissionSet)
{
    const struct {
        const char* name;
        std::string text;
        int32_t from, to;
        uint32_t options;
        std::string expected;
    } rows[] = {
        {"Shift_JIS into EUC-JP", "\x93\xfa\x96\x7b", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, 0, "\xc6\xfc\xcb\xdc"},
        {"Shift_JIS into UTF-8", "\x93\xfa", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8, 0, "\xe6\x97\xa5"},
        {"the same set is copied", "a\x93\xfa", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS, 0, "a\x93\xfa"},
        {"a no-break space in Shift_JIS becomes a space", "a\xa0\x93\xfa", TOVA_CHARSET_SHIFT_JIS,
         TOVA_CHARSET_SHIFT_JIS, 0, "a \x93\xfa"},
        {"kept when asked", "a\xa0", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS, TOVA_SUBMIT_KEEP_NBSP, "a\xa0"},
        {"a Shift_JIS trail byte is no space", "\x83\xa0", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS, 0,
         "\x83\xa0"},
        {"into a Latin set it is the set's own", "a\xa0", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_8859_1, 0,
         "a\xa0"},
        {"a UTF-8 one becomes a space", "a\xc2\xa0z", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, 0, "a z"},
        {"a UTF-8 one kept", "a\xc2\xa0", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, TOVA_SUBMIT_KEEP_NBSP, "a\xc2\xa0"},
        {"a UTF-8 one into Shift_JIS", "a\xc2\xa0", TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, 0, "a "},
        {"a three-byte character ending in A0 stays whole", "\xe3\x82\xa0\xc2\xa0", TOVA_CHARSET_UTF_8,
         TOVA_CHARSET_UTF_8, 0, "\xe3\x82\xa0 "},
        {"so does a four-byte one", "\xf0\x9f\x82\xa0\xc2\xa0", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, 0,
         "\xf0\x9f\x82\xa0 "},
        // A form is never sent in UTF-16: UTF-8 stands for every Unicode set,
        // also when a no-break space makes the text go character by character.
        {"into UTF-16 as UTF-8", "a\x93\xfa", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_16BE, 0, "a\xe6\x97\xa5"},
        {"into UTF-16 with a no-break space", "a\x93\xfa\xa0z", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_16BE, 0,
         "a\xe6\x97\xa5\xc2\xa0z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TString out = TPageDepot_ConvertFormTextSS(row.text.data(), int32_t(row.text.size()), row.from, row.to,
                                                         row.options);
        EXPECT_EQ(StringText(out), row.expected);
        if (out) tova_std_vhandle_free(out);
    }
}

}  // namespace
