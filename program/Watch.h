// Live reload for makers ("kestrune --watch"): when a loose file of the data folder changes,
// the file index is read again and the page being read is replayed, as a load of that page
// would, with the new files. Shift+R does the same by hand while watching.
#pragma once

#include <string>

// Starts watching dataFolder and puts the reload into the system hook table; false (and no
// reload) when the folder cannot be watched.
bool StartWatching(const std::string& dataFolder);
void StopWatching();
