// Decoded certificates, certificate lists (a server's chain, a client
// chain, a view of the certificate database), lists of client chains,
// distinguished-name walks and the checks of a chain.
#pragma once

#include "tova/libssl/cert/tova_cert_ber.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

struct TCertBaseView;
struct TCertFindInfo;
struct TCertImportInfo;

// Verification result bits: one word per certificate, their union for a chain.
enum : uint32_t {
    TOVA_CERT_STATUS_NO_TRUSTED_ISSUER = 0x1,
    TOVA_CERT_STATUS_HOST_NAME = 0x2,
    TOVA_CERT_STATUS_VALIDITY = 0x4,
    TOVA_CERT_STATUS_ISSUER_VALIDITY = 0x8,
    TOVA_CERT_STATUS_NO_CRL = 0x100,
    TOVA_CERT_STATUS_REVOKED = 0x200,
    TOVA_CERT_STATUS_BASIC_CONSTRAINTS = 0x10000,
    TOVA_CERT_STATUS_KEY_USAGE = 0x20000,
    TOVA_CERT_STATUS_HOST_CHECK = 0x40000,
    TOVA_CERT_STATUS_UNKNOWN_CRITICAL = 0x80000,
    TOVA_CERT_STATUS_NOMEM = 0x1000000,
    TOVA_CERT_STATUS_DECODE = 0x2000000,
    TOVA_CERT_STATUS_DATABASE = 0x4000000,
    TOVA_CERT_STATUS_SIGNATURE = 0x8000000,
    TOVA_CERT_STATUS_NOT_ENABLED = 0x10000000,
    TOVA_CERT_STATUS_ALGORITHM = 0x20000000,
    TOVA_CERT_STATUS_ISSUER_NAME = 0x40000000,
};

// Check-mask bits of a chain walk.
enum : uint32_t {
    TOVA_CERT_CHECK_HOST_NAME = 0x1,
    TOVA_CERT_CHECK_KEY_USAGE = 0x2,
    TOVA_CERT_CHECK_BASIC_CONSTRAINTS = 0x4,
    TOVA_CERT_CHECK_REVOCATION = 0x8,
    TOVA_CERT_CHECK_EXT_KEY_USAGE = 0x10,
    TOVA_CERT_CHECK_LOOP = 0x20,
    TOVA_CERT_CHECK_SELF_ISSUED_EXEMPT = 0x40,
    TOVA_CERT_CHECK_SERVER_DEFAULT = 0x17,
    TOVA_CERT_CHECK_CLIENT_DEFAULT = 6,
};

// Attribute ids of a name walk; 9 passes every attribute.
enum : int32_t {
    TOVA_CERTDN_COUNTRY = 0,
    TOVA_CERTDN_STATE = 1,
    TOVA_CERTDN_LOCALITY = 2,
    TOVA_CERTDN_STREET = 3,
    TOVA_CERTDN_ORGANIZATION = 4,
    TOVA_CERTDN_UNIT = 5,
    TOVA_CERTDN_COMMON_NAME = 6,
    TOVA_CERTDN_EMAIL = 7,
    TOVA_CERTDN_ANY = 9,
};

// A name inside a decoded certificate, with its walk.
struct TCertDN {
    uint32_t fLength;  // the whole Name element
    const uint8_t* fData;
    uint32_t fStringType;  // of the value last returned
    int32_t fFilter;
    uint32_t fCursor;   // offset of the next entry
    uint32_t fRDNLeft;  // bytes left in the current relative distinguished name
};

struct TCert {
    int32_t fIndex;  // in the list it was decoded from
    void* fRecord;   // the database record read for it, or none
    int32_t fRecordStore, fRecordId;
    uint32_t fDecoderFlags;  // TX509_FLAG_UNKNOWN_CRITICAL
    int32_t fVersion;
    const uint8_t* fSerial;
    uint32_t fSerialLen;
    uint32_t fSignatureAlgorithm;  // 0: not supported
    TCertDN fIssuer;
    TCertDN fSubject;
    TTimeStamp fNotBefore, fNotAfter;
    TRSAPublicKey fPublicKey;
    const uint8_t* fDER;
    uint32_t fDERLen;
    TBERSpan fSigned;
    TBERSpan fSignature;
    int32_t fCA;          // 1: a CA
    int32_t fPathLength;  // -1: no limit
    uint32_t fKeyUsage;     // 0: no extension
    uint32_t fExtKeyUsage;  // 0: no extension
    TBERSpan fExtensions;
};

enum : uint32_t {
    TOVA_KEYUSAGE_DIGITAL_SIGNATURE = 0x1,
    TOVA_KEYUSAGE_KEY_ENCIPHERMENT = 0x4,
    TOVA_KEYUSAGE_KEY_CERT_SIGN = 0x20,
};

// An extension walk's state: the id looked for (9 any) and the offset reached.
struct TCertExtensionCookie {
    int32_t fId;
    int32_t fOffset;
};

TCert* Cert_NewX(tova_bool from_database);
void TCert_Delete(TCert* cert);
// 0, or TOVA_CERT_STATUS_DECODE; the certificate points into `der`.
uint32_t TCert_Decode(TCert* cert, const uint8_t* der, uint32_t length);
const uint8_t* TCert_PeekSerialNumber(const TCert* cert, uint32_t* out_length);
tova_bool TCert_SelfIssued(const TCert* cert);
// Within the validity, both ends inclusive; false without a time.
tova_bool TCert_ValidAt(const TCert* cert, const TTimeStamp* time);
void TCert_BeginPeekExtension(const TCert* cert, TCertExtensionCookie* cookie, int32_t id);
int32_t TCert_PeekExtension(const TCert* cert, TCertExtensionCookie* cookie, const uint8_t** out_value);
void TCert_EndPeekExtension(const TCert* cert, TCertExtensionCookie* cookie);

// ---- Names ------------------------------------------------------------------------------
void TCertDN_Set(TCertDN* name, const uint8_t* der, uint32_t length);
tova_bool TCertDN_BeginPeekRDN(TCertDN* name, int32_t attribute);
int32_t TCertDN_PeekRDN(TCertDN* name, const uint8_t** out_value);
void TCertDN_EndPeekRDN(TCertDN* name);
// Attribute by attribute; PrintableString values by their words, ignoring case.
tova_bool TCertDN_Equal(const uint8_t* a, uint32_t a_length, const uint8_t* b, uint32_t b_length);

// ---- Certificate lists ------------------------------------------------------------------
enum : int32_t {
    TOVA_CERTLIST_TYPE_SERVER = 1,
    TOVA_CERTLIST_TYPE_CLIENT = 2,
    TOVA_CERTLIST_TYPE_BROWSER = 3,
};
enum : uint32_t {
    TOVA_CERT_TYPE_CLIENT = 3,
    TOVA_CERTLIST_FLAG_HANDLE = 0x100,
    TOVA_CERTLIST_FLAG_DATABASE = 0x400,
    TOVA_CERTLIST_FLAG_REMOVED = 0x800,
    TOVA_CERTLIST_SERIAL_MARK = 0xF0F00000,
};

struct TCertListItem {
    uint32_t fFlag;
    uint32_t fResult;
    intptr_t fData;  // the DER's handle, or a database record id
    int32_t fLength;  // the DER's length; a database item: its store type
};
// The items sit in a relocatable block that grows by doubling.
struct TCertList {
    int32_t fType;
    TCertBaseView* fManager;  // browser lists only
    // A list over the BREK05-1st build's tree database: the database and the
    // procedures that decode its items (none: the master's lists).
    void* fTreeDB;
    const struct TCertListTreeProcs* fTreeProcs;
    int32_t fCount;
    int32_t fRoom;
    tova_vhandle fItems;  // TCertListItem[fRoom]
};

struct TCertListTreeProcs {
    uint32_t (*fBeginDecode)(TCertList* list, int32_t index, TCert** out_cert);
    void (*fEndDecode)(TCertList* list, TCert* cert);
    int32_t (*fImportCert)(TCertList* list, const TCertImportInfo* info, tova_bool replace);
    int32_t (*fRemove)(TCertList* list, int32_t index);
};
TCertList* CertList_New(int32_t type);
TCertList* TCertList_Clone(const TCertList* list);
void TCertList_Delete(TCertList* list);
int32_t TCertList_Length(TCertList* list);
int32_t TCertList_Type(TCertList* list);
uint32_t TCertList_Flag(TCertList* list, int32_t index);
uint32_t TCertList_CertType(TCertList* list, int32_t index);
uint32_t TCertList_Result(TCertList* list, int32_t index);
void TCertList_SetResult(TCertList* list, int32_t index, uint32_t result);
TCertBaseView* TCertList_Manager(TCertList* list);
void TCertList_SetManager(TCertList* list, TCertBaseView* view);
uint32_t TCertList_BeginDecode(TCertList* list, int32_t index, TCert** out_cert);
void TCertList_EndDecode(TCertList* list, TCert* cert);
// The index, or -1.
int32_t TCertList_AddDER(TCertList* list, const uint8_t* der, int32_t length, uint32_t flags);
// The item as it stands (false for an index out of range), and an item
// put into the first free place (the index, or -1 without memory).
tova_bool TCertList_GetItem(TCertList* list, int32_t index, TCertListItem* out_item);
int32_t TCertList_PutItem(TCertList* list, const TCertListItem* item);
// An item out of range changes nothing.
void TCertList_SetItem(TCertList* list, int32_t index, const TCertListItem* item);
// A database item {flags + 0x400, store type, id}: the index, or -1.
int32_t TCertList_AddRecord(TCertList* list, uint32_t flags, int32_t store_type, int32_t id);
uint32_t TCertList_RecFlag(TCertList* list, int32_t index);
void TCertList_SetRecFlag(TCertList* list, int32_t index, uint32_t value, uint32_t mask);
int32_t TCertList_Find(TCertList* list, const TCertFindInfo* info);
int32_t TCertList_ImportCert(TCertList* list, const TCertImportInfo* info, tova_bool replace);
int32_t TCertList_ImportCRL(TCertList* list, const TCertImportInfo* info, tova_bool replace);
int32_t TCertList_Remove(TCertList* list, int32_t index);
// The serialized form in a new handle with its size: 0, -6 without memory,
// -1 for a browser list.
int32_t TCertList_Serialize(const TCertList* list, tova_handle* out_stored, int32_t* out_length);
// Fills an empty server or client list: true, or false (the list is left empty).
tova_bool TCertList_Deserialize(TCertList* list, const uint8_t* data, int32_t length);

// Checks of one decoded certificate at a depth of a chain (kind 1 server,
// 2 client); the host name and its limit only count at depth 0.
struct TCertCheck {
    int32_t fKind;
    uint32_t fMask;
    const TTimeStamp* fTime;  // none: no current time
    const char* fHostName;
    int32_t fHostNameLength;
    int32_t fNameLimit;  // -1: none
    TCertBaseView* fView;  // for the revocation check
};
uint32_t TCert_Check(const TCert* cert, int32_t depth, const TCertCheck* check);
// Against the issuer (none: 0).
uint32_t TCert_CheckSignature(const TCert* cert, const TCert* issuer, uint32_t mask);
// The union of the results, each stored in its item.
uint32_t TCertList_Verify(TCertList* list, const TCertCheck* check);

// ---- Lists of client chains -------------------------------------------------------------
struct TClientCertItem {
    uint32_t fResults;
    TCertList* fChain;
};
struct TClientCertList {
    int32_t fCount;
    int32_t fRoom;
    tova_vhandle fItems;  // TClientCertItem[fRoom]
};
TClientCertList* ClientCertList_New();
TClientCertList* TClientCertList_Clone(const TClientCertList* list);
void TClientCertList_Delete(TClientCertList* list);
int32_t TClientCertList_Length(TClientCertList* list);
uint32_t TClientCertList_VerificationResults(TClientCertList* list, int32_t index);
TCertList* TClientCertList_CertPath(TClientCertList* list, int32_t index);
// The list owns the chain from here on (the one it held is deleted).
void TClientCertList_SetCertPath(TClientCertList* list, int32_t index, TCertList* chain);
// The caller owns the chain from here on; the item holds none.
TCertList* TClientCertList_TakeCertPath(TClientCertList* list, int32_t index);
int32_t TClientCertList_Add(TClientCertList* list, uint32_t results, TCertList* chain);
void TClientCertList_Verify(TClientCertList* list, int32_t kind, const TTimeStamp* time, TCertBaseView* view);

// ---- Revocation lists -------------------------------------------------------------------
// 0 (not listed), TOVA_CERT_STATUS_REVOKED with the revocation time,
// TOVA_CERT_STATUS_DECODE or TOVA_CERT_STATUS_NOMEM.
uint32_t TCertCRL_FindSerial(const uint8_t* der, uint32_t length, const uint8_t* serial, uint32_t serial_length,
                             TTimeStamp* out_revoked);

}  // namespace tova2
