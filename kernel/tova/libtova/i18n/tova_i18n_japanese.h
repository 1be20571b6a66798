// Japanese conversions: Shift_JIS, EUC-JP and ISO-2022-JP among themselves,
// half-width narrowing and the line-breaking classes of Shift_JIS.
//
// The three encodings share the JIS X 0208 row/cell space, so conversion is
// arithmetic on the codes and never passes through Unicode.
#pragma once

#include "tova/libtova/i18n/tova_i18n_mbtext.h"


int32_t Japanese_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);
int32_t Japanese_ConvertScan(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id);
// Where a reading of ISO-2022-JP text stands between two calls: the shift in
// force and what the marks of empty and repeated designations look back at,
// so that text read in pieces is marked as the whole would be.
struct TISO2022Reading {
    enum : int32_t { kNone, kOneByte, kTwoByte };
    TISO2022State fState;
    int32_t fForm;
    uint8_t fLastFinal;
    bool fSeenDesignation;
    bool fJustDesignated;
    // The last designation the last call read (offset into its text, bytes
    // written before it); 0 when it read none.
    int32_t fDesignationOffset;
    int32_t fDesignationTotal;
};
void TISO2022Reading_Initialize(TISO2022Reading* reading);
// Shifted to a set other than ASCII's: a text ending here ends inside a run.
bool TISO2022Reading_Shifted(const TISO2022Reading* reading);
// Converts into Shift_JIS or EUC-JP from where the reading stands, up to a
// unit the text ends inside (its bytes not consumed); a nil buffer counts the
// bytes. The reading moves on, so a count is made with a copy of it.
int32_t ISO2022JP_DecodeRun(TISO2022Reading* reading, const char* text, int32_t length, char* buffer,
                            int32_t target_id, int32_t* out_consumed);
// The text whole: one that ends while shifted is consumed only up to its last
// designation, for the tail to come again with more input.
int32_t ISO2022JP_DecodeText(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id);
int32_t ISO2022JP_EncodeText(TCharSetScan* scan, int32_t* out_consumed, char* buffer);
// Encodes Shift_JIS or EUC-JP from the shift `*io_mode` (an ISO-2022 set
// code) on, leaving the shift it ends in there; the escape back to ASCII
// that ends a text is ISO2022JP_EncodeBack's (nil buffer: counted).
int32_t ISO2022JP_EncodeRun(TCharSetScan* scan, int32_t* io_mode, int32_t* out_consumed, char* buffer);
int32_t ISO2022JP_EncodeBack(int32_t* io_mode, char* buffer);

int32_t Japanese_NarrowSS(char* buffer, TTextSlice* span, int32_t id);
int32_t UTF8_NarrowSS(char* buffer, TTextSlice* span, int32_t id);

enum : int32_t {
    TOVA_LINEBREAK_FREE = 0,
    TOVA_LINEBREAK_NOT_AT_START = 1,
    TOVA_LINEBREAK_NOT_AT_END = 2,
};
int32_t SJIS_LineBreakClass(const char* text, int32_t length);

// The handsets of one generation keep an older table: there "%", "$" and "\"
// break freely and the horizontal bar (0x815C) may not begin a line. The
// kernel's host chooses the table once, at start, for every line that wraps.
enum : int32_t {
    TOVA_LINEBREAK_TABLE_STANDARD = 0,
    TOVA_LINEBREAK_TABLE_SIGNS_FREE = 1,
};
void SJIS_SetLineBreakTable(int32_t table);
