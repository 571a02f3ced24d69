/*
 * Owns one temporary file made by a ScratchFolder: its handle, its name and whether it is kept.
 * Create discards any file held before; the destructor, move assignment and Discard close the
 * handle and delete the file unless Keep was called, while Release hands the name on so this
 * object never deletes it. Moves empty the source, so only one object can delete a given file.
 */
#include "monitors/common/scratch_file.h"

#include <utility>

#include "platform/files/files.h"

namespace k460::monitor {

// The source keeps its keep_ flag but has no name, so its Discard deletes nothing.
ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)),
      name_(std::exchange(other.name_, std::u16string())),
      keep_(other.keep_) {}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  if (this != &other) {
    // The file this object held is closed and deleted (unless kept) before the other's is taken
    // over.
    Discard();
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    name_ = std::exchange(other.name_, std::u16string());
    keep_ = other.keep_;
  }
  return *this;
}

bool ScratchFile::Create(ScratchFolder& folder, const char16_t* prefix, const char16_t* extension) {
  Discard();
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::u16string name;
  // On failure the object stays empty, since the earlier file was already discarded.
  if (!folder.Create(prefix, extension, &handle, &name)) return false;
  handle_ = handle;
  name_ = std::move(name);
  keep_ = false;
  return true;
}

bool ScratchFile::Append(const void* bytes, DWORD count) {
  DWORD written = 0;
  if (!WriteFile(handle_, bytes, count, &written, nullptr)) return false;
  if (written != count) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

bool ScratchFile::ReadExactly(void* bytes, DWORD count) {
  DWORD read = 0;
  if (!ReadFile(handle_, bytes, count, &read, nullptr)) return false;
  if (read != count) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  return true;
}

bool ScratchFile::Rewind() { return SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER; }

void ScratchFile::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

void ScratchFile::Discard() {
  Close();
  if (!name_.empty() && !keep_) DeleteFileW(name_.c_str());
  name_.clear();
  keep_ = false;
}

std::u16string ScratchFile::Release() {
  Close();
  // The flag is reset because the object no longer names any file.
  keep_ = false;
  return std::exchange(name_, std::u16string());
}

}  // namespace k460::monitor
