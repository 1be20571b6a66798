// Character decoding: the byte-sequence rules of every set, ISO-2022 parsing, escapes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// One call of the decoder on one input. The same row also checks the set's length procedure, so
// the expected values have to hold for both.
struct DecodeRow {
    const char* name;
    int32_t id;
    // A std::string, because many inputs contain zero bytes; those rows give their length
    // explicitly, or the literal would end at the first zero.
    std::string bytes;
    // Positive is the length of a whole character, and 0 means the input is empty or cut off.
    // Negative means no character, with the size telling how many bytes to skip.
    int32_t fBytes;
    // May be nonzero along with a negative fBytes: a byte order mark is skipped like malformed
    // input but keeps a kind of its own, as in utf8_bom with -3 and 12.
    int32_t kind;
    // The set noted in the decoded character, which need not be the one asked for: 38 is recorded
    // as 37, 19 and 7 as 0, and the unknown 77 as -1.
    int32_t record_id;
};

// A skip stops before the byte that broke the sequence, so that byte is read afresh: 81 30 41 in
// GB 18030 gives -2 and leaves 41 as a character. An overlong UTF-8 form is complete and is
// skipped whole, so E0 80 80 gives -3.
const DecodeRow kDecodeRows[] = {
    {"sjis_kanji", 1, "\x82\xA0", 2, 21, 1},
    {"sjis_lead_at_end", 1, "\x82", 0, 0, 1},
    {"sjis_bad_trail", 1, "\x82\x20", -1, 0, 1},
    {"sjis_trail_7f", 1, "\x82\x7F", -1, 0, 1},
    {"sjis_user_area", 1, "\xF0\x40", 2, 23, 1},
    {"sjis_a0", 1, "\xA0", -1, 0, 1},
    {"sjis_kana", 1, "\xB1", 1, 20, 1},
    {"sjis_control", 1, std::string("\x00", 1), 1, 1, 1},
    {"sjis_del", 1, "\x7F", 1, 1, 1},
    {"eucjp_x0212", 2, "\x8F\xB0\xA1", 3, 22, 2},
    {"eucjp_x0212_bad_third", 2, "\x8F\xB0\x41", -2, 0, 2},
    {"eucjp_x0212_short", 2, "\x8F\xB0", 0, 0, 2},
    {"eucjp_kana", 2, "\x8E\xB1", 2, 20, 2},
    {"eucjp_kana_bad", 2, "\x8E\xE0", -1, 0, 2},
    {"eucjp_kanji", 2, "\xB0\xA1", 2, 21, 2},
    {"eucjp_90", 2, "\x90\xA1", -1, 0, 2},
    {"latin1_c1", 4, "\x85", 1, 4, 4},
    {"cp1252_upper", 6, "\xE9", 1, 5, 6},
    {"koi8_high", 19, "\xE9", 1, 0, 0},
    {"euckr_read_bytewise", 7, "\xB0\xA1", 1, 0, 0},
    {"gb2312", 9, "\xB0\xA1", 2, 26, 9},
    {"gb2312_bad", 9, "\x81\x40", -1, 0, 9},
    {"gbk_single_80", 10, "\x80", 1, 29, 10},
    {"gbk_ext", 10, "\x81\x40", 2, 27, 10},
    {"gbk_7f", 10, "\x81\x7F", -1, 0, 10},
    {"gb18030_80", 11, "\x80", -1, 0, 11},
    {"gb18030_four", 11, "\x81\x30\x81\x30", 4, 28, 11},
    {"gb18030_three_of_four", 11, "\x81\x30\x81", 0, 0, 11},
    {"gb18030_bad_third", 11, "\x81\x30\x41", -2, 0, 11},
    {"gb18030_bad_fourth", 11, "\x81\x30\x81\x41", -3, 0, 11},
    {"gb18030_pair", 11, "\xB0\xA1", 2, 26, 11},
    {"big5", 12, "\xA4\x40", 2, 30, 12},
    {"big5_ext_c6", 12, "\xC6\xA1", 2, 31, 12},
    {"big5_ext_c7", 12, "\xC7\x40", 2, 31, 12},
    {"big5_ext_f9", 12, "\xF9\xD6", 2, 31, 12},
    {"big5_not_ext_f9", 12, "\xF9\xD5", 2, 30, 12},
    {"big5_bad_lead", 12, "\x81\x40", -1, 0, 12},
    {"utf8_overlong_c0", 32, "\xC0\x80", -2, 0, 32},
    {"utf8_overlong_e0", 32, "\xE0\x80\x80", -3, 0, 32},
    {"utf8_bom", 32, "\xEF\xBB\xBF", -3, 12, 32},
    {"utf8_surrogate_accepted", 32, "\xED\xA0\x80", 3, 11, 32},
    {"utf8_above_max_accepted", 32, "\xF4\x90\x80\x80", 4, 11, 32},
    {"utf8_overlong_f0", 32, "\xF0\x80\x80\x80", -4, 0, 32},
    {"utf8_fe", 32, "\xFE", -1, 0, 32},
    {"utf8_bad_second", 32, "\xC3\x41", -1, 0, 32},
    {"utf8_bad_third", 32, "\xE3\x81\x41", -2, 0, 32},
    {"utf8_bad_fourth", 32, "\xF0\x90\x80\x41", -3, 0, 32},
    {"utf8_short", 32, "\xE3\x81", 0, 0, 32},
    {"utf8_six", 32, "\xFD\xBF\xBF\xBF\xBF\xBF", 6, 11, 32},
    {"utf8_continuation", 32, "\x80", -1, 0, 32},
    {"utf16be_pair", 33, std::string("\xD8\x00\xDC\x00", 4), 4, 13, 33},
    {"utf16be_lone_high", 33, std::string("\xD8\x00\x00\x41", 4), -2, 0, 33},
    {"utf16be_lone_low", 33, std::string("\xDC\x00", 2), 2, 14, 33},
    {"utf16be_bom", 33, "\xFE\xFF", -2, 15, 33},
    {"utf16be_pictogram", 33, std::string("\xE6\x3E", 2), 2, 16, 33},
    {"utf16be_odd_byte", 33, "\x41", 0, 0, 33},
    {"utf16le_pair", 34, std::string("\x00\xD8\x00\xDC", 4), 4, 13, 34},
    {"utf16le_bom", 34, "\xFF\xFE", -2, 15, 34},
    {"ucs2_no_surrogate_rule", 35, std::string("\xD8\x00", 2), 2, 14, 35},
    {"ucs2le_bom", 36, "\xFF\xFE", -2, 15, 36},
    {"ucs4le_labelled_37", 38, std::string("\x41\x00\x00\x00", 4), 4, 17, 37},
    {"ucs4_bom", 37, std::string("\x00\x00\xFE\xFF", 4), -4, 18, 37},
    {"ucs4_pictogram", 37, std::string("\x00\x00\xE0\x01", 4), 4, 19, 37},
    {"default_row", 77, "\xC3", 1, 0, -1},
    {"empty", 1, "", 0, 0, 1},
};

TEST(CharSetDecode, ByteSequences)
{
    for (const DecodeRow& r : kDecodeRows) {
        TCharSetChar ch;
        const int32_t n = CharSet_DecodeChar(&ch, r.bytes.data(), int32_t(r.bytes.size()), r.id);
        EXPECT_EQ(ch.fBytes, r.fBytes) << r.name;
        // The return value is the distance to move, without the sign: -3 in the record comes back
        // as 3. A caller has to look at fBytes to tell a character from a skip.
        EXPECT_EQ(n, r.fBytes < 0 ? -r.fBytes : r.fBytes) << r.name;
        // For cut-off and empty input the kind is left unchecked.
        if (r.fBytes != 0 || r.kind != 0) {
            EXPECT_EQ(ch.fKind, r.kind) << r.name;
        }
        EXPECT_EQ(ch.fCharSet, r.record_id) << r.name;
        // The raw bytes are compared for whole characters alone; a negative fBytes turned into a
        // size_t would be an enormous length.
        if (r.fBytes > 0) {
            const std::string got(reinterpret_cast<char*>(ch.fData), size_t(r.fBytes));
            EXPECT_EQ(got, r.bytes.substr(0, size_t(r.fBytes)))
                << r.name;
        }
        // The byte-length procedure agrees with the decoder, and reports the kind only for characters.
        const TCharSetLengthProc proc = CharSetCodec_IDToCodec(r.id)->fLength;
        // A set may have no length procedure. The codec itself is used without a check, so the
        // lookup must return one even for an unknown id such as 77.
        if (proc != nullptr) {
            // No row uses -99 as a kind, so finding it afterwards proves that the procedure left
            // the variable alone. That holds for byte order marks too, where the decoder does
            // report a kind.
            int32_t kind = -99;
            EXPECT_EQ(proc(r.bytes.data(), int32_t(r.bytes.size()), &kind), r.fBytes) << r.name;
            EXPECT_EQ(kind, r.fBytes > 0 ? r.kind : -99) << r.name;
        }
    }
}

TEST(CharSetDecode, Utf8ExtraIsAnnouncedLength)
{
    const struct {
        const char* bytes;
        // A single-byte character leaves 0 here, not 1.
        int32_t extra;
    } rows[] = {{"\xC3\xA9", 2}, {"\xE3\x81\x82", 3}, {"\xF0\x9F\x98\x80", 4}, {"A", 0}};
    for (const auto& r : rows) {
        TCharSetChar ch;
        CharSet_DecodeChar(&ch, r.bytes, int32_t(std::char_traits<char>::length(r.bytes)), 32);
        EXPECT_EQ(ch.fExtra, r.extra) << r.bytes;
    }
}

TEST(CharSetDecode, CharByteLengthUsesClassMasksFirst)
{
    const struct {
        const char* name;
        int32_t id;
        std::string bytes;
        // The first row shows what the masks cost: C0 80 counts as two bytes here, though the
        // decoder rejects it as overlong. For ISO-2022-JP the answer is 1 even at an escape
        // sequence. As in the decoder, 0 is a cut-off character, but a malformed one is -1.
        int32_t length;
    } rows[] = {
        {"utf8_c0_80_by_masks", 32, "\xC0\x80", 2},
        {"iso2022_always_one", 3, "\x1B\x24\x42", 1},
        {"iso2022_gl", 3, "\x30\x21", 1},
        {"sjis_pair_by_masks", 1, "\x88\x9F", 2},
        {"sjis_kana_by_proc", 1, "\xB1\xB1", 1},
        {"sjis_lone_lead", 1, "\x88", 0},
        {"sjis_bad", 1, "\xA0", -1},
        {"utf16_ascii_not_safe", 33, std::string("\x00\x41", 2), 2},
        {"ucs4_no_masks", 37, std::string("\x00\x00\x00\x41", 4), 4},
        {"koi8_no_proc", 19, "\xC1", 1},
        {"empty", 1, "", 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CharSet_CharByteLength(r.bytes.data(), int32_t(r.bytes.size()), r.id), r.length) << r.name;
}

// Readers step by the core's length; a malformed or cut-off sequence is one
// byte, so a loop over any bytes ends, and a good character after a bad
// lead byte is still read whole.
TEST(CharSetDecode, StepLengthMovesOnOverMalformedBytes)
{
    // Per charset, bytes and the step over them.
    const std::pair<int32_t, std::vector<std::pair<std::string, int32_t>>> sets[] = {
        // Whole characters of one to four bytes.
        {32, {{"A", 1}, {"\xC3\xA9", 2}, {"\xE3\x81\x82", 3}, {"\xF0\x9F\x98\x80", 4}}},
        // Truncated, invalid trails, overlong (C0 80 passes by the class masks), lone trail, no lead, empty.
        {32, {{"\xE3\x81", 1}, {"\xF0\x9F\x98", 1}, {"\xE3\x41\x42", 1}, {"\xE3\x81\x41", 1}, {"\xE0\x80\x80", 1},
              {"\xF0\x80\x80\x80", 1}, {"\xC0\x80", 2}, {"\x80", 1}, {"\xFE", 1}, {"", 0}}},
        // Shift_JIS: a pair, a lead cut off, an invalid trail, a kana, a byte that starts nothing.
        {1, {{"\x82\xA0", 2}, {"\x82", 1}, {"\x82\x20", 1}, {"\xB1", 1}, {"\xA0", 1}}},
    };
    // Collects the good and bad sequences of both sets into one text, which the loop below then
    // walks under each id, including sets the bytes were not written for.
    std::string all;
    for (const auto& [id, cases] : sets) {
        for (const auto& [bytes, step] : cases) {
            // Where the decoder would skip three bytes for E0 80 80, the step is one. Empty input
            // gives 0, so a loop must test for the end before it steps.
            EXPECT_EQ(CharSet_StepLength(bytes.data(), int32_t(bytes.size()), id), step) << id << " " << bytes.size();
            all += bytes;
        }
    }
    // Stepping over all of them run together ends at their end, in every set.
    for (int32_t id : {1, 2, 32}) {
        int32_t at = 0;
        int32_t steps = 0;
        // With a step of at least one byte, the number of steps cannot exceed the number of bytes.
        // The cap turns a step of 0 into a failed comparison instead of an endless loop.
        while (at < int32_t(all.size()) && steps <= int32_t(all.size())) {
            at += CharSet_StepLength(all.data() + at, int32_t(all.size()) - at, id);
            ++steps;
        }
        // Equality also catches a step that runs past the end of the text.
        EXPECT_EQ(at, int32_t(all.size())) << id;
    }
}

// A mark is the set's own: the same bytes in another set are characters.
TEST(CharSetDecode, ByteOrderMarkLength)
{
    const struct {
        const char* name;
        std::string bytes;
        int32_t id;
        // Length of the mark at the start of the bytes, or 0. A mark counts when it is complete,
        // even with no text after it; a cut-off one such as EF BB gives 0.
        int32_t mark;
    } rows[] = {
        {"UTF-8", "\xEF\xBB\xBFp{}", TOVA_CHARSET_UTF_8, 3},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", TOVA_CHARSET_UTF_8, 3},
        {"UTF-8 cut short", "\xEF\xBB", TOVA_CHARSET_UTF_8, 0},
        {"UTF-8 without", "p{}", TOVA_CHARSET_UTF_8, 0},
        {"UTF-16LE", std::string("\xFF\xFEp\0", 4), TOVA_CHARSET_UTF_16LE, 2},
        {"UTF-16LE mark alone", "\xFF\xFE", TOVA_CHARSET_UTF_16LE, 2},
        {"UTF-16LE cut short", "\xFF", TOVA_CHARSET_UTF_16LE, 0},
        {"UTF-16LE's mark in big-endian", "\xFF\xFE", TOVA_CHARSET_UTF_16BE, 0},
        {"UTF-16BE", std::string("\xFE\xFF\0p", 4), TOVA_CHARSET_UTF_16BE, 2},
        {"UTF-16BE mark alone", "\xFE\xFF", TOVA_CHARSET_UTF_16BE, 2},
        {"UTF-16BE's mark in little-endian", "\xFE\xFF", TOVA_CHARSET_UTF_16LE, 0},
        {"UTF-8's mark in Shift_JIS", "\xEF\xBB\xBF", TOVA_CHARSET_SHIFT_JIS, 0},
        {"UTF-16's mark in UTF-8", "\xFF\xFEp", TOVA_CHARSET_UTF_8, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CharSet_ByteOrderMarkLength(row.bytes.data(), int32_t(row.bytes.size()), row.id), row.mark)
            << row.name;
    // A null pointer is accepted with a length of 0.
    EXPECT_EQ(CharSet_ByteOrderMarkLength(nullptr, 0, TOVA_CHARSET_UTF_8), 0);
}

// Takes one byte whatever the set says: 82 A0 is a two-byte character to CharSet_DecodeChar in set
// 1, but here 82 comes out alone with kind 0. A control byte still gets kind 1, and empty input
// gives 0 bytes.
TEST(CharSetDecode, DecodeByte)
{
    TCharSetChar ch;
    CharSetChar_DecodeByte("\x82\xA0", 2, &ch, 1);
    EXPECT_EQ(ch.fBytes, 1);
    EXPECT_EQ(ch.fKind, 0);
    EXPECT_EQ(ch.fCharSet, 1);
    CharSetChar_DecodeByte("\t", 1, &ch, 32);
    EXPECT_EQ(ch.fKind, 1);
    CharSetChar_DecodeByte("", 0, &ch, 32);
    EXPECT_EQ(ch.fBytes, 0);
}

// ISO-2022-JP: a sequence of items decoded with one state.
struct ISORow {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int32_t, int32_t>> items;  // fBytes, kind
    // The set code left in G0 at the end: 0 for ASCII, 1 for JIS Roman, 2 for katakana and 4 for
    // the kanji set chosen by ESC $ B.
    int32_t in_use_after;
};

TEST(CharSetDecode, ISO2022JPStream)
{
    // In kanji_run, ESC $ B is an item of three bytes that switches G0 to 4, 30 21 is then one
    // kanji, and ESC ( B switches back to 0. A rejected escape loses just its ESC or the part
    // already read, so the rest appears as ordinary characters: 1B 29 49 gives a skip of one and
    // then two ASCII characters. A control byte inside a kanji run leaves the set as it was.
    const ISORow rows[] = {
        {"kanji_run", "\x1B\x24\x42\x30\x21\x1B\x28\x42", {{3, 6}, {2, 21}, {3, 6}}, 0},
        {"g1_designation_invalid", "\x1B\x29\x49", {{-1, 0}, {1, 2}, {1, 2}}, 0},
        {"unknown_two_byte_set_reads_ascii", "\x1B\x24\x41\x30\x21", {{3, 6}, {1, 2}, {1, 2}}, 0},
        {"esc_bar_invalid", "\x1B\x7C", {{-1, 0}, {1, 2}}, 0},
        {"katakana", "\x1B\x28\x49\x31", {{3, 6}, {1, 20}}, 2},
        {"jis_roman", "\x1B\x28\x4A\x5C", {{3, 6}, {1, 2}}, 1},
        {"long_form_g0", "\x1B\x24\x28\x42\x30\x21", {{4, 6}, {2, 21}}, 4},
        {"control_in_two_byte_run", "\x1B\x24\x42\x0A\x30\x21", {{3, 6}, {1, 1}, {2, 21}}, 4},
        {"two_byte_cut", "\x1B\x24\x42\x30", {{3, 6}, {0, 0}}, 4},
        {"escape_cut", "\x1B\x24", {{0, 0}}, 0},
        {"so_is_control", "\x0E\x41", {{1, 1}, {1, 2}}, 0},
        {"si_invalid", "\x0F", {{-1, 0}}, 0},
        {"gr_byte_invalid", "\xB1", {{-1, 0}}, 0},
        {"96_set_to_g0_invalid", "\x1B\x2C\x41", {{-1, 0}, {1, 2}, {1, 2}}, 0},
        {"intermediate_20_invalid", "\x1B\x24\x21\x41", {{-2, 0}, {1, 2}, {1, 2}}, 0},
    };
    for (const ISORow& r : rows) {
        // Fresh for each row, then carried through all its items, since the meaning of a byte
        // depends on the escapes before it.
        TISO2022State st;
        TISO2022State_Initialize(&st, 3);
        int32_t off = 0;
        for (size_t i = 0; i < r.items.size(); ++i) {
            TCharSetChar ch;
            ISO2022JP_DecodeChar(r.bytes.data() + off, int32_t(r.bytes.size()) - off, &ch, &st);
            EXPECT_EQ(ch.fCharSet, 3) << r.name;
            EXPECT_EQ(ch.fBytes, r.items[i].first) << r.name << " item " << i;
            // The kind is compared for whole items; for skips and cut-off input the second number
            // of the pair is not looked at.
            if (ch.fBytes > 0) {
                EXPECT_EQ(ch.fKind, r.items[i].second) << r.name << " item " << i;
            }
            // Nothing was consumed, so another call would see the same bytes again. Cut-off items
            // therefore stand last in their rows.
            if (ch.fBytes == 0) break;
            // A skip moves forward by its size, just as a character does.
            off += ch.fBytes < 0 ? -ch.fBytes : ch.fBytes;
        }
        // The set in use and G0 must agree after every row, because nothing here invokes another
        // register: even SO (0E) is read as a plain control character.
        EXPECT_EQ(st.fInUse, r.in_use_after) << r.name;
        EXPECT_EQ(st.fG0, r.in_use_after) << r.name;
    }
}

TEST(CharSetDecode, ISO2022ParseControlCodes)
{
    const struct {
        std::string bytes;
        // Designations give 6 to 9 for G0 to G3, with the set code in extra: in ESC $ ) B the ")"
        // picks G1, hence 7, and "$" with "B" gives 4. The code alone is ambiguous, since ESC |
        // also gives 6; its length of 2 sets it apart from a designation. A set without a code of
        // its own leaves 0 in extra, as ESC - A does.
        int32_t code, fBytes, extra;
    } rows[] = {
        {"\x0E", 1, 1, 0},         {"\x0F", 0, 1, 0},         {"\x8E", 8, 1, 0},         {"\x1B\x22", 4, 2, 0},
        {"\x1BN", 7, 2, 0},        {"\x1BO", 9, 2, 0},        {"\x1Bn", 2, 2, 0},        {"\x1Bo", 3, 2, 0},
        {"\x1B|", 6, 2, 0},        {"\x1B}", 5, 2, 0},        {"\x1B\x24\x40", 6, 3, 3}, {"\x1B\x24\x42", 6, 3, 4},
        {"\x1B\x28\x4A", 6, 3, 1}, {"\x1B\x29\x49", 7, 3, 2}, {"\x1B\x2A\x42", 8, 3, 0}, {"\x1B\x2B\x42", 9, 3, 0},
        {"\x1B\x24\x29\x42", 7, 4, 4}, {"\x1B\x2D\x41", 7, 3, 0}, {"\x1B\x41", 0, -1, 0},
    };
    for (const auto& r : rows) {
        TCharSetChar ch;
        ISO2022_ParseControl(r.bytes.data(), int32_t(r.bytes.size()), &ch);
        // The message drops the first byte, often an unprintable ESC. This needs at least one byte
        // in each row, as substr(1) throws on an empty string.
        EXPECT_EQ(ch.fBytes, r.fBytes) << r.bytes.substr(1);
        if (r.fBytes > 0) {
            EXPECT_EQ(ch.fKind, r.code) << r.bytes.substr(1);
            EXPECT_EQ(ch.fExtra, r.extra) << r.bytes.substr(1);
        }
    }
}

TEST(CharSetDecode, MakeEscape)
{
    const struct {
        // Kinds 6 to 9 designate the set in extra to G0 to G3. Kind 10 writes a shift, with extra
        // holding the number ISO2022_ParseControl reports for it, so 1 is 0E and 8 is 8E. For G0
        // the kanji sets use the short form ESC $ B; other registers need their own byte, as in
        // ESC $ * B. Set code 7 comes out as ASCII's "B".
        int32_t kind, extra;
        std::string bytes;
    } rows[] = {
        {6, 0, "\x1B\x28\x42"},     {6, 1, "\x1B\x28\x4A"},     {6, 2, "\x1B\x28\x49"},
        {6, 4, "\x1B\x24\x42"},     {6, 3, "\x1B\x24\x40"},     {7, 2, "\x1B\x29\x49"},
        {8, 4, "\x1B\x24\x2A\x42"}, {9, 3, "\x1B\x24\x2B\x40"}, {9, 7, "\x1B\x2B\x42"},
        {10, 0, "\x0F"},            {10, 1, "\x0E"},            {10, 4, "\x1B\x22"},
        {10, 6, "\x1B|"},           {10, 8, "\x8E"},            {10, 10, "\x8F"},
    };
    for (const auto& r : rows) {
        // Cleared first, since just the kind and the extra value are filled in before the call.
        TCharSetChar ch = {};
        ch.fKind = r.kind;
        ch.fExtra = r.extra;
        ISO2022_MakeEscape(&ch);
        // Stops the test before fBytes becomes a string length, where a negative value would turn
        // huge.
        ASSERT_GT(ch.fBytes, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(ch.fData), size_t(ch.fBytes)), r.bytes)
            << r.kind << "/" << r.extra;
        // A G0 designation parses back to the set code it was made from.
        if (r.kind == 6) {
            // Limited to G0, whose rows cover all the set codes 0 to 4. ASCII given for an unknown
            // code, as in the row with 7, could not parse back to that code.
            TCharSetChar back;
            ISO2022_ParseControl(r.bytes.data(), int32_t(r.bytes.size()), &back);
            EXPECT_EQ(back.fExtra, r.extra);
        }
    }
}

TEST(CharSetDecode, Replacement)
{
    // The multi-byte sets have replacements of their own in two or three bytes, while ISO-2022-JP,
    // Latin-1 and the unknown id -1 get a space.
    const struct {
        int32_t id;
        std::string bytes;
    } rows[] = {{1, "\x81\x40"}, {2, "\xA1\xA1"}, {32, "\xEF\xBF\xBD"}, {3, " "}, {4, " "}, {-1, " "}};
    for (const auto& r : rows) {
        char buf[8];
        char* out = buf;
        // Starts at 5 to show that the length is added to the running total and does not replace
        // it.
        int32_t total = 5;
        CharSet_PutReplacement(&out, &total, r.id);
        // The text is measured from the moved pointer, so this also proves that out has advanced
        // by exactly the bytes written.
        EXPECT_EQ(std::string(buf, size_t(out - buf)), r.bytes);
        EXPECT_EQ(total, 5 + int32_t(r.bytes.size()));
        // A null output pointer asks for the size alone: the total still grows, nothing is
        // written, and the pointer must stay null so that later calls go on measuring.
        char* none = nullptr;
        total = 0;
        CharSet_PutReplacement(&none, &total, r.id);  // measuring only
        EXPECT_EQ(total, int32_t(r.bytes.size()));
        EXPECT_EQ(none, nullptr);
    }
}

}  // namespace
