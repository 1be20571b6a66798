// Snippet cards: the card record read from the card's text form, with its
// fields by number, and a plain HTML face for rendering the card again.
#pragma once

#include "tova/libtova/tova_base.h"

inline constexpr int32_t kClipaField_Count = 20;
enum : int32_t {
    kClipa_Absent = -111,
    kClipa_Format = -101,
    kClipa_VersionLength = -103,
    kClipa_VersionPoint = -104,
    kClipa_VersionMajor = -105,
    kClipa_BadType = -106,
    kClipa_CatLength = -107,
    kClipa_IPIDLength = -110,
    kClipa_BadArgument = -8,
    kClipa_NoMemory = -6,
};
inline constexpr int32_t kClipa_IPIDMaxLength = 30;
inline constexpr char kClipa_NoDate[] = "--/--/-- --:--";
enum : int32_t { kClipaType_Unknown = -1, kClipaType_Snip = 0, kClipaType_Card = 1 };

struct TClipaText {
    char* fText;  // tank memory, NUL-terminated; nil: absent
    int32_t fLength;
};

// What the image procedure tells the renderer: the viewer's own word and
// five picture URLs (texts of the tank that the renderer frees; nil: none).
// 1 the icon, 3 the face of the first page, 5 the face of the second page.
struct TClipaRecord;
struct TClipaImageResult {
    int32_t fViewerWord;
    char* fURL[6];  // [0] unused
};
using TClipaImageProc = int32_t (*)(const TClipaRecord* record, TClipaImageResult* result);

struct TClipaRecord {
    int32_t fMajor;
    int32_t fMinor;
    int32_t fType;
    char fVersion[4];
    TClipaText fFields[kClipaField_Count];
    uint32_t fRawMarks;  // bits 0-2: Data1-Data3 were not base64
    TClipaImageProc fImageProc;  // kept by Clear
};

// The version level: 0 for 1.0, 1 for 1.x, 2 for 2.0, 3 for 2.x, else -1.
// Each level adds fields: 1 IP-ID, Sort-ID, Color-ID and a card's Expires,
// 2 Dist, 3 LM.
int32_t ClipaVersion_Level(int32_t major, int32_t minor);
// The check of a field value by index: 0, or the field's error code
// (-101, -103 to -107, -110); -8 for an index without a check or a bad value.
int32_t ClipaText_CheckField(const char* value, int32_t length, int32_t index);
// Base64 text without line breaks (the base64 alphabet, one or two final
// "=" allowed); an empty value is.
bool ClipaText_IsBase64(const char* value, int32_t length);

void ClipaRecord_Initialize(TClipaRecord* record);
void ClipaRecord_Clear(TClipaRecord* record);
// Reads the text form ("Clipa", the Version and Type block, the field
// block, a card's body): 0, -101 for another text, a field check's code
// for a Version, Type, Cat or IP-ID that fails it, -6 without memory. Fields
// above the version's level are not read. A failed read leaves the record
// empty.
int32_t ClipaRecord_Parse(TClipaRecord* record, const char* data, int32_t length);
// 0 with the field's text (owned by the record), -111 when absent, -8 for
// a bad index.
int32_t ClipaRecord_GetField(const TClipaRecord* record, int32_t index, const char** text, int32_t* length);
// Stores a checked copy (Data1-Data3 as base64 text, decoded; 0 the
// version, 1 the type): 0, the check's code, -8, -6. A field the record's
// version level does not carry is not stored and answers 0.
int32_t ClipaRecord_SetField(TClipaRecord* record, const char* value, int32_t length, int32_t index);
int32_t ClipaRecord_GetType(const TClipaRecord* record);
// The colour set of a card's pictures: 1 for a version beginning "1.0"
// (any case), else the Color-ID as a number, 1 when it is none.
int32_t ClipaCard_Colour(const char* version, const char* colourId);
int32_t ClipaRecord_Colour(const TClipaRecord* record);
// The renderer's image procedure (nil: a face without pictures).
void ClipaRecord_SetImageProc(TClipaRecord* record, TClipaImageProc proc);
// The card face as HTML (icon, header line, text lines, URL as a link, on
// the face picture the image procedure names) into `out`: its length, or
// -6 without room or when the image procedure fails.
int32_t ClipaRecord_RenderHTML(const TClipaRecord* record, char* out, int32_t size);
