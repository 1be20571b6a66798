// Reading an element's attributes for the page maker: the walk over them
// with their attribute ids, one attribute by id, and the number and
// alignment readings the presentational attributes share.
#pragma once

#include <climits>

#include "tova/libtova/tova_base.h"

#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

// Attribute ids of the HTML attribute table the page maker reads.
enum : int32_t {
    kAttrAccesskey = 3, kAttrAlign = 5, kAttrAlink = 6, kAttrAlt = 7, kAttrBackground = 10, kAttrBgcolor = 11,
    kAttrBgproperties = 12, kAttrBorder = 13, kAttrBordercolor = 14, kAttrBottommargin = 15, kAttrCellpadding = 16,
    kAttrCellspacing = 17, kAttrClear = 25, kAttrColor = 29, kAttrContent = 33, kAttrCoords = 34, kAttrData = 35,
    kAttrDisabled = 40, kAttrFor = 43, kAttrFrame = 44, kAttrFrameborder = 45, kAttrHeight = 47, kAttrHidden = 48,
    kAttrHref = 49, kAttrHspace = 51, kAttrHttpEquiv = 52, kAttrId = 53, kAttrIsmap = 54, kAttrLeftmargin = 58, kAttrLink = 59,
    kAttrMarginheight = 62, kAttrMarginwidth = 63, kAttrMedia = 65, kAttrName = 68, kAttrNohref = 69,
    kAttrNoshade = 71, kAttrNowrap = 72, kAttrOnload = 84, kAttrOnunload = 93, kAttrRel = 97, kAttrRightmargin = 99,
    kAttrScroll = 105, kAttrShape = 108, kAttrSize = 109, kAttrSrc = 111, kAttrStart = 113, kAttrTabbable = 116,
    kAttrTabindex = 117, kAttrTarget = 118, kAttrText = 119, kAttrTopmargin = 121, kAttrType = 122,
    kAttrUsemap = 123, kAttrValign = 124, kAttrValue = 125, kAttrVlink = 128, kAttrVspace = 129, kAttrWidth = 130,
    kAttrBehavior = 132, kAttrDirection = 133, kAttrLoop = 134, kAttrScrollamount = 135, kAttrScrolldelay = 136,
};

// The unsigned number a value starts with (white space before it skipped);
// false without digits. *out_end is the first byte after the digits.
inline bool THTMLAttr_LeadingNumber(const char* text, int32_t length, int32_t* out_value,
                                    int32_t* out_end = nullptr)
{
    int32_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    const int32_t start = i;
    int64_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT32_MAX) value = value * 10 + (text[i] - '0');
    if (i == start) return false;
    *out_value = value > INT32_MAX ? INT32_MAX : int32_t(value);
    if (out_end) *out_end = i;
    return true;
}

// Walks the element's attributes with their attribute ids; `visit` answers
// false to stop.
template <typename Visit>
void THTMLAttr_Each(TPageOutline* tree, tova_pix element, Visit visit)
{
    TAttrListReader reader;
    if (!TAttrListReader_Begin(&reader, tree, TPageOutline_AttrListOf(tree, element))) return;
    const TAttrName* name = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (TAttrListReader_Next(&reader, &name, &value, &length)) {
        if (!TAttrName_IsSet(name)) continue;
        if (!visit(TAttrName_AttributeInfo(name)->fID, value ? value : "", value ? length : 0)) break;
    }
    TAttrListReader_End(&reader);
}

template <typename Visit>
void EachAttribute(const THTMLElementData* data, Visit visit)
{
    THTMLAttr_Each(data->fTree, data->fElement, visit);
}

inline bool HasAttribute(const THTMLElementData* data, int32_t id)
{
    bool found = false;
    EachAttribute(data, [&](int32_t attr, const char*, int32_t) {
        found = attr == id;
        return !found;
    });
    return found;
}

// The first value of the attribute, copied into `out` (NUL-terminated, cut
// to `room` - 1 bytes); false when the element has no such attribute.
bool THTMLAttr_Copy(TPageOutline* tree, tova_pix element, int32_t id, char* out, int32_t room,
                    int32_t* out_length = nullptr);

// The alignment keywords of an align attribute (style keyword numbers),
// TOVA_STYLE_ENUM_NONE when none.
int32_t THTMLAttr_HorizontalAlign(const char* text, int32_t length);
int32_t THTMLAttr_VerticalAlign(const char* text, int32_t length);

}  // namespace tova2
