// Pay-per-view header values: parsing, the fixed block, echoing and the resume record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "package/brek/tova_ppvxhdrvals.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class PPVValuesTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TPPVXHdrVals_Initialize(&fBlock);
    }
    std::string Value(int32_t index)
    {
        const char* value = nullptr;
        int32_t length = 0;
        EXPECT_TRUE(TPPVXHdrVals_Get(&fBlock, index, &value, &length));
        return std::string(value, size_t(length));
    }
    std::string Echoed()
    {
        TString text = String_NewSS(nullptr, 0);
        TStringCookie cookie;
        TStringCookie_Open(text, &cookie);
        EXPECT_TRUE(TPPVXHdrVals_AppendHeaders(&fBlock, text, &cookie));
        const int32_t length = TStringCookie_Close(text, &cookie);
        std::string out;
        {
            TovaLocked<const char, TString> bytes(text);
            out.assign(bytes.get(), size_t(length));
        }
        tova_std_vhandle_free(text);
        return out;
    }
    // A paid record of a 1000-byte entity with a result and a date.
    static void Fill(TPPVResumeInfo* info, int32_t offset)
    {
        TPPVResumeInfo_Initialize(info);
        info->fRangeInfo.fURL = FixedString_NewCS("http://127.0.0.1/paid");
        info->fRangeInfo.fType = String_NewCS("video/3gpp");
        info->fRangeInfo.fSize = 1000;
        info->fRangeInfo.fOffset = offset;
        EXPECT_TRUE(TPPVXHdrVals_Set(&info->fValues, TOVA_BK2PPVXHDR_ETRESULT, "OK", 2));
        EXPECT_TRUE(TPPVXHdrVals_Set(&info->fValues, TOVA_BK2PPVXHDR_ETDATE, "20090601", 8));
    }
    static std::string Saved(const TPPVResumeInfo* info)
    {
        int32_t length = 0;
        EXPECT_EQ(TPPVResumeInfo_Save(info, nullptr, 0, &length), TOVA_E_OK);
        std::string text(size_t(length), '\0');
        EXPECT_EQ(TPPVResumeInfo_Save(info, text.data(), length, &length), TOVA_E_OK);
        return text;
    }
    TBK2PPVXHdrVals fBlock;
};

TEST_F(PPVValuesTest, TheResultFlagAndTheParsedValues)
{
    EXPECT_STREQ(TPPVXHdr_Name(0), "X-ETRESULT");
    EXPECT_STREQ(TPPVXHdr_Name(8), "X-ETKIND");
    EXPECT_EQ(TPPVXHdr_Name(9), nullptr);
    EXPECT_EQ(TPPVXHdr_Name(-1), nullptr);
    EXPECT_EQ(TPPVXHdr_Index("x-etkind", 8), 8);
    EXPECT_EQ(TPPVXHdr_Index("X-ETKINDS", 9), -1);
    struct Row {
        const char* name;
        const char* header;
        tova_bool result;
        const char* slot0;
    } rows[] = {
        {"lower case ok", "HTTP/1.1 200 OK\r\nx-etresult:  ok \r\nX-ETCID: c1\r\n\r\n", true, "ok"},
        {"NG", "HTTP/1.1 200 OK\r\nX-ETRESULT: NG\r\n\r\n", false, "NG"},
        {"another value", "HTTP/1.1 200 OK\r\nX-ETRESULT: OKAY\r\n\r\n", false, "OKAY"},
        {"missing", "HTTP/1.1 200 OK\r\nX-ETCID: c1\r\n\r\n", false, ""},
        {"a later line wins", "HTTP/1.1 200 OK\r\nX-ETRESULT: NG\r\nX-ETRESULT: OK\r\n\r\n", true, "OK"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPPVXHdrList list;
        tova_bool result = !row.result;
        TPPVXHdrVals_Parse(row.header, int32_t(strlen(row.header)), &list, &result);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(std::string(list.fValue[0] ? list.fValue[0] : "", size_t(list.fLength[0])), row.slot0);
    }
    const char header[] = "HTTP/1.1 200 OK\r\nX-ETKIND: k\r\nX-ETRESULT: OK\r\nX-ETCID: c1\r\n\r\n";
    TPPVXHdrList list;
    TPPVXHdrVals_Parse(header, int32_t(strlen(header)), &list, nullptr);
    ASSERT_TRUE(TPPVXHdrVals_SetAll(&fBlock, &list));
    EXPECT_EQ(Echoed(), "X-ETRESULT: OK\r\nX-ETCID: c1\r\nX-ETKIND: k\r\n") << "in index order, values only";
    TPPVXHdrVals_Initialize(&fBlock);
    EXPECT_EQ(Echoed(), "");
}

TEST_F(PPVValuesTest, TheBlockNeverOverflowsItsBuffer)
{
    const std::string hundred(100, 'a'), seventy(70, 'b');
    ASSERT_TRUE(TPPVXHdrVals_Set(&fBlock, 0, hundred.data(), 100));
    EXPECT_FALSE(TPPVXHdrVals_Set(&fBlock, 8, seventy.data(), 70)) << "100 + 70 is not below 160";
    EXPECT_FALSE(TPPVXHdrVals_Set(&fBlock, 8, seventy.data(), 60)) << "100 + 60 reaches 160";
    EXPECT_TRUE(TPPVXHdrVals_Set(&fBlock, 8, seventy.data(), 59));
    EXPECT_TRUE(TPPVXHdrVals_Set(&fBlock, 0, hundred.data(), 100)) << "a value that fits its slot needs no room";
    EXPECT_EQ(Value(8), std::string(59, 'b'));
    EXPECT_EQ(Value(0), hundred);
    EXPECT_FALSE(TPPVXHdrVals_Set(&fBlock, 9, "x", 1));
    EXPECT_EQ(TPPVXHdrVals_Replace(&fBlock, 4, seventy.data(), 1), TOVA_E_NOMEM) << "159 + 1 reaches 160";

    // Shrinking by Set leaves a gap; by Replace it closes it.
    ASSERT_TRUE(TPPVXHdrVals_Set(&fBlock, 0, "abc", 3));
    EXPECT_EQ(fBlock.fSlots[1][0], 100);
    EXPECT_EQ(Value(0), "abc");
    EXPECT_EQ(Value(8), std::string(59, 'b'));
    ASSERT_EQ(TPPVXHdrVals_Replace(&fBlock, 0, "ab", 2), TOVA_E_OK);
    EXPECT_EQ(fBlock.fSlots[1][0], 2);
    EXPECT_EQ(fBlock.fSlots[8][0], 2);
    EXPECT_EQ(Value(8), std::string(59, 'b'));
    ASSERT_EQ(TPPVXHdrVals_Replace(&fBlock, 3, "dddd", 4), TOVA_E_OK);
    EXPECT_EQ(Value(3), "dddd");
    EXPECT_EQ(fBlock.fSlots[8][0], 6);
    EXPECT_EQ(Value(8), std::string(59, 'b'));
    EXPECT_EQ(TPPVXHdrVals_Replace(&fBlock, 3, nullptr, 2), TOVA_E_INVAL);
    EXPECT_EQ(TPPVXHdrVals_Replace(&fBlock, 9, "x", 1), TOVA_E_INVAL);
    ASSERT_EQ(TPPVXHdrVals_Replace(&fBlock, 8, "last", 4), TOVA_E_OK);
    EXPECT_EQ(Value(8), "last");
    EXPECT_EQ(Value(3), "dddd");
    TBK2PPVXHdrVals copy;
    TPPVXHdrVals_Copy(&copy, &fBlock);
    EXPECT_EQ(memcmp(&copy, &fBlock, sizeof copy), 0);
}

TEST_F(PPVValuesTest, TheResumeRecordKeepsTheValuesBesideTheRange)
{
    TPPVResumeInfo info;
    Fill(&info, 300);
    std::string text = Saved(&info);
    EXPECT_NE(text.find("<Name>PPVRange_Downlord</Name>"), std::string::npos);
    EXPECT_NE(text.find("<xheader><number>2</number><paramname>X-ETDATE</paramname><value>20090601</value>"),
              std::string::npos)
        << text;
    EXPECT_EQ(TPPVResumeInfo_SetRangeValue(&info, 1000), TOVA_E_INVAL);
    TPPVResumeInfo_Finalize(&info);

    // An item of a name not in the table is passed over.
    const std::string with_unknown =
        text.replace(text.find("</xheaders>"), 0,
                     "<xheader><number>3</number><paramname>X-OTHER</paramname><value>v</value></xheader>");
    TPPVResumeInfo loaded;
    TPPVResumeInfo_Initialize(&loaded);
    ASSERT_EQ(TPPVResumeInfo_Load(&loaded, with_unknown.data(), int32_t(with_unknown.size())), TOVA_E_OK);
    TPPVXHdrVals_Copy(&fBlock, &loaded.fValues);
    EXPECT_EQ(Echoed(), "X-ETRESULT: OK\r\nX-ETDATE: 20090601\r\n");
    EXPECT_EQ(loaded.fRangeInfo.fOffset, 300);
    EXPECT_EQ(TPPVResumeInfo_Load(&loaded, "<media>", 7), TOVA_E_INVAL);
    TPPVResumeInfo_Finalize(&loaded);
}

// The values go back out as header lines; a stored record is a file anyone
// may have changed, and a line break in a value would add lines of its own.
TEST_F(PPVValuesTest, AStoredValueWithALineBreakIsNotEchoed)
{
    TPPVResumeInfo info;
    Fill(&info, 0);
    const std::string text = Saved(&info);
    TPPVResumeInfo_Finalize(&info);
    const size_t at = text.find("20090601");
    ASSERT_NE(at, std::string::npos);
    for (const char* breaking : {"\r\nX-Evil: 1", "\nX-Evil: 1", "\rX-Evil: 1", "&#13;&#10;X-Evil: 1"}) {
        std::string changed = text;
        changed.insert(at + 8, breaking);
        TPPVResumeInfo loaded;
        TPPVResumeInfo_Initialize(&loaded);
        ASSERT_EQ(TPPVResumeInfo_Load(&loaded, changed.data(), int32_t(changed.size())), TOVA_E_OK) << breaking;
        TPPVXHdrVals_Copy(&fBlock, &loaded.fValues);
        EXPECT_EQ(Echoed(), "X-ETRESULT: OK\r\n") << breaking;
        TPPVResumeInfo_Finalize(&loaded);
    }
}

}  // namespace
