#include "script/tjs_number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int32_t DigitValue(uint8_t c) { return JSUtil_DigitValue(c); }

void SkipWhite(const char** text, int32_t* length)
{
    while (*length > 0 && JSUtil_IsWhite(uint8_t(**text))) {
        ++*text;
        --*length;
    }
}

// Wraps like a 32-bit register: the integer-only reader never leaves 32 bits.
int32_t Wrap32(double d)
{
    // So many digits that the value overflowed: nothing of it fits a register.
    if (!std::isfinite(d))
        return 0;
    const double m = std::fmod(std::trunc(d), 4294967296.0);
    return int32_t(uint32_t(int64_t(m < 0 ? m + 4294967296.0 : m)));
}

// Integral values that fit become integers, the rest doubles; "-0" keeps its sign.
void StoreParsed(TJSValue* out, double value, bool negative, bool force_double)
{
    if (negative && value == 0) {
        TJSValue_SetNumber(out, JS_PRM_NEGZERO, 0);
        return;
    }
    const double d = negative ? -value : value;
    if (!force_double && d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0)
        TJSValue_SetNumber(out, JS_PRM_INT, d);
    else
        TJSValue_SetNumber(out, JS_PRM_DOUBLE, d);
}

void ReadSign(const char** p, int32_t* n, bool* negative)
{
    *negative = false;
    if (*n > 0 && (**p == '+' || **p == '-')) {
        *negative = **p == '-';
        ++*p;
        --*n;
    }
}

// Nothing was read: NaN, and the rest is the whole input.
void NoNumber(const char* text, int32_t length, const char** rest, int32_t* rest_length, TJSValue* out)
{
    TJSValue_SetNumber(out, JS_PRM_NAN, 0);
    *rest = text;
    *rest_length = length;
}

// White space, then an optional sign.
void ReadStart(const char** p, int32_t* n, bool* negative)
{
    SkipWhite(p, n);
    ReadSign(p, n, negative);
}

// The integer-only result: what a 32-bit reader would hold.
void StoreWrapped(TJSValue* out, double value, bool negative)
{
    const uint32_t magnitude = uint32_t(Wrap32(value));
    TJSValue_SetInt(out, int32_t(negative ? 0u - magnitude : magnitude));
}

// The core's 32-bit reader: a magnitude past 2147483647 stops at the end of
// the range on its side.
void StoreSaturated(TJSValue* out, double value, bool negative)
{
    if (value > 2147483647.0)
        TJSValue_SetInt(out, negative ? -2147483647 - 1 : 2147483647);
    else
        TJSValue_SetInt(out, int32_t(negative ? -value : value));
}

bool HasHexPrefix(const char* p, int32_t n) { return n >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); }

// The double nearest to the decimal text [from, to) (digits, a point, an
// exponent; no sign). The digits times a power of ten would round twice, and
// a power below the smallest double is no factor at all: 0.3 would not be the
// literal 0.3, and 5e-324 would be 0. `magnitude` is the power of ten just
// above the text's first digit that is not 0; it tells, for a text beyond
// any double, the infinite from the vanishing.
double NearestDouble(const char* from, const char* to, int32_t magnitude)
{
    double d = 0;
    const std::from_chars_result read = std::from_chars(from, to, d);
    if (read.ec == std::errc::result_out_of_range)
        return magnitude > 0 ? HUGE_VAL : 0;
    return d;
}

}  // namespace

bool JSUtil_IsWhite(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int32_t JSUtil_DigitValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

double JSUtil_ToInteger(double x) { return x < 0 ? -std::floor(-x) : std::floor(x); }

double JSUtil_PowerOf(double base, int32_t exponent)
{
    const bool invert = exponent < 0;
    uint32_t e = invert ? uint32_t(-int64_t(exponent)) : uint32_t(exponent);
    double result = 1;
    double square = base;
    while (e) {
        if (e & 1)
            result *= square;
        square *= square;
        e >>= 1;
    }
    return invert ? 1 / result : result;
}

void JSUtil_ParseRadix(const char* text, int32_t length, int32_t radix, bool integer_only, const char** rest,
                       int32_t* rest_length, TJSValue* out)
{
    const char* p = text;
    int32_t n = length;
    bool negative;
    ReadStart(&p, &n, &negative);
    if (radix == 0)
        radix = HasHexPrefix(p, n) ? 16 : (n > 0 && *p == '0') ? 8 : 10;
    if (radix == 16 && HasHexPrefix(p, n)) {
        p += 2;
        n -= 2;
    }
    double value = 0;
    int32_t digits = 0;
    while (n > 0 && DigitValue(uint8_t(*p)) < radix) {
        value = value * radix + DigitValue(uint8_t(*p));
        ++p;
        --n;
        ++digits;
    }
    if (digits == 0) {
        NoNumber(text, length, rest, rest_length, out);
        return;
    }
    *rest = p;
    *rest_length = n;
    if (integer_only)
        StoreSaturated(out, value, negative);
    else
        StoreParsed(out, value, negative, false);
}

void JSUtil_ParseDecimal(const char* text, int32_t length, bool integer_only, const char** rest,
                         int32_t* rest_length, TJSValue* out)
{
    const char* p = text;
    int32_t n = length;
    bool negative;
    ReadStart(&p, &n, &negative);
    if (n >= 8 && memcmp(p, "Infinity", 8) == 0) {
        TJSValue_SetNumber(out, negative ? JS_PRM_NINF : JS_PRM_PINF, 0);
        *rest = p + 8;
        *rest_length = n - 8;
        return;
    }
    const char* number = p;
    double value = 0;
    int32_t digits = 0;
    int32_t fraction = 0;
    // The place of the first digit that is not 0: the decimal magnitude of
    // the number before its exponent.
    int32_t magnitude = 0;
    bool significant = false;
    bool point = false;
    while (n > 0) {
        if (*p == '.' && !point) {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            ++digits;
            if (!significant && *p != '0') {
                significant = true;
                if (point)
                    magnitude = -fraction;
            }
            if (significant && !point)
                ++magnitude;
            if (!point) {
                value = value * 10 + (*p - '0');
            } else if (!integer_only) {
                value = value * 10 + (*p - '0');
                ++fraction;
            }
        } else {
            break;
        }
        ++p;
        --n;
    }
    if (digits == 0) {
        NoNumber(text, length, rest, rest_length, out);
        return;
    }
    int32_t exponent = 0;
    if (n >= 2 && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        int32_t m = n - 1;
        bool exp_negative;
        ReadSign(&q, &m, &exp_negative);
        int64_t e = 0;
        bool read = false;
        while (m > 0 && *q >= '0' && *q <= '9') {
            if (e < 100000)
                e = e * 10 + (*q - '0');
            ++q;
            --m;
            read = true;
        }
        if (read) {
            exponent = int32_t(exp_negative ? -e : e);
            p = q;
            n = m;
        }
    }
    *rest = p;
    *rest_length = n;
    if (integer_only) {
        StoreWrapped(out, value, negative);
        return;
    }
    const int32_t power = exponent - fraction;
    // A zero stays zero under any power: an infinite power of ten would make it NaN.
    StoreParsed(out, value == 0 ? 0 : NearestDouble(number, p, magnitude + exponent), negative, power < 0);
}

void JSUtil_StringToNumber(const char* text, int32_t length, bool integer_only, const char** rest,
                           int32_t* rest_length, TJSValue* out)
{
    const char* p = text;
    int32_t n = length;
    SkipWhite(&p, &n);
    if (n == 0) {
        TJSValue_SetInt(out, 0);
        *rest = p;
        *rest_length = 0;
        return;
    }
    if (HasHexPrefix(p, n))
        JSUtil_ParseRadix(p, n, 16, integer_only, rest, rest_length, out);
    else
        JSUtil_ParseDecimal(p, n, integer_only, rest, rest_length, out);
}

namespace {

constexpr char kDigitChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The largest power g = radix^k not above x (x >= 1), or the scaling of x
// below 1 up to its first digit (g = 1); x may be divided or multiplied on the way.
void Scale(double* x, double r, double* g, int32_t* k)
{
    const double r4 = r * r * r * r;
    *k = 0;
    *g = 1;
    if (*x >= 1) {
        for (int32_t i = 0; i < 1024 && *g * r4 <= *x; ++i) {
            *g *= r4;
            *k += 4;
        }
        for (int32_t i = 0; i < 1024 && *g * r <= *x; ++i) {
            *g *= r;
            *k += 1;
        }
        if (DBL_MAX / r <= *g) {
            *x /= r;
            *g /= r;
        }
    } else {
        while (*x < 1 / r4 && *k > -1074 + 4) {
            *x *= r4;
            *k -= 4;
        }
        while (*x < 1 && *k > -1074) {
            *x *= r;
            *k -= 1;
        }
    }
}

void RoundDigits(char* digits, int32_t count, int32_t radix, int32_t next, bool long_rule, int32_t* k);

// `count` digits of x from the place of g down, rounded by the next digit.
void EmitDigits(double x, double g, int32_t radix, int32_t count, bool long_rule, char* digits, int32_t* k)
{
    const double r = radix;
    for (int32_t i = 0; i < count; ++i) {
        double d = std::floor(x / g);
        if (d < 0)
            d = 0;
        if (d > r - 1)
            d = r - 1;
        digits[i] = kDigitChars[int32_t(d)];
        x = r * (x - g * d);
    }
    RoundDigits(digits, count, radix, int32_t(std::floor(x / g)), long_rule, k);
}

// Rounds `count` digits by the next one, `next`: with `long_rule` (more than
// 14 digits wanted) a tie goes up only from an odd digit. A carry out of the
// first digit makes it "1" and raises k.
void RoundDigits(char* digits, int32_t count, int32_t radix, int32_t next, bool long_rule, int32_t* k)
{
    if (count <= 0)
        return;
    const int32_t last = DigitValue(uint8_t(digits[count - 1]));
    bool up;
    if (long_rule)
        up = ((last & 1) && 2 * next >= radix) || (last == radix - 1 && next > 0);
    else
        up = 2 * next >= radix;
    if (!up)
        return;
    int32_t i = count - 1;
    while (i >= 0 && DigitValue(uint8_t(digits[i])) == radix - 1)
        digits[i--] = '0';
    if (i >= 0) {
        digits[i] = kDigitChars[DigitValue(uint8_t(digits[i])) + 1];
    } else {
        digits[0] = '1';
        ++*k;
    }
}

// The decimal digits of x > 0 from its exact value: scaling x by powers of
// ten rounds at every step, which far from 1 shows in the last digits
// (1.23456e-298 came out as 1.234559999999998e-298). The C library writes
// the exact value to 24 digits more than asked, so that its own rounding
// at their end reaches the digit that decides only through 23 nines in a
// row; the digits asked are then rounded by the rule of the other radixes.
// (`std::to_chars` writes what "%.*e" would, five times faster.)
// Into *k the power of ten of the first digit; false when the text does not
// fit (never for the counts the number forms ask).
bool ExactDecimalDigits(double x, int32_t count, char* digits, int32_t* k)
{
    char text[kJSUtil_FormTextMax];
    const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::scientific, count + 24);
    if (ec != std::errc())
        return false;
    *end = '\0';
    // "d.ddd...e+XX": the first digit, the point, count + 24 digits, the exponent.
    digits[0] = text[0];
    memcpy(digits + 1, text + 2, size_t(count - 1));
    *k = atoi(text + 2 + count + 24 + 1);
    RoundDigits(digits, count, 10, text[2 + count - 1] - '0', count > 14, k);
    return true;
}

// The digits of x >= 0 from its first integer digit (the units' 0 below 1)
// down to the f-th place after the point (f at most kJSUtil_FixedDigitsMax),
// from the exact value as above, and in *next the digit after them.
void ExactFixedDigits(double x, int32_t f, char* digits, int32_t* count, int32_t* next)
{
    // The largest double has 309 integer digits.
    char text[309 + 1 + kJSUtil_FixedDigitsMax + 24 + 1];
    // -0 without its sign
    *std::to_chars(text, text + sizeof text - 1, std::fabs(x), std::chars_format::fixed, f + 24).ptr = '\0';
    // The integer digits, the point, the fraction digits.
    int32_t integer = 0;
    while (text[integer] >= '0' && text[integer] <= '9')
        ++integer;
    memcpy(digits, text, size_t(integer));
    memcpy(digits + integer, text + integer + 1, size_t(f));
    *count = integer + f;
    *next = text[integer + 1 + f] - '0';
}

char* PutExponent(char* out, int32_t e)
{
    *out++ = 'e';
    if (e >= 0)
        *out++ = '+';
    return out + JSUtil_IntegerText(e, out);
}

}  // namespace

int32_t JSUtil_GenerateDigits(double x, int32_t radix, int32_t count, char* digits)
{
    if (count <= 0)
        return 0;
    if (!(x > 0)) {
        memset(digits, '0', size_t(count));
        return 0;
    }
    int32_t k;
    if (radix == 10 && ExactDecimalDigits(x, count, digits, &k))
        return k + 1;
    double g;
    Scale(&x, radix, &g, &k);
    EmitDigits(x, g, radix, count, count > 14, digits, &k);
    return k + 1;
}

int32_t JSUtil_NumberToFixed(double x, int32_t f, char* buffer)
{
    TJS_ASSERT(f >= 0 && f <= kJSUtil_FixedDigitsMax);
    TJS_ASSERT(std::isfinite(x));
    f = f < 0 ? 0 : f > kJSUtil_FixedDigitsMax ? kJSUtil_FixedDigitsMax : f;
    char* out = buffer;
    if (x < 0) {
        *out++ = '-';
        x = -x;
    }
    // Below 1 the digits start at the units' place, whose digit is 0.
    char digits[kJSUtil_FormTextMax];
    int32_t k = 0;
    int32_t count, next;
    ExactFixedDigits(x, f, digits, &count, &next);
    RoundDigits(digits, count, 10, next, f > 14, &k);
    int32_t n = count;
    if (k > 0)
        digits[n++] = '0';  // the carry made one more integer digit
    const int32_t integer = n - f;
    memcpy(out, digits, size_t(integer));
    out += integer;
    if (f > 0) {
        *out++ = '.';
        memcpy(out, digits + integer, size_t(f));
        out += f;
    }
    *out = 0;
    return int32_t(out - buffer);
}

int32_t JSUtil_NumberToExponential(double x, int32_t f, char* buffer)
{
    char* out = buffer;
    if (x < 0) {
        *out++ = '-';
        x = -x;
    }
    TJS_ASSERT(f >= -1 && f <= kJSUtil_FixedDigitsMax);
    f = f < -1 ? -1 : f > kJSUtil_FixedDigitsMax ? kJSUtil_FixedDigitsMax : f;
    char digits[kJSUtil_FormTextMax];
    int32_t n = f < 0 ? 16 : f + 1;
    const int32_t p = JSUtil_GenerateDigits(x, 10, n, digits);
    const int32_t e = digits[0] == '0' ? 0 : p - 1;
    if (f < 0)
        while (n > 1 && digits[n - 1] == '0')
            --n;
    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        memcpy(out, digits + 1, size_t(n - 1));
        out += n - 1;
    }
    out = PutExponent(out, e);
    return int32_t(out - buffer);
}

int32_t JSUtil_NumberToPrecision(double x, int32_t n, char* buffer)
{
    // The exponent is that of the digits rounded to the precision, so 99.99
    // to 3 digits is 100, not 100.0.
    char digits[kJSUtil_FormTextMax];
    const double d = x < 0 ? -x : x;
    const int32_t e = d > 0 ? JSUtil_GenerateDigits(d, 10, n, digits) - 1 : 0;
    if (e < -6 || e >= n)
        return JSUtil_NumberToExponential(x, n - 1, buffer);
    return JSUtil_NumberToFixed(x, n - e - 1, buffer);
}

int32_t JSUtil_NumberToPrecisionOlder(double x, int32_t n, char* buffer)
{
    double d = x < 0 ? -x : x;
    int32_t e = 0;
    if (d > 0) {
        for (; d >= 10 && e >= -6 && e < n; ++e)
            d /= 10;
        for (; d < 1 && e >= -6 && e < n; --e)
            d *= 10;
    }
    if (e < -6 || e >= n)
        return JSUtil_NumberToExponential(x, n - 1, buffer);
    return JSUtil_NumberToFixed(x, n - e - 1, buffer);
}

int32_t JSUtil_IntegerText(int64_t value, char* buffer)
{
    // The magnitude as unsigned, so that the most negative value has one.
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    char reversed[kJSUtil_IntegerTextMax];
    int32_t n = 0;
    do {
        reversed[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    char* out = buffer;
    if (value < 0)
        *out++ = '-';
    while (n > 0)
        *out++ = reversed[--n];
    *out = 0;
    return int32_t(out - buffer);
}

int32_t JSUtil_NumberToRadixString(double x, int32_t radix, char* buffer)
{
    char* out = buffer;
    if (x < 0) {
        *out++ = '-';
        x = -x;
    }
    char digits[16];
    const int32_t p = JSUtil_GenerateDigits(x, radix, 16, digits);
    int32_t m = 16;
    while (m > 0 && digits[m - 1] == '0')
        --m;
    if (m == 0) {
        *out++ = '0';
    } else if (p < -5 || p > 21) {
        *out++ = digits[0];
        if (m > 1) {
            *out++ = '.';
            memcpy(out, digits + 1, size_t(m - 1));
            out += m - 1;
        }
        out = PutExponent(out, p - 1);
    } else if (p < 1) {
        *out++ = '0';
        *out++ = '.';
        for (int32_t i = 0; i < -p; ++i)
            *out++ = '0';
        memcpy(out, digits, size_t(m));
        out += m;
    } else if (p < m) {
        memcpy(out, digits, size_t(p));
        out += p;
        *out++ = '.';
        memcpy(out, digits + p, size_t(m - p));
        out += m - p;
    } else {
        memcpy(out, digits, size_t(m));
        out += m;
        for (int32_t i = 0; i < p - m; ++i)
            *out++ = '0';
    }
    *out = 0;
    return int32_t(out - buffer);
}
