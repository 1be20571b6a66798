// Fuzz target of the vector-animation player's movie reader: any file, read
// as it arrives and again compressed.
//
// Input: one option byte, then the movie. Bit 0 reads the movie as it is;
// bit 1 deflates everything after its eighth byte and reads it as a
// compressed movie naming the right length; bit 2 names a length of its own
// (the input's bytes 4-7) in place of the right one. Whatever the reader
// takes, its header must be the one the header reader gives alone, and every
// frame's actions must lie within what was read.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "outside/flashlite3/flashlite3_movie.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "fuzz_movie: %s\n", what);
        abort();
    }
}

bool SameHeader(const flashlite3::MovieHeader& a, const flashlite3::MovieHeader& b)
{
    return a.fCompressed == b.fCompressed && a.fVersion == b.fVersion && a.fLength == b.fLength &&
           a.fXMin == b.fXMin && a.fXMax == b.fXMax && a.fYMin == b.fYMin && a.fYMax == b.fYMax &&
           a.fRate == b.fRate && a.fFrameCount == b.fFrameCount;
}

void Read(const uint8_t* bytes, size_t length)
{
    flashlite3::Movie movie;
    flashlite3::MovieHeader header;
    const bool whole = flashlite3::ReadMovie(bytes, length, &movie);
    const bool alone = flashlite3::ReadHeader(bytes, length, &header);
    if (!whole)
        return;
    Check(alone, "a movie read whole has no header alone");
    Check(SameHeader(movie.fHeader, header), "the two readers disagree on the header");
    for (const flashlite3::MovieFrame& frame : movie.fFrames) {
        Check(frame.fBackground <= 0xFFFFFF, "a background beyond 24 bits");
        for (const flashlite3::MovieAction& a : frame.fActions)
            Check(a.fURL.size() + a.fTarget.size() < (size_t(1) << 16), "an action longer than its record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const uint8_t* movie = data + 1;
    const size_t length = size - 1;
    if (options & 1)
        Read(movie, length);
    if ((options & 2) && length >= 8) {
        uLongf packed = compressBound(uLong(length - 8));
        std::vector<uint8_t> file(8 + packed);
        memcpy(file.data(), movie, 8);
        file[0] = 'C';
        file[1] = 'W';
        file[2] = 'S';
        if (!(options & 4)) {
            const uint32_t total = uint32_t(length);
            for (int i = 0; i < 4; ++i)
                file[4 + i] = uint8_t(total >> (8 * i));
        }
        if (compress(file.data() + 8, &packed, movie + 8, uLong(length - 8)) != Z_OK)
            return 0;
        file.resize(8 + packed);
        Read(file.data(), file.size());
        // A compressed movie cut short shows what arrived of it.
        Read(file.data(), 8 + packed / 2);
    }
    return 0;
}
