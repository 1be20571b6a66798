// What the host may launch from a link: the link names an `object` of its
// page through one of the operator's attributes ("#" and the object's id),
// and the object's type and data say which application, clip, animation or
// file it is; else the link's own URL says mail, a call, or nothing.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

struct TPageOutline;
struct URLSchemeInfo;

enum : uint32_t {
    TOVA_BREK2_LAUNCH_STANDBY = 1,
    TOVA_BREK2_LAUNCH_APPLICATION = 2,
    TOVA_BREK2_LAUNCH_APPLICATION_MAIL = 4,
    TOVA_BREK2_LAUNCH_INFRARED = 8,
    TOVA_BREK2_LAUNCH_ANIMATION = 16,
    TOVA_BREK2_LAUNCH_CLIP = 32,
    TOVA_BREK2_LAUNCH_AVATAR = 64,
    TOVA_BREK2_LAUNCH_MAIL = 128,
    TOVA_BREK2_LAUNCH_CALL = 256,
    TOVA_BREK2_LAUNCH_NONE = 512,
    TOVA_BREK2_LAUNCH_PDF_EXTENSION = 1024,
    TOVA_BREK2_LAUNCH_ALL = 0xFFFFFFFFu,
};

// The `object` of the page the link's attribute names ("#" and its id); nil
// when the link has no such attribute or no object has the id.
tova_pix TBrek2Launch_LinkObject(TPageOutline* page, tova_pix link, const char* attribute);

// The launch class of a link of the page to `url` for the classes in
// `mask`: the application group ("nxjam", "nxlet", "nxsta": the first valid
// one wins, an invalid one ends the group), then "nxrst", "nxswf" (not in
// the pane's reload state), an avatar and a clip behind "href", then
// whatever the mask a PDF extension file behind "href", then "mailto:" 128,
// "tel:" or "tel-av:" 256, anything else 512. `out_has_ruv` (may be nil)
// tells whether the link has "ruv".
uint32_t TBrek2Launch_Classify(TPageOutline* page, tova_pix link, TURLString url, uint32_t mask,
                               tova_bool reload_state, tova_bool* out_has_ruv);

// What the host launches for a class (1, 2, 4, 8, 16, 32, 64 or 1024) of the
// link: the object's `data` (required but for class 8) resolved against the
// page's base into *out_url (a reference the caller deletes; nil without
// data) and its trimmed `type` in a new block (tova_std_memory_free). 1, or
// 0 with nothing kept for another class, no valid object or no memory.
tova_bool TBrek2Launch_Data(TPageOutline* page, tova_pix link, TURLString base, const URLSchemeInfo* schemes,
                            uint32_t kind, TURLString* out_url, char** out_type);

}  // namespace tova2
