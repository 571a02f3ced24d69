/*
 * Loads the page encoder library by name, binds its nine operations by ordinal into an
 * EncoderLibrary, and supplies the file callbacks that carry the encoder's writes, reads and seeks
 * to the platform file functions.
 */
#include "monitors/common/encoder_library.h"

#include "platform/files/files.h"
#include "platform/module/module.h"

namespace k460::encoder {
namespace {

bool BindAll(EncoderLibrary& l) {
  HMODULE m = l.module.get();
  // The && chain stops at the first ordinal the library lacks, and the caller then drops the whole
  // record, so no partly bound library is returned.
  return BindOrdinal(m, ORD_TiffEncodeInit, &l.TiffEncodeInit) &&
         BindOrdinal(m, ORD_TiffEncodeOut, &l.TiffEncodeOut) &&
         BindOrdinal(m, ORD_TiffEncodeFree, &l.TiffEncodeFree) &&
         BindOrdinal(m, ORD_FaxEncodeInit, &l.FaxEncodeInit) && BindOrdinal(m, ORD_FaxEncodeOut, &l.FaxEncodeOut) &&
         BindOrdinal(m, ORD_FaxEncodeFree, &l.FaxEncodeFree) && BindOrdinal(m, ORD_RotateInit, &l.RotateInit) &&
         BindOrdinal(m, ORD_RotateOut, &l.RotateOut) && BindOrdinal(m, ORD_LeftRotateOut, &l.LeftRotateOut);
}

}  // namespace

std::optional<EncoderLibrary> LoadEncoderLibrary() {
  EncoderLibrary library;
  library.module.reset(LoadLibraryW(u"qtxtoenc.dll"));
  // Returning nullopt destroys `library`, whose LibraryRelease frees the module but keeps the last
  // error of the failed load or bind.
  if (!library.module || !BindAll(library)) return std::nullopt;
  return library;
}

DWORD CALLBACK WriteFileCallback(HANDLE file, LPCVOID buffer, DWORD bytes) {
  DWORD written = 0;
  // A failed call answers zero bytes, the same as a transfer of nothing.
  return WriteFile(file, buffer, bytes, &written, nullptr) ? written : 0;
}

DWORD CALLBACK ReadFileCallback(HANDLE file, LPVOID buffer, DWORD bytes) {
  DWORD read = 0;
  return ReadFile(file, buffer, bytes, &read, nullptr) ? read : 0;
}

DWORD CALLBACK SeekFileCallback(HANDLE file, LONG distance, DWORD method) {
  return SetFilePointer(file, distance, nullptr, method);
}

}  // namespace k460::encoder
