// Media data kinds: detection order, the defaults, selectors, sample sets
// and the melody query.
#include <gtest/gtest.h>

#include <string>

#include "sound/tonelib5zq/media_kinds.h"

namespace {

MediaData Of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size())}; }

TEST(MediaKindsTest, DetectionWalksTheTableAndNeverReadsPastTheData)
{
    struct Row {
        std::string data;
        uint32_t size;
        int32_t kind;
    } rows[] = {
        {"MThd\0\0\0\6", 8, kMediaKindSmf}, {"MThd\0\0\0", 7, 0},     {"melo", 4, kMediaKindQto},
        {"melo", 3, 0},                      {"ZSYN", 4, kMediaKindSelector}, {"ZSYN", 3, 0},
        {"ZASI", 4, kMediaKindSampleSet},   {"RIFF", 4, 0},
    };
    for (const Row& row : rows) {
        const MediaData data{reinterpret_cast<const uint8_t*>(row.data.data()), row.size};
        EXPECT_EQ(MediaKind_Detect(data), row.kind) << row.data << "/" << row.size;
    }
    MediaKindDescriptor qto{};
    MediaKind_Fill(kMediaKindQto, qto);
    EXPECT_EQ(qto.kind, kMediaKindQto);
    EXPECT_EQ(qto.Validate(Of("melo")), 0) << "detected, then refused by the parser";
    MediaKindDescriptor untouched{};
    untouched.kind = 77;
    MediaKind_Fill(3, untouched);
    EXPECT_EQ(untouched.kind, 77);
}

TEST(MediaKindsTest, BaseDefaults)
{
    MediaKindDescriptor d{};
    MediaKind_Fill(kMediaKindSelector, d);
    int32_t status = 0;
    d.Fill(nullptr, &status);
    EXPECT_EQ(status, kMediaStatusNothing);
    d.SetupScan(nullptr, &status);
    EXPECT_EQ(status, kMediaStatusDone);
    d.CueScan(nullptr, &status);
    EXPECT_EQ(status, kMediaStatusDone);
    int32_t rate = 0;
    EXPECT_EQ(d.DefaultRate(Of("ZSYN:"), &rate), 1);
    EXPECT_EQ(rate, 32000);
    MediaInfoQuery query{};
    query.mask = 0xFF;
    EXPECT_EQ(d.QueryInfo(Of("ZSYN:"), &query), 1);
    EXPECT_EQ(query.mask, 0u);
}

TEST(MediaKindsTest, SelectorTypesCompareTheWholeText)
{
    struct Row {
        const char* text;
        int32_t type;
    } rows[] = {{"ZSYN:", 0}, {"ZSYN:SMF", 1}, {"ZSYN:SP-MIDI", 2}, {"ZSYN:GMLite", 3}, {"ZSYN:smf", 0},
                {"ZSYN:SMF ", 0}, {"ZSYNX", 0}, {"ZSY", -1}};
    for (const Row& row : rows)
        EXPECT_EQ(Selector_Type(Of(row.text)), row.type) << row.text;
}

TEST(MediaKindsTest, SampleSetScan)
{
    struct Row {
        const char* text;
        bool valid;
        int32_t rate;
    } rows[] = {
        {"ZASI:SAMP8000:", true, 8000},      {"ZASI:SAMP8001:", false, 8001},
        {"ZASI:XXXXabc:SAMP8000:", false, 0}, {"ZASI:SAMP44100:NAMEtune:", true, 44100},
        {"ZASI:SAMP8000::", false, 8000},    {"ZASI:SAMP8000", false, 0},
        {"ZASI:", false, 0},                 {"ZASI:SAMP8000:SAMP9:", false, 9},
    };
    for (const Row& row : rows) {
        int32_t rate = 0;
        EXPECT_EQ(SampleSet_Scan(Of(row.text), &rate), row.valid) << row.text;
        EXPECT_EQ(rate, row.rate) << row.text;
    }
    MediaKindDescriptor d{};
    MediaKind_Fill(kMediaKindSampleSet, d);
    int32_t rate = -1;
    d.DefaultRate(Of("ZASI:SAMP8001:"), &rate);
    EXPECT_EQ(rate, 0) << "no valid rate";
}

TEST(MediaKindsTest, MelodyQueryAnswersWhatWasAsked)
{
    // A version 5 melody of one track with a 3D count of 2 and a start cue.
    const std::string melody = std::string("melo") + std::string("\0\0\0\x28", 4) + std::string("\0\x14\0\0\1", 5) +
                               "vers" + std::string("\0\4", 2) + "0500" + "thrd" + std::string("\0\1\2", 3) +
                               "trac" + std::string("\0\0\0\x0A", 4) +
                               std::string("\0\xFF\xD0\0\0\x05\x10\0\xFF\xDF", 10);
    ASSERT_EQ(melody.size(), 0x28u + 8);
    MediaKindDescriptor d{};
    MediaKind_Fill(kMediaKindQto, d);
    ASSERT_EQ(d.Validate(Of(melody)), 1);
    MediaInfoQuery query{};
    EXPECT_EQ(d.QueryInfo(Of(melody), &query), 1);
    EXPECT_EQ(query.mask, 0u);
    EXPECT_EQ(query.threeDCount, 0) << "mask 0 touches nothing";
    query.mask = kMediaInfo3D | kMediaInfoStartCue | kMediaInfoDirectory;
    d.QueryInfo(Of(melody), &query);
    EXPECT_EQ(query.mask, kMediaInfo3D | kMediaInfoStartCue | kMediaInfoDirectory);
    EXPECT_EQ(query.threeDCount, 2);
    EXPECT_EQ(query.startCue, 1);
    EXPECT_EQ(query.directory.items[kQtoVers].length, 4);
}

}  // namespace
