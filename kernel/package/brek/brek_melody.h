// Operator package: the shown page's background melody.
#pragma once

struct TBrowser;

// Loads the melody sound library and has pages fetch their bgsound data;
// without the library pages show as before and play nothing.
void BrekMelody_Start(TBrowser* browser);
// Starts the shown page's melody once its data is in, and stops a melody
// whose page the window no longer shows. Run after every core timer.
void BrekMelody_Step(TBrowser* browser);
// Stops the melody and lets the library go.
void BrekMelody_Stop(TBrowser* browser);
