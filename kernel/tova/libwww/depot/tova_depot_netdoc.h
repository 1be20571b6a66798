// Page depot: the operations on a pane's net-document holder, which starts,
// steps, stops, restarts and ends the chain of documents parsed into one page.
#pragma once

#include "tova/libwww/netdoc/tova_netdoc.h"

// Uses the holder's own record when no document is current, else one chained
// behind the current one; false when none can be had or it cannot be
// initialised (the previous current document is then current again).
tova_bool TPageDepot_StartNetDoc(TNetDocHolder* holder, TContent* content, const TContentHandler* handler);
// 1 when no document is current, else the AND of the states of one slice of every
// document of the chain (each pruned after its slice).
uint32_t TPageDepot_StepNetDocs(TNetDocHolder* holder, int32_t* io_wake);
void TPageDepot_StopNetDocs(TNetDocHolder* holder);
// Tidies and releases every record of the chain; none is current afterwards.
void TPageDepot_EndNetDocs(TNetDocHolder* holder);
// Releases the chained records and prepares the holder's own for a restart.
void TPageDepot_PrepareNetDocRestart(TNetDocHolder* holder);
tova_bool TPageDepot_RestartNetDoc(TNetDocHolder* holder, tova_bool keep_charset);
void TPageDepot_SetNetDocCharSet(TNetDocHolder* holder, const TCharSetState* state);
