// The Boolean and Number built-ins: constructors, prototypes and methods, and
// the Number constants.
#pragma once

#include "script/tjs_object.h"

// The global's delayed constructors.
extern const TJSMemberEntry kJSBooleanConstructor;
extern const TJSMemberEntry kJSNumberConstructor;
