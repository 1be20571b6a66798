// Network: URL scheme table and the content type ids the host layer reads.
#pragma once

#include "tova/libtova/tova_base.h"

// The operator's content type ids that the host layer tells apart; the
// package's own list of its ids names them from here.
enum : int32_t {
    TOVA_MIME_HTML_MAIL = 10008,
    TOVA_MIME_PDF_VIEWER_1 = 10012,
    TOVA_MIME_PDF_VIEWER_2 = 10013,
    TOVA_MIME_SNIPPET_CARD = 10015,
};

inline constexpr int32_t kURLSchemeTable_Capacity = 16;
inline constexpr int32_t kURLSchemeName_Capacity = 16;

struct TURLSchemeInfo {
    char fName[kURLSchemeName_Capacity];
    int32_t fProperty;
};

struct TURLSchemeTable {
    int32_t fCount;
    TURLSchemeInfo fSchemes[kURLSchemeTable_Capacity];
};

void URLSchemeTable_Initialize(TURLSchemeTable* table);
// Appends a scheme; its id, or -1 when the table has no room or the name is
// too long.
int32_t URLSchemeInfo_Register(TURLSchemeTable* table, const char* name, int32_t property);
// The id of a registered scheme, -1 when it is not registered.
int32_t URLSchemeInfo_Find(const TURLSchemeTable* table, const char* name);
