// The stored record of a resumable download: its descriptor text both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "package/brek/tova_rangerecord.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class RangeRecordTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TRangeRecord_Initialize(&fRecord);
        ASSERT_EQ(TRangeRecord_SetURL(&fRecord, "http://127.0.0.1/movie.3gp", 26), TOVA_E_OK);
        fRecord.fRangeInfo.fType = String_NewCS("video/3gpp");
        fRecord.fRangeInfo.fSize = 1000;
        fRecord.fRangeInfo.fOffset = 500;
        fRecord.fRangeInfo.fLastModified = String_NewCS("Mon, 01 Jun 2009 10:00:00 GMT");
        fRecord.fRangeInfo.fIfUnmodifiedSince = String_NewCS("Mon, 01 Jun 2009 10:00:00 GMT");
        ASSERT_EQ(TObjectParamLists_Make(&fRecord.fParams, 2), TOVA_E_OK);
        fRecord.fParams.fNames[0] = String_NewCS("title");
        fRecord.fParams.fValues[0] = String_NewCS("a&b");
        fRecord.fParams.fTypes[1] = String_NewCS("int");
    }
    void TearDown() override
    {
        TRangeRecord_Finalize(&fRecord);
        TovaTankTest::TearDown();
    }
    std::string Written(const TRangeRecord* record)
    {
        int32_t length = 0;
        EXPECT_EQ(TRangeRecord_Write(record, nullptr, 0, &length), TOVA_E_OK);
        std::string text(size_t(length), '\0');
        int32_t written = 0;
        EXPECT_EQ(TRangeRecord_Write(record, text.data(), length, &written), TOVA_E_OK);
        EXPECT_EQ(written, length) << "measured and written alike";
        return text;
    }
    static std::string Text(TString s)
    {
        if (!s)
            return "<nil>";
        TovaLocked<const char, TString> bytes(s);
        return std::string(bytes.get(), size_t(TString_Length(s)));
    }

    TRangeRecord fRecord;
};

TEST_F(RangeRecordTest, IsWrittenAsADescriptorAndReadBack)
{
    const std::string name = "Range_Downlord", url = "http://127.0.0.1/movie.3gp";
    const int32_t sum = TDDF_Checksum(name.data(), int32_t(name.size()), url.data(), int32_t(url.size()), 1000);
    const std::string text = Written(&fRecord);
    EXPECT_EQ(text, "<media><Name>Range_Downlord</Name><type>video/3gpp</type><size>1000</size><objectURI>"
                    "http://127.0.0.1/movie.3gp</objectURI><extension><checksum>" + std::to_string(sum) +
                    "</checksum><last-modified>Mon, 01 Jun 2009 10:00:00 GMT</last-modified><offset>500</offset>"
                    "<if_unmodified_since>Mon, 01 Jun 2009 10:00:00 GMT</if_unmodified_since></extension>"
                    "<objectparaminfos><objectparaminfo><number>1</number><paramname>title</paramname><value>"
                    "a&amp;b</value><valuetype></valuetype></objectparaminfo><objectparaminfo><number>2</number>"
                    "<paramname></paramname><value></value><valuetype>int</valuetype></objectparaminfo>"
                    "</objectparaminfos></media>");

    TRangeRecord read;
    TRangeRecord_Initialize(&read);
    ASSERT_EQ(TRangeRecord_Read(&read, text.data(), int32_t(text.size())), TOVA_E_OK);
    TURLStringText read_url(read.fRangeInfo.fURL);
    EXPECT_EQ(std::string(read_url.Text(), size_t(read_url.Length())), url);
    EXPECT_EQ(read.fRangeInfo.fSize, 1000);
    EXPECT_EQ(read.fRangeInfo.fOffset, 500);
    EXPECT_EQ(Text(read.fRangeInfo.fType), "video/3gpp");
    EXPECT_EQ(Text(read.fRangeInfo.fIfUnmodifiedSince), "Mon, 01 Jun 2009 10:00:00 GMT");
    EXPECT_EQ(read.fRangeInfo.fDate, tova_vhandle_nil);
    ASSERT_EQ(read.fParams.fCount, 2);
    EXPECT_EQ(Text(read.fParams.fValues[0]), "a&b");
    EXPECT_EQ(Text(read.fParams.fTypes[1]), "int");
    EXPECT_EQ(Written(&read), text);
    TObjectParamLists copy;
    ASSERT_EQ(TObjectParamLists_Copy(&read.fParams, &copy), TOVA_E_OK);
    ASSERT_EQ(copy.fCount, 2);
    EXPECT_EQ(Text(copy.fNames[0]), "title");
    EXPECT_NE(copy.fNames[0], read.fParams.fNames[0]);
    EXPECT_EQ(Text(copy.fTypes[1]), "int");
    TObjectParamLists_Release(&copy);
    TRangeRecord_Finalize(&read);

    // A short buffer gets nothing past its end.
    std::string small(20, '#');
    int32_t written = 0;
    EXPECT_EQ(TRangeRecord_Write(&fRecord, small.data(), 10, &written), TOVA_E_GENERIC);
    EXPECT_EQ(small.substr(10), std::string(10, '#'));
}

TEST_F(RangeRecordTest, TheChecksumFollowsOnlyTheSizeAndTheURL)
{
    const auto checksum = [&] {
        const std::string text = Written(&fRecord);
        const size_t at = text.find("<checksum>") + 10;
        return std::stol(text.substr(at, text.find('<', at) - at));
    };
    const long before = checksum();
    fRecord.fRangeInfo.fOffset = 10;
    fRecord.fRangeInfo.fType = TString_SetCS(fRecord.fRangeInfo.fType, "audio/3gpp");
    EXPECT_EQ(checksum(), before);
    ASSERT_EQ(TRangeRecord_SetURL(&fRecord, "http://127.0.0.1/movie.3gq", 26), TOVA_E_OK);
    EXPECT_EQ(checksum(), before + 1);
    fRecord.fRangeInfo.fSize = 1001;
    EXPECT_EQ(checksum(), before + 2);
}

// A stored offset the writer could never have made (below 0, or past the
// entity's end) would start a request at no byte of the entity.
TEST_F(RangeRecordTest, AStoredOffsetOutsideTheEntityIsRefused)
{
    const std::string text = Written(&fRecord);
    const size_t at = text.find("<offset>500</offset>");
    ASSERT_NE(at, std::string::npos);
    const struct {
        const char* offset;
        int32_t result;
    } rows[] = {{"-5", TOVA_E_INVAL}, {"1001", TOVA_E_INVAL}, {"1000", TOVA_E_OK}, {"0", TOVA_E_OK}};
    for (const auto& row : rows) {
        std::string changed = text;
        changed.replace(at, 20, std::string("<offset>") + row.offset + "</offset>");
        TRangeRecord read;
        TRangeRecord_Initialize(&read);
        EXPECT_EQ(TRangeRecord_Read(&read, changed.data(), int32_t(changed.size())), row.result) << row.offset;
        if (row.result == TOVA_E_OK) {
            EXPECT_EQ(read.fRangeInfo.fOffset, std::stoi(row.offset));
        }
        TRangeRecord_Finalize(&read);
    }
    // An entity of unknown size bounds no offset.
    fRecord.fRangeInfo.fSize = 0;
    const std::string unknown = Written(&fRecord);
    TRangeRecord read;
    TRangeRecord_Initialize(&read);
    EXPECT_EQ(TRangeRecord_Read(&read, unknown.data(), int32_t(unknown.size())), TOVA_E_OK);
    EXPECT_EQ(read.fRangeInfo.fOffset, 500);
    TRangeRecord_Finalize(&read);
}

// Only -1 stands for an unknown size; a size further below is damage, and the
// rest of the range reckoned from it (size - offset) would wrap.
TEST_F(RangeRecordTest, AStoredSizeBelowTheUnknownOneIsRefused)
{
    const struct {
        int32_t size;
        int32_t result;
    } rows[] = {{-1, TOVA_E_OK}, {0, TOVA_E_OK}, {-2, TOVA_E_INVAL}, {INT32_MIN, TOVA_E_INVAL}};
    for (const auto& row : rows) {
        fRecord.fRangeInfo.fSize = row.size;
        const std::string text = Written(&fRecord);
        TRangeRecord read;
        TRangeRecord_Initialize(&read);
        EXPECT_EQ(TRangeRecord_Read(&read, text.data(), int32_t(text.size())), row.result) << row.size;
        if (row.result == TOVA_E_OK) {
            EXPECT_EQ(read.fRangeInfo.fSize, row.size);
        }
        TRangeRecord_Finalize(&read);
    }
}

// A server's date or an object parameter may hold any byte; what is written
// must read back, the control bytes that no XML text may hold left out (a
// string ends at its first zero byte, so that one is never held).
TEST_F(RangeRecordTest, ARecordHoldingAControlByteReadsBack)
{
    for (int b = 1; b < 0x20; ++b) {
        const bool kept = b == '\t' || b == '\n' || b == '\r';
        const std::string date = std::string("Mon, 01 Jun") + char(b) + "2009", value = std::string("a") + char(b) + "b";
        fRecord.fRangeInfo.fLastModified = TString_SetSS(fRecord.fRangeInfo.fLastModified, date.data(),
                                                         int32_t(date.size()));
        fRecord.fParams.fValues[0] = TString_SetSS(fRecord.fParams.fValues[0], value.data(), int32_t(value.size()));
        const std::string text = Written(&fRecord);
        TRangeRecord read;
        TRangeRecord_Initialize(&read);
        ASSERT_EQ(TRangeRecord_Read(&read, text.data(), int32_t(text.size())), TOVA_E_OK) << b;
        // Tab and line breaks are XML characters and stay.
        const std::string between = kept ? std::string(1, char(b)) : "";
        EXPECT_EQ(Text(read.fRangeInfo.fLastModified), "Mon, 01 Jun" + between + "2009") << b;
        EXPECT_EQ(Text(read.fParams.fValues[0]), "a" + between + "b") << b;
        EXPECT_EQ(Text(read.fParams.fNames[0]), "title") << b;
        TRangeRecord_Finalize(&read);
    }
}

// The address cannot lose a byte as the other texts do: it would name
// another object, and the checksum over it would no longer hold. A record
// that could not be read back is refused in writing.
TEST_F(RangeRecordTest, AnAddressHoldingAControlByteIsRefusedInWriting)
{
    const char url[] = "http://127.0.0.1/a\x01z";
    ASSERT_EQ(TRangeRecord_SetURL(&fRecord, url, int32_t(sizeof url - 1)), TOVA_E_OK);
    int32_t length = 1;
    EXPECT_EQ(TRangeRecord_Write(&fRecord, nullptr, 0, &length), TOVA_E_INVAL);
    EXPECT_EQ(length, 0);
}

TEST_F(RangeRecordTest, WhatCannotBeWrittenOrRead)
{
    tova_std_vhandle_free(fRecord.fRangeInfo.fType);
    fRecord.fRangeInfo.fType = tova_vhandle_nil;
    int32_t length = 0;
    EXPECT_EQ(TRangeRecord_Write(&fRecord, nullptr, 0, &length), TOVA_E_INVAL);

    struct Row {
        const char* url;
        int32_t result;
    } urls[] = {{"HTTPS://h/a", TOVA_E_OK}, {"ext:doc", TOVA_E_OK}, {"ftp://h/a", TOVA_E_INVAL},
                {"", TOVA_E_INVAL},         {"h/a", TOVA_E_INVAL}};
    for (const Row& row : urls)
        EXPECT_EQ(TRangeRecord_SetURL(&fRecord, row.url, int32_t(strlen(row.url))), row.result) << row.url;

    // The descriptor reader refuses a descriptor without its checksum; the
    // header step alone tells a missing element.
    const std::string no_checksum = "<media><Name>n</Name><size>1</size><objectURI>http://h/a</objectURI><type>t"
                                    "</type><extension></extension></media>";
    EXPECT_EQ(TRangeRecord_Read(&fRecord, no_checksum.data(), int32_t(no_checksum.size())), TOVA_E_INVAL);
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    const tova_pix media = TDDFTree_MediaElement(&tree);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_NAME, "n", 1), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_OBJECTURI, "http://h/a", 10), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddTextElement(&tree, media, TOVA_PDEELEM_TYPE, "t", 1), TOVA_E_OK);
    ASSERT_EQ(TDDFTree_AddNumberElement(&tree, media, TOVA_PDEELEM_SIZE, 1), TOVA_E_OK);
    ASSERT_NE(TDDFTree_ExtensionElement(&tree), tova_pix_nil);
    TRangeInfo info;
    TRangeInfo_Clear(&info);
    EXPECT_EQ(TRangeRecord_ReadHeader(&tree, &info), TOVA_E_NOTFOUND);

    // Parameters 1 and 3 make a count of 3 that fails at 2, keeping 1.
    for (int32_t number : {1, 3}) {
        const TDDFParam param{number, "p", 1, "v", 1, nullptr, 0};
        tova_pix made = tova_pix_nil;
        ASSERT_EQ(TDDFTree_AddParamRecord(&tree, &param, &made), TOVA_E_OK);
    }
    TObjectParamLists list;
    TObjectParamLists_Clear(&list);
    EXPECT_EQ(TRangeRecord_ReadParams(&tree, &list), TOVA_E_NOMEM);
    EXPECT_EQ(list.fCount, 3);
    EXPECT_EQ(Text(list.fNames[0]), "p");
    EXPECT_EQ(list.fNames[1], tova_vhandle_nil);
    TObjectParamLists_Release(&list);
    TDDFTree_Finalize(&tree);
}

}  // namespace
