/*
 * Hands out integer handles for private copies of a page's certificate list and answers queries
 * about names and fields through them. GetCertHandle clones the list, decodes one certificate for
 * type 1 and lets NewHandle store both; the other queries go through Find first and refuse an
 * unknown id. To read a certificate they flatten it into TCertFields, whose name pointers lie in a
 * buffer on the caller's stack. Release is where an entry's certificate and list are freed.
 */
#include "application/win32/sk3atx/sk3atx_CertHandles.h"

#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"
#include "common/kernel_abi.h"
#include "tova/libssl/cert/tova_cert.h"

#include <cstring>

namespace tova2 {

namespace {

// The values of every attribute of the name, each into the storage.
void NameValues(TCertDN name, const char** values, char*& at, const char* end)
{
    int32_t count = 0;
    if (TCertDN_BeginPeekRDN(&name, TOVA_CERTDN_ANY)) {
        const uint8_t* value = nullptr;
        // The last slot of the array stays free for the null pointer that ends the list.
        for (int32_t length; count < kCert_MaxRDNs - 1 && (length = TCertDN_PeekRDN(&name, &value)) >= 0;) {
            // A value needs length + 1 bytes: with 10 left, 9 characters fit and 10 do not.
            if (length >= end - at)
                break;  // a longer name is cut at a whole value
            std::memcpy(at, value, size_t(length));
            at[length] = 0;
            values[count++] = at;
            at += length + 1;
        }
        TCertDN_EndPeekRDN(&name);
    }
    values[count] = nullptr;
}

void FieldsOf(const TCert* cert, TCertFields* fields, char* storage, size_t size)
{
    *fields = TCertFields{};
    fields->fModulusLength = int32_t(cert->fPublicKey.fModulus.fLen);
    fields->fHasKeyAlgorithm = fields->fModulusLength > 0 ? 1 : 0;
    // The day count is widened before the multiplication, since 25 days in milliseconds already
    // exceed a signed 32-bit integer.
    fields->fNotBefore.fMsec = int64_t{cert->fNotBefore.day} * TOVA_TIME_MSECS_PER_DAY + cert->fNotBefore.msec;
    fields->fNotAfter.fMsec = int64_t{cert->fNotAfter.day} * TOVA_TIME_MSECS_PER_DAY + cert->fNotAfter.msec;
    fields->fAlgorithm = cert->fSignatureAlgorithm;
    fields->fVersion = cert->fVersion;
    uint32_t length = 0;
    const uint8_t* serial = TCert_PeekSerialNumber(cert, &length);
    // The length is compared while still unsigned, so a huge one is cut to kCert_MaxSerial and
    // cannot turn negative in the cast.
    fields->fSerialLength = serial ? int32_t(length < uint32_t(kCert_MaxSerial) ? length : kCert_MaxSerial) : 0;
    if (fields->fSerialLength > 0)
        std::memcpy(fields->fSerial, serial, size_t(fields->fSerialLength));
    char* at = storage;
    const char* end = storage + size;
    // Both names share one storage, and the first call moves the write position on. If the subject
    // takes 1000 of 1024 bytes, the issuer has 24 left.
    NameValues(cert->fSubject, fields->fSubject, at, end);
    NameValues(cert->fIssuer, fields->fIssuer, at, end);
}

}  // namespace

void CCertHandles::Release(THandle& h)
{
    // The certificate is ended first because that call still needs the list it was decoded from.
    if (h.fCert)
        TCertList_EndDecode(h.fList, h.fCert);
    if (h.fList)
        TCertList_Delete(h.fList);
    // Id 0 marks the entry as free, and the null pointers make a second Release of it do nothing.
    h = THandle{};
}

// The container never gives a handle back: when the table is full the
// oldest goes, so the certificate screens go on working.
int32_t CCertHandles::NewHandle(TCertList* list, TCert* cert)
{
    THandle* slot = nullptr;
    for (THandle& h : fHandles) {
        if (h.fId == 0) {
            slot = &h;
            break;
        }
        // Ids are given out in ascending order, so the smallest one in a full table belongs to the
        // oldest handle.
        if (!slot || h.fId < slot->fId)
            slot = &h;
    }
    Release(*slot);
    *slot = THandle{fNextId++, list, cert};
    if (fNextId <= 0)
        fNextId = 1;
    return slot->fId;
}

CCertHandles::THandle* CCertHandles::Find(int32_t id)
{
    for (THandle& h : fHandles)
        if (id != 0 && h.fId == id)
            return &h;
    return nullptr;
}

void CCertHandles::ReleaseAll()
{
    for (THandle& h : fHandles)
        Release(h);
}

int32_t CCertHandles::GetCertHandle(const TCertList* page_list, int32_t type, int32_t index, int32_t* out_handle)
{
    if (type != 0 && type != 1)
        return SK3ATX_ERROR_CERT_DB_OPEN;
    // The handle keeps a copy: the page's content, and its list with it,
    // goes when the page is left, while the container may still ask.
    TCertList* list = page_list ? TCertList_Clone(page_list) : nullptr;
    TCert* cert = nullptr;
    int32_t id = 0;
    // A list handle skips the decoding and keeps a null certificate. When decoding fails, the
    // clone is deleted below and the caller gets handle 0, still with SK3ATX_S_OK.
    if (list && (type == 0 || TCertList_BeginDecode(list, index, &cert) == 0))
        id = NewHandle(list, cert);
    else if (list)
        TCertList_Delete(list);
    if (out_handle)
        *out_handle = id;
    return SK3ATX_S_OK;
}

int32_t CCertHandles::GetCertAuthenticationPathNumber(int32_t handle, int32_t* out_count)
{
    const THandle* h = Find(handle);
    if (!h)
        return SK3ATX_ERROR_CERT_INVALID_HANDLE;
    if (out_count)
        *out_count = TCertList_Length(h->fList);
    return SK3ATX_S_OK;
}

int32_t CCertHandles::GetCertAuthenticationName(int32_t handle, int32_t level, char* out, size_t size)
{
    // The text is emptied before any check, so the buffer must hold at least one byte even for an
    // unknown handle.
    out[0] = 0;
    const THandle* h = Find(handle);
    TCert* cert = nullptr;
    if (!h || TCertList_BeginDecode(h->fList, level, &cert) != 0)
        return SK3ATX_ERROR_CERT_INVALID_HANDLE;
    TCertFields fields;
    // The fields point into this storage, so it has to outlive the CertNameText call.
    char storage[1024];
    FieldsOf(cert, &fields, storage, sizeof storage);
    CertNameText(fields.fSubject, out, size);
    TCertList_EndDecode(h->fList, cert);
    return SK3ATX_S_OK;
}

int32_t CCertHandles::GetCertFieldNumber(int32_t handle, int32_t* out_count)
{
    if (!Find(handle))
        return SK3ATX_ERROR_CERT_INVALID_HANDLE;
    if (out_count)
        *out_count = kCertField_Count;
    return SK3ATX_S_OK;
}

int32_t CCertHandles::GetCertFieldInfo(int32_t handle, int32_t field, char* label, size_t label_size, char* value,
                                       size_t value_size)
{
    label[0] = 0;
    value[0] = 0;
    const THandle* h = Find(handle);
    if (!h)
        return SK3ATX_ERROR_CERT_INVALID_HANDLE;
    TCert* cert = h->fCert;
    // A list handle has no certificate of its own, so number 0 is decoded just for this call.
    if (!cert && TCertList_BeginDecode(h->fList, 0, &cert) != 0)
        return SK3ATX_ERROR_CERT_INVALID_HANDLE;
    TCertFields fields;
    char storage[1024];
    FieldsOf(cert, &fields, storage, sizeof storage);
    CertFieldInfo(&fields, field, label, label_size, value, value_size);
    // Only the temporary certificate is ended here; one stored in the handle stays decoded until
    // Release.
    if (!h->fCert)
        TCertList_EndDecode(h->fList, cert);
    return SK3ATX_S_OK;
}

}  // namespace tova2
