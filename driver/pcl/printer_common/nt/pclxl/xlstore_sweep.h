// Page files that a job left behind when its process was killed: they are
// still marked temporary, but no live process claims them, so they may be
// removed. Those of live jobs (of other processes) cannot be, and stay.
#pragma once

// Removes the dead jobs' page files from every folder the page store may
// use; answers how many. Call it before this process has a page store.
int RemoveDeadPageFiles();

// RemoveDeadPageFiles once in the life of the process.
void RemoveDeadPageFilesOnce();
