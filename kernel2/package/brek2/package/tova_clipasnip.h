// Snippet cards ("snips" and "cards" of the operator's Clipa service) as the
// host keeps them: the card's text record read and written back, single
// fields, and the two HTML pages that show a card inside the handset screen
// (a header page with icon, title, date and two lines of text, a body page
// with the card's message and its addresses as links).
//
// Everything goes through one table of operations that the host fills once
// with its allocator; records and every text they hold come from that
// allocator, never from the kernel's memory manager. Texts handed out
// belong to the record and live until its next change.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

enum : int32_t {
    TOVA_CLIPA_E_GENERIC = -1,
    TOVA_CLIPA_E_NOMEM = -6,
    TOVA_CLIPA_E_INVAL = -8,
    TOVA_CLIPA_E_EMPTY = -100,  // a getter's empty field; the escapers' "unchanged"
    TOVA_CLIPA_E_FORMAT = -101,
    TOVA_CLIPA_E_VERSION_LENGTH = -103,
    TOVA_CLIPA_E_VERSION_DIGIT = -104,
    TOVA_CLIPA_E_VERSION_MAJOR = -105,
    TOVA_CLIPA_E_KIND = -106,
};

enum : int32_t { TOVA_CLIPA_KIND_NONE = -1, TOVA_CLIPA_KIND_SNIP = 0, TOVA_CLIPA_KIND_CARD = 1 };

enum : int32_t {
    TOVA_CLIPA_FIELD_VERSION = 0,
    TOVA_CLIPA_FIELD_KIND = 1,
    TOVA_CLIPA_FIELD_URL = 2,
    TOVA_CLIPA_FIELD_DATA1 = 3,
    TOVA_CLIPA_FIELD_DATA2 = 4,
    TOVA_CLIPA_FIELD_DATA3 = 5,
    TOVA_CLIPA_FIELD_CAT = 6,
    TOVA_CLIPA_FIELD_CARD_BODY = 7,
    TOVA_CLIPA_FIELD_DATE = 8,
    TOVA_CLIPA_FIELD_ALT_HEADER = 9,
    TOVA_CLIPA_FIELD_COUNT = 10,
};

inline constexpr char TOVA_CLIPA_NO_DATE[] = "--/--/-- --:--";

struct TClipaSnip;
struct TClipaSnipOps;

// What the host's category procedure gives for a card's category; strings
// of the table's allocator, freed by TClipaSnip_ToHTML. Each may be none.
struct TClipaSnipStyle {
    intptr_t fHostWord;
    char* fIcon;
    char* fHeaderColor;
    char* fHeaderImage;
    char* fBodyColor;
    char* fBodyImage;
};

using TClipaSnipAllocateProc = void* (*)(int32_t size);
using TClipaSnipFreeProc = void (*)(void* block);
// 0 after filling the zeroed style; nonzero on failure.
using TClipaSnipCategoryProc = int32_t (*)(const char* cat, int32_t length, TClipaSnipStyle* style);

// Thirteen words.
struct TClipaSnipOps {
    TClipaSnipAllocateProc fAllocate;
    TClipaSnipFreeProc fFree;
    TClipaSnip* (*fNew)(TClipaSnipOps* ops);
    void (*fDelete)(TClipaSnip* snip);
    void (*fClear)(TClipaSnip* snip);
    int32_t (*fParse)(TClipaSnip* snip, const char* text, int32_t length);
    int32_t (*fSetDate)(TClipaSnip* snip, const char* text, int32_t length);
    int32_t (*fSetField)(TClipaSnip* snip, const char* text, int32_t length, int32_t field);
    int32_t (*fGetField)(TClipaSnip* snip, const char** out_text, int32_t field);
    int32_t (*fKind)(const TClipaSnip* snip);
    int32_t (*fToText)(TClipaSnip* snip, const char** out_text);
    int32_t (*fToHTML)(TClipaSnip* snip, const char** out_header, int32_t* out_header_length, const char** out_body,
                       int32_t* out_body_length);
    TClipaSnipCategoryProc fCategory;  // the host's, 0 until set
};

// A NUL-terminated text of the table's allocator and its length; none: nil.
struct TClipaSnipText {
    char* fText;
    int32_t fLength;
};

struct TClipaSnip {
    TClipaSnipOps* fOps;
    int32_t fKind;
    TClipaSnipText fFields[TOVA_CLIPA_FIELD_COUNT];  // by field number; 1 (the kind) unused
    TClipaSnipText fCachedText;
    TClipaSnipText fCachedHeader;
    TClipaSnipText fCachedBody;
};

// ---- The host's entries --------------------------------------------------------------
// 1, or 0 when an argument is missing.
tova_bool ClipaSnipOps_Initialize(TClipaSnipOps* ops, TClipaSnipAllocateProc allocate, TClipaSnipFreeProc free);
void ClipaSnipOps_Clear(TClipaSnipOps* ops);
tova_bool ClipaSnipOps_SetCategoryProc(TClipaSnipOps* ops, TClipaSnipCategoryProc proc);
TClipaSnip* ClipaSnip_New(TClipaSnipOps* ops);
void ClipaSnip_Delete(TClipaSnip* snip);
void ClipaSnip_Clear(TClipaSnip* snip);
int32_t ClipaSnip_Parse(TClipaSnip* snip, const char* text, int32_t length);
int32_t ClipaSnip_SetField(TClipaSnip* snip, const char* text, int32_t length, int32_t field);
int32_t ClipaSnip_GetField(TClipaSnip* snip, const char** out_text, int32_t field);
int32_t ClipaSnip_SetDate(TClipaSnip* snip, const char* text, int32_t length);
int32_t ClipaSnip_Kind(const TClipaSnip* snip);
int32_t ClipaSnip_ToText(TClipaSnip* snip, const char** out_text);
int32_t ClipaSnip_ToHTML(TClipaSnip* snip, const char** out_header, int32_t* out_header_length, const char** out_body,
                         int32_t* out_body_length);

struct TBrowser;
struct TBrowserWindow;
// Posts a deferred load of the URL into the window typed as a snippet card
// ("application/x-clipa"); 1 when posted, 0 when the type has no name, a
// string cannot be made or the load is not posted.
tova_bool ClipaSnip_Show(TBrowser* browser, TBrowserWindow* window, const char* url, int32_t length);

// ---- The table's procedures ----------------------------------------------------------
TClipaSnip* TClipaSnip_New(TClipaSnipOps* ops);
void TClipaSnip_Delete(TClipaSnip* snip);
void TClipaSnip_Clear(TClipaSnip* snip);
int32_t TClipaSnip_Parse(TClipaSnip* snip, const char* text, int32_t length);
int32_t TClipaSnip_SetDate(TClipaSnip* snip, const char* text, int32_t length);
int32_t TClipaSnip_SetField(TClipaSnip* snip, const char* text, int32_t length, int32_t field);
// The field's length with its text, TOVA_CLIPA_E_EMPTY (text none) when empty.
int32_t TClipaSnip_GetField(TClipaSnip* snip, const char** out_text, int32_t field);
int32_t TClipaSnip_Kind(const TClipaSnip* snip);
// The record's text form (always typed SNIP) and its length, kept until the next change.
int32_t TClipaSnip_ToText(TClipaSnip* snip, const char** out_text);
// 0 with the header page and, when both body outputs are given, the body page.
int32_t TClipaSnip_ToHTML(TClipaSnip* snip, const char** out_header, int32_t* out_header_length,
                          const char** out_body, int32_t* out_body_length);
// 0 when the value is allowed for the field, else the field's code.
int32_t TClipaSnip_CheckField(const char* value, int32_t length, int32_t field);

// ---- Text helpers (texts of the table's allocator) -----------------------------------
// A new text of at most `limit` bytes: mode 0 a CR LF is a blank, 1 "<BR>",
// 2 it stays; nil without memory.
char* ClipaSnip_NormalizeText(const TClipaSnipOps* ops, const char* text, int32_t limit, int32_t mode);
// 0 with *out a new escaped text (wrapped in <PRE></PRE> in mode 1);
// TOVA_CLIPA_E_EMPTY when the input stands as it is; -6 without memory.
int32_t ClipaSnip_EscapeHTML(const TClipaSnipOps* ops, const char* text, int32_t length, int32_t mode, char** out);
// 0 with *out a new text whose web addresses, phone numbers and mail
// addresses are links, the rest escaped; TOVA_CLIPA_E_EMPTY when the input
// stands as it is; -1 when the scan fails, -6 without memory.
int32_t ClipaSnip_LinkText(const TClipaSnipOps* ops, const char* text, int32_t length, char** out);

}  // namespace tova2
