// Widget toolkit: the list's helpers shared by its entry and key halves.
#pragma once

#include "tova/libplate/plcompo_list.h"
#include "tova/libplate/plcompo.h"

namespace plcompo_list {

constexpr int32_t kForward = 1;
constexpr int32_t kBackward = 0;

using LockedList = TPLLockedExtension<TPLList>;

inline TPLList Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLList>(self); }

template <typename F>
void Edit(TPLPlate self, F change)
{
    LockedList l(self);
    if (l)
        change(*l.get());
}

inline bool IsSelectable(uint32_t flags) { return (flags & (PLLIST_ITEMFLAG_OPTGROUP_LABEL | PLLIST_ITEMFLAG_DISABLED)) == 0; }
inline int32_t HeightOf(const TPLListItem& it) { return it.fLineHeight * it.fLineNum; }
inline int32_t KeyCode(const TPLEvent* event) { return static_cast<int32_t>(event->fWords[0]); }

TPLListItem GetItem(const TPLList& l, tova_pix item);
tova_pix Nth(const TPLList& l, int32_t position);
// The entry next to an entry in the direction, nil past the end: loops walk
// by it, as counting each entry's place from an end made them quadratic.
tova_pix Step(const TPLList& l, tova_pix item, int32_t direction);
// The heights of the entries from one position through another (clipped to the list).
int32_t HeightsOf(const TPLList& l, int32_t from, int32_t through);
int32_t FirstLineOf(const TPLList& l, int32_t position);
int32_t NextStop(TPLPlate self, const TPLList& l, int32_t from, int32_t direction);
int32_t LargestTopLine(TPLPlate self);
void PointListenerAt(TPLPlate self, int32_t position);
void SetItemFlag(TPLPlate self, tova_pix item, uint32_t flag, bool on);
bool ActsOnKeys(TPLPlate self);
tova_bool KeyMove(TPLPlate self, int32_t position, tova_bool force, int32_t direction);
tova_bool PageKey(TPLPlate self, int32_t direction);

}  // namespace plcompo_list
