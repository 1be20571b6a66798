// Vector-animation player (stand-in): the movie file's header and tags.
//
// A movie is "FWS" (plain) or "CWS" (everything after byte 8 deflated with
// zlib), a version byte, the whole uncompressed length, then the frame
// rectangle, rate and count, and a run of tags up to the End tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flashlite3 {

enum : uint16_t {
    kTagEnd = 0,
    kTagShowFrame = 1,
    kTagDoAction = 12,
    kTagSetBackgroundColor = 9,
    kTagMetadata = 77,
};

struct MovieHeader {
    bool fCompressed = false;
    uint8_t fVersion = 0;
    uint32_t fLength = 0;  // of the uncompressed file, header included
    int32_t fXMin = 0, fXMax = 0, fYMin = 0, fYMax = 0;  // twips
    uint16_t fRate = 0;  // frames a second, 8.8 fixed point
    uint16_t fFrameCount = 0;
};

enum : uint8_t { kActionPlay = 0x06, kActionStop = 0x07, kActionGetURL = 0x83 };

// An action of a frame's action tags: play, stop, or a URL for a target.
struct MovieAction {
    uint8_t fCode;
    std::string fURL;
    std::string fTarget;
};

// One frame as shown: the background it ends with and the actions it runs.
struct MovieFrame {
    uint32_t fBackground;  // 0x00RRGGBB
    std::vector<MovieAction> fActions;
};

struct Movie {
    MovieHeader fHeader;
    std::vector<MovieFrame> fFrames;  // one per ShowFrame tag
    bool fHasBackground = false;
    std::string fMetadata;  // the Metadata tag's text, empty without one
};

// The header alone (the frame rectangle needs the bytes after byte 8, so a
// compressed movie is inflated as far as it); false when the bytes are not a
// movie header.
bool ReadHeader(const uint8_t* bytes, size_t length, MovieHeader* out);
// The whole movie; false when the header is not one or a tag runs past the
// end of the file. A file whose End tag is missing ends with its last tag.
bool ReadMovie(const uint8_t* bytes, size_t length, Movie* out);

}  // namespace flashlite3
