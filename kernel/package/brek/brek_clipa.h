// Snippet cards: the card record read from the card's text form, with its
// fields by number, and a plain HTML face for rendering the card again.
#pragma once

#include "tova/libtova/tova_base.h"

inline constexpr int32_t kClipaField_Count = 20;
enum : int32_t {
    kClipa_Absent = -111,
    kClipa_Format = -101,
    kClipa_BadArgument = -8,
    kClipa_NoMemory = -6,
};
enum : int32_t { kClipaType_Unknown = -1, kClipaType_Snip = 0, kClipaType_Card = 1 };

struct TClipaText {
    char* fText;  // tank memory, NUL-terminated; nil: absent
    int32_t fLength;
};

struct TClipaRecord {
    int32_t fMajor;
    int32_t fMinor;
    int32_t fType;
    char fVersion[4];
    TClipaText fFields[kClipaField_Count];
    uint32_t fRawMarks;  // bits 0-2: Data1-Data3 were not base64
};

void ClipaRecord_Initialize(TClipaRecord* record);
void ClipaRecord_Clear(TClipaRecord* record);
// Reads the text form ("Clipa", the Version and Type block, the field
// block, a card's body): 0, -101 for another text, -6 without memory. A
// failed read leaves the record empty.
int32_t ClipaRecord_Parse(TClipaRecord* record, const char* data, int32_t length);
// 0 with the field's text (owned by the record), -111 when absent, -8 for
// a bad index.
int32_t ClipaRecord_GetField(const TClipaRecord* record, int32_t index, const char** text, int32_t* length);
// Stores a copy (Data1-Data3 as base64 text, decoded): 0, -8, -6.
int32_t ClipaRecord_SetField(TClipaRecord* record, const char* value, int32_t length, int32_t index);
int32_t ClipaRecord_GetType(const TClipaRecord* record);
// The card face as HTML (header line, text lines, URL as a link) into
// `out`: its length, or -6 without room.
int32_t ClipaRecord_RenderHTML(const TClipaRecord* record, char* out, int32_t size);
