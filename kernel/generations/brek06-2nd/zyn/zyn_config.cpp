// The scan library's configuration file and device identity.
#include "zyn_config.h"

#include <cstdlib>
#include <cstring>

#include "zyn_text.h"

namespace {

// Reads "[section]" and "key=value" text through a file reference into linked records in the
// shared pool, answers lookups from those records and writes them back as text. Sections and keys
// are linked by pool handles, with 0 as the end of a list, and new ones go in at the tail, so a
// saved file keeps the order it was read in. Lines read from the file and later changes both pass
// through ZynConfig_Set, which raises a changed flag; ZynConfig_Save writes only when that flag is
// up and a file is bound. The device identity and the default keys are laid over a loaded
// configuration by the same get and set calls.
constexpr char kBlanks[] = " \t\r\n";
constexpr uint32_t kScanTypeSms = 8;
constexpr char kUpdateUrl[] = "http://pmf.operator.invalid:20304/pmfupdate";

// Records refer to each other by handle and become pointers only here, at the moment of use.
template <typename T>
T* At(ZynHandle handle)
{
    return static_cast<T*>(ZynPoolPointer(handle));
}

const char* TextAt(ZynHandle handle) { return At<const char>(handle); }

// The pointer is kept as plain bytes in the record, so it is copied out rather than read through a
// cast.
ZynFileRef* Bound(const ZynConfig* config)
{
    ZynFileRef* ref;
    std::memcpy(&ref, config->boundRef, sizeof ref);
    return ref;
}

ZynHandle PoolText(const char* text)
{
    const size_t length = ZynTextLength(text);
    // The pool takes a 32-bit size: a length of 0xFFFFFFFF plus its NUL would wrap to 0, so it is
    // refused before the cast.
    if (length >= 0xFFFFFFFFu)
        return 0;
    const ZynHandle handle = ZynPoolAlloc(static_cast<uint32_t>(length + 1));
    if (handle != 0)
        std::memcpy(ZynPoolPointer(handle), text, length + 1);
    return handle;
}

// The first section whose name compares equal wins; 0 means none, and no error is set here, so
// callers decide whether that is a failure.
ZynHandle FindSection(const ZynConfig* config, const char* name)
{
    for (ZynHandle s = config->firstSection; s != 0; s = At<ZynConfigSection>(s)->next) {
        if (ZynTextCompare(TextAt(At<ZynConfigSection>(s)->name), name) == 0)
            return s;
    }
    return 0;
}

ZynHandle FindKey(const ZynConfigSection* section, const char* name)
{
    for (ZynHandle k = section->firstKey; k != 0; k = At<ZynConfigKey>(k)->next) {
        if (ZynTextCompare(TextAt(At<ZynConfigKey>(k)->name), name) == 0)
            return k;
    }
    return 0;
}

// The record and its name are both taken before the list is touched, so a failure only has to free
// the record.
ZynHandle AddSection(ZynConfig* config, const char* name)
{
    const ZynHandle s = ZynPoolAlloc(sizeof(ZynConfigSection));
    const ZynHandle text = s != 0 ? PoolText(name) : 0;
    if (text == 0) {
        if (s != 0)
            ZynPoolFree(s);
        ZynSetError(kZynErrorNoMemory);
        return 0;
    }
    *At<ZynConfigSection>(s) = {0, text, 0, 0};
    // An empty list has no tail to link from, so the first section becomes the head as well as the
    // tail.
    if (config->lastSection != 0)
        At<ZynConfigSection>(config->lastSection)->next = s;
    else
        config->firstSection = s;
    config->lastSection = s;
    return s;
}

// The file's lines: each ends at a LF, with the CRs before it dropped; a
// longer line is cut after the limit and its rest is the next line; a last
// line without LF is not read.
class LineReader {
public:
    explicit LineReader(ZynFileRef* ref) : ref_(ref) {}

    // 1 with the line, 0 at the end, -1 when the file cannot be read.
    int next(char (&line)[kZynConfigLineLimit + 1])
    {
        // The line's length starts anew on each call, while at_ and have_ carry the unread part of
        // the chunk over to the next call.
        uint32_t length = 0;
        for (;;) {
            if (at_ == have_) {
                const int64_t read = ref_->read(ref_, chunk_, sizeof chunk_);
                if (read < 0)
                    return -1;
                // Characters gathered before the end of the file are dropped here, since only a LF
                // or the limit completes a line.
                if (read == 0)
                    return 0;
                have_ = static_cast<uint32_t>(read);
                at_ = 0;
            }
            const char c = static_cast<char>(chunk_[at_]);
            // LF is tested before the limit, so a line of exactly 511 characters with its LF is
            // returned whole and leaves no empty line behind.
            if (c == '\n') {
                ++at_;
                while (length > 0 && line[length - 1] == '\r')
                    --length;
                line[length] = '\0';
                return 1;
            }
            // at_ stays on the current character, so the next call starts with it. With 511
            // characters and then CR LF, the first call returns the 511 and the second an empty
            // line, which ReadLine skips.
            if (length == kZynConfigLineLimit) {
                line[length] = '\0';
                return 1;
            }
            line[length++] = c;
            ++at_;
        }
    }

private:
    ZynFileRef* ref_;
    uint8_t chunk_[kZynConfigLineLimit + 1];
    uint32_t have_ = 0;
    uint32_t at_ = 0;
};

// One line into the configuration; `section` is the current section's name.
bool ReadLine(ZynHandle config, char* line, char (&section)[kZynConfigLineLimit + 1])
{
    while (*line == ' ' || *line == '\t')
        ++line;
    if (*line == '\0' || *line == '#' || *line == ';')
        return true;
    if (*line == '[') {
        char* end = const_cast<char*>(ZynTextFindChar(line + 1, ']'));
        if (!end) {
            ZynSetError(kZynErrorConfigSyntax);
            return false;
        }
        *end = '\0';
        // The name goes into the caller's buffer because the next read overwrites the line, while
        // the keys that follow still need their section.
        ZynTextCopy(section, ZynTextTrim(line + 1, kBlanks, ZynTrimEnd::Both), sizeof section);
        auto* rec = At<ZynConfig>(config);
        // A section that appears twice in the file is reused, so its keys gather in one place; one
        // without keys is still recorded.
        return FindSection(rec, section) != 0 || AddSection(rec, section) != 0;
    }
    char* equals = const_cast<char*>(ZynTextFindChar(line, '='));
    if (!equals) {
        ZynSetError(kZynErrorConfigSyntax);
        return false;
    }
    *equals = '\0';
    const char* key = ZynTextTrim(line, kBlanks, ZynTrimEnd::Both);
    const char* value = ZynTextTrim(equals + 1, kBlanks, ZynTrimEnd::Both);
    // Going through ZynConfig_Set means that a key repeated within a section ends with its last
    // value.
    return ZynConfig_Set(config, section, key, value) == 0;
}

bool ReadFile(ZynHandle config, ZynFileRef* ref)
{
    if (ref->open(ref, kZynFileRead) != 0)
        return false;
    LineReader reader(ref);
    char line[kZynConfigLineLimit + 1];
    char section[kZynConfigLineLimit + 1];
    // Keys ahead of any section header belong to "default"; the section itself is only created
    // once such a key is set.
    ZynTextCopy(section, kZynConfigDefault, sizeof section);
    int got;
    bool ok = true;
    while (ok && (got = reader.next(line)) == 1)
        ok = ReadLine(config, line, section);
    // The file was opened for reading, so closing it writes no header and its result carries
    // nothing to check.
    ref->close(ref);
    // The loop also ends when a line is refused or a read gives -1; only a 0 from the reader means
    // that the whole file was taken in.
    return ok && got == 0;
}

// A line of the file, formatted as the reader takes it back: false when it
// would be longer than the limit, since a cut line would lose its end and
// run into the next line.
bool FormatLine(char (&line)[kZynConfigLineLimit + 1], const char* format, const char* a, const char* b = nullptr)
{
    // The CR LF counts towards the limit: in "%s=%s\r\n" three characters are fixed, which leaves
    // 508 for key and value together.
    const int length = ZynFormat(line, sizeof line, format, a, b);
    return length >= 0 && static_cast<uint32_t>(length) <= kZynConfigLineLimit;
}

// Produces the file's text one line at a time and stops at the first line that does not fit or
// that `visit` refuses. The buffer is reused, so `visit` must not keep the pointer.
template <typename Visit>
bool ForEachLine(const ZynConfig* config, Visit visit)
{
    char line[kZynConfigLineLimit + 1];
    for (ZynHandle s = config->firstSection; s != 0; s = At<ZynConfigSection>(s)->next) {
        const auto* section = At<ZynConfigSection>(s);
        if (!FormatLine(line, "[%s]\r\n", TextAt(section->name)) || !visit(line))
            return false;
        for (ZynHandle k = section->firstKey; k != 0; k = At<ZynConfigKey>(k)->next) {
            const auto* key = At<ZynConfigKey>(k);
            if (!FormatLine(line, "%s=%s\r\n", TextAt(key->name), TextAt(key->value)) || !visit(line))
                return false;
        }
    }
    return true;
}

void ReadDeviceText(const char* name, const char* fallback, char* target, size_t size)
{
    const char* value = std::getenv(name);
    // Only an unset variable takes the fallback; one that is set but empty stays empty.
    if (!value)
        value = fallback;
    else if (ZynTextCompare(value, "(nil)") == 0)
        value = "";
    ZynTextCopy(target, value, size);
}

// Sets the key when it is missing.
bool SetMissing(ZynHandle config, const char* key, const char* value)
{
    // The value is not used, only whether the lookup succeeds: a key that is present with an empty
    // text is left alone.
    const char* present;
    return ZynConfig_Get(config, kZynConfigDefault, key, &present) == 0 ||
           ZynConfig_Set(config, kZynConfigDefault, key, value) == 0;
}

}  // namespace

ZynHandle ZynConfig_Load(ZynFileRef* ref)
{
    const ZynHandle config = ZynPoolAlloc(sizeof(ZynConfig));
    if (config == 0)
        return 0;
    auto* rec = At<ZynConfig>(config);
    *rec = {};
    ZynConfig_BindFile(config, ref);
    // Without a file reference the result is an empty configuration, not a failure.
    if (ref && !ReadFile(config, ref)) {
        // The reason for the failure is held across the teardown, so the caller gets it whatever
        // the freeing does to the error word.
        const uint32_t error = ZynGetError();
        ZynConfig_Free(config);
        ZynSetError(error);
        return 0;
    }
    rec->changed = 0;  // as read, the file holds it all
    return config;
}

// Frees the records and texts only. The bound file reference is neither closed nor released, and
// remains the caller's.
void ZynConfig_Free(ZynHandle config)
{
    auto* rec = At<ZynConfig>(config);
    if (!rec)
        return;
    for (ZynHandle s = rec->firstSection; s != 0;) {
        const auto* section = At<ZynConfigSection>(s);
        for (ZynHandle k = section->firstKey; k != 0;) {
            const auto* key = At<ZynConfigKey>(k);
            // The link is read out before its record goes back to the pool; section->next below
            // follows the same rule.
            const ZynHandle next = key->next;
            ZynPoolFree(key->name);
            ZynPoolFree(key->value);
            ZynPoolFree(k);
            k = next;
        }
        const ZynHandle next = section->next;
        ZynPoolFree(section->name);
        ZynPoolFree(s);
        s = next;
    }
    ZynPoolFree(config);
}

// A section that is not there and a key that is not there give different errors, and `value` is
// written only on success. The address is that of the stored text itself, so it holds only until
// the key is set again or the configuration is freed.
int ZynConfig_Get(ZynHandle config, const char* section, const char* key, const char** value)
{
    const auto* rec = At<ZynConfig>(config);
    if (!rec || !section || !key || !value) {
        ZynSetError(kZynErrorNullArgument);
        return -1;
    }
    const ZynHandle s = FindSection(rec, section);
    if (s == 0) {
        ZynSetError(kZynErrorNoSection);
        return -1;
    }
    const ZynHandle k = FindKey(At<ZynConfigSection>(s), key);
    if (k == 0) {
        ZynSetError(kZynErrorNoKey);
        return -1;
    }
    *value = TextAt(At<ZynConfigKey>(k)->value);
    return 0;
}

int ZynConfig_Set(ZynHandle config, const char* section, const char* key, const char* value)
{
    auto* rec = At<ZynConfig>(config);
    if (!rec || !section || !key || !value) {
        ZynSetError(kZynErrorNullArgument);
        return -1;
    }
    // Everything the change needs is taken before anything is linked, so
    // that a pool too full for it leaves the configuration as it was.
    ZynHandle s = FindSection(rec, section);
    const ZynHandle k = s != 0 ? FindKey(At<ZynConfigSection>(s), key) : 0;
    // The new text is copied before the old one is freed further down, so `value` may itself be an
    // address obtained from ZynConfig_Get for this key.
    const ZynHandle text = PoolText(value);
    const ZynHandle newKey = k == 0 && text != 0 ? ZynPoolAlloc(sizeof(ZynConfigKey)) : 0;
    const ZynHandle newName = newKey != 0 ? PoolText(key) : 0;
    // AddSection comes last because it links at once: it runs only when all the other pieces are
    // in hand, and nothing after it can fail.
    if (text == 0 || (k == 0 && newName == 0) || (s == 0 && (s = AddSection(rec, section)) == 0)) {
        // Pieces that were never taken are 0. When the text fails, for example, newKey and newName
        // were not even tried.
        for (ZynHandle taken : {newName, newKey, text}) {
            if (taken != 0)
                ZynPoolFree(taken);
        }
        ZynSetError(kZynErrorNoMemory);
        return -1;
    }
    if (k != 0) {
        auto* found = At<ZynConfigKey>(k);
        ZynPoolFree(found->value);
        found->value = text;
    } else {
        auto* sec = At<ZynConfigSection>(s);
        *At<ZynConfigKey>(newKey) = {0, newName, text};
        if (sec->lastKey != 0)
            At<ZynConfigKey>(sec->lastKey)->next = newKey;
        else
            sec->firstKey = newKey;
        sec->lastKey = newKey;
    }
    // Raised even when the new value equals the old one; callers that want to avoid a needless
    // save compare first, as ZynConfig_SetDevice does.
    rec->changed = 1;
    return 0;
}

// Stores the pointer without adding a reference, so the file object must stay alive for as long as
// the configuration may be saved. A configuration that cannot be resolved is passed over and still
// gives 0.
int ZynConfig_BindFile(ZynHandle config, ZynFileRef* ref)
{
    if (auto* rec = At<ZynConfig>(config))
        std::memcpy(rec->boundRef, &ref, sizeof ref);
    return 0;
}

int ZynConfig_Save(ZynHandle config)
{
    auto* rec = At<ZynConfig>(config);
    if (!rec) {
        ZynSetError(kZynErrorNullArgument);
        return -1;
    }
    ZynFileRef* ref = Bound(rec);
    if (!rec->changed || !ref)
        return 0;
    // Every line must fit before the file is opened: opening empties it.
    if (!ForEachLine(rec, [](const char*) { return true; })) {
        ZynSetError(kZynErrorFileWrite);
        return -1;
    }
    if (ref->open(ref, kZynFileRewrite) != 0)
        return -1;
    // A short write counts as a failure, since the rest of the line would be lost.
    bool ok = ForEachLine(rec, [ref](const char* line) {
        const auto length = static_cast<uint32_t>(ZynTextLength(line));
        return ref->write(ref, line, length) == length;
    });
    // Closing writes the header with the new payload size, so a save is complete only once the
    // close has succeeded.
    if (ref->close(ref) != 0)
        ok = false;
    // The changed flag stays up after a failure, so a later save tries again.
    if (!ok)
        return -1;
    rec->changed = 0;
    return 0;
}

void ZynDevice_Read(ZynDevice* device)
{
    ReadDeviceText("ZYNMAKER", "qel", device->maker, sizeof device->maker);
    ReadDeviceText("ZYNMODEL", "win32", device->model, sizeof device->model);
    ReadDeviceText("ZYNSUBMODEL", "0", device->subModel, sizeof device->subModel);
    ReadDeviceText("ZYNSOFTVER", "0", device->softVer, sizeof device->softVer);
}

int ZynConfig_SetDevice(ZynHandle config, const ZynDevice* device, bool save)
{
    const struct {
        const char* key;
        const char* value;
    } keys[] = {{"Maker", device->maker}, {"Model", device->model}, {"SubModel", device->subModel},
                {"SoftVer", device->softVer}};
    // Only values that differ are set, so an identity that already matches leaves the changed flag
    // down and the save writes nothing. A failure part way keeps the keys set before it.
    for (const auto& k : keys) {
        const char* present;
        if ((ZynConfig_Get(config, kZynConfigDefault, k.key, &present) != 0 ||
             ZynTextCompare(present, k.value) != 0) &&
            ZynConfig_Set(config, kZynConfigDefault, k.key, k.value) != 0) {
            return -1;
        }
    }
    return save ? ZynConfig_Save(config) : 0;
}

int ZynConfig_EnsureDefaults(ZynHandle config)
{
    ZynDevice device;
    ZynDevice_Read(&device);
    // A stored "SoftVer" that differs from the device's is noted but not replaced here, so
    // "NeedReset" is set to "1" on each call until the two agree. Without a stored one, the whole
    // identity is filled in and no reset is asked for.
    bool otherSoftware = false;
    const char* softVer;
    if (ZynConfig_Get(config, kZynConfigDefault, "SoftVer", &softVer) == 0)
        otherSoftware = ZynTextCompare(softVer, device.softVer) != 0;
    else if (ZynConfig_SetDevice(config, &device, false) != 0)
        return -1;

    const char* present;
    // The two versions are kept as a pair: with "VerXLM" at 5 and no "VerSDB", both go to "0".
    const bool versionsWhole = ZynConfig_Get(config, kZynConfigDefault, "VerXLM", &present) == 0 &&
                               ZynConfig_Get(config, kZynConfigDefault, "VerSDB", &present) == 0;
    // The chain stops at the first key that cannot be set; the file is then not written, though
    // keys already added stay in the pool.
    const bool ok = SetMissing(config, "ScanEnable", "1") && SetMissing(config, "UpdateURL", kUpdateUrl) &&
                    SetMissing(config, "VerZYN", "2") && SetMissing(config, "VerENG", "1") &&
                    (versionsWhole || (ZynConfig_Set(config, kZynConfigDefault, "VerXLM", "0") == 0 &&
                                       ZynConfig_Set(config, kZynConfigDefault, "VerSDB", "0") == 0)) &&
                    (!otherSoftware || ZynConfig_Set(config, kZynConfigDefault, "NeedReset", "1") == 0) &&
                    SetMissing(config, "IdDomain", "00000001:0FFFFFFF") && SetMissing(config, "LastUpdate", "0") &&
                    SetMissing(config, "SmsScanEnable", "1");
    return ok ? ZynConfig_Save(config) : -1;
}

bool ZynConfig_ScanEnabled(ZynHandle config, uint32_t scanType)
{
    const char* value;
    const char* key = scanType == kScanTypeSms ? "SmsScanEnable" : "ScanEnable";
    // Any failed lookup counts as on, which includes an absent "default" section.
    if (ZynConfig_Get(config, kZynConfigDefault, key, &value) != 0)
        return true;
    return ZynTextToSigned(value) != 0;
}
