// tonegen's user area: the user-tone list that instrument-assignment
// messages fill, the user instruments, samples and maps that sound-data
// transfers fill, the part's DLS list and the drum-kit map.
#include <cstring>

#include "sound/tonegen/tg_synth.h"
#include "sound/tonegenzq/zq_tables.h"

namespace tg {

namespace {

// Turns instrument-assignment messages and sound-data transfers into the user area's contents.
// AssignInstruments passes a message to one of three parsers, which reduce it to UserTone entries
// in a list that InUserTones searches. TransferSoundData picks its action from bits of the command
// word and refuses bad ranges with -1, whereas a message that does not parse is dropped and still
// gives 0. Records, headers, samples and tones belong to the whole instance, maps and DLS entries
// to one part, and the drum-kit map to the module.
constexpr uint8_t kAnyKey = 255;
constexpr uint8_t kAnyProgram = 255;

// The byte compare is exact because UserTone is three uint8_t without padding. Duplicates are
// skipped, which lets Remove stop at its first match; once kUserTones entries are held, a new one
// is dropped silently.
void Add(UserArea& u, const UserTone& t)
{
    for (int i = 0; i < u.toneCount; ++i)
        if (std::memcmp(&u.tones[i], &t, sizeof t) == 0)
            return;
    if (u.toneCount < kUserTones)
        u.tones[u.toneCount++] = t;
}

void Remove(UserArea& u, const UserTone& t)
{
    for (int i = 0; i < u.toneCount; ++i)
        if (std::memcmp(&u.tones[i], &t, sizeof t) == 0) {
            // The last entry fills the gap, so the list stays dense but loses its order;
            // InUserTones does not depend on order.
            u.tones[i] = u.tones[--u.toneCount];
            return;
        }
}

// The target of a melodic or drum code with its value, as the first and
// third forms name it; the third form knows no bank 123.
UserTone Target(bool drum, int code, int value, bool thirdForm)
{
    // A drum tone is named by key alone: value 0..63 gives key 35..98 under any program.
    if (drum)
        return {uint8_t(code == 52 || code == 53 ? 20 : 120), kAnyProgram, uint8_t(value + 35)};
    uint8_t bank = 121;
    if (code <= 1)
        bank = 125;
    else if (code == 4 && !thirdForm)
        bank = 123;
    else if (code == 54 || code == 55)
        bank = 17;
    // An odd code selects the upper 64 programs: code 55 with value 5 gives bank 17, program 69,
    // any key.
    return {bank, uint8_t(value + (code & 1) * 64), kAnyKey};
}

void FormZero(UserArea& u, const uint8_t* b, int32_t n)
{
    if (n < 8 || (b[0] != 18 && b[0] != 50) || b[2] != 0)
        return;
    const int kind = b[5] & 7;
    if (kind > 1)
        return;
    const UserTone t = Target(kind == 1, b[6] & 63, b[7] & 63, false);
    // The top bit of byte 4 chooses between adding and removing. The bytes 18, 4, 0, 4, 128, 1, 2,
    // 3 add bank 120, any program, key 38.
    if (b[4] & 0x80)
        Add(u, t);
    else
        Remove(u, t);
}

void FormOne(UserArea& u, const uint8_t* b, int32_t n)
{
    if (n < 6 || b[0] != 147)
        return;
    const int kind = b[2] & 7, code = b[3] & 63, value = b[4] & 63;
    const int bank = zq::EchoBankCode(kind * 64 + code);
    if (bank == 255)
        return;
    if (kind == 0) {
        Add(u, {uint8_t(bank), uint8_t(code & 1 ? value + 64 : value), kAnyKey});
        return;
    }
    static constexpr int kOctave[4] = {0, 12, -24, -12};
    // The top two bits of byte 5 pick an octave shift and the low six the key: 0x85 gives 5 - 24 +
    // 35 = 16. Results span 11..110, so they never collide with kAnyKey.
    const int key = (b[5] & 63) + kOctave[b[5] >> 6] + 35;
    Add(u, {uint8_t(bank), uint8_t(code == 4 ? 25 : 0), uint8_t(key)});
}

void FormTwo(UserArea& u, const uint8_t* b, int32_t n)
{
    auto target = [&u](uint8_t kindAndCode, uint8_t value) {
        Add(u, Target(kindAndCode & 0x80, kindAndCode & 63, value & 63, true));
    };
    if (n >= 3 && (b[0] == 4 || b[0] == 5)) {
        target(b[1], b[2]);
        return;
    }
    if (n < 3 || b[0] != 240)
        return;
    if (b[1] == 4) {
        const int32_t record = b[2] == 1 ? 19 : 33;
        // The step is one more than the record length, and the last record may end the message
        // without that extra byte. With 19-byte records, 42 bytes hold two, at 3 and 23; an
        // incomplete record at the end is ignored.
        for (int32_t at = 3; at + record <= n; at += record + 1)
            target(b[at + 1], b[at + 2]);
    } else if (b[1] == 5) {
        for (int32_t at = 2; at + 18 <= n; at += 18)
            target(b[at], b[at + 1]);
    }
}

bool Usable(uint8_t sample) { return sample < 169 || (sample >= 192 && sample < 192 + kUserSamples); }

void PointAt(Part& p, int number, int user)
{
    const auto target = uint8_t(kFirstUserInstrument + user);
    // A user instrument stands in for at most one other number, so an earlier number that pointed
    // at it goes back to itself. If 5 pointed at user 3 (231) and 9 now takes it, pending[5]
    // becomes 5. Only pending changes here; map keeps its entries.
    for (int i = 0; i < 256; ++i)
        if (p.pending[i] == target && i != number)
            p.pending[i] = uint8_t(i);
    p.pending[number] = target;
    p.pendingSet = true;
}

}  // namespace

bool InUserTones(const Instance& in, int bank, int program, int key)
{
    for (int i = 0; i < in.user.toneCount; ++i) {
        const UserTone& t = in.user.tones[i];
        // The bank must match exactly; program and key may each be covered by the 255 wildcard.
        if (t.bank == bank && (t.program == kAnyProgram || t.program == program) && (t.key == kAnyKey || t.key == key))
            return true;
    }
    return false;
}

int32_t AssignInstruments(Instance& in, int form, const uint8_t* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return 0;
    switch (form) {
    case 0: FormZero(in.user, bytes, length); break;
    case 1: FormOne(in.user, bytes, length); break;
    case 2: FormTwo(in.user, bytes, length); break;
    default: break;
    }
    return 0;
}

int32_t WriteUserHeaders(Instance& in, int32_t offset, const uint8_t* bytes, int32_t length)
{
    if (offset % 2 || length % 2 || length < 0 || int64_t(offset) + length > kUserHeaderBytes)
        return -1;
    // The values arrive most significant byte first.
    for (int32_t i = 0; i < length; i += 2) {
        // Each pair is swapped, so the header bytes 0x12 0x34 are stored as 0x34 0x12. This is why
        // offset and length must both be even.
        in.user.headers[offset + i] = bytes[i + 1];
        in.user.headers[offset + i + 1] = bytes[i];
    }
    return 0;
}

void ResetMaps(Instance& in, int part)
{
    Part& p = in.parts[part];
    for (int i = 0; i < 256; ++i)
        p.map[i] = p.pending[i] = uint8_t(i);
    p.pendingSet = false;
}

int32_t TransferSoundData(Instance& in, int part, uint32_t command, const uint8_t* bytes, int32_t length)
{
    // The low 24 bits are a byte offset for operations 0 to 2, and bits 24..27 are the operation:
    // 0x02000100 writes samples from offset 256.
    const int32_t offset = int32_t(command & 0xFFFFFF);
    const uint32_t op = (command >> 24) & 15;
    if ((op <= 2 && length > 0 && !bytes) || length < 0)
        return -1;
    UserArea& u = in.user;
    switch (op) {
    case 0:
        if (int64_t(offset) + length > kUserRecordBytes)
            return -1;
        std::memcpy(u.records + offset, bytes, size_t(length));
        // A transfer may start or end inside a record, so each record it touches is judged again
        // from its sample byte.
        for (int r = offset / kRegionBytes; r * kRegionBytes < offset + length; ++r)
            u.usable[r] = Usable(u.records[r * kRegionBytes + region::kSample]);
        return 0;
    case 1: return WriteUserHeaders(in, offset, bytes, length);
    case 2:
        if (offset % 4 || int64_t(offset) + length > kUserSampleBytes)
            return -1;
        std::memcpy(u.samples + offset, bytes, size_t(length));
        return 0;
    case 3: {
        // Here the same 24 bits carry bank, program and key, and length carries the user
        // instrument: 0..15 assigns one, 255 gives the number back to itself.
        const int number = InstrumentNumber(command & 0xFF, (command >> 8) & 0xFF, (command >> 16) & 0xFF);
        const int user = length & 0xFF;
        if (number == kNoInstrument || (user > 15 && user != 255))
            return -1;
        Part& p = in.parts[part];
        if (user == 255)
            p.pending[number] = uint8_t(number), p.pendingSet = true;
        else
            PointAt(p, number, user);
        return 0;
    }
    case 4:
        // Clears this part's maps and DLS list; the records, samples and tones shared with the
        // other parts stay.
        ResetMaps(in, part);
        u.dlsCount[part] = 0;
        return 0;
    default: return -1;
    }
}

void AddDlsEntry(Instance& in, int part, const DlsEntry& entry)
{
    if (entry.record > 15)
        return;
    int& n = in.user.dlsCount[part];
    for (int i = 0; i < n; ++i) {
        DlsEntry& e = in.user.dls[part][i];
        if (e.bankMsb == entry.bankMsb && e.bankLsb == entry.bankLsb && e.program == entry.program &&
            e.keyLow == entry.keyLow && e.keyHigh == entry.keyHigh) {
            // The same bank, program and key range replaces the entry in place, so this works even
            // when the list is full. Ranges that merely overlap are kept as separate entries.
            e = entry;
            return;
        }
    }
    if (n < kDlsEntries)
        in.user.dls[part][n++] = entry;
}

void LoadDrumMap(const uint8_t* table, int32_t count, const int32_t* channels)
{
    if (!table || !channels)
        return;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t channel = channels[j];
        if (channel < 0 || channel >= kChannels)
            continue;
        int32_t kind, program;
        // Entries are two 32-bit values in host byte order, copied out because the table need not
        // be aligned.
        std::memcpy(&kind, table + 8 * j, 4);
        std::memcpy(&program, table + 8 * j + 4, 4);
        if (kind == -1)
            continue;
        // Any kind other than 120 or 121 falls back to the channel's usual role, drums on channel
        // 9 and melodic elsewhere. The key wraps at 128: program 3 gives 38, program 100 gives 135
        // & 127 = 7.
        const int32_t bank = kind == 120 || kind == 121 ? kind : channel == 9 ? 120 : 121;
        DrumKitMap()[channel] = {uint8_t(bank), 0, uint8_t(program & 127), uint8_t(((program & 127) + 35) & 127)};
    }
}

}  // namespace tg
