// Small readings of style tuples that the width code and the table styles
// share: keywords, values in pixels and percentages.
#pragma once

#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2::tuple {

// The anonymous enum with the integer type is what makes IsValue accept the tuple as a number.
inline TStyleTuple Px(uint8_t name, int32_t value)
{
    TStyleTuple t{};
    t.fName = name;
    t.fType = TOVA_STYLE_TUPLE_INTEGER;
    t.fFlag = TOVA_STYLE_UNIT_PX;
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.uObject.fInteger = value;
    return t;
}

inline TStyleTuple Auto(uint8_t name)
{
    TStyleTuple t{};
    t.fName = name;
    t.fType = TOVA_STYLE_TUPLE_ENUM;
    t.fEnum = TOVA_STYLE_ENUM_AUTO;
    return t;
}

inline bool IsAuto(const TStyleTuple& t) { return t.fEnum == TOVA_STYLE_ENUM_AUTO; }
inline bool IsInherit(const TStyleTuple& t) { return t.fEnum == TOVA_STYLE_ENUM_INHERIT; }
// A plain number in any unit; keywords such as auto and inherit are not values.
inline bool IsValue(const TStyleTuple& t)
{
    return t.fEnum == TOVA_STYLE_ENUM_ANON &&
           (t.fType == TOVA_STYLE_TUPLE_INTEGER || t.fType == TOVA_STYLE_TUPLE_FLOAT);
}
inline bool IsPercent(const TStyleTuple& t)
{
    return IsValue(t) && (t.fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT;
}
// Keywords read as 0, so callers must test for auto or inherit first. A float tuple holds 256ths,
// and the fraction is cut: 640 reads as 2.
inline int32_t Value(const TStyleTuple& t)
{
    if (!IsValue(t))
        return 0;
    return t.fType == TOVA_STYLE_TUPLE_FLOAT ? t.uObject.fInteger / 256 : t.uObject.fInteger;
}

// Keeps the name and turns everything else into pixels, dropping a unit or keyword.
inline void Set(TStyleTuple* t, int32_t value) { *t = Px(t->fName, value); }

// A percentage of the reference in pixels.
inline void Scale(TPageEditor* self, TStyleTuple* t, int32_t reference)
{
    // The copy carries the percentage as a whole number; 25 against a reference of 200 ends as 50
    // pixels.
    TStyleTuple copy = Px(t->fName, Value(*t));
    copy.fFlag = TOVA_STYLE_UNIT_PERCENT;
    (void)TPageEditor_ScaleIntegerTuple(self, &copy, reference, 100);
    Set(t, copy.uObject.fInteger);
}

}  // namespace tova2::tuple
