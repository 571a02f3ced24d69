// The page store of a document printed in booklet or reverse order: it
// keeps the job's header, every logical page in a file of its own and the
// job's trailer, and at the end of the document sends them to the printer
// in the new order. A page file that cannot be made or written, or a
// replay that cannot finish, fails the store: its files are removed, the
// rest of the document is dropped and StoreError() tells why. Whatever
// ends it, no page file outlives the store.
#pragma once

#include <string>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlpagestore.h"

class BookletReverseStore final : public XlPageStore {
 public:
  // prefix: the folder and the start of every page file's name.
  explicit BookletReverseStore(std::u16string prefix);
  ~BookletReverseStore() override;
  BookletReverseStore(const BookletReverseStore&) = delete;
  BookletReverseStore& operator=(const BookletReverseStore&) = delete;

  BOOL Booklet_Reverse_StoreData(DevParams* pdevparams, DWORD command, const BYTE* pData, DWORD cbData,
                                 DWORD reserved) override;
  DWORD StoreError() const override { return dwFailure_; }

 private:
  using Block = std::vector<BYTE>;

  BOOL StartPage(const BYTE* pData, DWORD cbData);
  BOOL WriteToPage(const BYTE* pData, DWORD cbData);
  void ClosePage();
  BOOL EndDocument(const DevParams& params, const BYTE* pData, DWORD cbData);
  BOOL Replay(const DevParams& params);
  DWORD PageFileCount() const { return nextFile_ - 1; }
  // Records the reason, removes every page file; always FALSE.
  BOOL Fail(DWORD error);
  void RemovePageFiles();

  Block header_;     // UEL, PJL, the stream header, session and data source
  Block pageStart_;  // the first page's BeginPage and set-up
  DWORD nextFile_ = 1;
  std::u16string prefix_;
  HANDLE hOpenFile_ = INVALID_HANDLE_VALUE;
  Block pageEnd_;    // the first EndPage
  Block trailer_;    // CloseDataSource, EndSession, UEL
  bool framesDone_ = false;
  HANDLE hPrinter_ = nullptr;
  bool ended_ = false;
  DWORD dwFailure_ = ERROR_SUCCESS;
};
