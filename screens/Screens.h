// The system screens as the input layer and the script commands reach them: installs the
// backlog, quick save, save and load screens and the configuration dialog into the system
// hook table.
#pragma once

void InstallScreenHooks();
