// Snippet cards: the card record with its text and binary forms, its two
// HTML pages with the links of its text marked, and the item lists.
//
// The module takes no memory of the kernel's tank for card data: every
// buffer comes from the owner's allocate procedure, so the host decides
// where cards live. Texts it hands out belong to the record and die with
// the record's next change.
#pragma once

#include "tova/libtova/tova_base.h"

enum : int32_t {
    kClipa_Generic = -1,
    kClipa_NoMemory = -6,
    kClipa_BadArgument = -8,
    kClipa_Unchanged = -100,
    kClipa_Format = -101,
    kClipa_TooLarge = -102,
    kClipa_VersionLength = -103,
    kClipa_VersionPoint = -104,
    kClipa_VersionMajor = -105,
    kClipa_BadType = -106,
    kClipa_CatLength = -107,
    kClipa_BadTag = -108,
    kClipa_ListFull = -109,
    kClipa_IPIDLength = -110,
    kClipa_Absent = -111,
};
enum : int32_t { kClipaType_Unknown = -1, kClipaType_Snip = 0, kClipaType_Card = 1 };
enum : int32_t {
    kClipaField_Version = 0,
    kClipaField_Type = 1,
    kClipaField_URL = 2,
    kClipaField_Data1 = 3,
    kClipaField_Data2 = 4,
    kClipaField_Data3 = 5,
    kClipaField_Cat = 6,
    kClipaField_IPID = 7,
    kClipaField_SortID = 8,
    kClipaField_Dist = 9,
    kClipaField_ColorID = 10,
    kClipaField_Expires = 11,
    kClipaField_LM = 12,
    kClipaField_Body = 13,
    kClipaField_Date = 14,
    kClipaField_Data1Alt = 15,
    kClipaField_IconSource = 16,
    kClipaField_ShownData1 = 17,  // 17-19: Data1-Data3 as shown
    kClipaField_Count = 20,
};
inline constexpr int32_t kClipa_IPIDMaxLength = 30;
inline constexpr int32_t kClipaBinary_MaxLength = 448;
inline constexpr int32_t kClipaBinary_MaxCardLength = 186;
inline constexpr int32_t kClipa_InterfaceVersion = 2;
inline constexpr char kClipa_NoDate[] = "--/--/-- --:--";

struct TClipaRecord;

// What the image procedure tells the renderer: the owner's word, then texts
// of the record's allocate procedure that the renderer frees (nil: none).
struct TClipaImageResult {
    intptr_t fOwnerWord;
    char* fIconSource;
    char* fFirstColour;
    char* fFirstImage;
    char* fSecondColour;
    char* fSecondImage;
};
using TClipaAllocateProc = void* (*)(int32_t size);
using TClipaFreeProc = void (*)(void* block);
using TClipaImageProc = int32_t (*)(const TClipaRecord* record, TClipaImageResult* result);

struct TClipaProcs {
    TClipaAllocateProc fAllocate;
    TClipaFreeProc fFree;
    TClipaImageProc fImageProc;
};
// Zeroed memory of the owner's allocate procedure; nil without one or memory.
void* ClipaProcs_AllocateZeroed(TClipaProcs* procs, int32_t size);
// A NUL-terminated copy of the owner's memory; nil without memory.
char* ClipaProcs_CopyText(TClipaProcs* procs, const void* text, int32_t length);

struct TClipaText {
    char* fText;  // NUL-terminated; nil: absent
    int32_t fLength;
};

struct TClipaRecord {
    TClipaProcs* fProcs;
    int32_t fMajor;  // 0: no version read
    int32_t fMinor;
    int32_t fType;
    // By field index: 2-14 the card's fields (3-5 decoded), 15 the
    // alternative text of Data1, 16 the icon source.
    TClipaText fFields[kClipaField_IconSource + 1];
    TClipaText fSnipText;
    TClipaText fCardText;
    TClipaText fFirstPage;
    TClipaText fSecondPage;
    char fVersion[4];
    uint32_t fRawMarks;  // bits 0-2: the Data1-Data3 text read was not base64
};

// 1, or 0 when an argument is nil (the image procedure is then none).
int32_t ClipaProcs_Set(TClipaProcs* procs, TClipaAllocateProc allocate, TClipaFreeProc free);
int32_t ClipaProcs_SetImageProc(TClipaProcs* procs, TClipaImageProc proc);
void ClipaProcs_Clear(TClipaProcs* procs);
int32_t Clipa_GetInterfaceVersion();

// 0 for 1.0, 1 for 1.x, 2 for 2.0, 3 for 2.x, else -1. Each level adds
// fields: 1 IP-ID, Sort-ID, Color-ID and a card's Expires; 2 Dist; 3 LM.
int32_t ClipaVersion_Level(int32_t major, int32_t minor);
// The keyword of a header name, any case and exact length: 0 "Clipa", 1
// "VERSION" ... 13 "LM"; -1 for another name.
int32_t ClipaText_FindKey(const char* name, int32_t length);
// The check of a field value by index: 0 or the field's code.
int32_t ClipaText_CheckField(const char* value, int32_t length, int32_t index);
tova_bool ClipaText_IsBase64(const char* value, int32_t length);
// The length of the text up to and including its second empty line.
int32_t ClipaText_HeaderLength(const char* data, int32_t length, int32_t* result);
// The type a raw text claims on its first "Type:" line: 0 snip, 1 card,
// 2 any other or none.
int32_t ClipaText_SniffType(const char* data, int32_t length);

// Nil without procs or their allocate procedure.
TClipaRecord* ClipaRecord_New(TClipaProcs* procs);
void ClipaRecord_Clear(TClipaRecord* record);
void ClipaRecord_Delete(TClipaRecord* record);
// Reads the text form; 0 or a code. A failed read leaves the record empty.
int32_t ClipaRecord_Parse(TClipaRecord* record, const char* data, int32_t length);
int32_t ClipaRecord_SetField(TClipaRecord* record, const char* value, int32_t length, int32_t index);
// 0 with the field (into the record), -111 when absent (an empty text
// then), -8 for bad arguments.
int32_t ClipaRecord_GetField(const TClipaRecord* record, TClipaText* result, int32_t index);
int32_t ClipaRecord_GetType(const TClipaRecord* record);
int32_t ClipaRecord_SetDateText(TClipaRecord* record, const char* value, int32_t length);
// The text form of a snip, or of the record's own type: its length with
// *result the record's text, or a negative code.
int32_t ClipaRecord_WriteSnipText(TClipaRecord* record, const char** result);
int32_t ClipaRecord_WriteText(TClipaRecord* record, const char** result);

// The binary form (at most 448 bytes) as the text form of a snip. With a
// nil output or a size of 0 only the length is given.
int32_t ClipaBinary_ToText(const uint8_t* data, int32_t length, char* output, int32_t outputSize,
                           int32_t* resultLength);
// The card item's content in the version 1.0 layout; a nil output measures.
int32_t ClipaRecord_ToBinary(const TClipaRecord* record, uint8_t* output, int32_t* resultLength);

// ---- HTML ------------------------------------------------------------------------------
// The card face and the page of its text; the second page only when both
// of its outputs are given. The texts belong to the record.
int32_t ClipaRecord_MakeHTML(TClipaRecord* record, const char** first, int32_t* firstLength, const char** second,
                             int32_t* secondLength);
// At most `limit` bytes of shown text. Mode 0: a CR LF is a space; 1: it is
// "<BR>"; 2: it stays.
char* ClipaText_Clean(TClipaAllocateProc allocate, const char* text, int32_t length, int32_t limit, int32_t mode);
// The text with its markup characters as references: 0, or -100 when none
// changed. Without `allocate` the result goes into `*result` as given.
int32_t ClipaText_Escape(TClipaAllocateProc allocate, const char* text, int32_t length, char** result,
                         tova_bool allocateFlag, tova_bool pre);
int32_t ClipaHTML_BodyTag(TClipaAllocateProc allocate, const char* colour, const char* image, char** result);
// The text with its web, phone and mail addresses as links.
int32_t ClipaText_MarkLinks(TClipaAllocateProc allocate, const char* text, int32_t length, char** result);

// ---- Item lists ------------------------------------------------------------------------
inline constexpr int32_t kClipaItemList_Capacity = 10;
struct TClipaValueNode {
    char* fText;
    int32_t fLength;
    TClipaValueNode* fNext;
};
struct TClipaValueList {
    int32_t fCount;
    TClipaValueNode* fLast;
    TClipaValueNode* fFirst;
};
struct TClipaValueArray {
    int32_t fCount;
    TClipaText fValues[1];  // fCount of them
};
struct TClipaItemList {
    TClipaProcs* fProcs;
    int32_t fKind;
    int32_t fListKind;
    int32_t fCount;
    TClipaText fItems[kClipaItemList_Capacity];
    TClipaText fSeconds[kClipaItemList_Capacity];
    TClipaValueList* fWritten[kClipaItemList_Capacity];
    TClipaValueArray* fRead[kClipaItemList_Capacity];
};
TClipaItemList* ClipaItemList_New(TClipaProcs* procs);
void ClipaItemList_Delete(TClipaItemList* list);
int32_t ClipaItemList_Add(TClipaItemList* list, const char* text, int32_t length, const char* second,
                          int32_t secondLength);
int32_t ClipaItemList_AppendValue(TClipaItemList* list, int32_t index, const char* text, int32_t length);
int32_t ClipaItemList_Count(const TClipaItemList* list);
int32_t ClipaItemList_GetItem(const TClipaItemList* list, int32_t index, TClipaText* result);
int32_t ClipaItemList_GetSecond(const TClipaItemList* list, int32_t index, TClipaText* result);
void ClipaItemList_SetKind(TClipaItemList* list, int32_t kind);
int32_t ClipaItemList_GetKind(const TClipaItemList* list);
void ClipaItemList_SetListKind(TClipaItemList* list, int32_t kind);
int32_t ClipaItemList_GetListKind(const TClipaItemList* list);
int32_t ClipaItemList_ReadValueCount(const TClipaItemList* list, int32_t index);
int32_t ClipaItemList_ReadValueArray(const TClipaItemList* list, int32_t index, const TClipaText** result);
int32_t ClipaItemList_WriteItems(const TClipaItemList* list, uint8_t* output, int32_t* length);
int32_t ClipaItemList_WriteValues(const TClipaItemList* list, uint8_t* output, int32_t* length);
int32_t ClipaItemList_ReadItems(TClipaItemList* list, const uint8_t* data, int32_t length);
int32_t ClipaItemList_ReadValues(TClipaItemList* list, const uint8_t* data, int32_t length);
