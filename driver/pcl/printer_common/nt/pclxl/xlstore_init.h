// Creating and releasing the page store of a document printed in booklet or
// reverse order. The store lives in the sink parameters of the stream:
// pBooklet_Reverse_Info owns it, pPageStore is where flushes go. These two
// functions are its one creation and its one release; the store replays the
// document at BOOKLET_REVERSE_END_DOC and is released with the stream.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xlstream.h"

// Gives the sink parameters a new, empty page store, its page files in the
// first usable temporary folder. FALSE when it cannot be made. The first
// call of a process also removes the page files of jobs whose process died.
BOOL InitBooklet_Reverseprint(DevParams* pdevparams);
// Releases the store and every page file it still has (also of a document
// that never reached its end). Safe when there is none.
void FreeBooklet_Reverseprint(DevParams* pdevparams);

// Why the store lost the document (a page file that could not be made,
// written or sent, a replay the spooler refused); ERROR_SUCCESS while it is
// sound or when there is none.
DWORD PageStoreError(const DevParams* pdevparams);
