// Fuzz target of the second line's certificate lists: the stored form a
// cached session keeps is filled into a server list whatever its bytes, the
// chain is verified and every certificate decoded with its names and
// extensions walked; a list that was filled must store back as the same
// bytes. The input is then imported into the certificate database as one
// certificate and as a revocation list, and read back through a browser
// list. Every value handed out must lie inside its certificate; a failed
// check or memory not given back aborts.
//
// Input: a serialized list (count, flag words, results, lengths, DER blocks).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "tova/libssl/cert/tova_cert.h"
#include "tova/libssl/cert/tova_cert_db.h"
#include "tova/libtova/memory/tova_memory.h"

// The shared peers' filter (fuzz_peers.h, which reads first-line headers).
using FuzzAssertFilter = bool (*)(const char* expression);
void FuzzSetAssertFilter(FuzzAssertFilter filter);

// The random generator RSA links with reads the tick; nothing here draws from it.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

using namespace tova2;

// The decoder reports a key that is not RSA and decodes on, by design.
bool ReportedByDesign(const char* expression) { return std::strcmp(expression, "false") == 0; }

alignas(4096) uint8_t gArea[TOVA_MEMORY_AREA_BYTES + TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, long a, long b)
{
    fprintf(stderr, "%s (%ld, %ld)\n", what, a, b);
    abort();
}

void Inside(const TCert* cert, const uint8_t* at, int32_t length)
{
    if (length < 0)
        return;
    if (at < cert->fDER || at + length > cert->fDER + cert->fDERLen)
        Fail("value outside its certificate", long(at - cert->fDER), length);
}

void Walk(TCert* cert)
{
    for (TCertDN* name : {&cert->fIssuer, &cert->fSubject}) {
        for (int32_t filter : {int32_t(TOVA_CERTDN_ANY), int32_t(TOVA_CERTDN_COMMON_NAME)}) {
            if (!TCertDN_BeginPeekRDN(name, filter))
                Fail("a decoded name is not sound", filter, 0);
            const uint8_t* value = nullptr;
            for (int32_t n; (n = TCertDN_PeekRDN(name, &value)) >= 0;)
                Inside(cert, value, n);
            TCertDN_EndPeekRDN(name);
        }
    }
    TCertExtensionCookie cookie{};
    TCert_BeginPeekExtension(cert, &cookie, TOVA_CERTDN_ANY);
    const uint8_t* value = nullptr;
    for (int32_t n; (n = TCert_PeekExtension(cert, &cookie, &value)) >= 0;)
        Inside(cert, value, n);
    TCert_EndPeekExtension(cert, &cookie);
    (void)TCert_SelfIssued(cert);
}

void ServerList(const uint8_t* data, int32_t size)
{
    TCertList* list = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    if (!list)
        Fail("no list", 0, 0);
    if (TCertList_Deserialize(list, data, size)) {
        tova_handle stored{};
        int32_t length = 0;
        if (TCertList_Serialize(list, &stored, &length) != TOVA_E_OK)
            Fail("a filled list does not store", 0, 0);
        // The flag words come back with their own-handle bit, without a removal, marked whole.
        const auto* back = static_cast<const uint8_t*>(tova_std_handle_lock(stored));
        const int32_t n = TCertList_Length(list);
        if (length > size || std::memcmp(back + 4 + 4 * n, data + 4 + 4 * n, size_t(length - 4 - 4 * n)) != 0)
            Fail("stored form differs", length, size);
        for (int32_t i = 0; i < n; ++i) {
            uint32_t in = 0, out = 0;
            std::memcpy(&in, data + 4 + 4 * i, 4);
            std::memcpy(&out, back + 4 + 4 * i, 4);
            if (out != ((in & ~uint32_t(TOVA_CERTLIST_FLAG_REMOVED)) | TOVA_CERTLIST_FLAG_HANDLE | TOVA_CERTLIST_SERIAL_MARK))
                Fail("flag word", long(in), long(out));
        }
        tova_std_handle_unlock(stored);
        tova_std_handle_free(stored);
        const TTimeStamp now{TTime{20000, 0}};
        const TCertCheck check{TOVA_CERTLIST_TYPE_SERVER, 0x7F, &now, "www.example.com", 15, 64, nullptr};
        (void)TCertList_Verify(list, &check);
        for (int32_t i = 0; i < TCertList_Length(list); ++i) {
            TCert* cert = nullptr;
            if (TCertList_BeginDecode(list, i, &cert) == 0) {
                Walk(cert);
                TCertList_EndDecode(list, cert);
            }
        }
        TCertList_Delete(TCertList_Clone(list));
    } else if (TCertList_Length(list) != 0) {
        Fail("a refused list is not empty", TCertList_Length(list), 0);
    }
    TCertList_Delete(list);
}

void Database(const uint8_t* data, int32_t size)
{
    TRamCertStore ram{};
    if (!TRamCertStore_Initialize(&ram, 4))
        Fail("no store", 0, 0);
    TCertBase base{};
    TCertBase_Initialize(&base);
    (void)TCertBase_RegisterStore(&base, TOVA_CERT_STORE_TYPE_RAM, &ram.fStore);
    TCertBaseView view{};
    TCertBaseView_Initialize(&view, &base);
    if (TCertBaseView_Open(&view, TOVA_CERTDB_ACCESS_READ | TOVA_CERTDB_ACCESS_WRITE) != 0)
        Fail("no view", 0, 0);
    TCertList* list = nullptr;
    if (TCertBaseView_MakeList(&view, 0x1F, tova_true, &list) != 0)
        Fail("no list", 0, 0);
    for (int32_t kind : {int32_t(TOVA_CERT_KIND_CA), int32_t(TOVA_CERT_KIND_CRL)}) {
        const TCertImportInfo info{TOVA_CERT_STORE_TYPE_RAM, kind, 3, "fuzz", data, size, nullptr, 0};
        const int32_t index = TCertList_ImportCert(list, &info, tova_false);
        if (index < -5 || index >= TCertList_Length(list))
            Fail("import result", index, TCertList_Length(list));
        TCert* cert = nullptr;
        if (index >= 0 && kind != TOVA_CERT_KIND_CRL) {
            if (TCertList_BeginDecode(list, index, &cert) != 0)
                Fail("an imported certificate does not decode", index, 0);
            Walk(cert);
            TCertList_EndDecode(list, cert);
        }
        if (index >= 0 && TCertList_Remove(list, index) != 1)
            Fail("remove", index, 0);
    }
    TCertList_Delete(list);
    TCertBaseView_Close(&view);
    TCertBaseView_Tidy(&view);
    TRamCertStore_Tidy(&ram);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size > 65536)
        return 0;
    FuzzSetAssertFilter(ReportedByDesign);
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    ServerList(data, int32_t(size));
    if (size > 0)
        Database(data, int32_t(size));
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory not given back", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}
