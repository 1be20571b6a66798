// MIME registry of the network layer: type ids, names, extensions and
// flags, the types guessed from the first bytes of a body, and the fixed
// boundary of multipart form submissions.
//
// Names and extension lists are referenced, never copied: registrants pass
// texts that outlive the registry.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_tree.h"

#include "kernel/tova/libinet/content/tova_mime_flags.h"

namespace tova2 {

// Built-in ids that other modules name (the table holds 0 to 48).
enum : int32_t {
    TOVA_MIME_NONE = -1,
    TOVA_MIME_UNDECIDED = -2,  // a guess that needs more bytes
    TOVA_MIME_TEXT_HTML = 0,
    TOVA_MIME_IMAGE_GIF = 1,
    TOVA_MIME_IMAGE_JPEG = 2,
    TOVA_MIME_IMAGE_PNG = 3,
    TOVA_MIME_IMAGE_BMP = 5,
    TOVA_MIME_TEXT_XML = 6,
    TOVA_MIME_TEXT_PLAIN = 7,
    TOVA_MIME_TEXT_CSS = 9,
    TOVA_MIME_OCTET_STREAM = 10,
    TOVA_MIME_XHTML = 11,
    TOVA_MIME_VIDEO_MPEG = 22,
    TOVA_MIME_VIDEO_MNG = 25,
    TOVA_MIME_PDF = 29,
    TOVA_MIME_GZIP = 35,
    TOVA_MIME_WML = 38,
    TOVA_MIME_MULTIPART_MIXED = 47,
    TOVA_MIME_MULTIPART_RELATED = 48,
    TOVA_MIME_BUILTIN_COUNT = 49,
};
using ::TOVA_MIME_USER_EXTEND_ID_END;
using ::TOVA_MIMEFLAG_DRM;
using ::TOVA_MIMEFLAG_HTML;
using ::TOVA_MIMEFLAG_IMAGE;
using ::TOVA_MIMEFLAG_MULTIPART;
using ::TOVA_MIMEFLAG_TEXT;
using ::TOVA_MIMEFLAG_WML;
using ::TOVA_MIMEFLAG_XML;

// Modes of MIMEInfo_IDFindByX.
enum : int32_t {
    TOVA_MIMEFIND_NAME = 0,
    TOVA_MIMEFIND_EXTENSION = 1,
};

struct MIMEEntry {
    const char* fName;
    int32_t fNameHash;  // tova_ss_ihashcode of the name
    int16_t fID;
    int16_t fNameLength;
    const char* fExtensions;  // separated by spaces, nil for none
    uint32_t fFlags;
};

// The registry: registered entries under one root item of the tree, in the
// order they were registered, and the next automatic id.
struct MIMEInfo {
    TTree* fTree;
    tova_pix fRoot;
    int32_t fNextID;
};

// Makes the root; the next automatic id is 20001. 0 when memory runs out.
[[nodiscard]] tova_bool MIMEInfo_Init(MIMEInfo* info, TTree* tree);
void MIMEInfo_Finalize(MIMEInfo* info);
// Id -1 takes the next automatic one. Answers the id, or -1 when no item
// could be made. A built-in id registered again is found by name and
// extension, while its id keeps reading the built-in entry.
int32_t MIMEInfo_RegisterWithFlag(MIMEInfo* info, const char* name, const char* extensions, int32_t id,
                                  uint32_t flags);
// By name or by extension (ASCII case ignored): built-in types first, then
// the registered ones in order; -1 when nothing matches or for another mode.
int32_t MIMEInfo_IDFindByX(const MIMEInfo* info, const char* text, int32_t length, int32_t mode);
int32_t MIMEInfo_BuiltinByName(const char* text, int32_t length);
int32_t MIMEInfo_BuiltinByExtension(const char* text, int32_t length);
// Ids 0 to 48 read the built-in table, ids above 9999 the first registered
// entry of the id, anything else the "content/unknown" entry. Registered
// entries are copied out: their tree items hold no aligned pointers.
void MIMEInfo_EntryByID(const MIMEInfo* info, int32_t id, MIMEEntry* out_entry);
tova_pix MIMEInfo_FindRegistered(const MIMEInfo* info, int32_t id);
const char* MIMEInfo_IDToCS(const MIMEInfo* info, int32_t id);
uint32_t MIMEInfo_IDFlags(const MIMEInfo* info, int32_t id, uint32_t mask);
tova_bool MIMEInfo_IDIsText(const MIMEInfo* info, int32_t id);
// Whether a word of the entry's extension list is the text (ASCII case ignored).
tova_bool MIMEInfo_EntryHasExtension(const MIMEEntry* entry, const char* text, int32_t length);

// ---- Guessing from bytes ------------------------------------------------------------------

// The type of a body from its first bytes, the request's flags and the
// declared type (-1 none).
int32_t MIMEInfo_SniffIDByData(const char* bytes, int32_t length, uint32_t request_flags, int32_t declared);
// 0 HTML, 11 XHTML, 38 WML, 6 XML, -1 no markup, -2 undecided.
int32_t MIMEInfo_GuessMarkupType(const char* bytes, int32_t length);
// The image or archive type of a signature, -1 none, -2 for 8 bytes or fewer.
int32_t MIMEInfo_GuessImageType(const char* bytes, int32_t length);
// The boundary line of multipart form bodies, the last one with `last`.
const char* MIMEInfo_FormBoundaryLine(tova_bool last);

}  // namespace tova2
