// Operator mail: the mail parser, its sources and the mail record as the
// host layer reads decorated-mail templates and card data with them.
//
// The internet-message tokenizer reads the message: the top-level header,
// a body and, for multipart messages, their parts (nested multiparts are
// walked), with base64 and quoted-printable contents decoded by the
// internet codecs. Every text handed out is cut to the caller's room.
#pragma once

#include "tova/libtova/tova_base.h"

inline constexpr int32_t kBREKMail_MaxParts = 32;
inline constexpr int32_t kBREKMail_MaxHeaders = 64;

// The fed message: fixed memory of the tank, owned by the parser's tree.
struct TBREKMailTree {
    char* fData;
    int32_t fLength;
};

struct TBREKMailParser {
    int32_t fInitialized;
    TBREKMailTree* fTree;
};

struct TBREKMailSource {
    const char* fData;
    int32_t fLength;
    int32_t fFinished;
};

// A header field: its name and unfolded value, copies of the record's own
// (tank memory), so that the record outlives the fed bytes.
struct TBREKMailField {
    char* fName;
    int32_t fNameLength;
    char* fValue;  // tank memory
    int32_t fValueLength;
};

struct TBREKMailPart {
    char* fData;  // decoded, tank memory
    int32_t fLength;
    char fType[128];
    char fFileName[256];
    char fContentId[256];
    int32_t fValue;  // 1 base64, 2 quoted-printable, 0 as it came
    int32_t fInline;  // 1 when its disposition is "inline"
};

struct TBREKMail {
    int32_t fParsed;
    TBREKMailField fHeaders[kBREKMail_MaxHeaders];
    int32_t fHeaderCount;
    char* fBody;  // line ends normalised to LF, tank memory
    int32_t fBodyLength;
    char fBodyType[128];
    char fBodyCharSet[64];  // the charset parameter of the body's Content-Type as written, empty for none
    TBREKMailPart fParts[kBREKMail_MaxParts];
    int32_t fPartCount;
};

// The three buffers of GetPartNames, each with its room; lengths set on return.
struct TBREKMailPartNames {
    char* fType;
    int32_t fTypeRoom;
    int32_t fTypeLength;
    char* fFileName;
    int32_t fFileNameRoom;
    int32_t fFileNameLength;
    char* fContentId;
    int32_t fContentIdRoom;
    int32_t fContentIdLength;
};

int32_t BREKMail_Initialize(TBREKMail* mail);
void BREKMail_Finalize(TBREKMail* mail);
int32_t BREKMailParser_Initialize(TBREKMailParser* parser, void* work, void* reserved);
void BREKMailParser_Finalize(TBREKMailParser* parser);
// 0, or -6 without memory.
int32_t BREKMailParser_NewTree(TBREKMailParser* parser, TBREKMailTree** handle);
void BREKMailParser_ReleaseTree(TBREKMailParser* parser, TBREKMailTree* handle);
int32_t BREKMailSource_Initialize(TBREKMailSource* source);
void BREKMailSource_Set(TBREKMailSource* source, const void* data, int32_t length);
// Copies the source's bytes into the tree: 0, or -6 without memory.
int32_t BREKMailSource_Feed(TBREKMailSource* source, TBREKMailTree* handle);
void BREKMailSource_Finish(TBREKMailSource* source);
// Parses the fed message into the mail record: 0, -1 for bytes that are no
// message, -6 without memory.
int32_t BREKMailUtil_ParseMail(TBREKMail* mail, TBREKMailTree* handle);
// Header `name` at the top level (where 0), the index-th of that name:
// copies at most `*length` bytes of its value and sets `*length` to the full
// length; 0, or -1 when missing. Content-Type reports its media type only.
int32_t BREKMail_GetHeader(TBREKMail* mail, int32_t where, int32_t index, const char* name, int32_t nameLength,
                           char* buffer, int32_t* length, int32_t flag);
int32_t BREKMailUtil_GetBodyText(TBREKMail* mail, int32_t* kind, const char** text, int32_t* length, void* reserved1,
                                 void* reserved2);
int32_t BREKMail_PartCount(const TBREKMail* mail);
// Without buffer reports the size; with one copies at most `*length` bytes.
int32_t BREKMail_GetPartData(const TBREKMail* mail, int32_t index, void* buffer, int32_t* length, int32_t* value);
int32_t BREKMail_GetPartNames(const TBREKMail* mail, int32_t index, TBREKMailPartNames* names);
