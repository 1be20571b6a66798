// Vector-animation player (stand-in): the library functions and the player
// object the kernel drives.
//
// The kernel makes one player object per movie (FL_CreatePlayer). Its first
// word is the interface record, whose groups hold the numbered operations
// (group.entry in the comments); its second word is the plug-in instance
// the player was made for, which every host service finds there.
//
// What the stand-in plays: the movie's frames at its rate, each showing the
// background colour it set, and the actions play, stop and get-URL of its
// frames. It draws no shapes, text, bitmaps or sound. A movie made see-through
// (background alpha 0) has the host build what lies beneath it instead,
// through the table's background service, and keeps its own colour when the
// host cannot.
#pragma once

#include <cstddef>
#include <cstdint>

struct FLPlayer;

// The page a script call comes from: its URL (UTF-8, valid for the call),
// then two words 0.
struct FLScriptContext {
    const char* fURL;
    uint32_t fReserved[2];
};

// A get-URL request handed to the host (28 bytes on the handset).
struct FLGetURLRequest {
    const char* fURL;
    uint16_t fURLLength;
    const char* fPost;
    uint32_t fPostLength;
    const void* fOrigin;  // its 16-bit field at offset 4 is the origin code
    uint16_t fEscaped;
    uint16_t fUTF8;
    const char* fTarget;
};

// The player's text record: address, encoding (1: 8-bit), length (bytes of
// 8-bit text, characters of UTF-16 text).
struct FLTextRecord {
    const char* fText;
    uint16_t fEncoding;
    uint32_t fLength;
};

// The URL of a stream the player opens (72 bytes on the handset).
struct FLStreamURL {
    const char* fSchemeHost;
    const char* fUser;
    uint16_t fPort;
    const char* fPath;
    uint16_t fMethod;  // a local page's opener sends a POST when it is nonzero
    const char* fPost;
    uint32_t fPostLength;
    const char* fPostType;
    uint16_t fLoad;
    const void* fOrigin;
    uint16_t fStreamFlag;
};

// What made a request, when the player names it: its 16-bit kind.
struct FLSourceRecord {
    uint32_t fReserved;
    uint16_t fKind;
};

// The origin of a request: its event id, code 0 for the timeline and
// nonzero for input, and the source record when there is one.
struct FLOrigin {
    uint32_t fEventId;
    uint16_t fCode;
    const FLSourceRecord* fSource;
};

// The answer's headers handed to the player with a stream: the names, then
// the values (a value may be nil: the header was not sent).
struct FLHeaderList {
    int32_t fCount;
    const char* const* fNames;
    const char* const* fValues;
};

// A receive buffer the player hands out for a stream. The host copies it and
// hands its copy back, filled, when it is full or the stream ends.
struct FLStreamBuffer {
    uint8_t* fAddress;
    uint32_t fSize;
    uint32_t fFilled;
    uint32_t fMode;  // 4: the player reads at its own pace
};

// The host's service table the player is handed: a header, the addresses of
// its groups, then the procedure slots, each taking the player first. On the
// handset it is one block of 32-bit words; here the words that hold
// addresses are pointer-wide, in the same order: slot (offset - 100) / 4.
using FLHostProc = void (*)();
inline constexpr int32_t kFLHostTableBytes = 560;
inline constexpr int32_t kFLHostFirstGroup = 100;
struct FLHostServiceTable {
    uint16_t fVersion;     // 1
    uint16_t fFirstGroup;  // 100
    uint32_t fReserved;
    FLHostProc* fGroups[(96 - 8) / 4 + 1];  // header offsets 8 to 96
    FLHostProc fSlots[(kFLHostTableBytes - kFLHostFirstGroup) / 4];
};
// The slot at a table offset (100 to 556), nil outside the slots.
inline FLHostProc* FLHostSlot(FLHostServiceTable* table, int32_t offset)
{
    if (!table || offset < kFLHostFirstGroup || offset >= kFLHostTableBytes || offset % 4) return nullptr;
    return &table->fSlots[(offset - kFLHostFirstGroup) / 4];
}
// Offsets of the slots the stand-in calls.
enum : int32_t {
    kFLHost_UpdateFrameInterval = 112,
    kFLHost_UpdateBackground = 116,
    kFLHost_GetURL = 216,
    kFLHost_OpenURLStream = 220,
    kFLHost_LoadURLStreamBuffer = 224
};
// A rectangle of the frame buffer the player is about to paint (right and
// bottom outside), as the background service takes a list of them.
struct FLDirtyRect {
    int16_t fLeft, fTop, fRight, fBottom;
};

// The host's services as the stand-in calls them; the context is handed back
// first (its second word is the instance). A nil service is not called. With
// a service table the stand-in calls the table's slots instead, with itself
// as the player object.
struct FLHostServices {
    void* fContext;
    int16_t (*fUpdateFrameInterval)(void* context, uint32_t milliseconds);
    int16_t (*fGetURL)(void* context, const FLGetURLRequest* request);
    int16_t (*fOpenURLStream)(void* context, const FLStreamURL* url, uint16_t id);
    // The host's whole service table, kept as it is handed over (nil: none).
    FLHostServiceTable* fHostTable;
    // The player hands out a receive buffer for its stream of that id.
    void (*fLoadURLStreamBuffer)(void* context, uint16_t id, const FLStreamBuffer* buffer);
};

// An image the host decodes for the player: the size it asks a buffer for
// (fOne is 1), and the buffer the player gives: its row pitch in bytes, its
// pixels and their type (0 RGB12, 2 ARGB16, 3 RGB16, 4 ARGB32).
struct FLImageSize {
    int32_t fWidth, fHeight, fOne;
};
struct FLImageBuffer {
    int32_t fRowPitch;
    void* fPixels;
    int32_t fPixelType;
};

struct FLPlayerInterface {
    // Group 2: the movie.
    void (*fDestroy)(FLPlayer* p);                                                   // 2.4
    int16_t (*fSetDisplayRect)(FLPlayer* p, int16_t l, int16_t t, int16_t r, int16_t b);  // 2.5
    int32_t (*fLoad)(FLPlayer* p, const char* url, const uint8_t* bytes, int32_t length, int32_t inlined,
                     int32_t one, int32_t option);                                   // 2.6
    void (*fRedraw)(FLPlayer* p, int16_t l, int16_t t, int16_t r, int16_t b, int32_t all);  // 2.7
    void (*fSetFrameBuffer)(FLPlayer* p, void* pixels, int32_t width, int32_t height, int32_t rowBytes);  // 2.9
    int32_t (*fStep)(FLPlayer* p, int32_t afterRedraw);                              // 2.12
    volatile int16_t* (*fInterruptFlag)(FLPlayer* p);                                // 2.13
    void (*fSetLoop)(FLPlayer* p, int16_t loop);                                     // 2.14
    void (*fSetBackground)(FLPlayer* p, uint8_t r, uint8_t g, uint8_t b);            // 2.15
    void (*fSetBackgroundAlpha)(FLPlayer* p, int16_t a, int16_t b);                  // 2.16
    int16_t (*fQuality)(FLPlayer* p);                                                // 2.17
    void (*fSetQuality)(FLPlayer* p, int16_t quality);                               // 2.18
    void (*fPause)(FLPlayer* p);                                                     // 2.19
    void (*fResume)(FLPlayer* p);                                                    // 2.20
    void (*fStop)(FLPlayer* p);                                                      // 2.21
    int16_t (*fIsPlaying)(FLPlayer* p);                                              // 2.23
    int32_t (*fTotalFrames)(FLPlayer* p);                                            // 2.24
    int32_t (*fCurrentFrame)(FLPlayer* p);                                           // 2.25
    void (*fSetUp)(FLPlayer* p, int32_t value);                                      // 2.35
    // Group 3: URL streams.
    int32_t (*fOpenStream)(FLPlayer* p, uint16_t id, const FLHeaderList* headers, FLStreamBuffer** out);  // 3.0
    void (*fStreamURL)(FLPlayer* p, uint16_t id, const char* url);                   // 3.1
    FLStreamBuffer* (*fNextBuffer)(FLPlayer* p, uint16_t id, FLStreamBuffer* full);  // 3.2
    void (*fEndStream)(FLPlayer* p, uint16_t id, int32_t success, int32_t status);   // 3.3
    // Group 4, 5, 6: input.
    void (*fEvent)(FLPlayer* p, uint32_t a, uint32_t b, uint16_t c);                 // 4.0
    void (*fCancelInput)(FLPlayer* p);                                               // 5.0: the text asked is not coming
    void (*fKey)(FLPlayer* p, const void* record, int32_t kind);                     // 5.1
    void (*fInputText)(FLPlayer* p, const FLTextRecord* text);                       // 5.3: the text typed
    void (*fPointer)(FLPlayer* p, int32_t x, int32_t y, int32_t kind);               // 6.0
    int32_t (*fHitTest)(FLPlayer* p, int32_t x, int32_t y);                          // 6.1
    // Group 7: sound.
    void (*fSoundBufferDone)(FLPlayer* p, int32_t error);                            // 7.2: 1 a buffer error
    void (*fDeviceSoundStatus)(FLPlayer* p, int32_t status);                         // 7.4
    // Group 14: image decodes the player asked the host for.
    int32_t (*fDecodeImageBuffer)(FLPlayer* p, int32_t a, int32_t b);              // 14.0
    int16_t (*fImageDecodeStatus)(FLPlayer* p, int32_t value, int16_t status);     // 14.1
    // Group 11: the host's reports of the player's requests (id, size, kind).
    void (*fRequestReport)(FLPlayer* p, uint16_t id, uint32_t size, int32_t kind);  // 11.1
    // Group 15, 17, 18: settings.
    void (*fSetBaseURL)(FLPlayer* p, const char* url);                               // 15.0
    void (*fSetScriptAccess)(FLPlayer* p, int32_t access);                           // 15.1
    int32_t (*fBackground)(FLPlayer* p, uint8_t rgb[3]);                             // 15.7
    void (*fSetScale)(FLPlayer* p, int32_t scale, int32_t again);                    // 15.14
    void (*fSetAlign)(FLPlayer* p, int32_t align);                                   // 15.16
    void (*fSetVariables)(FLPlayer* p, const char* text, int32_t one);               // 17.0
    void (*fSetRate)(FLPlayer* p, int32_t rate);                                     // 18.0
    // Group 19: what the page's scripts ask, each with the page's context.
    int32_t (*fMayScript)(FLPlayer* p, const FLScriptContext* context);  // 19.0: nonzero when the page may
    int32_t (*fScriptAccess)(FLPlayer* p);                            // 19.1: 0 always, 1 never, 2 same domain
    void (*fResetZoom)(FLPlayer* p);                                  // 19.2
    void (*fZoom)(FLPlayer* p, int32_t factor, int32_t x, int32_t y); // 19.3: 16.16 fixed point
    void (*fPan)(FLPlayer* p, int32_t dx, int32_t dy);                // 19.4: 16.16 fixed point
    // 19.5: the variable's value (valid until the next call), nil when unset.
    const char* (*fGetVariable)(FLPlayer* p, const char* name);
    void (*fSetVariable)(FLPlayer* p, const char* name, const char* value);  // 19.6
    void (*fSetScriptContext)(FLPlayer* p, const FLScriptContext* context);  // 19.7: the page the movie plays in
    // 19.8: a target's current label, 19.9: its property's text (each valid
    // until the next call, nil when it has none), 19.10: a property set.
    const char* (*fCurrentLabel)(FLPlayer* p, const char* target);
    const char* (*fGetProperty)(FLPlayer* p, const char* target, int32_t property);
    void (*fSetProperty)(FLPlayer* p, const char* target, int32_t property, const char* value);
    void (*fLoadMovie)(FLPlayer* p, int32_t layer, const char* url);  // 19.11
    // Group 14: the images the host decodes for the player's requests: a
    // buffer for the request's image (nonzero when given), then how the
    // request ended (0 decoded into it, -1 failed).
    int32_t (*fImageBuffer)(FLPlayer* p, int32_t id, const FLImageSize* size, FLImageBuffer* out);  // 14.0
    void (*fImageDone)(FLPlayer* p, int32_t id, int32_t status);                                  // 14.1
};

struct FLPlayer {
    const FLPlayerInterface* fInterface;
    void* fInstance;
};

// The key record of 5.1: a 32-bit word, then the player's key code.
struct FLKeyRecord {
    uint32_t fReserved;
    uint16_t fKey;
};

// What FI_GetSwfInfo fills.
struct FLSwfInfo {
    int32_t fXMin, fXMax, fYMin, fYMax;  // twips
    int16_t fVersion;
};

// What FL_Metadata fills: the text made with the caller's allocator.
struct FLMetadataRequest {
    char* fText;
    int32_t fLength;
    void* (*fAllocate)(size_t size);
    void (*fFree)(void* block);
};

inline constexpr int32_t kFLWorkBufferBytes = 65535;

// Ordinal 1: a player, nil when it cannot be made (the heap stays the caller's).
FLPlayer* FL_CreatePlayer(void* heap, int32_t heapSize, void* instance, const FLHostServices* services,
                          uint32_t options);
// Ordinal 2: nonzero when the bytes are a movie the player reads.
int32_t FL_ValidateMovie(const uint8_t* bytes, int32_t length, void* work);
// Ordinal 3: "major,minor,build".
const char* FL_Version();
// Ordinal 4: the frame buffer's pixel format (7: 32-bit words 0x00RRGGBB,
// the top byte a transparency the player leaves 0).
int16_t FL_FrameBufferFormat();
// Ordinal 5: nonzero when the movie carries metadata, made into the request.
int32_t FL_Metadata(const uint8_t* bytes, int32_t length, FLMetadataRequest* request);
// 1 when the record is filled from the movie's header.
int32_t FI_GetSwfInfo(const uint8_t* bytes, int32_t length, void* work, FLSwfInfo* out);

// Where FI_GetSharedObjectGUID hands its text: as 8-bit or as UTF-16 text.
struct FLStringReceiver {
    void (*fText8)(FLStringReceiver* self, const char* text, int32_t length);
    void (*fText16)(FLStringReceiver* self, const uint16_t* text, int32_t length);
};
inline constexpr int32_t kFLGuidWorkBytes = 131072;
// Where the host's text conversions hand their zero-ended result; nonzero
// when the player took it.
struct FLConversionReceiver {
    int32_t (*fText)(FLConversionReceiver* self, const char* text);
    int32_t (*fWideText)(FLConversionReceiver* self, const uint16_t* text);
};
// The key a movie's shared objects are kept under: of the player's movie,
// or of the bytes given (which need a work buffer of kFLGuidWorkBytes).
// 1 when handed to the receiver, -1 when the work buffer is too small, 0
// when there is no movie.
int16_t FI_GetSharedObjectGUID(FLPlayer* player, const uint8_t* bytes, int32_t length, void* work, int32_t workSize,
                               FLStringReceiver* receiver);

// What a test or a tool may ask of a stand-in player beside the interface.
struct FLStandInState {
    int32_t fFrame;       // 0-based, -1 before the movie
    int32_t fKeys;        // key operations it took
    int32_t fLastKey;
    int32_t fPointers;    // pointer operations it took
    int32_t fStreamsEnded;
    const char* fVariables;  // the variables text it holds, "" when none
    int32_t fZoom;           // 16.16 fixed point, 1.0 unzoomed
    int32_t fPanX, fPanY;    // pixels
    int32_t fSoundBuffersDone;   // buffers the host reported played
    int32_t fSoundBufferErrors;  // and failed
    int32_t fDeviceSoundStatus;  // the last status told, -1 none
    int32_t fReports;            // request reports heard
    int32_t fLastReportKind;
    uint32_t fLastReportSize;
    int32_t fLastStreamSuccess;  // how the last stream it knew ended: -1 none yet
    int32_t fLastStreamStatus;
    const char* fLastStreamHeaders;  // of the last stream it opened, "name: value" lines
    int32_t fInputs;             // texts the host handed it (5.3)
    int32_t fInputCancels;       // texts the host said are not coming (5.0)
    int32_t fLastInputEncoding;  // of the last text: 1 8-bit, 2 UTF-16
    const char* fLastInput;      // its bytes (fLastInputBytes of them)
    int32_t fLastInputBytes;
    int32_t fLastImageValue;     // the last values of 14.0 / 14.1, -1 none
    int32_t fLastImageStatus;
    const char* fMovieURL;  // the URL its movie was loaded from, and the base URL it was given
    const char* fBaseURL;
    const char* fScriptContext;  // the page URL of the last context it was given, "" none
    int32_t fLastLoadLayer;      // the last movie a script loaded: its layer (-1 none) and URL
    const char* fLastLoadURL;
};
FLStandInState FLStandIn_State(const FLPlayer* player);
// How the stand-in hands its shared-object key from now on: as 8-bit text
// (encoding 1, at first) or UTF-16 (2), with the length it claims for it
// (-1 the key's own, 16), as other players may hand theirs.
void FLStandIn_SetGuidAnswer(int32_t encoding, int32_t claimedLength);
