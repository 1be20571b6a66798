// MIME type registry: type names and file-name extensions mapped to type ids
// and back, the flag word of each type, Content-Type values read into a type
// and a charset, and types guessed from the first bytes of the data.
//
// Names and extension texts are held by pointer, never copied: registrants
// pass static text. A registry made without a node store knows the built-in
// types and extensions only and takes no registrations.
#pragma once

#include "kernel/tova/libinet/content/tova_mime_flags.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/tova_base.h"

// Type ids that other modules name.
enum : int32_t {
    TOVA_MIMEID_UNKNOWN = -1,
    TOVA_MIMEID_ANY = 0,
    TOVA_MIMEID_TEXT_ANY = 1,
    TOVA_MIMEID_TEXT_HTML = 10,
    TOVA_MIMEID_XHTML = 11,
    TOVA_MIMEID_TEXT_PLAIN = 12,
    TOVA_MIMEID_TEXT_XML = 13,
    TOVA_MIMEID_GIF = 14,
    TOVA_MIMEID_JPEG = 15,
    TOVA_MIMEID_PNG = 17,
    TOVA_MIMEID_BMP = 18,
    TOVA_MIMEID_MNG = 19,
    TOVA_MIMEID_TEXT_CSS = 20,
    TOVA_MIMEID_SMIL = 23,
    TOVA_MIMEID_RFC822 = 24,
    TOVA_MIMEID_MULTIPART_MIXED = 25,
    TOVA_MIMEID_MULTIPART_RELATED = 26,
    TOVA_MIMEID_MULTIPART_ALTERNATIVE = 27,
    TOVA_MIMEID_RDF = 29,
    TOVA_MIMEID_RSS = 30,
    TOVA_MIMEID_ATOM = 31,
    TOVA_MIMEID_WML = 36,
    TOVA_MIMEID_WBMP = 37,
    TOVA_MIMEID_WAP_XHTML = 39,
    TOVA_MIMEID_WBXML = 40,
    TOVA_MIMEID_WMLC = 41,
    TOVA_MIMEID_SVG = 43,
    TOVA_MIMEID_PDF = 44,
    TOVA_MIMEID_FLASH = 45,
    TOVA_MIMEID_REALAUDIO = 48,
    TOVA_MIMEID_MPEG = 54,
    TOVA_MIMEID_FORM_URLENCODED = 60,
    TOVA_MIMEID_FORM_DATA = 61,
    TOVA_MIMEID_OCTET_STREAM = 62,
    TOVA_MIMEID_GZIP = 63,
    TOVA_MIMEID_ZIP = 65,
    TOVA_MIMEID_QUICKTIME = 67,
    TOVA_MIMEID_WMV = 72,
    TOVA_MIMEID_ASF = 73,
    TOVA_MIMEID_WM = 76,
    TOVA_MIMEID_WMA = 77,
    TOVA_MIMEID_ICON = 82,
    TOVA_MIMEID_XPIXMAP = 83,
    TOVA_MIMEID_BUILTIN_COUNT = 107,  // ids from here on are registered at run time
};

// Find modes of MIMEInfo_IDFindByX: the key kind in the low four bits; an
// extension's binding key in bits 16 to 23.
enum : uint32_t {
    TOVA_MIMEFIND_NAME = 1,
    TOVA_MIMEFIND_EXTENSION = 2,
    TOVA_MIMEFIND_ID = 4,
    TOVA_MIMEFIND_FALLBACK = 0x10,
};

// Sniffing mode of MIMEInfo_GuessID, in bits 5 and 6 of the flags.
enum : uint32_t {
    TOVA_MIMEGUESS_MODE_MASK = 0x60,
    TOVA_MIMEGUESS_BINARY_ONLY = 0x20,
};

struct TMIMEInfo {
    TTree* fNodeStore;     // nil: built-in types only
    tova_pix fMajorList;   // children: major-type nodes
    tova_pix fSuffixList;  // children: extension nodes
    tova_pix fDefaultType; // the item of id 0, "*/*"
    tova_pix fAnyMajor;    // "*", also the parent of names without "/"
    int32_t fNextAllocID;
};

// 1; 0 when memory ran out (the partial lists removed). The store may be nil.
tova_bool MIMEInfo_Initialize(TMIMEInfo* info, TTree* node_store = nullptr);
void MIMEInfo_Finalize(TMIMEInfo* info);
// The id (the next free one for id -1), or -1 when memory ran out or the
// registry has no store. `name` and `extensions` are held, not copied.
int32_t MIMEInfo_RegisterX(TMIMEInfo* info, const char* name, const char* extensions, int32_t id, uint32_t flags,
                           tova_bool in_front);
// Binds each word of the text to the id (the last binding of an extension
// wins); 0 when memory ran out.
tova_bool MIMEInfo_BindSuffix(TMIMEInfo* info, const char* extensions, int32_t id);
int32_t MIMEInfo_IDFindByX(const TMIMEInfo* info, const char* text, int32_t length, uint32_t mode);
// The type's name; "*/*" for an id that is not registered.
const char* MIMEInfo_IDToCS(const TMIMEInfo* info, int32_t id);
uint32_t MIMEInfo_IDTestFlags(const TMIMEInfo* info, int32_t id, uint32_t mask);
uint32_t MIMEInfo_NameTestFlags(const TMIMEInfo* info, const char* name, int32_t length, uint32_t mask);
// 1 with the type id (-1 not registered) and the charset id (-1 none); 0 for
// an empty text, the outs untouched. Either out may be nil.
tova_bool MIMEInfo_ParseContentType(const TMIMEInfo* info, const char* text, int32_t length, int32_t* out_id,
                                    int32_t* out_charset);
// From binary signatures: the id, -1 none, -2 too short to tell.
int32_t MIMEInfo_GuessIDByData(const char* data, int32_t length);
// From the first deciding tag or document type: the id, -1 a document type
// that gives none, -2 nothing found.
int32_t MIMEInfo_GuessMarkupIDByData(const char* data, int32_t length);
// The id to use for data declared as `declared` (negative: nothing declared).
int32_t MIMEInfo_GuessID(const char* data, int32_t length, uint32_t flags, int32_t declared);

// The names the markup code uses for the same guesses.
inline int32_t MIMEInfo_GuessIDByData(const TMIMEInfo*, const char* data, int32_t length)
{
    return MIMEInfo_GuessIDByData(data, length);
}
inline int32_t MIMEInfo_GuessIDByDoctype(const char* text, int32_t length)
{
    return MIMEInfo_GuessMarkupIDByData(text, length);
}
