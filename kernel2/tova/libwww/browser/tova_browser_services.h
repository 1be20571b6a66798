// Browser network and stored-data services: the calls through which the host
// clears caches and keeps the browser's lasting data (cookies, credentials,
// certificates, a window's history, the visited links). History and visits
// go through the core library's packed-data serializer over a caller's
// buffer; the rest use the network layer's own stored forms.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/util/tova_packeddata.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace tova2 {

// An object's packed-data operations: the serializer's units, and the end
// that lets the object be written or read again however the run stopped.
struct TBrowserSerializerOps {
    TSerializerSource fSource;
    void (*fEndUnits)(void* object);
    void* fObject;
};
struct TBrowserDeserializerOps {
    TDeserializerSink fSink;
    void (*fEndUnits)(void* object);
    void* fObject;
};

// The pair the packed-data procedures move through: the buffer (none: only
// count) and the room or input left; and the bytes moved so far.
struct TBrowserPackedBuffer {
    uint8_t* fBuf;
    int32_t fLen;
    int32_t fDone;
};
int32_t TBrowser_PackedWriteProc(void* pair, const void* bytes, int32_t length, int32_t* out_written);
int32_t TBrowser_PackedReadProc(void* pair, void* out_buf, int32_t room, int32_t* out_read);

// The bytes written (without a buffer: the bytes needed), 0 on failure.
int32_t TBrowser_SerializeWith(TBrowser* browser, const TBrowserSerializerOps* ops, void* buffer, int32_t size);
// The bytes read, 0 on failure.
int32_t TBrowser_DeserializeWith(TBrowser* browser, const TBrowserDeserializerOps* ops, const void* data,
                                 int32_t size);

int32_t TBrowser_ClearL1Cache(TBrowser* browser);
int32_t TBrowser_ClearL2Cache(TBrowser* browser);
int32_t TBrowser_ChangeL2CacheDir(TBrowser* browser, const char* folder, intptr_t value);
int32_t TBrowser_ClearDNSCache(TBrowser* browser);
int32_t TBrowser_ClearAuthCache(TBrowser* browser);
int32_t TBrowser_RegisterSSLSessionDB(TBrowser* browser, void* db, intptr_t value);
int32_t TBrowser_ClearSSLSessionCache(TBrowser* browser);
int32_t TBrowser_CloseAllKeepAlive(TBrowser* browser);
// The cookie store's stored form as a new string (the caller's), nil when empty.
TString TBrowser_SaveCookieEntries(TBrowser* browser, int32_t* out_length);
int32_t TBrowser_LoadCookieEntries(TBrowser* browser, const void* data, int32_t length);
int32_t TBrowser_ClearCookieEntries(TBrowser* browser);
void TBrowser_VisitClearExpiredEntries(TBrowser* browser);
int32_t TBrowser_VisitClearAll(TBrowser* browser);

// -1 without the out argument, else what the SSL class answers.
int32_t TBrowser_OpenCertDB(TBrowser* browser, TCertList** out_list);
int32_t TBrowser_CloseCertDB(TBrowser* browser, TCertList* list);
int32_t TBrowser_RegisterCertStore(TBrowser* browser, void* store);

// The entry for the URL and realm (nil: any); its user name, password and
// realm as new strings through the out arguments given. Nil when none.
THTTPAuthEntry* TBrowser_MakeHTTPAuthInfo(TBrowser* browser, const char* url, const char* realm, TString* out_user,
                                          TString* out_pass, TString* out_realm);
int32_t TBrowser_SerializeAuthInfo(TBrowser* browser, void* buffer, int32_t size);
int32_t TBrowser_DeserializeAuthInfo(TBrowser* browser, const void* data, int32_t size, intptr_t value);

int32_t TBrowser_WindowSerializeHistory(TBrowser* browser, TBrowserWindow* window, void* buffer, int32_t size);
int32_t TBrowser_WindowDeserializeHistory(TBrowser* browser, TBrowserWindow* window, const void* data,
                                          int32_t size);
int32_t TBrowser_VisitSerialize(TBrowser* browser, void* buffer, int32_t size);
int32_t TBrowser_VisitDeserialize(TBrowser* browser, const void* data, int32_t size);

}  // namespace tova2
