// The Math built-in: the object made when a script first reads "Math" from
// the global, its functions over the platform's floating-point routines with
// the language's special values handled first, and its constants.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

// Puts the delayed "Math" member on the global (left out in integer-only
// mode); false with the memory error when short.
bool TJSMath_Install(TJSThread* thr, TJSObject global);
// The Math object with its members (one lock for the caller), nil when short.
TJSObject TJSMath_New(TJSThread* thr, TJSObject global);

// The results of the functions on doubles, as the members answer them
// (normal form applied by the caller).
double TJSMath_Round(double x);
double TJSMath_Ceil(double x);
double TJSMath_Pow(double x, double y);
// A random number from 0 up to, not including, 1: 30 random bits over 2^30.
double TJSMath_Random();

extern const TJSMemberEntry kTJSMathMembers[];
extern const int32_t kTJSMathMemberCount;
