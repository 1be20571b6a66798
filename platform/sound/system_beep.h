// The desktop's system sounds: a short tone the sound output plays, as the
// desktop gives its information and warning sounds.
#pragma once

namespace plat {

// Plays the tone of the kind unless one still plays; false when no sound
// output can be made (the desktop then stays silent). The output is opened
// at the first sound and kept.
bool SystemBeep(bool warning);
// Whether a tone still plays.
bool SystemBeepPlaying();
// Closes the output the sounds opened (a sound after it opens it again).
void SystemBeepClose();

}  // namespace plat
