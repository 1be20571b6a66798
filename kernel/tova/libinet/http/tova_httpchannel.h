// HTTP channel in its least form: loads one content spec of the http or https
// scheme through the HTTP cache and an HTTP stream: a cached copy used as it
// is or revalidated with its validators (a partial one resumed with a byte
// range), redirects (301 to 303 turn a POST into a GET, 307 keeps it; only
// to http and https), a 401 or 407 answered through the class's credentials
// procedure, and the result kept in the HTTP cache.
//
// A body cut short by a server that takes byte ranges is kept as a partial
// copy and resumed with Range and If-Range; a 206 appends to it.
//
// The class counts what its channels met (loads, cache hits, redirects,
// retries with credentials, stream errors, time-outs per phase, partial
// contents) and dumps the counts to the debug output.
//
// Not yet here: the connect, redirect and authentication dialogs that wait
// for the browser, the operator's cache procedures.
#pragma once

#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/http/tova_httpcache.h"
#include "tova/libinet/http/tova_httpstream.h"

enum : int32_t {
    TOVA_HTTPCHANNEL_E_REDIRECT_LIMIT = -598,
};

struct THTTPChannel;
// Asked for credentials after a 401 or 407: answers by storing them with
// THTTPChannel_SetUserPass and returning 0, or returns -181 to deliver the
// refusal as the content.
using THTTPChannelCredentialsProc = int32_t (*)(THTTPChannel* channel, int32_t target, int32_t scheme,
                                                const char* challenge, const char* realm, TFixedString url,
                                                void* user);

// Prints one log line of the channel: called with "%s" and the text.
using THTTPChannelLogProc = int (*)(const char* format, ...);

enum : int32_t {
    TOVA_HTTPCHANNEL_TIMEOUT_SENDING = 0,
    TOVA_HTTPCHANNEL_TIMEOUT_HEADER = 1,
    TOVA_HTTPCHANNEL_TIMEOUT_ENTITY = 2,
};

struct THTTPChannelStatistics {
    int32_t fChannel;     // channels opened
    int32_t fCacheHits;   // cached copies found by the cache decision
    int32_t fRedirect;    // redirects followed
    int32_t fAuthRetry;   // requests sent again with credentials
    int32_t fStreamErrors[7];  // index n for code -n (1 to 6), 0 for any other code
    int32_t fTimeouts[3];      // sending, receiving the header, receiving the entity
    int32_t fPartialContents;  // partial contents kept
};

struct THTTPChannelClass {
    TContentChannelClass fBase;
    HTTPStreamClass fStreamClass;
    THTTPCache fCache;
    int32_t fReadSize;
    int32_t fVersion;
    uint32_t fSSLFlags;
    THTTPChannelCredentialsProc fCredentialsProc;
    void* fCredentialsUser;
    THTTPChannelLogProc fLogProc;  // nil: no log lines
    THTTPChannelStatistics fStatistics;
};

struct THTTPChannel {
    THTTPChannelClass* fClass;
    TContentSpec* fSpec;
    TFixedString fURL;
    int32_t fMethod;
    uint32_t fRequestFlag;
    THTTPStream* fStream;
    int32_t fResult;
    int32_t fStatusCode;
    int32_t fCacheType;      // where the bound cached copy lies, 0 none
    TString fValidators[4];  // If-Range, Range, If-None-Match, If-Modified-Since
    tova_bool fValidating;
    tova_bool fWriting;
    tova_bool fResuming;  // appending the rest of a partial copy
    tova_bool fPersist;   // the owner asked to keep the content in the file level
    tova_bool fNoCache;   // the owner forbade caching it
};

tova_bool HTTPChannel_Initialize(THTTPChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes);
void HTTPChannel_Finalize(THTTPChannelClass* klass);
void HTTPChannel_SetLogProc(THTTPChannelClass* klass, THTTPChannelLogProc proc);
// The counters through the debug output, one line per print; only the
// stream-error codes that occurred are listed.
void HTTPChannel_DumpStatistics(THTTPChannelClass* klass);
void HTTPChannel_SetCredentialsProc(THTTPChannelClass* klass, THTTPChannelCredentialsProc proc, void* user);
// Stores a user name and password for the realm (Basic 0 or Digest 1).
tova_bool THTTPChannel_SetUserPass(THTTPChannel* channel, int32_t scheme, int32_t target, const char* challenge,
                                   const char* realm, const char* user, const char* password);
