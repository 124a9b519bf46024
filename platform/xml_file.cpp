// Reading a document's file: only a regular file within the bound, read whole.
#include "platform/xml_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/xml_document.h"

CReadBuffer document_file_buffer() {
  return CReadBuffer(pugi::get_memory_allocation_function(),
                     pugi::get_memory_deallocation_function());
}

bool read_document_file(const char* path, CReadBuffer* text, pugi::xml_parse_result* result,
                        std::wstring* reason) {
  // Non-blocking, so that opening a FIFO without a writer returns at once.
  const CFdGuard fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    result->status = pugi::status_file_not_found;
    return false;
  }
  result->status = pugi::status_io_error;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *reason = L"Not a regular file";
    return false;
  }
  const std::wstring too_large =
      L"Larger than the " + std::to_wstring(kMaxDocumentBytes) + L" bytes a document may have";
  if (info.st_size > static_cast<off_t>(kMaxDocumentBytes)) {
    *reason = too_large;
    return false;
  }
  // Sized by what fstat reported; the file may still grow while it is read.
  switch (read_all(fd.get(), static_cast<size_t>(info.st_size), kMaxDocumentBytes, text)) {
    case ReadOutcome::kComplete:
      result->status = pugi::status_ok;
      return true;
    case ReadOutcome::kOutOfMemory:
      result->status = pugi::status_out_of_memory;
      return false;
    case ReadOutcome::kTooLarge:
      *reason = too_large;
      text->set_size(0);
      return false;
    case ReadOutcome::kFailed:
    case ReadOutcome::kStopped:  // no watch: not given
      break;
  }
  return false;
}
