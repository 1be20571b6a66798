// Vector-animation player (stand-in): the player object and its frame loop.
#include "outside/flashlite3/flashlite3.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "outside/flashlite3/flashlite3_movie.h"

namespace flashlite3 {
namespace {

constexpr uint32_t kStreamBufferBytes = 4096;

// A stream's bytes as they came, and the buffer it receives into. The host
// hands a full buffer back and the player hands out the next one at its own
// next step, through the host's service.
struct Stream {
    // The one receive buffer, handed out again and again. Its bytes have to be copied to fData
    // before it goes back to the host, or the next fill overwrites them.
    std::vector<uint8_t> fStorage;
    std::string fData;
    bool fWantsBuffer = false;
};

// What the host holds as an FLPlayer pointer is this object. The interface functions cast back to
// it with Self, which is valid only for players made by FL_CreatePlayer. Much of the state merely
// records calls, for FLStandIn_State to show.
struct Player : FLPlayer {
    FLHostServices fServices{};
    Movie fMovie;
    bool fLoaded = false;
    bool fPlaying = false;
    int16_t fLoop = 1;
    int16_t fQuality = 1;
    // -1 from a load until Step or Stop sets a frame, then an index into fMovie.fFrames.
    int32_t fFrame = -1;
    // While set, fBackground wins over the colour of the current frame. Nothing here clears it, so
    // it also outlasts a newly loaded movie.
    bool fBackgroundSet = false;
    uint32_t fBackground = 0xFFFFFF;
    bool fSeeThrough = false;
    // The host writes this through the pointer from InterruptFlag, and volatile makes Step read it
    // afresh. The player itself never changes it.
    volatile int16_t fInterrupt = 0;
    uint32_t* fPixels = nullptr;
    int32_t fWidth = 0, fHeight = 0, fRowBytes = 0;
    int32_t fKeys = 0, fLastKey = 0, fPointers = 0, fStreamsEnded = 0;
    int32_t fLastStreamSuccess = -1, fLastStreamStatus = 0;
    std::string fLastStreamHeaders;
    std::string fVariables;
    std::string fMovieURL;
    std::string fValue;  // the last variable value handed out
    int32_t fAccess = 2;
    int32_t fZoom = 0x10000, fPanX = 0, fPanY = 0;
    int32_t fSoundBuffersDone = 0, fSoundBufferErrors = 0, fDeviceSoundStatus = -1;
    int32_t fReports = 0, fLastReportKind = 0;
    uint32_t fLastReportSize = 0;
    int32_t fInputs = 0, fInputCancels = 0, fLastInputEncoding = 0;
    std::string fLastInput;
    std::string fBaseURL;
    std::string fScriptContext;
    std::map<std::string, std::string> fProperties;  // "target#number": the text set
    std::string fProperty;  // the last property text handed out
    int32_t fLastLoadLayer = -1;
    std::string fLastLoadURL;
    int32_t fLastImageValue = -1, fLastImageStatus = -1;
    // std::map keeps its nodes in place, so a stream's storage address stays valid while other
    // streams open and end.
    std::map<uint16_t, Stream> fStreams;
    FLStreamBuffer fOpened{};  // the first buffer of the stream opened last
    uint16_t fNextStreamId = 1;
};

Player* Self(FLPlayer* p) { return static_cast<Player*>(p); }

// The table's slot as the procedure it holds, nil without table or procedure.
template <typename F>
F TableSlot(const Player* self, int32_t offset)
{
    FLHostProc* slot = FLHostSlot(self->fServices.fHostTable, offset);
    return slot && *slot ? reinterpret_cast<F>(*slot) : nullptr;
}

// A host table takes precedence over the plain services as a whole: with a table but an empty slot
// the answer is 0, and fGetURL is not tried. Table procedures get the player as first argument,
// plain services get fContext. CallOpenURLStream, CallLoadURLStreamBuffer and
// CallUpdateFrameInterval choose in the same way.
int16_t CallGetURL(Player* self, const FLGetURLRequest* request)
{
    if (self->fServices.fHostTable) {
        const auto proc = TableSlot<int16_t (*)(FLPlayer*, const FLGetURLRequest*)>(self, kFLHost_GetURL);
        return proc ? proc(self, request) : 0;
    }
    return self->fServices.fGetURL ? self->fServices.fGetURL(self->fServices.fContext, request) : 0;
}

int16_t CallOpenURLStream(Player* self, FLStreamURL* url, uint16_t id)
{
    if (self->fServices.fHostTable) {
        const auto proc = TableSlot<int16_t (*)(FLPlayer*, FLStreamURL*, uint16_t)>(self, kFLHost_OpenURLStream);
        return proc ? proc(self, url, id) : 0;
    }
    return self->fServices.fOpenURLStream ? self->fServices.fOpenURLStream(self->fServices.fContext, url, id) : 0;
}

void CallLoadURLStreamBuffer(Player* self, uint16_t id, const FLStreamBuffer* buffer)
{
    if (self->fServices.fHostTable) {
        using Proc = void (*)(FLPlayer*, uint16_t, const FLStreamBuffer*);
        if (const auto proc = TableSlot<Proc>(self, kFLHost_LoadURLStreamBuffer)) proc(self, id, buffer);
        return;
    }
    if (self->fServices.fLoadURLStreamBuffer) self->fServices.fLoadURLStreamBuffer(self->fServices.fContext, id, buffer);
}

// Every stream whose buffer the host handed back gets its next one. The
// service copies the descriptor: it may live here only for the call.
void HandOutBuffers(Player* self)
{
    // The ids are gathered first because the host's service may open or end streams during the
    // call, which would upset a walk over the map. For the same reason each id is looked up again.
    std::vector<uint16_t> waiting;
    for (auto& [id, s] : self->fStreams)
        if (s.fWantsBuffer) waiting.push_back(id);
    for (const uint16_t id : waiting) {
        auto found = self->fStreams.find(id);
        if (found == self->fStreams.end()) continue;
        // Cleared before the call, so a buffer the host returns from inside it is marked anew and
        // the mark is not lost.
        found->second.fWantsBuffer = false;
        const FLStreamBuffer next{found->second.fStorage.data(), kStreamBufferBytes, 0, 0};
        CallLoadURLStreamBuffer(self, id, &next);
    }
}

void CallUpdateFrameInterval(Player* self, uint32_t ms)
{
    if (self->fServices.fHostTable) {
        if (const auto proc = TableSlot<int16_t (*)(FLPlayer*, uint32_t)>(self, kFLHost_UpdateFrameInterval))
            (void)proc(self, ms);
        return;
    }
    if (self->fServices.fUpdateFrameInterval)
        (void)self->fServices.fUpdateFrameInterval(self->fServices.fContext, ms);
}

// A colour from SetBackground comes first, then that of the current frame. Without a valid frame
// the answer is white, 0xFFFFFF, so this can be called before anything is loaded.
uint32_t CurrentBackground(const Player* self)
{
    if (self->fBackgroundSet) return self->fBackground;
    if (self->fFrame < 0 || self->fFrame >= int32_t(self->fMovie.fFrames.size())) return 0xFFFFFF;
    return self->fMovie.fFrames[size_t(self->fFrame)].fBackground;
}

// A see-through movie asks the host for what lies beneath it: true when the
// host built it into the frame buffer.
bool CallUpdateBackground(Player* self)
{
    if (!self->fSeeThrough || !self->fServices.fHostTable) return false;
    const auto proc = TableSlot<int16_t (*)(FLPlayer*, const void*, int16_t)>(self, kFLHost_UpdateBackground);
    const FLDirtyRect all{0, 0, int16_t(self->fWidth), int16_t(self->fHeight)};
    return proc && proc(self, &all, 1) == 1;
}

void Draw(Player* self)
{
    if (!self->fPixels) return;
    // The host's pixels are already in the buffer; filling now would wipe them out.
    if (CallUpdateBackground(self)) return;
    // Opaque 32-bit pixels: the top byte (transparency) stays 0.
    const uint32_t pixel = CurrentBackground(self) & 0xFFFFFF;
    for (int32_t y = 0; y < self->fHeight; ++y) {
        // Rows are stepped in bytes, since fRowBytes may exceed fWidth * 4 when rows are padded.
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(self->fPixels) + y * self->fRowBytes);
        for (int32_t x = 0; x < self->fWidth; ++x) row[x] = pixel;
    }
}

// A _levelN target loads variables into the movie through a stream; any
// other URL is the host's to follow.
void RunGetURL(Player* self, const MovieAction& action)
{
    static const FLOrigin kTimeline{0, 0};
    if (action.fTarget.rfind("_level", 0) == 0) {
        FLStreamURL url{};
        url.fSchemeHost = "";
        url.fUser = "";
        // Points into the actions copied by EnterFrame, which last only until that function
        // returns. A host that needs the path later has to copy it.
        url.fPath = action.fURL.c_str();
        url.fOrigin = &kTimeline;
        (void)CallOpenURLStream(self, &url, self->fNextStreamId++);
        return;
    }
    FLGetURLRequest request{};
    request.fURL = action.fURL.c_str();
    request.fURLLength = uint16_t(action.fURL.size());
    request.fOrigin = &kTimeline;
    request.fTarget = action.fTarget.c_str();
    (void)CallGetURL(self, &request);
}

// The frame number is set before the actions run, so a host that calls back from one sees the new
// frame. Drawing comes last and shows whatever the actions left behind. If a frame holds both play
// and stop, the later one wins.
void EnterFrame(Player* self, int32_t frame)
{
    self->fFrame = frame;
    // A host service may re-enter the player: the actions are copied first.
    const std::vector<MovieAction> actions = self->fMovie.fFrames[size_t(frame)].fActions;
    for (const MovieAction& a : actions) {
        if (a.fCode == kActionPlay) self->fPlaying = true;
        if (a.fCode == kActionStop) self->fPlaying = false;
        if (a.fCode == kActionGetURL) RunGetURL(self, a);
    }
    Draw(self);
}

void Destroy(FLPlayer* p) { delete Self(p); }
int16_t SetDisplayRect(FLPlayer*, int16_t, int16_t, int16_t, int16_t) { return 1; }

// Reads into a local movie first, so bytes that fail to parse leave the current movie and its
// playing state as they were. On success playback is armed at frame -1; the first Step then enters
// frame 0 and runs its actions.
int32_t Load(FLPlayer* p, const char* url, const uint8_t* bytes, int32_t length, int32_t, int32_t, int32_t)
{
    Player* self = Self(p);
    self->fMovieURL = url ? url : "";
    Movie movie;
    if (length <= 0 || !ReadMovie(bytes, size_t(length), &movie)) return 0;
    self->fMovie = std::move(movie);
    self->fLoaded = true;
    self->fPlaying = true;
    self->fFrame = -1;
    const uint16_t rate = self->fMovie.fHeader.fRate;
    // The rate counts 1/256 frames a second, so the interval is 256000 / rate: 3072, or 12 frames
    // a second, gives 83 ms. A rate of 0 would divide by zero, so it leaves the host's interval
    // alone.
    if (rate) CallUpdateFrameInterval(self, uint32_t(1000u * 256u / rate));
    return 1;
}

void Redraw(FLPlayer* p, int16_t, int16_t, int16_t, int16_t, int32_t) { Draw(Self(p)); }

// The player keeps the pointer but does not own it: the buffer has to stay valid until another
// one, or null, is set.
void SetFrameBuffer(FLPlayer* p, void* pixels, int32_t width, int32_t height, int32_t rowBytes)
{
    Player* self = Self(p);
    self->fPixels = static_cast<uint32_t*>(pixels);
    self->fWidth = width;
    self->fHeight = height;
    self->fRowBytes = rowBytes;
    // A new buffer shows the frame the player is at.
    if (self->fFrame >= 0) Draw(self);
}

// Bit 0: the frame changed; 4: no frame to show yet.
int32_t Step(FLPlayer* p, int32_t afterRedraw)
{
    Player* self = Self(p);
    HandOutBuffers(self);
    if (!self->fLoaded) return 0;
    const int32_t count = int32_t(self->fMovie.fFrames.size());
    if (count == 0) return 4;
    if (afterRedraw) {
        Draw(self);
        return self->fFrame >= 0 ? 1 : 0;
    }
    if (self->fInterrupt) return 0;
    if (self->fFrame < 0) {
        EnterFrame(self, 0);
        return 1;
    }
    if (!self->fPlaying) return 0;
    int32_t next = self->fFrame + 1;
    // With 3 frames at index 2, next is 3: without looping, playback ends and the last frame
    // stays; with looping it goes to 0. A looping movie of one frame keeps fPlaying true but is
    // not entered again, so its actions do not repeat.
    if (next >= count) {
        if (!self->fLoop || count == 1) {
            self->fPlaying = count == 1 && self->fLoop;
            return 0;
        }
        next = 0;
    }
    EnterFrame(self, next);
    return 1;
}

volatile int16_t* InterruptFlag(FLPlayer* p) { return &Self(p)->fInterrupt; }
void SetLoop(FLPlayer* p, int16_t loop) { Self(p)->fLoop = loop; }
void SetBackground(FLPlayer* p, uint8_t r, uint8_t g, uint8_t b)
{
    Self(p)->fBackground = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    Self(p)->fBackgroundSet = true;
}
void SetBackgroundAlpha(FLPlayer* p, int16_t alpha, int16_t) { Self(p)->fSeeThrough = alpha == 0; }
int16_t Quality(FLPlayer* p) { return Self(p)->fQuality; }
void SetQuality(FLPlayer* p, int16_t quality) { Self(p)->fQuality = quality; }
void Pause(FLPlayer* p) { Self(p)->fPlaying = false; }
void Resume(FLPlayer* p) { Self(p)->fPlaying = Self(p)->fLoaded; }
// Goes back to frame 0 without entering it: no actions run and nothing is drawn here.
void Stop(FLPlayer* p)
{
    Player* self = Self(p);
    self->fPlaying = false;
    if (self->fLoaded && !self->fMovie.fFrames.empty()) self->fFrame = 0;
}
int16_t IsPlaying(FLPlayer* p) { return Self(p)->fPlaying ? 1 : 0; }
int32_t TotalFrames(FLPlayer* p) { return Self(p)->fLoaded ? Self(p)->fMovie.fHeader.fFrameCount : 0; }
int32_t CurrentFrame(FLPlayer* p) { return Self(p)->fFrame; }
void SetUp(FLPlayer*, int32_t) {}

// Starts a stream, or restarts one with the same id and drops its data so far. The headers are
// kept as "name: value" lines for FLStandIn_State, with a missing value as empty text.
int32_t OpenStream(FLPlayer* p, uint16_t id, const FLHeaderList* headers, FLStreamBuffer** out)
{
    std::string& seen = Self(p)->fLastStreamHeaders;
    seen.clear();
    for (int32_t i = 0; headers && i < headers->fCount; ++i)
        seen += std::string(headers->fNames[i]) + ": " + (headers->fValues[i] ? headers->fValues[i] : "") + "\n";
    Stream& s = Self(p)->fStreams[id];
    s.fStorage.assign(kStreamBufferBytes, 0);
    s.fData.clear();
    s.fWantsBuffer = false;
    // The host copies the first buffer before the player is called again.
    Self(p)->fOpened = FLStreamBuffer{s.fStorage.data(), kStreamBufferBytes, 0, 0};
    *out = &Self(p)->fOpened;
    return 1;
}

void StreamURL(FLPlayer*, uint16_t, const char*) {}

// Takes in what the host filled and answers null in each case: the next buffer comes from
// HandOutBuffers at the next Step. An unknown id or a null buffer changes nothing.
FLStreamBuffer* NextBuffer(FLPlayer* p, uint16_t id, FLStreamBuffer* full)
{
    auto found = Self(p)->fStreams.find(id);
    if (found == Self(p)->fStreams.end() || !full) return nullptr;
    Stream& s = found->second;
    // Only its own storage is read: a buffer it did not hand out is ignored.
    if (full->fAddress == s.fStorage.data() && full->fFilled <= s.fStorage.size())
        s.fData.append(reinterpret_cast<const char*>(full->fAddress), full->fFilled);
    s.fWantsBuffer = true;
    return nullptr;
}

// Success and status are noted even for an unknown id, but only a known stream counts as ended. On
// success its data replaces the variables as a whole and is not merged; on failure the old
// variables stay.
void EndStream(FLPlayer* p, uint16_t id, int32_t success, int32_t status)
{
    Player* self = Self(p);
    self->fLastStreamSuccess = success;
    self->fLastStreamStatus = status;
    auto found = self->fStreams.find(id);
    if (found == self->fStreams.end()) return;
    // What the host filled was handed back before the end.
    const Stream& s = found->second;
    if (success) self->fVariables = s.fData;
    ++self->fStreamsEnded;
    self->fStreams.erase(found);
}

void Event(FLPlayer*, uint32_t, uint32_t, uint16_t) {}

void Key(FLPlayer* p, const void* record, int32_t)
{
    FLKeyRecord key{};
    std::memcpy(&key, record, sizeof(key));
    ++Self(p)->fKeys;
    Self(p)->fLastKey = key.fKey;
}

void Pointer(FLPlayer* p, int32_t, int32_t, int32_t) { ++Self(p)->fPointers; }
// The stand-in draws no buttons: nothing is ever hit.
int32_t HitTest(FLPlayer*, int32_t, int32_t) { return 0; }
void SoundBufferDone(FLPlayer* p, int32_t error)
{
    if (error)
        ++Self(p)->fSoundBufferErrors;
    else
        ++Self(p)->fSoundBuffersDone;
}
void DeviceSoundStatus(FLPlayer* p, int32_t status) { Self(p)->fDeviceSoundStatus = status; }
void CancelInput(FLPlayer* p) { ++Self(p)->fInputCancels; }
void InputText(FLPlayer* p, const FLTextRecord* text)
{
    Player* self = Self(p);
    ++self->fInputs;
    self->fLastInputEncoding = text ? text->fEncoding : 0;
    // Encoding 2 counts 16-bit units: a length of 3 is 6 bytes. In other encodings the length is
    // taken as bytes.
    const size_t bytes = !text || !text->fText ? 0 : text->fEncoding == 2 ? size_t(text->fLength) * 2 : text->fLength;
    self->fLastInput.assign(bytes ? text->fText : "", bytes);
}
// The stand-in decodes no images: it keeps what it was told and has nothing to hand.
int32_t DecodeImageBuffer(FLPlayer* p, int32_t a, int32_t)
{
    Self(p)->fLastImageValue = a;
    return 0;
}
int16_t ImageDecodeStatus(FLPlayer* p, int32_t value, int16_t status)
{
    Self(p)->fLastImageValue = value;
    Self(p)->fLastImageStatus = status;
    return 0;
}
void RequestReport(FLPlayer* p, uint16_t, uint32_t size, int32_t kind)
{
    ++Self(p)->fReports;
    Self(p)->fLastReportKind = kind;
    Self(p)->fLastReportSize = size;
}
void SetBaseURL(FLPlayer* p, const char* url) { Self(p)->fBaseURL = url ? url : ""; }
void SetScriptAccess(FLPlayer* p, int32_t access) { Self(p)->fAccess = access; }
int32_t Background(FLPlayer* p, uint8_t rgb[3])
{
    const uint32_t c = CurrentBackground(Self(p));
    rgb[0] = uint8_t(c >> 16);
    rgb[1] = uint8_t(c >> 8);
    rgb[2] = uint8_t(c);
    return 1;
}
void SetScale(FLPlayer*, int32_t, int32_t) {}
void SetAlign(FLPlayer*, int32_t) {}
void SetVariables(FLPlayer* p, const char* text, int32_t) { Self(p)->fVariables = text ? text : ""; }
void SetRate(FLPlayer*, int32_t) {}

// The host of a URL: what lies between "//" and the next "/", ":" or "?".
std::string HostOf(const std::string& url)
{
    const size_t start = url.find("//");
    if (start == std::string::npos) return "";
    const size_t end = url.find_first_of("/:?#", start + 2);
    return url.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

void SetScriptContext(FLPlayer* p, const FLScriptContext* context)
{
    Self(p)->fScriptContext = context && context->fURL ? context->fURL : "";
}

// fAccess decides first; only for values other than 0 and 1 are the hosts compared. The match is
// exact, letter case included, so a subdomain is another host. A page without a URL has an empty
// host and matches only a movie without one.
int32_t MayScript(FLPlayer* p, const FLScriptContext* context)
{
    const char* pageURL = context ? context->fURL : nullptr;
    const Player* self = Self(p);
    if (self->fAccess == 0) return 1;
    if (self->fAccess == 1) return 0;
    // Same domain: a movie without a host of its own is the page's.
    const std::string movie = HostOf(self->fMovieURL);
    return movie.empty() || movie == HostOf(pageURL ? pageURL : "") ? 1 : 0;
}

int32_t ScriptAccess(FLPlayer* p) { return Self(p)->fAccess; }
void ResetZoom(FLPlayer* p) { Self(p)->fZoom = 0x10000; }
void Zoom(FLPlayer* p, int32_t factor, int32_t, int32_t) { Self(p)->fZoom = factor; }
void Pan(FLPlayer* p, int32_t dx, int32_t dy)
{
    // Amounts come in steps of 1/65536: 0x28000 adds 2. The shift rounds down, so -0x8000 adds -1.
    Self(p)->fPanX += dx >> 16;
    Self(p)->fPanY += dy >> 16;
}

// The variables are the text's name=value pairs joined by "&"; the last
// pair of a name counts.
const char* GetVariable(FLPlayer* p, const char* name)
{
    Player* self = Self(p);
    const std::string wanted = std::string(name ? name : "") + "=";
    const std::string& all = self->fVariables;
    bool found = false;
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find('&', at);
        if (end == std::string::npos) end = all.size();
        if (all.compare(at, wanted.size(), wanted) == 0) {
            self->fValue = all.substr(at + wanted.size(), end - at - wanted.size());
            found = true;
        }
        at = end + 1;
    }
    return found ? self->fValue.c_str() : nullptr;
}

// Appends a pair instead of replacing the old one. GetVariable takes the last pair of a name, so
// the new value wins, and the text grows with each call.
void SetVariable(FLPlayer* p, const char* name, const char* value)
{
    Player* self = Self(p);
    if (!self->fVariables.empty()) self->fVariables += "&";
    self->fVariables += std::string(name ? name : "") + "=" + (value ? value : "");
}

// The stand-in's movies have no labels; their properties are what scripts set.
const char* CurrentLabel(FLPlayer*, const char*) { return nullptr; }
// Target "clip" with property 3 gives "clip#3"; a null target shares its keys with the empty one.
std::string PropertyKey(const char* target, int32_t property)
{
    return std::string(target ? target : "") + "#" + std::to_string(property);
}
const char* GetProperty(FLPlayer* p, const char* target, int32_t property)
{
    Player* self = Self(p);
    const auto found = self->fProperties.find(PropertyKey(target, property));
    if (found == self->fProperties.end()) return nullptr;
    // A copy, so a later SetProperty does not pull the text from under the caller. The next
    // property found replaces it.
    self->fProperty = found->second;
    return self->fProperty.c_str();
}
void SetProperty(FLPlayer* p, const char* target, int32_t property, const char* value)
{
    Self(p)->fProperties[PropertyKey(target, property)] = value ? value : "";
}
void LoadScriptMovie(FLPlayer* p, int32_t layer, const char* url)
{
    Self(p)->fLastLoadLayer = layer;
    Self(p)->fLastLoadURL = url ? url : "";
}

constexpr FLPlayerInterface kInterface{
    .fDestroy = Destroy,
    .fSetDisplayRect = SetDisplayRect,
    .fLoad = Load,
    .fRedraw = Redraw,
    .fSetFrameBuffer = SetFrameBuffer,
    .fStep = Step,
    .fInterruptFlag = InterruptFlag,
    .fSetLoop = SetLoop,
    .fSetBackground = SetBackground,
    .fSetBackgroundAlpha = SetBackgroundAlpha,
    .fQuality = Quality,
    .fSetQuality = SetQuality,
    .fPause = Pause,
    .fResume = Resume,
    .fStop = Stop,
    .fIsPlaying = IsPlaying,
    .fTotalFrames = TotalFrames,
    .fCurrentFrame = CurrentFrame,
    .fSetUp = SetUp,
    .fOpenStream = OpenStream,
    .fStreamURL = StreamURL,
    .fNextBuffer = NextBuffer,
    .fEndStream = EndStream,
    .fEvent = Event,
    .fCancelInput = CancelInput,
    .fKey = Key,
    .fInputText = InputText,
    .fPointer = Pointer,
    .fHitTest = HitTest,
    .fSoundBufferDone = SoundBufferDone,
    .fDeviceSoundStatus = DeviceSoundStatus,
    .fDecodeImageBuffer = DecodeImageBuffer,
    .fImageDecodeStatus = ImageDecodeStatus,
    .fRequestReport = RequestReport,
    .fSetBaseURL = SetBaseURL,
    .fSetScriptAccess = SetScriptAccess,
    .fBackground = Background,
    .fSetScale = SetScale,
    .fSetAlign = SetAlign,
    .fSetVariables = SetVariables,
    .fSetRate = SetRate,
    .fMayScript = MayScript,
    .fScriptAccess = ScriptAccess,
    .fResetZoom = ResetZoom,
    .fZoom = Zoom,
    .fPan = Pan,
    .fGetVariable = GetVariable,
    .fSetVariable = SetVariable,
    .fSetScriptContext = SetScriptContext,
    .fCurrentLabel = CurrentLabel,
    .fGetProperty = GetProperty,
    .fSetProperty = SetProperty,
    .fLoadMovie = LoadScriptMovie,
};

}  // namespace
}  // namespace flashlite3

using namespace flashlite3;

// The heap is only checked, not used: the player comes from new and goes with fDestroy. The
// services are copied, so the caller's struct may go away afterwards, but the table and context it
// points to are still used. Without services the host calls do nothing.
FLPlayer* FL_CreatePlayer(void* heap, int32_t heapSize, void* instance, const FLHostServices* services,
                          uint32_t options)
{
    (void)options;
    if (!heap || heapSize <= 0) return nullptr;
    Player* player = new (std::nothrow) Player;
    if (!player) return nullptr;
    player->fInterface = &kInterface;
    player->fInstance = instance;
    if (services) player->fServices = *services;
    return player;
}

// Reads the header alone, so an answer of 1 does not promise that Load will accept the frames.
int32_t FL_ValidateMovie(const uint8_t* bytes, int32_t length, void*)
{
    MovieHeader header;
    return length > 0 && ReadHeader(bytes, size_t(length), &header) ? 1 : 0;
}

const char* FL_Version() { return "9,1,116"; }
int16_t FL_FrameBufferFormat() { return 7; }

int32_t FL_Metadata(const uint8_t* bytes, int32_t length, FLMetadataRequest* request)
{
    Movie movie;
    if (!request || !request->fAllocate || length <= 0 || !ReadMovie(bytes, size_t(length), &movie) ||
        movie.fMetadata.empty())
        return 0;
    // One byte more for the terminator, which fLength leaves out. The block is the requester's;
    // nothing here frees it.
    char* text = static_cast<char*>(request->fAllocate(movie.fMetadata.size() + 1));
    if (!text) return 0;
    std::memcpy(text, movie.fMetadata.c_str(), movie.fMetadata.size() + 1);
    request->fText = text;
    request->fLength = int32_t(movie.fMetadata.size());
    return 1;
}

int32_t FI_GetSwfInfo(const uint8_t* bytes, int32_t length, void*, FLSwfInfo* out)
{
    MovieHeader h;
    if (!out || length <= 0 || !ReadHeader(bytes, size_t(length), &h)) return 0;
    *out = FLSwfInfo{h.fXMin, h.fXMax, h.fYMin, h.fYMax, int16_t(h.fVersion)};
    return 1;
}

// The strings point into the player and last until it changes them or is destroyed. The values are
// positional, so their order has to follow the fields of FLStandInState. Without a player the
// answer equals that of a fresh one.
FLStandInState FLStandIn_State(const FLPlayer* player)
{
    const auto* self = static_cast<const Player*>(player);
    if (!self) return FLStandInState{-1, 0, 0, 0, 0, "", 0x10000, 0, 0, 0, 0, -1, 0, 0, 0, -1, 0, "", 0, 0, 0, "", 0, -1, -1, "", "", "", -1, ""};
    return FLStandInState{self->fFrame,        self->fKeys,          self->fLastKey,          self->fPointers,
                          self->fStreamsEnded, self->fVariables.c_str(), self->fZoom,          self->fPanX,
                          self->fPanY,         self->fSoundBuffersDone, self->fSoundBufferErrors,
                          self->fDeviceSoundStatus, self->fReports,  self->fLastReportKind,
                          self->fLastReportSize,   self->fLastStreamSuccess, self->fLastStreamStatus,
                          self->fLastStreamHeaders.c_str(), self->fInputs, self->fInputCancels,
                          self->fLastInputEncoding, self->fLastInput.data(), int32_t(self->fLastInput.size()),
                          self->fLastImageValue, self->fLastImageStatus, self->fMovieURL.c_str(),
                          self->fBaseURL.c_str(), self->fScriptContext.c_str(), self->fLastLoadLayer,
                          self->fLastLoadURL.c_str()};
}

namespace {
// Encoding 2 sends the key as 16-bit units, any other as 8-bit text. A negative length stands for
// the true 16; any other is told to the receiver in its place.
int32_t gGuidEncoding = 1;
int32_t gGuidLength = -1;
}  // namespace

void FLStandIn_SetGuidAnswer(int32_t encoding, int32_t claimedLength)
{
    gGuidEncoding = encoding;
    gGuidLength = claimedLength;
}

// A given player is keyed by its movie URL and must be loaded; without one the movie bytes are
// hashed. 0 means no key was sent, -1 a missing or too small work area.
int16_t FI_GetSharedObjectGUID(FLPlayer* player, const uint8_t* bytes, int32_t length, void* work, int32_t workSize,
                               FLStringReceiver* receiver)
{
    if (!receiver || !receiver->fText8) return 0;
    std::string movie;
    if (player) {
        movie = static_cast<Player*>(player)->fMovieURL;
        if (!static_cast<Player*>(player)->fLoaded) return 0;
    } else {
        if (!bytes || length <= 0) return 0;
        if (!work || workSize < kFLGuidWorkBytes) return -1;
        movie.assign(reinterpret_cast<const char*>(bytes), size_t(length));
    }
    // A stable key of the movie: its hash in hexadecimal.
    uint64_t hash = 0xCBF29CE484222325ull;
    // This is FNV-1a: xor in a byte, then multiply, wrapping at 64 bits. The uint8_t cast matters,
    // as a negative char would spread its sign over the upper bits.
    for (const char c : movie) hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
    char text[17];
    // Runs from the top four bits down, with a shift of 60 at i = 0 and of 0 at i = 15. Leading
    // zeros are kept, so the key has 16 digits whatever the hash.
    for (int i = 0; i < 16; ++i) text[i] = "0123456789abcdef"[(hash >> (60 - 4 * i)) & 15];
    text[16] = 0;
    const int32_t claimed = gGuidLength < 0 ? 16 : gGuidLength;
    if (gGuidEncoding == 2) {
        if (!receiver->fText16) return 0;
        uint16_t wide[17];
        for (int i = 0; i <= 16; ++i) wide[i] = uint8_t(text[i]);
        receiver->fText16(receiver, wide, claimed);
    } else {
        receiver->fText8(receiver, text, claimed);
    }
    return 1;
}
