// Stream sample codec: the adaptive decoder, the interpolation filter and
// the output stage, and the decoder wrapper of the stream channels.
#include "sound/tonelib5zq/emu_codec.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns packed 2-bit or 4-bit codes into interleaved stereo 16-bit samples. EmuDecoder_Decode
// picks a slot and calls EmuCodec_Decode, which pulls codes with EmuCodec_NextCode, runs each
// through EmuCodec_DecodeCode, repeats and filters the sample up to the output rate, then applies
// the two levels. Predictor, filter and partial-byte state live in the EmuCodec and carry over
// between calls, so a stream's bytes must arrive in order through one codec that was initialised
// first.
constexpr int16_t kPower2[15] = {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000};

// Quantizer tables of the 32 kbit/s (4-bit) and 16 kbit/s (2-bit) forms.
constexpr int16_t kDqln4[16] = {-2048, 4, 135, 213, 273, 323, 373, 425, 425, 373, 323, 273, 213, 135, 4, -2048};
constexpr int16_t kWi4[16] = {-12, 18, 41, 64, 112, 198, 355, 1122, 1122, 355, 198, 112, 64, 41, 18, -12};
constexpr int16_t kFi4[16] = {0, 0, 0, 0x200, 0x200, 0x200, 0x600, 0xE00, 0xE00, 0x600, 0x200, 0x200, 0x200, 0, 0, 0};
constexpr int16_t kDqln2[4] = {116, 365, 365, 116};
constexpr int16_t kWi2[4] = {-704, 14048, 14048, -704};
constexpr int16_t kFi2[4] = {0, 0xE00, 0xE00, 0};

// Interpolation sections. The 8 kHz section has a gain of 3 at DC; its
// second stage repeats its response with the gain taken out, so that a held
// sample keeps its level. The two 16 kHz sections are unity at DC.
constexpr EmuBiquad kSection8 = {0.1376953125, 0.251953125, 0.1376953125, 1.255859375, -0.431640625};
constexpr EmuBiquad kSection8Second = {0.1376953125 / 9, 0.251953125 / 9, 0.1376953125 / 9, 1.255859375, -0.431640625};
constexpr EmuBiquad kSection16A = {0.1508789062, 0.1513671875, 0.1508789062, 1.1484375, -0.6015625};
constexpr EmuBiquad kSection16B = {0.30078125, 0.150390625, 0.30078125, 1.099609375, -0.8515625};

// Counts the leading entries not above value, so the table must ascend. With kPower2 this is the
// bit length: 5 gives 3, 0 gives 0.
int32_t Quan(int32_t value, const int16_t* table, int32_t size)
{
    int32_t i = 0;
    while (i < size && value >= table[i])
        ++i;
    return i;
}

// Multiplies a predictor coefficient by a history value in FloatOf form: exponent in bits 6 to 9,
// mantissa in the low six. For an 4096 and srn 736 (1024 in that form), the mantissas give (32 *
// 32 + 48) >> 4 = 67, the exponent 7 + 11 - 13 = 5, and the result is 67 << 5 = 2144.
int32_t FMult(int32_t an, int32_t srn)
{
    const int32_t anmag = an > 0 ? an : (-an) & 0x1FFF;
    const int32_t anexp = Quan(anmag, kPower2, 15) - 6;
    const int32_t anmant = anmag == 0 ? 32 : anexp >= 0 ? anmag >> anexp : anmag << -anexp;
    const int32_t wanexp = anexp + ((srn >> 6) & 0xF) - 13;
    const int32_t wanmant = (anmant * (srn & 077) + 0x30) >> 4;
    const int32_t result = wanexp >= 0 ? (wanmant << wanexp) & 0x7FFF : wanmant >> -wanexp;
    // A negative history value has 0x400 subtracted, which sets its upper bits but leaves the low
    // ten intact, so the fields above read the same for both signs.
    return ((an ^ srn) < 0) ? -result : result;
}

int32_t PredictorZero(const EmuAdpcmState& s)
{
    int32_t sezi = FMult(s.b[0] >> 2, s.dq[0]);
    for (int i = 1; i < 6; ++i)
        sezi += FMult(s.b[i] >> 2, s.dq[i]);
    return sezi;
}

int32_t PredictorPole(const EmuAdpcmState& s) { return FMult(s.a[1] >> 2, s.sr[1]) + FMult(s.a[0] >> 2, s.sr[0]); }

// Blends the fast scale yu with the slow scale yl, weighted by ap. With yu 1000, yl >> 6 at 544
// and ap 128, the step is 544 + (456 * 32 >> 6) = 772; from ap 256 up, yu is used alone.
int32_t StepSize(const EmuAdpcmState& s)
{
    if (s.ap >= 256)
        return s.yu;
    int32_t y = s.yl >> 6;
    const int32_t dif = s.yu - y;
    const int32_t al = s.ap >> 2;
    if (dif > 0)
        y += (dif * al) >> 6;
    else if (dif < 0)
        y += (dif * al + 0x3F) >> 6;
    return y;
}

// Adds the step in the log domain, then converts to linear: dqln 425 with y 544 gives 561,
// exponent 4, mantissa 177, result 22. The result is sign and magnitude, not two's complement:
// negative 22 is 22 - 0x8000, so users must mask the low bits to get the size.
int32_t Reconstruct(bool sign, int32_t dqln, int32_t y)
{
    const int32_t dql = dqln + (y >> 2);
    if (dql < 0)
        return sign ? -0x8000 : 0;
    const int32_t dex = (dql >> 7) & 15;
    const int32_t dqt = 128 + (dql & 127);
    const int32_t dq = (dqt << 7) >> (14 - dex);
    return sign ? dq - 0x8000 : dq;
}

// Packs a magnitude of 1 to 32767 for FMult: 1024 has exponent 11 and mantissa 32, giving 736.
// Zero would get an empty mantissa, so Update stores 0x20 for it instead.
int16_t FloatOf(int32_t magnitude, bool negative)
{
    const int32_t exponent = Quan(magnitude, kPower2, 15);
    const int32_t value = (exponent << 6) + ((magnitude << 6) >> exponent);
    return int16_t(negative ? value - 0x400 : value);
}

// Adapts the state after a sample. The order matters: the threshold needs the old yl, the
// coefficient updates need the old dq and pk histories, and the ap choice needs the new td, dms
// and dml.
void Update(int32_t codeBits, int32_t y, int32_t wi, int32_t fi, int32_t dq, int32_t sr, int32_t dqsez, EmuAdpcmState& s)
{
    const int32_t pk0 = dqsez < 0 ? 1 : 0;
    const int32_t mag = dq & 0x7FFF;
    const int32_t ylint = s.yl >> 15;
    const int32_t ylfrac = (s.yl >> 10) & 0x1F;
    const int32_t thr1 = (32 + ylfrac) << ylint;
    const int32_t thr2 = ylint > 9 ? 31 << 10 : thr1;
    // Three quarters of a threshold derived from the slow scale. Right after a reset yl is 34816,
    // so thr1 is 34 << 1 = 68 and a difference above 51 counts as a transition, provided td was
    // set by the previous sample.
    const int32_t dqthr = (thr2 + (thr2 >> 1)) >> 1;
    const bool transition = s.td != 0 && mag > dqthr;

    int32_t yu = y + ((wi - y) >> 5);
    if (yu < 544)
        yu = 544;
    else if (yu > 5120)
        yu = 5120;
    s.yu = int16_t(yu);
    // A slow average that settles at 64 times yu, hence the >> 6 in StepSize.
    s.yl += s.yu + ((-s.yl) >> 6);

    int32_t a2p = 0;
    if (transition) {
        // A transition drops the predictor, since coefficients fitted to the earlier signal would
        // mispredict the new one.
        s.a[0] = s.a[1] = 0;
        std::memset(s.b, 0, sizeof s.b);
    } else {
        const int32_t pks1 = pk0 ^ s.pk[0];
        a2p = s.a[1] - (s.a[1] >> 7);
        if (dqsez != 0) {
            const int32_t fa1 = pks1 ? s.a[0] : -s.a[0];
            if (fa1 < -8191)
                a2p -= 0x100;
            else if (fa1 > 8191)
                a2p += 0xFF;
            else
                a2p += fa1 >> 5;
            // The limits are tested before the step of 0x80 is taken, so the second pole
            // coefficient ends within -12288 to 12288.
            if (pk0 ^ s.pk[1]) {
                if (a2p <= -12160)
                    a2p = -12288;
                else if (a2p >= 12416)
                    a2p = 12288;
                else
                    a2p -= 0x80;
            } else if (a2p <= -12416)
                a2p = -12288;
            else if (a2p >= 12160)
                a2p = 12288;
            else
                a2p += 0x80;
        }
        s.a[1] = int16_t(a2p);
        s.a[0] = int16_t(s.a[0] - (s.a[0] >> 8));
        if (dqsez != 0)
            s.a[0] = int16_t(pks1 == 0 ? s.a[0] + 192 : s.a[0] - 192);
        // The first pole coefficient's bound shrinks as the second grows, which keeps the
        // recursive predictor stable: with a2p at 12288, a[0] may reach only 3072 either way.
        const int32_t a1ul = 15360 - a2p;
        if (s.a[0] < -a1ul)
            s.a[0] = int16_t(-a1ul);
        else if (s.a[0] > a1ul)
            s.a[0] = int16_t(a1ul);
        for (int i = 0; i < 6; ++i) {
            s.b[i] = int16_t(s.b[i] - (s.b[i] >> (codeBits == 5 ? 9 : 8)));
            // A zero difference only leaks the coefficient. Otherwise it moves up 128 when the new
            // and old differences agree in sign, and down 128 when they do not.
            if (dq & 0x7FFF)
                s.b[i] = int16_t(((dq ^ s.dq[i]) >= 0) ? s.b[i] + 128 : s.b[i] - 128);
        }
    }
    for (int i = 5; i > 0; --i)
        s.dq[i] = s.dq[i - 1];
    if (mag == 0)
        s.dq[0] = int16_t(dq >= 0 ? 0x20 : 0xFC20);
    else
        s.dq[0] = FloatOf(mag, dq < 0);
    s.sr[1] = s.sr[0];
    if (sr == 0)
        s.sr[0] = 0x20;
    else if (sr > 0)
        s.sr[0] = FloatOf(sr, false);
    else if (sr > -32768)
        s.sr[0] = FloatOf(-sr, true);
    else
        s.sr[0] = int16_t(0xFC20);
    s.pk[1] = s.pk[0];
    s.pk[0] = int16_t(pk0);
    if (transition)
        s.td = 0;
    else
        s.td = a2p < -11776 ? 1 : 0;
    // A short and a long average of fi, the long one at four times the scale. When they differ by
    // an eighth or more, ap moves towards 0x200 and the fast scale; otherwise it decays towards 0.
    s.dms = int16_t(s.dms + ((fi - s.dms) >> 5));
    s.dml = int16_t(s.dml + (((fi << 2) - s.dml) >> 7));
    if (transition)
        s.ap = 256;
    else if (y < 1536 || s.td == 1 || std::abs((s.dms << 2) - s.dml) >= (s.dml >> 3))
        s.ap = int16_t(s.ap + ((0x200 - s.ap) >> 4));
    else
        s.ap = int16_t(s.ap + ((-s.ap) >> 4));
}

void ResetAdpcm(EmuAdpcmState& s)
{
    std::memset(&s, 0, sizeof s);
    // 64 times the 544 below, so both scales start in agreement.
    s.yl = 34816;
    s.yu = 544;
    for (int16_t& dq : s.dq)
        dq = 32;
    s.sr[0] = s.sr[1] = 32;
}

// The feedback terms are added, so a1 and a2 are stored with their signs already turned. The
// output must be computed before the four history values shift.
double Section(const EmuBiquad& q, double* state, double x)
{
    const double y = q.b0 * x + q.b1 * state[0] + q.b2 * state[1] + q.a1 * state[2] + q.a2 * state[3];
    state[1] = state[0];
    state[0] = x;
    state[3] = state[2];
    state[2] = y;
    return y;
}

}  // namespace

// Predicts from the old state, adds the decoded difference, then adapts. After a reset, 4-bit code
// 7 gives a difference of 22 and returns 88; code 8 gives -88.
int32_t EmuCodec_DecodeCode(EmuAdpcmState& state, int32_t code, int32_t codeBits)
{
    const int32_t sezi = PredictorZero(state);
    const int32_t sez = sezi >> 1;
    const int32_t se = (sezi + PredictorPole(state)) >> 1;
    const int32_t y = StepSize(state);
    int32_t dq;
    if (codeBits == 2) {
        code &= 3;
        dq = Reconstruct(code & 2, kDqln2[code], y);
    } else {
        code &= 15;
        dq = Reconstruct(code & 8, kDqln4[code], y);
    }
    const int32_t sr = dq < 0 ? se - (dq & 0x3FFF) : se + dq;
    const int32_t dqsez = sr - se + sez;
    if (codeBits == 2)
        Update(2, y, kWi2[code], kFi2[code], dq, sr, dqsez, state);
    else
        Update(4, y, kWi4[code] << 5, kFi4[code], dq, sr, dqsez, state);
    return sr << 2;
}

int32_t EmuCodec_FormatType(uint32_t rate, int32_t bitsPerSample)
{
    const int32_t base = rate == 8000 ? 0 : rate == 16000 ? 4 : rate == 32000 ? 8 : -1;
    if (base < 0)
        return -1;
    return base + (bitsPerSample == 4 ? 1 : 0);
}

// An unknown type is refused before the codec is touched. Bit 0 of the type selects the 4-bit
// form. repeatFactor counts the extra outputs, so 3 means four frames per code.
bool EmuCodec_Init(EmuCodec& codec, int32_t type)
{
    int32_t repeat;
    int32_t filter = 0;
    switch (type) {
    case 0:
    case 1: repeat = 3; break;
    case 4:
    case 5:
        repeat = 1;
        filter = 1;
        break;
    case 8:
    case 9: repeat = 0; break;
    default: return false;
    }
    std::memset(&codec, 0, sizeof codec);
    ResetAdpcm(codec.adpcm);
    codec.type = type;
    codec.codeBits = (type & 1) ? 4 : 2;
    codec.repeatFactor = repeat;
    codec.filterSelection = filter;
    codec.shift = 16;
    codec.leftLevel = codec.rightLevel = 127;
    return true;
}

// The upper limit stays one step below unity: a sample of 32767 leaves at 32759.
void EmuCodec_SetLevels(EmuCodec& codec, int32_t left, int32_t right)
{
    codec.leftLevel = left < 0 ? 0 : left > 4095 ? 4095 : left;
    codec.rightLevel = right < 0 ? 0 : right > 4095 ? 4095 : right;
}

// Byte 0xA3 in the 4-bit form yields 3, then 10. The unread rest of a byte stays in the codec, so
// the next call continues there even with new input.
int32_t EmuCodec_NextCode(EmuCodec& codec, const uint8_t*& input, uint32_t& remaining)
{
    if (codec.codesLeft == 0) {
        if (remaining == 0)
            return -1;
        codec.partialByte = *input++;
        --remaining;
        codec.codesLeft = 8 / codec.codeBits;
    }
    const int32_t mask = (1 << codec.codeBits) - 1;
    const int32_t used = 8 / codec.codeBits - codec.codesLeft;
    --codec.codesLeft;
    return (codec.partialByte >> (used * codec.codeBits)) & mask;
}

// Stops at maxFrames or when the codes run out. The result counts frames, not bytes consumed.
int32_t EmuCodec_Decode(EmuCodec& codec, const uint8_t* input, uint32_t length, int16_t* out, int32_t maxFrames)
{
    int32_t frames = 0;
    while (frames < maxFrames) {
        if (codec.repeatCounter == 0) {
            const int32_t code = EmuCodec_NextCode(codec, input, length);
            if (code < 0)
                break;
            codec.lastSample = EmuCodec_DecodeCode(codec.adpcm, code, codec.codeBits);
        }
        if (++codec.repeatCounter > codec.repeatFactor)
            codec.repeatCounter = 0;
        double value = codec.lastSample;
        if (codec.repeatFactor != 0) {
            const EmuBiquad& first = codec.filterSelection == 1 ? kSection16A : kSection8;
            const EmuBiquad& second = codec.filterSelection == 1 ? kSection16B : kSection8Second;
            // The first section's output feeds the second, and each keeps its own history row;
            // sharing one would corrupt both.
            value = Section(second, codec.filterState[1], Section(first, codec.filterState[0], value));
        }
        // Prediction and filter overshoot can leave the 16-bit range, so the value is clamped
        // before the level is applied.
        int32_t sample = value > 32767.0 ? 32767 : value < -32768.0 ? -32768 : int32_t(value);
        int32_t left = sample * codec.leftLevel / 4096;
        int32_t right = sample * codec.rightLevel / 4096;
        if (codec.shift < 16) {
            left >>= 16 - codec.shift;
            right >>= 16 - codec.shift;
        } else {
            left <<= codec.shift - 16;
            right <<= codec.shift - 16;
        }
        out[2 * frames] = int16_t(left);
        if (!codec.singleOutput)
            out[2 * frames + 1] = int16_t(right);
        ++frames;
    }
    return frames;
}

namespace {

// The wrapper's level words are the channel levels × 256; the codec takes
// their high byte and scales 127 to unity.
int32_t CodecLevel(int32_t levelByte) { return levelByte >= 127 ? 4095 : levelByte * 32; }

}  // namespace

// Rates other than 8000 and 16000 take the 32 kHz mode, and widths other than 2 take the 4-bit
// form.
bool EmuDecoder_Init(EmuDecoder& decoder, uint32_t rate, int32_t bits)
{
    const int32_t mode = (rate == 8000 ? 0 : rate == 16000 ? 4 : 8) + (bits == 2 ? 0 : 1);
    std::memset(&decoder, 0, sizeof decoder);
    if (!EmuCodec_Init(decoder.codec, mode))
        return false;
    decoder.rate = int32_t(rate);
    decoder.bits = bits;
    decoder.codec.shift = 16;
    decoder.codec.levelByte = 0;
    EmuDecoder_SetLevels(decoder, 127 << 8, 127 << 8);
    return true;
}

// The memory comes from std::calloc; EmuDecoder_Destroy only clears slots and advances the release
// state.
EmuDecoder* EmuDecoder_Create(uint32_t rate, int32_t bits)
{
    auto* decoder = static_cast<EmuDecoder*>(std::calloc(1, sizeof(EmuDecoder)));
    if (!decoder)
        return nullptr;
    if (!EmuDecoder_Init(*decoder, rate, bits)) {
        std::free(decoder);
        return nullptr;
    }
    return decoder;
}

void EmuDecoder_SetLevels(EmuDecoder& decoder, int32_t left, int32_t right)
{
    EmuCodec_SetLevels(decoder.codec, CodecLevel(left >> 8), CodecLevel(right >> 8));
}

// A slot stays at state 2 until EmuDecoder_Destroy clears it, so after three decodes without that
// call this returns 0.
int32_t EmuDecoder_Decode(EmuDecoder& decoder, const uint8_t* bytes, uint32_t count, int32_t (*work)[256], int32_t bus,
                          bool add)
{
    if (count == 0)
        return 0;
    EmuDecoderSlot* slot = nullptr;
    for (EmuDecoderSlot& candidate : decoder.slots)
        if (candidate.state == 0) {
            slot = &candidate;
            break;
        }
    if (!slot)
        return 0;
    slot->state = 1;
    slot->input = bytes;
    slot->length = count;
    std::memset(slot->output, 0, sizeof slot->output);
    // 128 stereo frames fill the 256 values of a bus; 16 bytes of 4-bit codes at 8 kHz are enough.
    // A shorter input leaves silence from the clearing above.
    EmuCodec_Decode(decoder.codec, bytes, count, slot->output, 128);
    int32_t* target = work[bus];
    for (int i = 0; i < 256; ++i) {
        // Full scale becomes 2^29, which leaves room for four full-scale sources to add up in 32
        // bits.
        const int32_t value = int32_t(slot->output[i]) * 0x4000;
        target[i] = add ? target[i] + value : value;
    }
    std::memset(slot->output, 0, sizeof slot->output);
    slot->state = 2;
    return 1;
}

// Clears finished slots on each call, then advances release from 1 to 2 or from 3 to 4. Only the
// latter returns true; other values stay as they are.
bool EmuDecoder_Destroy(EmuDecoder& decoder)
{
    for (EmuDecoderSlot& slot : decoder.slots)
        if (slot.state == 2)
            slot = EmuDecoderSlot{};
    if (decoder.release == 1) {
        decoder.release = 2;
        return false;
    }
    if (decoder.release == 3) {
        decoder.release = 4;
        return true;
    }
    return false;
}
