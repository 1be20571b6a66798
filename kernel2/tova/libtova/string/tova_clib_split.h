// Cutting text slices without copying: a cut splits the rest of a text at a
// delimiter into a token and a new rest, both slices into the same bytes.
//
// The cut state is two slices: cut[TOVA_CUT_REST] is what is still to be cut
// (the caller sets it to the whole text), cut[TOVA_CUT_TOKEN] what the last
// successful cut took out. Forward cuts take the token from the front of the
// rest; the two reverse cuts take it from behind the last delimiter and leave
// the text before it as the rest.
//
// Without a delimiter a forward cut makes the whole rest the token and leaves
// an empty rest at its end; a reverse cut makes the whole text the token and
// leaves an empty rest at its start. The mode-taking cuts answer whether a
// delimiter was found; a mode other than the three below is reported.
//
// Class masks are over the second line's class word, whose bits these cuts
// know: 0x1, 0x2 letters, 0x4 control bytes, 0x10 digits, 0x80 hexadecimal
// digits, 0x100 punctuation, 0x200 the space, 0x400 CR and LF, and 0x800000
// the URL marks - _ . ! ~ * ' ( ).
#pragma once

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

enum : int32_t {
    TOVA_CUT_REST = 0,
    TOVA_CUT_TOKEN = 1,
};

// Where the delimiter goes.
enum : int32_t {
    TOVA_CUT_DROP = 1,        // nowhere
    TOVA_CUT_WITH_TOKEN = 2,  // forward: the token's end; reverse: the token's start
    TOVA_CUT_WITH_REST = 3,   // forward: the rest's start; reverse: the rest's end
};

inline constexpr uint32_t TOVA_CTYPE2_URL_MARK = 0x800000;

// Non-zero accepts the byte.
using tova_cut_fn = tova_bool (*)(uint8_t byte);

// ---- Forward cuts ------------------------------------------------------------------

// Skips leading bytes of the class, then takes the run of bytes not of it; the
// byte that ends the run stays at the start of the rest. False, with the rest
// emptied and the token left as it was, when only class bytes were left.
tova_bool tova_cut_token_ctype(tova_slice* cut, uint32_t mask);
// The same with a set of delimiter bytes; an empty set takes the whole rest.
tova_bool tova_cut_token_cs(tova_slice* cut, const char* set);

tova_bool tova_cut_at_ctype(tova_slice* cut, uint32_t mask, int32_t mode);
tova_bool tova_cut_at_not_ctype(tova_slice* cut, uint32_t mask, int32_t mode);
// A byte of the class or of the set (which may be nil).
tova_bool tova_cut_at_ctype_or_chars(tova_slice* cut, uint32_t mask, int32_t mode, const char* set);
tova_bool tova_cut_at_func(tova_slice* cut, tova_cut_fn predicate, int32_t mode);
tova_bool tova_cut_at_not_func(tova_slice* cut, tova_cut_fn predicate, int32_t mode);
tova_bool tova_cut_at_chars(tova_slice* cut, const char* set, int32_t mode);
tova_bool tova_cut_at_not_chars(tova_slice* cut, const char* set, int32_t mode);
tova_bool tova_cut_at_char(tova_slice* cut, uint8_t byte, int32_t mode);
tova_bool tova_cut_at_ichar(tova_slice* cut, uint8_t byte, int32_t mode);
// The first occurrence of a pattern shorter than 256 bytes; the delimiter is
// the whole pattern, and an empty pattern is found at the start.
tova_bool tova_cut_at_cs(tova_slice* cut, const char* pattern, int32_t mode);
tova_bool tova_cut_at_ics(tova_slice* cut, const char* pattern, int32_t mode);
// The first CR or LF; CR LF is one delimiter of two bytes.
tova_bool tova_cut_at_eol(tova_slice* cut, int32_t mode);

// ---- Reverse cuts ------------------------------------------------------------------

tova_bool tova_rcut_at_char(tova_slice* cut, uint8_t byte, int32_t mode);
// The last byte not of the class: trailing class bytes are passed over.
tova_bool tova_rcut_at_not_ctype(tova_slice* cut, uint32_t mask, int32_t mode);

// ---- The two finishing steps, for cuts of other modules ------------------------------
// `delimiter` points into the rest (at its end, or for a reverse cut at its
// start, when none was found), `remaining` is the rest's length from there and
// `length` the delimiter's length.
tova_bool tova_cut_finish(tova_slice* cut, const char* delimiter, int32_t remaining, tova_bool found, int32_t length,
                          int32_t mode);
tova_bool tova_rcut_finish(tova_slice* cut, const char* delimiter, int32_t remaining, tova_bool found, int32_t length,
                           int32_t mode);

}  // namespace tova2
