// The temporary files of a job as the shared page machinery makes them: each
// monitor says where they go (its temporary folder), the machinery makes,
// fills, reads back and deletes them. A file is deleted when its owner lets
// it go, unless it is kept (the debug trace keeps them).
#pragma once

#include <string>

#include "platform/base/base.h"

namespace k460::monitor {

// Where a port monitor makes the temporary files of its jobs.
class ScratchFolder {
 public:
  virtual ~ScratchFolder() = default;
  // A new empty file "<prefix>XXXX.tmp" (with `extension`, ending in that
  // instead), open for reading and writing. False with the last error set.
  virtual bool Create(const char16_t* prefix, const char16_t* extension, HANDLE* handle, std::u16string* name) = 0;
};

class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile() { Discard(); }
  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&& other) noexcept;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // False with the last error set.
  bool Create(ScratchFolder& folder, const char16_t* prefix, const char16_t* extension = nullptr);

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  const std::u16string& name() const { return name_; }

  // All of `count` bytes, or false (a short write is ERROR_WRITE_FAULT).
  bool Append(const void* bytes, DWORD count);
  // Exactly `count` bytes, or false (a short read is ERROR_HANDLE_EOF).
  bool ReadExactly(void* bytes, DWORD count);
  bool Rewind();

  // Closes the file and keeps it under its name.
  void Close();
  // Closes and deletes it, unless it was kept.
  void Discard();
  // From now on Discard leaves the file where it is.
  void Keep() { keep_ = true; }
  // Closes the file and hands its name on: the file is the caller's now.
  std::u16string Release();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::u16string name_;
  bool keep_ = false;
};

}  // namespace k460::monitor
