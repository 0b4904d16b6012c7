// What the sound libraries print on their own while a device is looked for (OpenAL Soft's
// "(EE)" lines, ALSA's "cannot find card" lines) would bury the game's one clear line about
// sound. OpenAL Soft is told to log nothing unless ALSOFT_LOGLEVEL asks otherwise, and ALSA's
// messages are caught by an error handler and handed to the game's log as details.
#pragma once

#include <string>
#include <vector>

namespace plat::openal {

// Before the first OpenAL call. Safe to call more than once, from any thread.
void quietSoundLibraries();
// The ALSA messages caught since the last call, oldest first (at most the latest 64).
std::vector<std::string> takeSoundChatter();

}  // namespace plat::openal
