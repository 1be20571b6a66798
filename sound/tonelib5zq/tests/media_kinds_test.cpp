// Media data kinds: detection order, the defaults, selectors, sample sets
// and the melody query.
#include <gtest/gtest.h>

#include <string>

#include "sound/tonelib5zq/media_kinds.h"

namespace {

// Checks the descriptor table that gives each media data kind its functions: a kind is detected
// from its first bytes, MediaKind_Fill copies in its descriptor, and the tests then call
// validation, rate, loading and query through it. The selector and sample set scanners are also
// called directly. Data is written out byte by byte and wrapped by a helper that only points into
// the string, so the string must outlive the view; a temporary lasts just for the call it is
// passed to.
MediaData Of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size())}; }

TEST(MediaKindsTest, DetectionWalksTheTableAndNeverReadsPastTheData)
{
    // The size stands apart from the bytes so that the same tag can be offered one byte short:
    // "melo" is a melody at size 4 and nothing at size 3. Kind 0 means that no entry matched.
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
    MediaKindDescriptor smf{};
    MediaKind_Fill(kMediaKindSmf, smf);
    // The explicit length 14 keeps the embedded zero bytes. After the tag come chunk length 6,
    // format 0, one track and a division of 96 ticks a quarter note.
    const std::string header("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    // The smallest track: its four bytes are a delta time of 0 and the end-of-track event.
    const std::string track("MTrk\0\0\0\4\0\xFF\x2F\0", 12);
    const std::string file = header + track + std::string(1, '\0');
    const MediaData good{reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size())};
    EXPECT_EQ(smf.Validate(good), 1);
    std::string format2 = file;
    // The format word takes bytes 8 and 9, high byte first, so this changes format 0 to format 2
    // and nothing else.
    format2[9] = 2;
    EXPECT_EQ(smf.Validate({reinterpret_cast<const uint8_t*>(format2.data()), uint32_t(format2.size())}), 0)
        << "the sequencer's acceptance rules";
    // Resource needs: the melody's effect voices take three MIDI handler voices.
    ASSERT_NE(qto.needs, nullptr);
    // The list has no count of its own; an entry of type 0 ends it and is not counted among the
    // six.
    int32_t needs = 0;
    for (const MediaResourceNeed* need = qto.needs; need->type != 0; ++need, ++needs)
        if (need->type == 3) {
            EXPECT_EQ(need->count(nullptr), 3);
            EXPECT_EQ(need->optional, 1);
        }
    EXPECT_EQ(needs, 6);
    MediaKindDescriptor untouched{};
    // A preset value that is not a kind shows that an unknown kind number leaves the descriptor as
    // it was, rather than clearing it.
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
    // The mask is both question and answer: the bits asked for go in, the bits answered come back.
    // This kind answers none, yet the call still returns 1.
    query.mask = 0xFF;
    EXPECT_EQ(d.QueryInfo(Of("ZSYN:"), &query), 1);
    EXPECT_EQ(query.mask, 0u);
}

TEST(MediaKindsTest, SelectorTypesCompareTheWholeText)
{
    // Type 0 means the tag is there but the text after it is no known type. Case and a trailing
    // space both count as differences. Only text too short for the four-letter tag gives -1.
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
    // The rate is checked for refused texts too, because the scan stores what it parsed before it
    // judges it: 8001 is stored but not valid, and a second SAMP field replaces the first. A field
    // counts only once its closing colon is found.
    struct Row {
        const char* text;
        bool valid;
        int32_t rate;
    } rows[] = {
        {"ZASI:SAMP8000:", true, 8000},      {"ZASI:SAMP8001:", false, 8001},
        {"ZASI:XXXXabc:SAMP8000:", false, 0}, {"ZASI:SAMP44100:NAMEtune:", true, 44100},
        {"ZASI:SAMP8000::", false, 8000},    {"ZASI:SAMP8000", false, 0},
        {"ZASI:", false, 0},                 {"ZASI:SAMP8000:SAMP9:", false, 9},
        // Eleven digits run past 32 bits: they wrap, they do not overflow.
        {"ZASI:SAMP99999999999:", false, 1215752191}, {"ZASI:SAMP 8000:", false, -152000},
    };
    // The last two rows show the digit arithmetic. 99999999999 less 23 times 2^32 is 1215752191. A
    // space counts as 32 - 48 = -16, so " 8000" gives -160000 + 8000 = -152000.
    for (const Row& row : rows) {
        int32_t rate = 0;
        EXPECT_EQ(SampleSet_Scan(Of(row.text), &rate), row.valid) << row.text;
        EXPECT_EQ(rate, row.rate) << row.text;
    }
    MediaKindDescriptor d{};
    MediaKind_Fill(kMediaKindSampleSet, d);
    // Starting from -1 proves that 0 is written. The scan alone would have left 8001 here.
    int32_t rate = -1;
    d.DefaultRate(Of("ZASI:SAMP8001:"), &rate);
    EXPECT_EQ(rate, 0) << "no valid rate";
    // The context is read as plain words, and a successful load leaves the rate in the first one.
    int32_t context[8] = {};
    d.InitContext(context);
    EXPECT_EQ(d.Load(context, Of("ZASI:SAMP8001:"), 0), 0);
    EXPECT_EQ(d.Load(context, Of("ZASI:SAMP16000:"), 0), 1);
    EXPECT_EQ(context[0], 16000);
    EXPECT_EQ(d.SetResource(context, 11, nullptr), 1);
    EXPECT_EQ(d.SetResource(context, 1, nullptr), 0);
}

TEST(MediaKindsTest, MelodyQueryAnswersWhatWasAsked)
{
    // A version 5 melody of one track with a 3D count of 2 and a start cue.
    const std::string melody = std::string("melo") + std::string("\0\0\0\x28", 4) + std::string("\0\x14\0\0\1", 5) +
                               "vers" + std::string("\0\4", 2) + "0500" + "thrd" + std::string("\0\1\2", 3) +
                               "trac" + std::string("\0\0\0\x0A", 4) +
                               std::string("\0\xFF\xD0\0\0\x05\x10\0\xFF\xDF", 10);
    // The length field counts what follows it: 5 header bytes, 10 for vers, 7 for thrd and 18 for
    // trac make 40, or 0x28. The tag and the field itself add 8.
    ASSERT_EQ(melody.size(), 0x28u + 8);
    MediaKindDescriptor d{};
    MediaKind_Fill(kMediaKindQto, d);
    ASSERT_EQ(d.Validate(Of(melody)), 1);
    MediaInfoQuery query{};
    EXPECT_EQ(d.QueryInfo(Of(melody), &query), 1);
    EXPECT_EQ(query.mask, 0u);
    EXPECT_EQ(query.threeDCount, 0) << "mask 0 touches nothing";
    // The earlier query handed its mask back, so the wanted bits are set afresh before asking
    // again.
    query.mask = kMediaInfo3D | kMediaInfoStartCue | kMediaInfoDirectory;
    d.QueryInfo(Of(melody), &query);
    EXPECT_EQ(query.mask, kMediaInfo3D | kMediaInfoStartCue | kMediaInfoDirectory);
    EXPECT_EQ(query.threeDCount, 2);
    EXPECT_EQ(query.startCue, 1);
    // The directory gives the length of the item's content, the four characters "0500", without
    // its tag and length field.
    EXPECT_EQ(query.directory.items[kQtoVers].length, 4);
}

TEST(MediaKindsTest, MelodyQueryMarksTheValidEffectVoices)
{
    // Builds a melody whose single track holds one 7-byte message with the given voice and mode
    // bytes.
    auto melodyWith = [](uint8_t voice, uint8_t mode) {
        const std::string message = std::string("\x01") + char(voice) + std::string("\x01", 1) + char(mode) +
                                    std::string("\x3F\x00\x10", 3);
        const std::string track = std::string("\0\xFF\xFF\0\x07", 5) + message + std::string("\0\x05\x10", 3);
        // The 0x0D counts the three bytes after it and the ten of the vers item.
        std::string body = std::string("\0\x0D\0\0\1", 5) + "vers" + std::string("\0\4", 2) + "0500" + "trac";
        // One low length byte is enough here: the track is 15 bytes and the whole body 38.
        body += std::string("\0\0\0", 3) + char(track.size()) + track;
        std::string out = "melo";
        out += std::string("\0\0\0", 3) + char(body.size()) + body;
        return out;
    };
    MediaKindDescriptor d{};
    MediaKind_Fill(kMediaKindQto, d);
    // A mark needs both a known voice and a mode valid for it: 0xB1 is marked with mode 7 but not
    // with 8, and 0xB2 marks neither voice.
    struct Row {
        uint8_t voice, mode;
        uint8_t mark0, mark1;
    } rows[] = {{0xB1, 7, 0, 1}, {0xB0, 0, 1, 0}, {0xB1, 8, 0, 0}, {0xB2, 1, 0, 0}};
    for (const Row& row : rows) {
        // The melody is kept in a variable because several calls below point into it.
        const std::string melody = melodyWith(row.voice, row.mode);
        ASSERT_EQ(d.Validate(Of(melody)), 1);
        MediaInfoQuery query{};
        query.mask = kMediaInfoEffectVoices;
        d.QueryInfo(Of(melody), &query);
        EXPECT_EQ(query.mask, kMediaInfoEffectVoices);
        EXPECT_EQ(query.effectVoice0, row.mark0) << std::hex << int(row.voice) << " mode " << int(row.mode);
        EXPECT_EQ(query.effectVoice1, row.mark1) << std::hex << int(row.voice) << " mode " << int(row.mode);
    }
    int32_t rate = 0;
    // The bare tag is enough to be detected as a sample set, but the scan refuses it.
    EXPECT_FALSE(SampleSet_Scan(Of("ZASI"), &rate));
}

}  // namespace
