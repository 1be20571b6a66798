// MIME types: the flag bits of a type and the bound of the ids registrants
// choose, which both code lines give alike.
#pragma once

#include <cstdint>

// Automatic ids start above it.
inline constexpr int32_t TOVA_MIME_USER_EXTEND_ID_END = 20000;

// Type flag word.
enum : uint32_t {
    TOVA_MIMEFLAG_TEXT = 0x01,
    TOVA_MIMEFLAG_IMAGE = 0x02,
    TOVA_MIMEFLAG_XML = 0x04,
    TOVA_MIMEFLAG_HTML = 0x08,
    TOVA_MIMEFLAG_WML = 0x10,
    TOVA_MIMEFLAG_DRM = 0x20,
    TOVA_MIMEFLAG_MULTIPART = 0x40,
    TOVA_MIMEFLAG_WILDCARD = 0x80,  // the first line's wildcard types
};
