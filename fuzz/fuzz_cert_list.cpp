// Fuzz target of the certificate lists a page keeps with its cached copy:
// the serialised list is read back from the cache file, whatever its bytes,
// and every certificate of it is decoded for the certificate view (version,
// times, serial number, the values of issuer and subject, and their common
// names alone). Every value must
// lie inside its certificate's bytes; the list's own export must hold its
// told size and read back as the same bytes; every run must give back all it
// took.
//
// Input: the serialised list (a count, then per certificate its length,
// verification bits, kind and bytes).
#include <cstring>

#include "fuzz/fuzz_http_peers.h"
#include "fuzz/fuzz_peers.h"
#include "tova/libssl/tova_cert_decode.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

void Inside(const uint8_t* at, int32_t length, const TCertDescriptor* cert)
{
    if (length < 0 || (length > 0 && (at < cert->fDer || at + length > cert->fDer + cert->fDerLength)))
        FuzzHTTPFail("decoded value outside its certificate");
}

// Walked whole, and by its common names alone: never more of those.
void Names(TCertDN name, const TCertDescriptor* cert)
{
    int32_t counts[2] = {0, 0};
    for (int32_t k = 0; k < 2; ++k) {
        TCertDN_BeginPeekRDN(&name, k == 0 ? kCertDN_EveryValue : kCertDN_CommonName);
        const uint8_t* value = nullptr;
        for (int32_t length; (length = TCertDN_PeekRDN(&name, &value)) >= 0; ++counts[k]) {
            Inside(value, length, cert);
            if (counts[k] > cert->fDerLength)
                FuzzHTTPFail("more names than bytes");
        }
        TCertDN_EndPeekRDN(&name);
    }
    if (counts[1] > counts[0])
        FuzzHTTPFail("more common names than values");
}

tova_handle Serialised(const uint8_t* data, size_t size)
{
    const tova_handle handle = tova_std_handle_alloc(int32_t(size > 0 ? size : 1));
    if (!handle)
        FuzzHTTPFail("no handle");
    TovaLocked<uint8_t, tova_handle> bytes(handle);
    if (size > 0)
        memcpy(bytes.get(), data, size);
    return handle;
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 1000; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHTTPStart(gArea, sizeof gArea);
    if (size == 0 || size > 65536)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    {
        TCertList* list = CertList_New(1);
        if (!list)
            FuzzHTTPFail("no list");
        const tova_handle input = Serialised(data, size);
        (void)TCertList_ImportAll(list, input);
        tova_std_handle_free(input);
        for (int32_t i = 0; i < TCertList_Length(list); ++i) {
            TCert* cert = nullptr;
            if (TCertList_BeginDecode(list, i, &cert) != TOVA_E_OK)
                continue;
            const TCertDescriptor* der = list->fCerts[i];
            if (cert->fVersion < 1 || cert->fVersion > 3)
                FuzzHTTPFail("version out of range");
            const uint8_t* serial = nullptr;
            const int32_t serial_length = TCert_PeekSerialNumber(cert, &serial);
            Inside(serial, serial_length, der);
            Names(cert->fIssuer, der);
            Names(cert->fSubject, der);
            TCertList_EndDecode(list, cert);
        }
        const int32_t told = TCertList_ExportSize(list);
        const tova_handle exported = TCertList_Export(list);
        if ((told == 0) != (exported == tova_handle_nil))
            FuzzHTTPFail("export and its size disagree");
        if (exported) {
            // A handle holds at least what was asked for: the tank may give more.
            if (tova_std_handle_size(exported) < told)
                FuzzHTTPFail("export smaller than its told size");
            TCertList* again = CertList_New(1);
            if (!again || !TCertList_ImportAll(again, exported))
                FuzzHTTPFail("export does not read back");
            const tova_handle twice = TCertList_Export(again);
            {
                TovaLocked<const uint8_t, tova_handle> a(exported), b(twice);
                if (!twice || TCertList_ExportSize(again) != told || memcmp(a.get(), b.get(), size_t(told)) != 0)
                    FuzzHTTPFail("export reads back as other bytes");
            }
            tova_std_handle_free(twice);
            TCertList_Delete(again);
            tova_std_handle_free(exported);
        }
        TCertList_Delete(list);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
