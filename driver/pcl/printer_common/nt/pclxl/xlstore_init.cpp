// Creating and releasing the page store of a booklet or reverse-order
// document.
#include "driver/pcl/printer_common/nt/pclxl/xlstore_init.h"

#include <memory>
#include <new>
#include <utility>

#include "driver/pcl/printer_common/nt/pclxl/xlstore.h"
#include "driver/pcl/printer_common/nt/pclxl/xlstore_folder.h"
#include "driver/pcl/printer_common/nt/pclxl/xlstore_sweep.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

BOOL InitBooklet_Reverseprint(DevParams* pdevparams) {
  if (!pdevparams) return FALSE;
  // The first store of the process: no page file of this process exists
  // yet, so every one left marked temporary is a dead job's.
  RemoveDeadPageFilesOnce();
  std::u16string folder = ChoosePageStoreFolder();
  if (folder.empty()) {
    XlTrace("No folder for the page files in InitBooklet_Reverseprint\n");
    return FALSE;
  }
  std::unique_ptr<XlPageStore> store(new (std::nothrow) BookletReverseStore(NewPageFilePrefix(folder)));
  if (!store) {
    XlTrace("MEMALLOC failed in InitBooklet_Reverseprint\n");
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  pdevparams->pPageStore = store.get();
  pdevparams->pBooklet_Reverse_Info = store.release();
  return TRUE;
}

void FreeBooklet_Reverseprint(DevParams* pdevparams) {
  if (!pdevparams || !pdevparams->pBooklet_Reverse_Info) return;
  std::unique_ptr<XlPageStore> released(std::exchange(pdevparams->pBooklet_Reverse_Info, nullptr));
  pdevparams->pPageStore = nullptr;
}

DWORD PageStoreError(const DevParams* pdevparams) {
  if (!pdevparams || !pdevparams->pPageStore) return ERROR_SUCCESS;
  return pdevparams->pPageStore->StoreError();
}
