// Broadcast media links: the terminal's links, the station part and the query's parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "package/brek/tova_medialink.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class MediaLinkTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // Fixed strings must be ready before a link is parsed, because a parsed link keeps its
        // query as one.
        FixedString_Initialize();
    }
};

TEST_F(MediaLinkTest, TerminalLinksNameTheNetworkAndCountry)
{
    const struct {
        const char* name;
        // Held as a std::string so that the rows with 63 and 64 station characters can be built in
        // place. The link is passed on with its length.
        std::string link;
        bool accepted;
    } rows[] = {
        {"two parts", "media:DTVTR-C.jp", true},
        {"three parts with a query", "media:st01.DTVTR-C.JP?p_channel=12", true},
        {"leading blanks and the scheme's case", "  MEDIA:DTVTR-C.jp", true},
        {"blanks inside the parts", "media:DT VTR-C . jp", false},
        {"blanks inside the station", "media:s t.dtvtr-c.jp", true},
        {"a tab inside the station", "media:s\tt.dtvtr-c.jp", true},
        {"unknown station", "media:unknown.DTVTR-C.jp", true},
        {"another country", "media:DTVTR-C.us", false},
        {"another network", "media:DTVTR-S.jp", false},
        {"a double quote", "media:DTVTR-C.jp?title=\"a\"", false},
        {"a control byte", "media:DTVTR-C.jp?title=a\x0e", false},
        {"a byte above ASCII", "media:DTVTR-C.jp?title=\x82\xa0", false},
        {"two parts, country of three", "media:DTVTR-C.jpn", false},
        {"country of four", "media:s.DTVTR-C.jpnx", false},
        {"empty station", "media:.DTVTR-C.jp", false},
        {"station of 64", "media:" + std::string(64, 's') + ".DTVTR-C.jp", false},
        {"station of 63", "media:" + std::string(63, 's') + ".DTVTR-C.jp", true},
        {"other scheme", "tv:DTVTR-C.jp", false},
        {"one part", "media:DTVTR-C", false},
    };
    // The rows fix the form media:[station.]network.country[?query]. Scheme, network and country
    // match in either case. Blanks are tolerated before the scheme and inside the station, but not
    // inside the network or the country. A station may have 63 characters and need not be a known
    // one. A quote, a control byte or a byte above ASCII in the query refuses the whole link.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TMediaLink_IsTerminalLink(row.link.data(), int32_t(row.link.size())) != 0, row.accepted);
    }
    // A null link is refused even when a length comes with it.
    EXPECT_FALSE(TMediaLink_IsTerminalLink(nullptr, 16));
}

TEST_F(MediaLinkTest, PartsMoveForATwoPartLink)
{
    TMediaLink link;
    // With two parts the first is the network and not the station, so the station stays empty and
    // the other two fields move up. 16 is the length of the text.
    ASSERT_EQ(TMediaLink_Parse(&link, "media:DTVTR-C.jp", 16), 0);
    EXPECT_STREQ(link.fStation, "");
    EXPECT_STREQ(link.fNetwork, "DTVTR-C");
    EXPECT_STREQ(link.fCountry, "jp");
    EXPECT_EQ(TFixedString_Length(link.fQuery), 0);
    // The link is parsed into again below, so what it holds is released first.
    TMediaLink_Release(&link);
    const TFixedString text = FixedString_NewCS("media:Unknown.DTVTR-C.jp?x");
    ASSERT_EQ(TMediaLink_ParseFS(&link, text), 0);
    // The station named Unknown is accepted but not kept: the field is as empty as for a two-part
    // link.
    EXPECT_STREQ(link.fStation, "");
    EXPECT_STREQ(link.fCountry, "jp");
    // The stored query keeps its question mark.
    EXPECT_TRUE(TFixedString_IsEqualSS(link.fQuery, "?x", 2));
    TMediaLink_Release(&link);
    // The text stays the caller's after parsing and is deleted apart from the link.
    TFixedString_Delete(text);
}

TEST_F(MediaLinkTest, ParametersConvertByTheirRow)
{
    // The two-byte character would take bytes 120 and 121. It is dropped whole, so 119 bytes are
    // expected back and no half character.
    const std::string longTitle = std::string(119, 'a') + "%82%a0";  // the 120th byte leads a character
    // Several names appear twice to show that an unusable value is passed over: 12345 for
    // p_channel gives way to 0012, and the empty service_id_list to the filled one.
    const std::string query = "media:DTVTR-C.jp?p_channel=12345&p_channel=0012&service_id=1f&affiliation_id=100"
                              "&stime=2009-06-01T10:00:00&etime=short&record=r&title=" +
                              longTitle + "&provider_name=%41B&service_id_list=&service_id_list=~%01%A0%DF%81%40%81%80%E0";
    TMediaLink link;
    ASSERT_EQ(TMediaLink_Parse(&link, query.data(), int32_t(query.size())), 0);
    const struct {
        const char* name;
        int32_t result;
        int32_t kind;
        int32_t number;
        std::string value;
    } rows[] = {
        {"P_CHANNEL", 0, kMediaParam_Number, 12, "0012"},
        {"service_id", 0, kMediaParam_Number, 31, "1f"},
        {"affiliation_id", -8, 0, 0, ""},
        {"stime", 0, kMediaParam_Time, 0, "2009-06-01T10:00:00"},
        {"etime", -8, 0, 0, ""},
        {"record", 0, kMediaParam_RecordMode, 0, "r"},
        {"title", 0, kMediaParam_Text, 0, std::string(119, 'a')},
        {"provider_name", 0, kMediaParam_Text, 0, "AB"},
        {"service_id_list", 0, kMediaParam_Text, 0, "~\x01\xA0\xDF\x81\x40\x81\x80"},  // the lone lead byte cut
        {"channel", -8, 0, 0, ""},
    };
    // Names are found in either case, as P_CHANNEL shows. The same kind of parameter reads its
    // digits by its own row: p_channel 0012 is decimal 12, service_id 1f is hexadecimal 31. A
    // refused value and an unknown name both give -8 with kind 0, number 0 and an empty text.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TMediaParam param;
        EXPECT_EQ(TMediaLink_GetParam(&link, row.name, &param), row.result);
        EXPECT_EQ(param.fKind, row.kind);
        EXPECT_EQ(param.fNumber, row.number);
        EXPECT_EQ(param.fValue, row.value);
        // Looking a parameter up walks the query, so the position has to come back to 0 or the
        // next lookup would start in the middle.
        EXPECT_EQ(link.fPosition, 0) << "the position is restored";
    }
    TMediaLink_Release(&link);
}

// Each value alone in its link: the digits a number may have, and the bytes
// a text keeps (whole Shift_JIS characters up to the first that is not).
TEST_F(MediaLinkTest, ValuesKeepOnlyWhatTheirSyntaxAllows)
{
    const struct {
        const char* name;
        const char* parameter;
        int32_t result;
        int32_t number;
        const char* value;
    } rows[] = {
        {"a letter in a decimal number", "p_channel=1x", -8, 0, ""},
        {"a letter past F in a hexadecimal number", "service_id=1g", -8, 0, ""},
        {"hexadecimal digits of either case", "service_id=FfFf", 0, 65535, "FfFf"},
        {"a double-byte character at the very end", "title=%82%A0", 0, 0, "\x82\xA0"},
        {"the last lead byte of the second range", "title=a%EF%40", 0, 0, "a\xEF\x40"},
        {"a byte past the lead ranges", "title=a%F0%40", 0, 0, "a"},
        {"the delete byte", "title=a%7F", 0, 0, "a"},
        {"nothing left after the cut", "title=%7F", -8, 0, ""},
    };
    // A bad digit refuses a number outright, while a text is only cut before the first bad byte:
    // a%7F gives a. When the cut leaves nothing, as for %7F alone, the result is -8. EF still
    // leads a two-byte character and F0 no longer does.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = std::string("media:DTVTR-C.jp?") + row.parameter;
        // The name is the part before the equals sign, title for title=%7F, so each row needs an
        // equals sign.
        const std::string name(row.parameter, std::strchr(row.parameter, '='));
        TMediaLink link;
        ASSERT_EQ(TMediaLink_Parse(&link, text.data(), int32_t(text.size())), 0);
        TMediaParam param;
        EXPECT_EQ(TMediaLink_GetParam(&link, name.c_str(), &param), row.result);
        EXPECT_EQ(param.fNumber, row.number);
        EXPECT_STREQ(param.fValue, row.value);
        TMediaLink_Release(&link);
    }
}

TEST_F(MediaLinkTest, AbsentAndUnwalkableQueries)
{
    TMediaLink link;
    TMediaParam param;
    ASSERT_EQ(TMediaLink_Parse(&link, "media:DTVTR-C.jp?record=B", 25), 0);
    // A name that does not occur gives -5, distinct from the -8 of a value that is there but
    // malformed. A link with no query at all gives the same -5 below.
    EXPECT_EQ(TMediaLink_GetParam(&link, "title", &param), -5);
    EXPECT_EQ(TMediaLink_GetParam(&link, "record", &param), 0);
    TMediaLink_Release(&link);
    ASSERT_EQ(TMediaLink_Parse(&link, "media:DTVTR-C.jp", 16), 0);
    EXPECT_EQ(TMediaLink_GetParam(&link, "record", &param), -5);
    TMediaLink_Release(&link);
    // A second value for the name is read when the first is malformed.
    ASSERT_EQ(TMediaLink_Parse(&link, "media:DTVTR-C.jp?record=X&record=w", 34), 0);
    // X is no record mode, so the search goes on to the w behind it.
    EXPECT_EQ(TMediaLink_GetParam(&link, "record", &param), 0);
    EXPECT_STREQ(param.fValue, "w");
    TMediaLink_Release(&link);
}

}  // namespace
