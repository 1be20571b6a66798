// Page depot: the operations on a pane's net-document chain, which starts,
// steps, stops, restarts and ends the chain of documents parsed into one page.
#pragma once

#include "tova/libwww/netdoc/tova_netdoc.h"

// The chain holds nothing of its own once ended: its loader calls this as it goes away.
void TNetDocChain_Finalize(TNetDocChain* holder);

// Uses the chain's own record when no document is current, else one chained
// behind the current one; false when none can be had or it cannot be
// initialised (the previous current document is then current again).
tova_bool TNetDocChain_Start(TNetDocChain* holder, TContent* content, const TContentHandler* handler);
// 1 when no document is current, else the AND of the states of one slice of every
// document of the chain (each pruned after its slice); WAITING when none has
// more to do and one waits for its content's data.
uint32_t TNetDocChain_Step(TNetDocChain* holder, int32_t* io_wake);
void TNetDocChain_Stop(TNetDocChain* holder);
// Tidies and releases every record of the chain; none is current afterwards.
void TNetDocChain_End(TNetDocChain* holder);
// Releases the chained records and prepares the chain's own for a restart.
void TNetDocChain_Rewind(TNetDocChain* holder);
tova_bool TNetDocChain_Restart(TNetDocChain* holder, tova_bool keep_charset);
// The first document's parser reads by this character-set state from its next restart.
void TNetDocChain_InitParser(TNetDocChain* holder, const TCharSetState* state);
