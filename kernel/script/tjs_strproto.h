// The String built-in: the constructor, String.prototype and its members, the
// get hook of String objects, and the replacement-pattern expander that
// replace and the HTML wrappers share. Positions and lengths count characters
// of the context's character set.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

// The get hook of String objects: "-1" and "length" give the character count,
// a canonical index inside the string its one-character string; other names
// are looked up as own properties.
bool TJSStrProto_GetOwn(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);
// "length" of a string value, which its wrapper would answer (its own
// read-only property): true with the character count in out, false for any
// other member (the caller then reads it through a wrapper).
bool TJSStrProto_ReadLength(TJSThread* thr, const TJSValue* base, TJSFixed name, TJSValue* out);
// The member a call on a string value finds under `name` (in out), when the
// call may pass the string itself as this: a built-in String.prototype member
// that reads only the text of its this. Such a member cannot tell the string
// from its wrapper, so the wrapper need not be made. False, out undefined,
// for names a String object answers itself and for anything else found.
bool TJSStrProto_TextMethod(TJSThread* thr, TJSFixed name, TJSValue* out);

// Sets up String.prototype (a String object holding "", with its members and
// length 0), records it in the context and puts the String constructor, with
// fromCharCode, on the global; false with the memory error when short.
bool TJSStrProto_Install(TJSThread* thr, TJSObject global);

// A piece of text; fText nil: a group that did not take part.
struct TJSTextPiece {
    const char* fText;
    int32_t fLength;
};
// The replacement-pattern expander: appends the replacement with "$$", "$&"
// (pieces[0]), "$`" (before), "$'" (after) and "$n" (pieces[n] for
// 1 <= n < count) expanded to the builder of s. False when s cannot grow.
struct TJSStringCursor;
bool TJSStrProto_Expand(TJSString s, TJSStringCursor* c, const char* replacement, int32_t length,
                        const TJSTextPiece* pieces, int32_t count, TJSTextPiece before, TJSTextPiece after);

// The member routines, also for direct calls (this, arguments in regs).
int32_t TJSStrProto_String(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t TJSStrProto_FromCharCode(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs);
extern const TJSMemberEntry kTJSStringPrototypeMembers[];
extern const int32_t kTJSStringPrototypeMemberCount;
