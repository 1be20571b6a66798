// Broadcast media links: "media:" links to a digital-broadcast programme,
// whether the terminal can act on one, and the typed parameters of its query.
#pragma once

#include <cstdint>

#include "tova/libtova/string/tova_fixedstring.h"

inline constexpr int32_t kMediaLink_NameMax = 63;
inline constexpr int32_t kMediaLink_CountryMax = 3;
inline constexpr int32_t kMediaParam_ValueMax = 500;

struct TMediaLink {
    char fStation[kMediaLink_NameMax + 1];
    char fNetwork[kMediaLink_NameMax + 1];
    char fCountry[kMediaLink_CountryMax + 1];
    TFixedString fQuery;  // what follows the station part, nil none
    int32_t fPosition;    // in the query
};

enum : int32_t {
    kMediaParam_Number = 1,
    kMediaParam_Text = 2,
    kMediaParam_Time = 3,
    kMediaParam_RecordMode = 4,
};
struct TMediaParam {
    char fName[kMediaLink_NameMax + 1];
    char fValue[kMediaParam_ValueMax + 1];  // a text, time or mode as read (texts decoded)
    int32_t fKind;
    int32_t fNumber;  // numbers only
};

// 1 when the link is one the terminal acts on: only allowed characters, a
// link that parses, the network DTVTR-C and the country jp (either case).
tova_bool TMediaLink_IsTerminalLink(const char* text, int32_t length);
// 0, -1 for no media link or a malformed one, -6 without memory; the link
// is the caller's and needs TMediaLink_Release after 0.
int32_t TMediaLink_Parse(TMediaLink* link, const char* text, int32_t length);
int32_t TMediaLink_ParseFS(TMediaLink* link, TFixedString text);
void TMediaLink_Release(TMediaLink* link);
// 0 with the parameter, -5 when the query lacks it, -8 for a name the
// table does not know or a value that does not convert.
int32_t TMediaLink_GetParam(TMediaLink* link, const char* name, TMediaParam* out);
