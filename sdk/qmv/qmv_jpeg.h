// sdk/qmv's own: the libjpeg error manager that the decoder and the host side
// share.  libjpeg reports a fatal error by calling error_exit, which must not
// return; ours jumps back to the caller's setjmp with the message kept, and
// libjpeg's warnings (damaged data it decodes anyway) print nothing.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace qmvjpeg {

struct ErrorExit {
  jpeg_error_mgr manager;   // first, so libjpeg's pointer is ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline void JumpBack(j_common_ptr info) {
  ErrorExit* error = reinterpret_cast<ErrorExit*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

inline void Quiet(j_common_ptr) {}

// Sets the manager up and returns what cinfo.err takes.
inline jpeg_error_mgr* InstallErrorExit(ErrorExit* error) {
  jpeg_error_mgr* manager = jpeg_std_error(&error->manager);
  manager->error_exit = JumpBack;
  manager->output_message = Quiet;
  error->message[0] = '\0';
  return manager;
}

}  // namespace qmvjpeg
