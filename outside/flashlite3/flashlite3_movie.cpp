// Vector-animation player (stand-in): reading a movie's header and tags.
#include "outside/flashlite3/flashlite3_movie.h"

#include <zlib.h>

namespace flashlite3 {

namespace {

// These eight bytes stay uncompressed in both forms, and compressed data starts right after them.
// A file shorter than this is refused, which is what lets ParseHeader read its first eight bytes
// unchecked.
constexpr size_t kSignatureBytes = 8;
// A compressed movie names its own inflated size: past this it is not one
// a handset could hold, and the stand-in does not try.
constexpr uint32_t kLargestMovie = 16u << 20;

// Bounds-checked little-endian reads over the movie's bytes.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : fBytes(bytes), fLength(length) {}
    // Testing fAt against fLength first keeps the unsigned subtraction from wrapping when fAt has
    // gone past the end.
    bool Has(size_t n) const { return fAt <= fLength && fLength - fAt >= n; }
    size_t At() const { return fAt; }
    // Neither this nor the U8, U16 and U32 reads check bounds, so the caller must call Has for the
    // same count first.
    void Skip(size_t n) { fAt += n; }
    uint8_t U8() { return fBytes[fAt++]; }
    uint16_t U16()
    {
        const uint16_t v = uint16_t(fBytes[fAt] | fBytes[fAt + 1] << 8);
        fAt += 2;
        return v;
    }
    uint32_t U32()
    {
        // Each byte is widened before its shift, because a promoted int could not hold a high byte
        // of 0x80 or more shifted by 24.
        const uint32_t v = uint32_t(fBytes[fAt]) | uint32_t(fBytes[fAt + 1]) << 8 | uint32_t(fBytes[fAt + 2]) << 16 |
                           uint32_t(fBytes[fAt + 3]) << 24;
        fAt += 4;
        return v;
    }
    // `count` bits, most significant first, from the current bit position.
    bool Bits(int count, uint32_t* out)
    {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            // One check per byte is enough, as the later bits come from a byte already known to be
            // there. A false return leaves *out unset.
            if (fBit == 0 && !Has(1)) return false;
            v = v << 1 | ((fBytes[fAt] >> (7 - fBit)) & 1);
            if (++fBit == 8) {
                fBit = 0;
                ++fAt;
            }
        }
        *out = v;
        return true;
    }
    // Bit reads leave fAt on a partly used byte, so this must run before byte reads resume. On a
    // byte boundary it does nothing.
    void AlignToByte()
    {
        if (fBit) {
            fBit = 0;
            ++fAt;
        }
    }

private:
    const uint8_t* fBytes;
    size_t fLength;
    size_t fAt = 0;
    int fBit = 0;
};

bool SignedBits(Reader* r, int count, int32_t* out)
{
    uint32_t v = 0;
    if (!r->Bits(count, &v)) return false;
    // Copies the top bit upwards: five bits 11110 read as 30 and become -2. The count comes from a
    // 5-bit field, so it is at most 31 and the shift stays defined. A count of 0 gives 0.
    if (count > 0 && (v >> (count - 1)) & 1) v |= ~uint32_t(0) << count;
    *out = int32_t(v);
    return true;
}

// The file as it reads uncompressed; false when it is neither form.
bool Uncompressed(const uint8_t* bytes, size_t length, std::vector<uint8_t>* out, bool* compressed)
{
    if (length < kSignatureBytes || bytes[1] != 'W' || bytes[2] != 'S') return false;
    if (bytes[0] == 'F') {
        *compressed = false;
        out->assign(bytes, bytes + length);
        return true;
    }
    if (bytes[0] != 'C') return false;
    *compressed = true;
    const uint32_t total = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                           uint32_t(bytes[7]) << 24;
    // The lower bound keeps total - kSignatureBytes from wrapping; the upper one limits what the
    // resize below allocates on the file's word.
    if (total < kSignatureBytes || total > kLargestMovie) return false;
    out->assign(bytes, bytes + kSignatureBytes);
    out->resize(total);
    uLongf inflated = total - kSignatureBytes;
    const int result = uncompress(out->data() + kSignatureBytes, &inflated, bytes + kSignatureBytes,
                                  uLong(length - kSignatureBytes));
    // A movie cut short still shows what arrived of it.
    if (result != Z_OK && result != Z_BUF_ERROR && result != Z_DATA_ERROR) return false;
    if (result != Z_OK) {
        // A second pass over the same input, for the number of bytes produced before the data
        // stopped. Its result is ignored because an early end is expected here.
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return false;
        z.next_in = const_cast<Bytef*>(bytes + kSignatureBytes);
        z.avail_in = uInt(length - kSignatureBytes);
        z.next_out = out->data() + kSignatureBytes;
        z.avail_out = uInt(total - kSignatureBytes);
        (void)inflate(&z, Z_SYNC_FLUSH);
        inflated = z.total_out;
        inflateEnd(&z);
    }
    // Cuts off the zero filling beyond what was inflated, so that Reader's bounds match real data.
    out->resize(kSignatureBytes + inflated);
    return true;
}

// The actions the stand-in runs; others are passed over by their length.
void ReadActions(const uint8_t* at, size_t size, std::vector<MovieAction>* out)
{
    Reader r(at, size);
    while (r.Has(1)) {
        const uint8_t code = r.U8();
        if (code == 0) break;
        uint16_t length = 0;
        // Only codes from 0x80 up carry a length and a body; lower ones keep length 0 and the
        // final Skip moves nothing. A body running past the tag ends the list but keeps the
        // actions already read.
        if (code >= 0x80) {
            if (!r.Has(2)) break;
            length = r.U16();
            if (!r.Has(length)) break;
        }
        const size_t body = r.At();
        if (code == kActionPlay || code == kActionStop) out->push_back({code, {}, {}});
        if (code == kActionGetURL) {
            const char* text = reinterpret_cast<const char*>(at + body);
            size_t url = 0;
            while (url < length && text[url]) ++url;
            size_t target = url + 1;
            while (target < length && text[target]) ++target;
            MovieAction a{code, std::string(text, url), {}};
            // With a body of "a.htm", a zero, "_top" and a zero, length is 11, url 5 and target
            // 10, which gives four characters from offset 6. If nothing follows the URL, the
            // target stays empty.
            if (url + 1 < length) a.fTarget.assign(text + url + 1, target - url - 1);
            out->push_back(std::move(a));
        }
        r.Skip(length);
    }
}

bool ParseHeader(Reader* r, bool compressed, MovieHeader* out)
{
    MovieHeader h;
    h.fCompressed = compressed;
    r->Skip(3);
    h.fVersion = r->U8();
    h.fLength = r->U32();
    if (h.fVersion == 0) return false;
    // The width applies to all four edges: at 15 bits the rectangle takes 5 + 4 * 15 = 65 bits, so
    // the rate starts after 9 bytes.
    uint32_t nbits = 0;
    if (!r->Bits(5, &nbits)) return false;
    if (!SignedBits(r, int(nbits), &h.fXMin) || !SignedBits(r, int(nbits), &h.fXMax) ||
        !SignedBits(r, int(nbits), &h.fYMin) || !SignedBits(r, int(nbits), &h.fYMax))
        return false;
    r->AlignToByte();
    if (!r->Has(4)) return false;
    h.fRate = r->U16();
    h.fFrameCount = r->U16();
    *out = h;
    return true;
}

}  // namespace

bool ReadHeader(const uint8_t* bytes, size_t length, MovieHeader* out)
{
    std::vector<uint8_t> file;
    bool compressed = false;
    if (!bytes || !Uncompressed(bytes, length, &file, &compressed)) return false;
    Reader r(file.data(), file.size());
    return ParseHeader(&r, compressed, out);
}

bool ReadMovie(const uint8_t* bytes, size_t length, Movie* out)
{
    std::vector<uint8_t> file;
    bool compressed = false;
    if (!bytes || !Uncompressed(bytes, length, &file, &compressed)) return false;
    Reader r(file.data(), file.size());
    // Filled locally and moved out at the end, so a failure leaves *out untouched.
    Movie movie;
    if (!ParseHeader(&r, compressed, &movie.fHeader)) return false;
    uint32_t background = 0xFFFFFF;
    std::vector<MovieAction> actions;
    while (r.Has(2)) {
        const uint16_t head = r.U16();
        // The top ten bits are the code and the low six the size: 0x0243 is code 9 with 3 bytes. A
        // size of 0x3F means that the real one follows in 32 bits.
        const uint16_t code = head >> 6;
        uint32_t size = head & 0x3F;
        if (size == 0x3F) {
            if (!r.Has(4)) return false;
            size = r.U32();
        }
        if (!r.Has(size)) return false;
        const size_t body = r.At();
        if (code == kTagEnd) break;
        if (code == kTagShowFrame) {
            // The background carries over to later frames, while actions belong to one frame only.
            // Actions after the last ShowFrame reach no frame.
            movie.fFrames.push_back({background, std::move(actions)});
            // A moved-from vector has no guaranteed contents, so it is emptied before the next
            // frame collects into it.
            actions.clear();
        }
        if (code == kTagDoAction) ReadActions(file.data() + body, size, &actions);
        if (code == kTagSetBackgroundColor && size >= 3) {
            background = uint32_t(file[body]) << 16 | uint32_t(file[body + 1]) << 8 | file[body + 2];
            movie.fHasBackground = true;
        }
        if (code == kTagMetadata) {
            size_t end = body;
            while (end < body + size && file[end]) ++end;
            movie.fMetadata.assign(reinterpret_cast<const char*>(file.data() + body), end - body);
        }
        // Tag bodies are read through file by offset, leaving r at the body's start, so this one
        // skip passes known and unknown tags alike.
        r.Skip(size);
    }
    *out = std::move(movie);
    return true;
}

}  // namespace flashlite3
