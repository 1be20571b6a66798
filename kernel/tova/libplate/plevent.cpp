// Widget toolkit: plate events and their dispatch, listener queries, and the cursor component.
#include "tova/libplate/plevent.h"

#include <cstring>

#include "tova/libplate/plcontext.h"
#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libplate/plskin.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Builds plate events, hands them to the event procedures of a plate's class, answers queries
// about a window's focus, capture and hit plate, and implements the cursor component. An event is
// a kind, a target and six words whose meaning depends on the kind, and the kind also indexes the
// class's procedure table. Dispatching goes to the event's own target and may repaint it, while
// sending goes to a plate the caller names and does neither. The queries first resolve a listener
// to its window context and give nil when there is none. The cursor keeps its shape in the plate's
// extension and draws it with a skin chosen by that shape.
void Init(TPLEvent* e, int32_t kind, TPLPlate target, intptr_t w0, intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4,
          intptr_t w5)
{
    std::memset(e, 0, sizeof(*e));
    e->fKind = kind;
    e->fTarget = target;
    e->fWords[0] = w0;
    e->fWords[1] = w1;
    e->fWords[2] = w2;
    e->fWords[3] = w3;
    e->fWords[4] = w4;
    e->fWords[5] = w5;
}

}  // namespace

// Key events use words 0 to 3 for key, character, modifiers and data; the release form has the
// same layout, so one handler can read both.
void TPLEvent_InitKey(TPLEvent* e, TPLPlate target, int32_t key, int32_t character, int32_t modifiers, intptr_t data)
{
    Init(e, PLATE_EVENT_KEYPRESS, target, key, character, modifiers, data, 0, 0);
}

void TPLEvent_InitKeyRelease(TPLEvent* e, TPLPlate target, int32_t key, int32_t character, int32_t modifiers,
                             intptr_t data)
{
    Init(e, PLATE_EVENT_KEYRELEASE, target, key, character, modifiers, data, 0, 0);
}

// Keeps the slots of the button events: position in words 0 and 1, data1 in word 3 and data2 in
// word 5. Words 2 and 4 stay zero.
void TPLEvent_InitMouseMove(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t data1, intptr_t data2)
{
    Init(e, PLATE_EVENT_MOUSEMOVE, target, x, y, 0, data1, 0, data2);
}

void TPLEvent_InitMouseDrag(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t word, intptr_t data)
{
    Init(e, PLATE_EVENT_MOUSEDRAG, target, x, y, 0, word, 0, data);
}

// Fills all six words, with data last in word 5, where the move and drag events also put their
// last argument.
void TPLEvent_InitMouseDown(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2,
                            intptr_t w3, intptr_t data)
{
    Init(e, PLATE_EVENT_MOUSEDOWN, target, x, y, w1, w2, w3, data);
}

void TPLEvent_InitMouseUp(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2, intptr_t w3,
                          intptr_t data)
{
    Init(e, PLATE_EVENT_MOUSEUP, target, x, y, w1, w2, w3, data);
}

// Here the data words alternate with the plain ones: data1 lands in word 3 and data2 in word 5, as
// in TPLEvent_InitHostKind9.
void TPLEvent_InitHostKind6(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t data1,
                            intptr_t w2, intptr_t data2)
{
    Init(e, PLATE_EVENT_HOSTKIND6, target, x, y, w1, data1, w2, data2);
}

void TPLEvent_InitEnter(TPLEvent* e, TPLPlate target) { Init(e, PLATE_EVENT_ENTER, target, 0, 0, 0, 0, 0, 0); }
void TPLEvent_InitLeave(TPLEvent* e, TPLPlate target) { Init(e, PLATE_EVENT_LEAVE, target, 0, 0, 0, 0, 0, 0); }

// Has one plain word fewer than TPLEvent_InitHostKind7, so word 4 is zero and data still lands in
// word 5.
void TPLEvent_InitHostKind8(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2,
                            intptr_t data)
{
    Init(e, PLATE_EVENT_HOSTKIND8, target, x, y, w1, w2, 0, data);
}

void TPLEvent_InitHostKind9(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t data1,
                            intptr_t w2, intptr_t data2)
{
    Init(e, PLATE_EVENT_HOSTKIND9, target, x, y, w1, data1, w2, data2);
}

void TPLEvent_InitHostKind7(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2,
                            intptr_t w3, intptr_t data)
{
    Init(e, PLATE_EVENT_HOSTKIND7, target, x, y, w1, w2, w3, data);
}

void TPLEvent_InitValue(TPLEvent* e, TPLPlate target, intptr_t value)
{
    Init(e, PLATE_EVENT_VALUE, target, value, 0, 0, 0, 0, 0);
}

void TPLEvent_InitRect(TPLEvent* e, TPLPlate target, intptr_t value, const TRect* rect)
{
    Init(e, PLATE_EVENT_RECT, target, value, 0, 0, 0, 0, 0);
    // Without a rectangle, fRect keeps the zeros that Init wrote.
    if (rect)
        e->fRect = *rect;
}

void TPLEvent_Copy(TPLEvent* destination, const TPLEvent* source) { *destination = *source; }

// Runs the target's handler and returns its answer; a dead target or a kind outside the table
// counts as not handled.
tova_bool TPLEvent_Dispatch(TPLEvent* e)
{
    TPLClass* cls = TPLPlate_GetClass(e->fTarget);
    // The range test must precede the table access below. The slot itself is called untested, so a
    // class needs a procedure for every kind.
    if (!cls || e->fKind < 0 || e->fKind >= PLATE_EVENT_NUM)
        return tova_false;
    const tova_bool handled = cls->fProcs.fEventProc[e->fKind](e->fTarget, e);
    // A handler may have deleted its plate; only a live target's pane repaints.
    if (handled && e->fKind != PLATE_EVENT_ENTER && e->fKind != PLATE_EVENT_LEAVE && TPLPlate_GetClass(e->fTarget))
        TPLPlate_Update(e->fTarget);
    return handled;
}

// The handler receives the given plate while fTarget stays as it was, so the two can differ. The
// handler's answer is dropped and no update is requested.
void TPLEvent_Send(TPLEvent* e, TPLPlate plate)
{
    TPLClass* cls = TPLPlate_GetClass(plate);
    if (cls && e->fKind >= 0 && e->fKind < PLATE_EVENT_NUM)
        (void)cls->fProcs.fEventProc[e->fKind](plate, e);
}

// ---- Queries on a listener --------------------------------------------------------------------------

TPL* TPLEvent_GetLayer(const TAWSEventListener* listener)
{
    // A null listener is reported in the same way as one of a wrong kind, and both yield null,
    // which the queries below turn into nil.
    if (!listener || listener->fType < TOVA_AWSEVL_TYPE_WINDOW || listener->fType > TOVA_AWSEVL_TYPE_EMBEDWINDOW) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "listener kind outside 0 to 3");
        return nullptr;
    }
    return TPWS_ContextOfListener(listener);
}

TPLPlate TPLEvent_GetFocusedComponent(const TAWSEventListener* listener)
{
    TPL* pl = TPLEvent_GetLayer(listener);
    return pl ? pl->fFocusedCompo : kPLPlate_Nil;
}

TPLPlate TPLEvent_GetFocusedPane(const TAWSEventListener* listener)
{
    TPL* pl = TPLEvent_GetLayer(listener);
    return pl ? pl->fFocusedPane : kPLPlate_Nil;
}

TPLPlate TPLEvent_GetCapturing(const TAWSEventListener* listener)
{
    TPL* pl = TPLEvent_GetLayer(listener);
    return pl ? pl->fCapturing : kPLPlate_Nil;
}

// Picks the pane where the search starts, then lets TPLPane_HitTest find the plate. The
// coordinates are passed on unchanged.
TPLPlate TPLEvent_HitTest(const TAWSEventListener* listener, int32_t x, int32_t y)
{
    TPL* pl = TPLEvent_GetLayer(listener);
    if (!pl)
        return kPLPlate_Nil;
    TPLPlate start = kPLPlate_Nil;
    // A window listener starts at the root pane, other kinds at the plate of their own browser
    // pane; a listener without such a pane leaves the start nil.
    if (listener->fType == TOVA_AWSEVL_TYPE_WINDOW)
        start = pl->fRootPane;
    else if (TBrowserPane* pane = TAWSEventListener_Pane(listener))
        start = TBrowserPane_Plate(pane);
    // Comes last because a selected pane overrides either choice, which confines the search to
    // that pane.
    if (pl->fSelectedPane)
        start = pl->fSelectedPane;
    return start ? TPLPane_HitTest(start, x, y) : kPLPlate_Nil;
}

// ---- Cursor ---------------------------------------------------------------------------------------------------

namespace {

// Takes the caller's lock so that the returned pointer is used while the plate is still locked; do
// not keep it beyond that scope.
int32_t* ShapeOf(TPLPlate self, TPLLockedPlate& lock)
{
    (void)self;
    return lock.Ext<int32_t>();
}

tova_bool CursorCreate(TPLPlate self)
{
    {
        // The inner block ends the lock before the procedure returns.
        TPLLockedPlate p(self);
        p->fBounds = TRect{0, 0, 20, 20};
        *ShapeOf(self, p) = 0;
    }
    return tova_true;
}

void CursorDraw(TPLPlate self, void* dc, TPLPlate)
{
    const int32_t shape = TPLCursor_GetShape(self);
    if (shape == kPLCursor_NoCursor)
        return;
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    // The height takes part in the choice of skin, so the bounds must be read first. If no skin is
    // found, nothing is drawn.
    TPLSkin* skin = TPLToolkit_GetSkin(toolkit, TPLPlate_GetClass(self), 0, shape, bounds.fHeight);
    if (skin)
        PLPlate_DrawSkin(self, dc, skin, &bounds);
}

}  // namespace

tova_bool TPLCursor_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = CursorCreate;
    procs.fDrawProc = CursorDraw;
    // The first field is the extension size and must match the int32_t that ShapeOf reads; storing
    // more per cursor means changing both.
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(int32_t)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_CURSOR,
                               tova_false, tova_false};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}

// Only stores the number, without checking it or asking for a repaint. CursorDraw and
// TPLCursor_GetHotSpot read it afresh on each call, so no skin has to be dropped here.
void TPLCursor_SetShape(TPLPlate cursor, int32_t shape)
{
    TOVA_ASSERT(TPLPlate_IsClassId(cursor, PLATE_CLASSID_CURSOR));
    TPLLockedPlate p(cursor);
    if (int32_t* s = ShapeOf(cursor, p))
        *s = shape;
}

int32_t TPLCursor_GetShape(TPLPlate cursor)
{
    TOVA_ASSERT(TPLPlate_IsClassId(cursor, PLATE_CLASSID_CURSOR));
    TPLLockedPlate p(cursor);
    const int32_t* s = ShapeOf(cursor, p);
    // A plate without an extension reads as shape 0, the value CursorCreate also starts with.
    return s ? *s : 0;
}

// Reads the hot spot from the user data of the skin for the current shape, as two 32-bit integers,
// x then y. Both outputs are set to -1 before the lookup, so a skin without user data returns
// false and leaves -1, -1.
tova_bool TPLCursor_GetHotSpot(TPLPlate cursor, int32_t* outX, int32_t* outY)
{
    TOVA_ASSERT(outX);
    TOVA_ASSERT(outY);
    if (!outX || !outY)
        return tova_false;
    *outX = -1;
    *outY = -1;
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(cursor);
    // Passes 0 where CursorDraw passes the height of the bounds, so the lookup does not depend on
    // the cursor's size.
    TPLSkin* skin = TPLToolkit_GetSkin(toolkit, TPLPlate_GetClass(cursor), 0, TPLCursor_GetShape(cursor), 0);
    const auto* hot = static_cast<const int32_t*>(TPLSkin_GetUserData(skin));
    if (!hot)
        return tova_false;
    *outX = hot[0];
    *outY = hot[1];
    return tova_true;
}
