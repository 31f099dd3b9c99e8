// Debug files on the development host.
#include "engine/global/src/core/debugfile.h"

#include <cstring>

#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"

namespace {

HostIOFile* AsHostFile(void* handle) { return static_cast<HostIOFile*>(handle); }

}  // namespace

void* tzOpenFileDebug(const char* path, bool binary, bool append) {
  // The console opened with "wb", "awt" or "wt"; text and binary files are the
  // same bytes on this host, so only appending differs.
  const HostIOMode mode = (!binary && append) ? HOSTIO_APPEND : HOSTIO_WRITE;
  HostIOFile* file = HostIOOpen(path, mode);
  if (file == nullptr) OSReport("tzOpenFileDebug: could not open \"%s\" on the host\n", path ? path : "(null)");
  return file;
}

void tzWriteLineDebug(void* handle, const char* text, bool flush) {
  if (handle == nullptr) {
    OSReport("tzWriteLineDebug: refused to write to a null file handle\n");
    return;
  }
  if (text == nullptr) {
    OSReport("tzWriteLineDebug: refused to write a null text\n");
    return;
  }
  HostIOWrite(AsHostFile(handle), text, std::strlen(text));
  if (flush) tzFlushFileDebug(handle);
}

void tzFlushFileDebug(void* handle) {
  if (handle == nullptr) {
    OSReport("tzFlushFileDebug: refused a null file handle\n");
    return;
  }
  // Host writes are not buffered on our side: each one has reached the file
  // when HostIOWrite returns, so there is nothing to push.
}

void tzCloseFileDebug(void* handle) {
  if (handle == nullptr) {
    OSReport("tzCloseFileDebug: refused a null file handle\n");
    return;
  }
  HostIOClose(AsHostFile(handle));
}
