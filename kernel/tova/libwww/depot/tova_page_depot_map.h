// Page depot: client-side image maps. Each MAP element of the page is a map
// entry under the depot's map root, its areas (shape and coordinates) its
// children in document order; an image names its map by the USEMAP listener
// of its event target.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"

struct TPageDepot;

// Depot records are packed as the depot's other records; the listener header
// is not included, so that this one goes with the older depot headers.
struct __attribute__((packed, aligned(4))) TPageMapEntry {
    TFixedString fName;  // the MAP element's name, else its id
    uintptr_t fElement;  // the MAP element's layout element
};

enum : int32_t {
    TOVA_MAPAREA_DEFAULT = 0,
    TOVA_MAPAREA_RECT = 1,
    TOVA_MAPAREA_CIRCLE = 2,
    TOVA_MAPAREA_POLY = 3,
};
inline constexpr int32_t TOVA_MAPAREA_MAX_COORDS = 50;

// An area: the record stored holds only its fCoordsLen coordinates.
struct __attribute__((packed, aligned(4))) TPageMapArea {
    int32_t fShape;
    uintptr_t fElement;  // the AREA (or A) element's layout element
    int32_t fHasLink;
    int32_t fNoLink;
    int32_t fCoordsLen;
    int32_t fCoords[TOVA_MAPAREA_MAX_COORDS];  // x, y pairs; x, y, radius for a circle
};

// Event-target bits of image maps.
enum : uint32_t {
    TOVA_EVENTTARGET_USEMAP = 0x40,
    TOVA_EVENTTARGET_MAPAREA = 0x80,
    TOVA_EVENTTARGET_AREA_ELEMENT = 0x100,
    TOVA_EVENTTARGET_MAP_UNUSED = 0x4000000,
};

// Nil when memory runs out.
tova_pix TPageDepot_NewMap(TPageDepot* depot, const char* name, int32_t length, uintptr_t element);
// Renames the element's map entry, or makes one.
tova_pix TPageDepot_SetMap(TPageDepot* depot, const char* name, int32_t length, uintptr_t element);
void TPageDepot_ClearMapAreas(TPageDepot* depot, tova_pix map);
// Parses and adds one area; the area element's own event target is marked
// TOVA_EVENTTARGET_AREA_ELEMENT. Nil when memory runs out.
tova_pix TPageDepot_NewMapArea(TPageDepot* depot, tova_pix map, uintptr_t area_element, const char* shape,
                               int32_t shape_length, const char* coords, int32_t coords_length, tova_bool has_link,
                               tova_bool no_link);
tova_pix TPageDepot_FindMapOfElement(TPageDepot* depot, uintptr_t element);
// The first entry of that name, compared ignoring case; nil none.
tova_pix TPageDepot_FindMapByName(TPageDepot* depot, const char* name, int32_t length);
tova_pix TPageDepot_FindMapByNameString(TPageDepot* depot, TFixedString name);
TPageMapEntry TPageDepot_ReadMap(TPageDepot* depot, tova_pix map);
// Copies the area with its coordinates (the rest of the array zero).
TPageMapArea TPageDepot_ReadMapArea(TPageDepot* depot, tova_pix area);
// Removes the element's map entries; images resolved to them forget the
// resolution and lose their area targets.
void TPageDepot_RemoveMapsOf(TPageDepot* depot, uintptr_t element);
void TPageDepot_TidyMaps(TPageDepot* depot);
// Gives the image's target its USEMAP listener (or renames it), marks the
// target as an image with a map in use and puts the listener in front of
// its ISMAP listener. Nil when memory runs out.
tova_pix TPageDepot_SetUsemap(TPageDepot* depot, tova_pix target, const char* name, int32_t length);
// The run of area targets directly before an image target with a map.
void TPageDepot_RemoveAreasBefore(TPageDepot* depot, tova_pix image_target);
// Image sizes for areas: natural width and height, displayed width and height.
// Makes the area targets of an image with a map in use afresh, directly
// before its target, from the image's rectangle on the page: 1 done (also
// without a map of its name), 0 out of memory.
int32_t TPageDepot_BuildMapAreas(TPageDepot* depot, tova_pix image_target, const struct TRect* image_rect,
                                 const int32_t sizes[4]);
// The map an image's target names by its USEMAP listener; nil none.
tova_pix TPageDepot_ImageMap(TPageDepot* depot, tova_pix image_target);
// The area of the map under a point of the displayed image (image
// coordinates); nil when none is, or the one hit has no link.
tova_pix TPageDepot_HitMapArea(TPageDepot* depot, tova_pix map, int32_t x, int32_t y, const int32_t sizes[4]);
