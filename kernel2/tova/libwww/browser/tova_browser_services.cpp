// Browser network and stored-data services.
#include "tova/libwww/browser/tova_browser_services.h"

#include <cstring>

namespace tova2 {

namespace {

THTTPStreamClass* StreamClassOf(TBrowser* browser) { return TBrowser_HTTPStreamClass(browser); }

void EndVisitUnits(void* store) { TBrowserVisit_EndUnits(static_cast<TBrowserVisit*>(store)); }

}  // namespace

int32_t TBrowser_PackedWriteProc(void* pair, const void* bytes, int32_t length, int32_t* out_written)
{
    auto* buf = static_cast<TBrowserPackedBuffer*>(pair);
    *out_written = 0;
    if (!buf->fBuf) {
        *out_written = length;  // only counting: the size a buffer would need
        buf->fDone += length;
        return TOVA_E_OK;
    }
    TOVA_ASSERT_MSG(buf->fLen >= length, "buf->len >= in_buf_len");
    if (buf->fLen <= 0)
        return TOVA_E_NOMEM;
    const int32_t n = length < buf->fLen ? length : buf->fLen;
    std::memcpy(buf->fBuf, bytes, size_t(n));
    buf->fBuf += n;
    buf->fLen -= n;
    buf->fDone += n;
    *out_written = n;
    return TOVA_E_OK;
}

int32_t TBrowser_PackedReadProc(void* pair, void* out_buf, int32_t room, int32_t* out_read)
{
    auto* in = static_cast<TBrowserPackedBuffer*>(pair);
    *out_read = 0;
    if (in->fLen <= 0)
        return TOVA_E_EOF;
    const int32_t n = room < in->fLen ? room : in->fLen;
    std::memcpy(out_buf, in->fBuf, size_t(n));
    in->fBuf += n;
    in->fLen -= n;
    in->fDone += n;
    *out_read = n;
    return TOVA_E_OK;
}

int32_t TBrowser_SerializeWith(TBrowser*, const TBrowserSerializerOps* ops, void* buffer, int32_t size)
{
    TBrowserPackedBuffer pair{static_cast<uint8_t*>(buffer), buffer ? size : 0, 0};
    TPackedDataWriter writer;
    if (!TPackedDataWriter_Init(&writer, TBrowser_PackedWriteProc, &pair))
        return 0;
    TPackedDataWriterOps writer_ops;
    TPackedDataWriter_GetTable(&writer, &writer_ops);
    TSerializerSource source = ops->fSource;
    TSerializer serializer;
    if (!TSerializer_Init(&serializer, &source, &writer_ops)) {
        TPackedDataWriter_Done(&writer);
        ops->fEndUnits(ops->fObject);
        return 0;
    }
    int32_t result = TSerializer_Step(&serializer, -1);
    // The output never waits: a run that asks to be resumed only ran out of its turn.
    for (int32_t turns = 0; result == TOVA_E_WOULDBLOCK && turns < 1000000; ++turns)
        result = TSerializer_Step(&serializer, -1);
    ::TSerializer_Finalize(&serializer);
    TPackedDataWriter_Done(&writer);
    ops->fEndUnits(ops->fObject);
    return result == TOVA_E_OK ? pair.fDone : 0;
}

int32_t TBrowser_DeserializeWith(TBrowser*, const TBrowserDeserializerOps* ops, const void* data, int32_t size)
{
    TOVA_ASSERT_MSG(PackedDataReader_IsPackedData(data, size), "PackedDataReader_IsPackedData(in_buf, in_buf_len)");
    TBrowserPackedBuffer pair{static_cast<uint8_t*>(const_cast<void*>(data)), data && size > 0 ? size : 0, 0};
    TPackedDataReader reader;
    if (!TPackedDataReader_Init(&reader, TBrowser_PackedReadProc, &pair)) {
        ops->fEndUnits(ops->fObject);
        return 0;
    }
    TPackedDataReaderOps reader_ops;
    TPackedDataReader_GetTable(&reader, &reader_ops);
    TDeserializerSink sink = ops->fSink;
    TDeserializer deserializer;
    int32_t result = TOVA_E_GENERIC;
    if (TDeserializer_Init(&deserializer, &sink, &reader_ops)) {
        result = TDeserializer_Step(&deserializer, -1);
        // All the input is at hand: a unit still waiting for more was cut off.
        for (int32_t turns = 0; result == TOVA_E_WOULDBLOCK && turns < 1000000; ++turns)
            result = TDeserializer_Step(&deserializer, -1);
        ::TDeserializer_Finalize(&deserializer);
    }
    TPackedDataReader_Done(&reader);
    ops->fEndUnits(ops->fObject);
    return result == TOVA_E_OK ? pair.fDone : 0;
}

int32_t TBrowser_ClearL1Cache(TBrowser* browser) { return HTTPCache_ClearL1(StreamClassOf(browser)); }
int32_t TBrowser_ClearL2Cache(TBrowser* browser) { return HTTPCache_ClearL2(StreamClassOf(browser)); }
int32_t TBrowser_ChangeL2CacheDir(TBrowser*, const char*, intptr_t) { return 0; }
int32_t TBrowser_ClearDNSCache(TBrowser* browser) { return HTTPStream_ClearDNSCache(StreamClassOf(browser)); }
int32_t TBrowser_ClearAuthCache(TBrowser* browser) { return HTTPStream_ClearAuthCache(StreamClassOf(browser)); }

int32_t TBrowser_RegisterSSLSessionDB(TBrowser* browser, void* db, intptr_t value)
{
    return HTTPStream_RegisterSSLSessionDB(StreamClassOf(browser), db, value);
}

int32_t TBrowser_ClearSSLSessionCache(TBrowser* browser)
{
    TSSLClass* ssl = TBrowser_SSLClass(browser);
    return ssl ? SSL_ClearSessionCache(ssl) : 0;
}

int32_t TBrowser_CloseAllKeepAlive(TBrowser* browser) { return HTTPStream_CloseAllKeepAlive(StreamClassOf(browser)); }

TString TBrowser_SaveCookieEntries(TBrowser* browser, int32_t* out_length)
{
    return CookieStore_SaveEntries(StreamClassOf(browser), out_length);
}

int32_t TBrowser_LoadCookieEntries(TBrowser* browser, const void* data, int32_t length)
{
    return CookieStore_LoadEntries(StreamClassOf(browser), data, length);
}

int32_t TBrowser_ClearCookieEntries(TBrowser* browser) { return CookieStore_ClearEntries(StreamClassOf(browser)); }

void TBrowser_VisitClearExpiredEntries(TBrowser* browser) { TBrowserVisit_ClearExpired(&browser->fVisits); }

int32_t TBrowser_VisitClearAll(TBrowser* browser) { return TBrowserVisit_ClearAll(&browser->fVisits); }

int32_t TBrowser_OpenCertDB(TBrowser* browser, TCertList** out_list)
{
    TOVA_ASSERT_MSG(out_list != nullptr, "out_list != tova_nil");
    TSSLClass* ssl = TBrowser_SSLClass(browser);
    TOVA_ASSERT_MSG(ssl != nullptr, "TBrowser_SSLClass(self) != tova_nil");
    if (!out_list || !ssl)
        return TOVA_E_GENERIC;
    return SSL_OpenCertDB(ssl, out_list);
}

int32_t TBrowser_CloseCertDB(TBrowser* browser, TCertList* list)
{
    TSSLClass* ssl = TBrowser_SSLClass(browser);
    TOVA_ASSERT_MSG(ssl != nullptr, "TBrowser_SSLClass(self) != tova_nil");
    return ssl ? SSL_CloseCertDB(ssl, list) : TOVA_E_GENERIC;
}

int32_t TBrowser_RegisterCertStore(TBrowser* browser, void* store)
{
    TSSLClass* ssl = TBrowser_SSLClass(browser);
    TOVA_ASSERT_MSG(ssl != nullptr, "TBrowser_SSLClass(self) != tova_nil");
    return ssl ? SSL_RegisterCertStore(ssl, static_cast<TCertStore*>(store)) : TOVA_E_GENERIC;
}

THTTPAuthEntry* TBrowser_MakeHTTPAuthInfo(TBrowser* browser, const char* url, const char* realm, TString* out_user,
                                          TString* out_pass, TString* out_realm)
{
    if (!url)
        return nullptr;
    const TString copy = String_NewCS(url);
    if (!copy)
        return nullptr;
    THTTPAuthEntry* entry = HTTPStream_MakeAuthInfo(StreamClassOf(browser), copy, realm);
    tova_std_vhandle_free(copy);
    if (!entry)
        return nullptr;
    // Each string given out is a copy of its own, so the caller's free leaves the store whole.
    const struct {
        TString* fOut;
        TString fFrom;
        const char* fCheck;
    } outs[] = {{out_user, entry->fUser, "*out_user"},
                {out_pass, entry->fPass, "*out_pass"},
                {out_realm, entry->fRealm, "*out_realm"}};
    for (const auto& out : outs) {
        if (!out.fOut)
            continue;
        *out.fOut = out.fFrom ? String_NewTS(out.fFrom) : tova_vhandle_nil;
        TOVA_ASSERT_MSG(*out.fOut != tova_vhandle_nil, out.fCheck);
    }
    return entry;
}

int32_t TBrowser_SerializeAuthInfo(TBrowser* browser, void* buffer, int32_t size)
{
    return HTTPStream_SerializeAuthInfo(StreamClassOf(browser), buffer, size);
}

int32_t TBrowser_DeserializeAuthInfo(TBrowser* browser, const void* data, int32_t size, intptr_t)
{
    return HTTPStream_DeserializeAuthInfo(StreamClassOf(browser), data, size);
}

int32_t TBrowser_WindowSerializeHistory(TBrowser* browser, TBrowserWindow* window, void* buffer, int32_t size)
{
    TBrowserHistory* history = &window->fHistory;
    // The stored form holds the page's latest scroll positions and form values.
    (void)TBrowserHistory_UpdateCurrent(history);
    THistorySerializerProcs procs;
    TBrowserHistory_SerializerProcs(history, &procs);
    TBrowserSerializerOps ops{};
    ops.fSource = procs.fSource;
    ops.fEndUnits = [](void* object) { THistorySerializer_EndUnits(static_cast<THistorySerializerProcs*>(object)); };
    ops.fObject = &procs;
    return TBrowser_SerializeWith(browser, &ops, buffer, size);
}

int32_t TBrowser_WindowDeserializeHistory(TBrowser* browser, TBrowserWindow* window, const void* data, int32_t size)
{
    TBrowserHistory* history = &window->fHistory;
    TBrowserHistory_ClearAll(history);
    if (!PackedDataReader_IsPackedData(data, size))
        return 0;
    THistoryDeserializerProcs procs;
    TBrowserHistory_DeserializerProcs(history, &procs);
    TBrowserDeserializerOps ops{};
    ops.fSink = procs.fSink;
    ops.fEndUnits = [](void* object) { THistoryDeserializer_EndUnits(static_cast<THistoryDeserializerProcs*>(object)); };
    ops.fObject = &procs;
    return TBrowser_DeserializeWith(browser, &ops, data, size);
}

int32_t TBrowser_VisitSerialize(TBrowser* browser, void* buffer, int32_t size)
{
    TBrowserVisit* store = &browser->fVisits;
    if (store->fSerializationCtx)
        return 0;  // a run of its own is in progress
    TBrowserSerializerOps ops{};
    TBrowserVisit_SerializerSource(store, &ops.fSource);
    ops.fEndUnits = EndVisitUnits;
    ops.fObject = store;
    return TBrowser_SerializeWith(browser, &ops, buffer, size);
}

int32_t TBrowser_VisitDeserialize(TBrowser* browser, const void* data, int32_t size)
{
    TBrowserVisit* store = &browser->fVisits;
    if (store->fSerializationCtx)
        return 0;
    (void)TBrowserVisit_ClearAll(store);
    if (!PackedDataReader_IsPackedData(data, size))
        return TBrowserVisit_ReadRaw(store, data, size);
    TBrowserDeserializerOps ops{};
    TBrowserVisit_DeserializerSink(store, &ops.fSink);
    ops.fEndUnits = EndVisitUnits;
    ops.fObject = store;
    return TBrowser_DeserializeWith(browser, &ops, data, size);
}

}  // namespace tova2
