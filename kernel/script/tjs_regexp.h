// The RegExp built-in: RegExp objects over the core's compiled patterns, the
// constructor and RegExp.prototype (toString, exec, test, compile), and the
// matching steps that the String members share.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

// RegExp objects: the own value (kind JS_PRM_REGEXP) holds the compiled
// pattern in fPointer and its source text as a script string in fWord1.
extern const TJSClassOps kTJSRegExpClass;

// Flags of a compiled pattern.
enum : int32_t { kTJSRegExp_Multiline = 1, kTJSRegExp_IgnoreCase = 2, kTJSRegExp_Global = 4 };

// A RegExp object of a compiled pattern (taking the pattern and the source
// string over): the context's RegExp prototype, source, global, ignoreCase,
// multiline (attribute 7) and lastIndex 0 (attribute 6). One lock for the
// caller; nil with the memory error (the pattern and source released).
TJSObject TJSRegExp_NewObject(TJSThread* thr, TJSCoreRegExp* re, TJSString source, int32_t length);
// Compiles a pattern and a flags text into a new RegExp object: nil with a
// SyntaxError (no message) for a bad pattern or flag, or the memory error.
TJSObject TJSRegExp_FromText(TJSThread* thr, const char* pattern, int32_t length, const char* flags,
                             int32_t flags_length);
// The RegExp object a value holds, nil for any other value.
TJSObject TJSRegExp_Of(const TJSValue* v);
int32_t TJSRegExp_Flags(TJSThread* thr, TJSObject re);
int32_t TJSRegExp_GroupCount(TJSThread* thr, TJSObject re);
// lastIndex as an integer (anything else counts as 0), and its store.
int32_t TJSRegExp_LastIndex(TJSThread* thr, TJSObject re);
bool TJSRegExp_SetLastIndex(TJSThread* thr, TJSObject re, int32_t index);

// Spans of one match: [0] the whole match, then the groups.
struct TJSRegExpMatch {
    int32_t fCount;  // groups + 1
    TJSCoreSpan* fSpans;
    TJSCoreSpan fInline[16];
    TJSCoreMatcher fMatcher;  // shared by the attempts until Done
    TJSCoreRegExp* fPattern;  // the object's expression: no script runs until Done to change it
};
// Room for the spans of re (false with the memory error); Done frees it.
bool TJSRegExpMatch_Begin(TJSThread* thr, TJSObject re, TJSRegExpMatch* m);
void TJSRegExpMatch_Done(TJSRegExpMatch* m);
// A match exactly at byte `start` of the expression m was begun with (re is that object): its end,
// or -1 (none; the memory error is set when that was the cause).
int32_t TJSRegExp_MatchAt(TJSThread* thr, TJSObject re, const char* text, int32_t length, int32_t start,
                          TJSRegExpMatch* m);
// The first match at a character position from byte `start` on: its start, or -1.
int32_t TJSRegExp_Search(TJSThread* thr, TJSObject re, const char* text, int32_t length, int32_t start,
                         TJSRegExpMatch* m);
// The same search through the positions up to byte `last` only.
int32_t TJSRegExp_SearchUpTo(TJSThread* thr, TJSObject re, const char* text, int32_t length, int32_t start, int32_t last,
                             TJSRegExpMatch* m);
// exec on a string value: the result array or null into out (a counted
// value); with the global flag from lastIndex on, which it updates. False
// when an error is pending.
bool TJSRegExp_Exec(TJSThread* thr, TJSObject re, const TJSValue* string, TJSValue* out);

// Sets up RegExp.prototype, records it in the context and puts the RegExp
// constructor on the global; false with the memory error when short.
bool TJSRegExp_Install(TJSThread* thr, TJSObject global);

// The member routines, also for direct calls.
int32_t TJSRegExp_Construct(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs);
extern const TJSMemberEntry kTJSRegExpPrototypeMembers[];
extern const int32_t kTJSRegExpPrototypeMemberCount;
