// Fuzz target of POST bodies: form fields, file contents and special files
// of any bytes, encoded in chunks of any size and consumed in any pieces.
//
// Input: one option byte, then items separated by 0xFF bytes. Options: bits
// 0-1 the encoding (URL-encoded, plain text, multipart, raw), bit 2 the body
// given as it stands instead of as items, bits 3-7 the chunk size. An item's
// first byte picks its kind (value, file contents, special file); its name
// runs to the first 0xFE and the rest is its value or contents.
// The filled bytes must add up to the total length and to the body made at
// once; a fill that never moves on, a waiting count beyond the chunk, a
// failure on sound data or a leak aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

constexpr int32_t kEncodings[4] = {TOVA_CONTENT_POST_URLENCODED, TOVA_CONTENT_POST_PLAINTEXT,
                                   TOVA_CONTENT_POST_MULTIPART, TOVA_CONTENT_POST_RAW};

// The special files: their bytes lie in the input.
struct SpecialFile {
    const char* fBytes;
    int32_t fLength;
    int32_t fRead;
};
SpecialFile gSpecial[64];
int32_t gSpecialCount = 0;
int32_t gDeleted = 0;

tova_bool Fetch(uint32_t token, void* buffer, int32_t size, int32_t* out_count, int32_t mode)
{
    if (token >= uint32_t(gSpecialCount))
        abort();
    SpecialFile& file = gSpecial[token];
    if (mode == 0) {
        *out_count = file.fLength;
        return tova_true;
    }
    const int32_t left = file.fLength - file.fRead;
    const int32_t n = left < size ? left : size;
    if (n > 0)
        memcpy(buffer, file.fBytes + file.fRead, size_t(n));
    file.fRead += n;
    *out_count = n;
    return tova_true;
}

void Delete(uint32_t) { ++gDeleted; }

void RewindSpecialFiles()
{
    for (int32_t i = 0; i < gSpecialCount; ++i)
        gSpecial[i].fRead = 0;
}

// Fills the whole body through one reader, consuming all or half of what
// waits in turn; the bytes sent, or -1 when a fill failed.
int64_t SendAll(TPostData* data, int32_t chunk, bool url_encoded)
{
    TPostDataReader* reader = PostDataReader_New(data, chunk);
    if (!reader)
        return -1;
    int64_t sent = 0;
    int32_t result = TOVA_E_WOULDBLOCK;
    for (int32_t round = 0; result == TOVA_E_WOULDBLOCK; ++round) {
        const int32_t before = TPostDataReader_WaitingLength(reader);
        result = TPostDataReader_Fill(reader);
        const int32_t waiting = TPostDataReader_WaitingLength(reader);
        if (waiting > (url_encoded ? chunk - 1 : chunk))
            abort();
        if (result == TOVA_E_WOULDBLOCK && waiting == before && before == 0) {
            fprintf(stderr, "a fill into an empty chunk of %d wrote nothing and asks for more\n", int(chunk));
            abort();
        }
        const int32_t take = (round & 1) ? waiting / 2 : waiting;
        TPostDataReader_Consume(reader, take);
        sent += take;
        if (result == TOVA_E_OK) {
            sent += TPostDataReader_WaitingLength(reader);
            TPostDataReader_Consume(reader, TPostDataReader_WaitingLength(reader));
        }
    }
    TPostDataReader_Delete(reader);
    return result == TOVA_E_OK ? sent : -1;
}

}  // namespace

// ---- Peers -----------------------------------------------------------------------------
// The rest are in fuzz_peers.cpp.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const bool started = FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea));
    if (!started || size < 1 || size > 8192)
        return 0;
    const uint8_t options = input[0];
    const int32_t encoding = kEncodings[options & 3];
    const bool actual = (options & 4) != 0;
    const int32_t chunk = TOVA_POSTDATA_MIN_CHUNK_SIZE + (options >> 3) * 29;
    const char* text = reinterpret_cast<const char*>(input + 1);
    const int32_t length = int32_t(size - 1);
    gSpecialCount = 0;
    gDeleted = 0;

    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    TPostData* data = PostData_New(actual ? TOVA_POSTDATA_TYPE_ACTUAL : TOVA_POSTDATA_TYPE_ONDEMAND, encoding);
    if (!data)
        abort();
    bool sound = true;  // every item went in
    if (actual) {
        const int32_t r = TPostData_SetActualData(data, text, length);
        sound = r == TOVA_E_OK;
        if (r != TOVA_E_OK && r != TOVA_E_GENERIC && r != TOVA_E_INVAL)
            abort();
    } else {
        for (int32_t at = 0; at < length;) {
            const char* end = static_cast<const char*>(memchr(text + at, 0xFF, size_t(length - at)));
            const int32_t item_end = end ? int32_t(end - text) : length;
            const char* item = text + at;
            const int32_t n = item_end - at;
            at = item_end + 1;
            if (n < 1)
                continue;
            const uint8_t kind = uint8_t(item[0]) % 3;
            const char* split = static_cast<const char*>(memchr(item + 1, 0xFE, size_t(n - 1)));
            const int32_t name_length = split ? int32_t(split - item - 1) : n - 1;
            const char* value = split ? split + 1 : item + n;
            const int32_t value_length = int32_t(item + n - value);
            const bool files = encoding == TOVA_CONTENT_POST_MULTIPART || encoding == TOVA_CONTENT_POST_RAW;
            int32_t r;
            if (kind == 0 || !files) {
                r = TPostData_AppendData(data, item + 1, name_length, value, value_length);
            } else if (kind == 1) {
                r = TPostData_AppendFileContents(data, item + 1, name_length, "f.bin", 5, value, value_length > 3 ? 3 : 0,
                                                 value, value_length);
            } else {
                if (gSpecialCount == int32_t(sizeof gSpecial / sizeof gSpecial[0]))
                    continue;
                gSpecial[gSpecialCount] = SpecialFile{value, value_length, 0};
                r = TPostData_AppendSpecialFileData(data, item + 1, name_length, "s.bin", 5, "", 0,
                                                    uint32_t(gSpecialCount), Fetch, Delete);
                if (r == TOVA_E_OK)
                    ++gSpecialCount;
            }
            if (r != TOVA_E_OK)
                abort();  // the tank holds every input this target makes
        }
    }

    if (sound) {
        TPostDataReader* reader = PostDataReader_New(data, chunk);
        const bool boundary_found = reader != nullptr;
        const int32_t total = reader ? TPostDataReader_TotalLength(reader) : -1;
        if (reader)
            TPostDataReader_Delete(reader);
        RewindSpecialFiles();
        const bool url_encoded = encoding == TOVA_CONTENT_POST_URLENCODED && !actual;
        const int64_t sent = SendAll(data, chunk, url_encoded);
        if (boundary_found && total != sent && !(total == -1 && sent == -1)) {
            fprintf(stderr, "total length %d, the fills sent %lld (chunk %d)\n", int(total), (long long)sent,
                    int(chunk));
            abort();
        }
        RewindSpecialFiles();
        tova_vhandle body = tova_vhandle_nil;
        int32_t body_length = 0;
        const int32_t made = TPostData_MakeData(data, &body, &body_length);
        if ((made == TOVA_E_OK) != (sent >= 0) || (made == TOVA_E_OK && body_length != sent))
            abort();
        if (body)
            tova_std_vhandle_free(body);
    }
    TPostData_Delete(data);
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0) {
        fprintf(stderr, "tank usage changed: runs %d/%d fragments %d/%d handles %d/%d located %d/%d\n",
                before.fRunBlocks, after.fRunBlocks, before.fFragments, after.fFragments, before.fHandles,
                after.fHandles, before.fLocated, after.fLocated);
        abort();
    }
    return 0;
}
