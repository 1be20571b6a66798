// The display parameters of a vector animation the user opens by its own
// URL (background colour, looping, quality): kept with the pane as local
// parameter 40001 and written into saved pages in the parameter-record form
// "SK3PRMHLD100".
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libwww/browser/tova_browser_app.h"

namespace tova2 {

struct TBrowserPane;

inline constexpr int32_t TOVA_BREK2_LOCALPARAM_ANIMATION = 40001;
inline constexpr char TOVA_BREKLCPRMHLD_SRLZ_MAGIC[] = "SK3PRMHLD100";
inline constexpr int32_t TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN = 12;
// The magic, the text's zero byte and six 32-bit values around the text.
inline constexpr int32_t TOVA_BREK2_PARAMS_FRAME = TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN + 1 + 6 * 4;

enum : int32_t {
    TOVA_BREK2_PARAM_BGCOLOR = 0,
    TOVA_BREK2_PARAM_LOOP = 1,
    TOVA_BREK2_PARAM_QUALITY = 2,
    TOVA_BREK2_PARAM_COUNT = 3,
};

// The parameter names the record keeps, in field order.
inline constexpr const char* kTova2Brek2ParamNames[TOVA_BREK2_PARAM_COUNT] = {"bgcolor", "loop", "quality"};

// A slice of the record's text: offset -1 and length 0 when absent.
struct TBrek2ParamSlice {
    int32_t fOffset;
    int32_t fLength;
};

struct TBrek2AnimParams {
    TLocalParamRecord fHead;
    char* fText;  // NUL-terminated, its own block; nil: no text
    int32_t fTextLength;
    TBrek2ParamSlice fSlice[TOVA_BREK2_PARAM_COUNT];  // background colour, loop, quality
};

// A parameter list as the host hands it back: three arrays of `fCount`
// NUL-terminated texts, owned by whoever holds the list.
struct TBrek2ParamList {
    int32_t fCount;
    char** fNames;
    char** fValues;
    char** fTypes;
};

// A new record: no text, every field absent.
void TBrek2AnimParams_Initialize(TBrek2AnimParams* record);
void TBrek2AnimParams_Release(TBrowser* browser, TLocalParamRecord* record);
// The copy holds a text of its own; without memory it is a new record.
void TBrek2AnimParams_Copy(TBrowser* browser, TLocalParamRecord* to, const TLocalParamRecord* from);
// Keeps the first "bgcolor", "loop" and "quality" of the list, their values
// one after the other in the text; 1, or 0 with the record released.
tova_bool TBrek2AnimParams_FromList(TBrek2AnimParams* record, const TBrek2ParamList* list);

// Builds the record from the list and makes it the pane's parameter 40001
// (the one of the content it is opening, when it opens one); 1, 0 without
// memory.
tova_bool TBrowser_BREK2_StoreAnimationParams(TBrowser* browser, TBrowserPane* pane, const TBrek2ParamList* list);

// The serialised record in a new block (tova_std_memory_free) of the text's
// length + 37 bytes; 1, or 0 without memory.
tova_bool TBrowser_BREK2_SerializeParams(const TBrek2AnimParams* record, uint8_t** out_buffer, int32_t* out_length);
// Reads a serialised record from outside bytes: 1 with the record made, 0
// when the bytes are no record (wrong magic, no zero byte after the text,
// missing values, a slice outside the text) or memory runs out.
tova_bool TBrowser_BREK2_DeserializeParams(TBrek2AnimParams* record, const uint8_t* buffer, int32_t length);
// The same telling the two failures apart: TOVA_E_OK, TOVA_E_INVAL for bytes
// that are no record, TOVA_E_NOMEM.
int32_t TBrek2AnimParams_Read(TBrek2AnimParams* record, const uint8_t* buffer, int32_t length);

}  // namespace tova2
