// Fuzz target of character decoding: any bytes read one character at a time
// under any character-set id, as every text operation of the kernel reads
// them. Input: one byte choosing the id (-1 to 38), then the text.
//
// Every decode must stay inside the text it was given and report no more
// bytes than it has; the byte-length procedure of the id's row must agree
// with its decode procedure; a record must hold the bytes it stands for; a
// character's every shorter prefix must read as cut off (0), never as
// another character; and a reader that steps by CharSet_StepLength always
// moves on. ISO-2022-JP is also read with one running state throughout. A
// failed check aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/i18n/tova_charset_decode.h"

namespace {

void Fail(const char* what, int32_t id, size_t at)
{
    fprintf(stderr, "charset decode: %s (id %d, offset %zu)\n", what, id, at);
    abort();
}

bool KnownKind(int32_t kind) { return kind >= 0 && kind <= TOVA_CHARKIND_BIG5_EXT; }

// The bytes copied out of the input, so that a read past `length` is caught.
std::vector<char> Copy(const char* text, int32_t length) { return std::vector<char>(text, text + length); }

void CheckRecord(const TCharSetChar& record, const char* text, int32_t length, int32_t id, size_t at)
{
    const int32_t n = record.fBytes < 0 ? -record.fBytes : record.fBytes;
    if (n > length)
        Fail("more bytes than the text has", id, at);
    if (!KnownKind(record.fKind))
        Fail("a kind outside the table", id, at);
    const int32_t kept = n < 8 ? n : 8;
    if (record.fBytes > 0 && memcmp(record.fData, text, size_t(kept)) != 0)
        Fail("a record without the bytes it stands for", id, at);
}

void ReadAll(int32_t id, const char* text, int32_t length)
{
    const TCharSetCodec* codec = CharSetCodec_IDToCodec(id);
    const bool iso2022 = TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id)) != 0;
    for (int32_t at = 0; at < length;) {
        const int32_t left = length - at;
        std::vector<char> piece = Copy(text + at, left);
        TCharSetChar record{};
        const int32_t size = CharSet_DecodeChar(&record, piece.data(), left, id);
        CheckRecord(record, piece.data(), left, id, size_t(at));
        if (size != (record.fBytes < 0 ? -record.fBytes : record.fBytes))
            Fail("a result other than the record's length", id, size_t(at));
        if (!iso2022 && codec->fLength) {
            int32_t kind = -1;
            const int32_t measured = codec->fLength(piece.data(), left, &kind);
            if (measured != record.fBytes)
                Fail("the byte-length procedure disagrees with the decoder", id, size_t(at));
            if (measured > 0 && kind != record.fKind)
                Fail("the byte-length procedure gives another kind", id, size_t(at));
        }
        if (record.fBytes > 0) {
            for (int32_t cut = 1; cut < record.fBytes; ++cut) {
                std::vector<char> prefix = Copy(piece.data(), cut);
                TCharSetChar part{};
                (void)CharSet_DecodeChar(&part, prefix.data(), cut, id);
                CheckRecord(part, prefix.data(), cut, id, size_t(at));
                if (part.fBytes != 0)
                    Fail("a character's prefix reads as something else than cut off", id, size_t(at));
            }
        }
        const int32_t bytes = CharSet_CharByteLength(piece.data(), left, id);
        if (bytes > left)
            Fail("a byte length past the text", id, size_t(at));
        const int32_t step = CharSet_StepLength(piece.data(), left, id);
        if (step < 1 || step > left)
            Fail("a step that does not move on within the text", id, size_t(at));
        at += step;
    }
}

void ReadISO2022(const char* text, int32_t length)
{
    TISO2022State state;
    TISO2022State_Initialize(&state, TOVA_CHARSET_ISO_2022_JP);
    for (int32_t at = 0; at < length;) {
        const int32_t left = length - at;
        std::vector<char> piece = Copy(text + at, left);
        TCharSetChar record{};
        ISO2022JP_DecodeChar(piece.data(), left, &record, &state);
        CheckRecord(record, piece.data(), left, TOVA_CHARSET_ISO_2022_JP, size_t(at));
        if (state.fInUse < TOVA_ISO2022_ASCII || state.fInUse > TOVA_ISO2022_JISX0208)
            Fail("a set in use outside the set codes", TOVA_CHARSET_ISO_2022_JP, size_t(at));
        if (record.fBytes == 0)
            return;  // cut off: the rest waits for more text
        at += record.fBytes < 0 ? -record.fBytes : record.fBytes;
    }
}

}  // namespace

// Nothing here reads the clock.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int32_t id = int32_t(data[0] % (TOVA_CHARSET_COUNT + 1)) - 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    ReadAll(id, text, length);
    if (id == TOVA_CHARSET_ISO_2022_JP)
        ReadISO2022(text, length);
    char out[8];
    char* at = out;
    int32_t total = 0;
    CharSet_PutReplacement(&at, &total, id);
    if (total < 1 || total > 4 || at != out + total)
        Fail("a replacement character of another length", id, 0);
    return 0;
}
