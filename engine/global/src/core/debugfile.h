// Debug files: text and binary files the development program writes to the
// development host (decision dumps, logs).  A handle is the host's file handle,
// passed around as void*.
#pragma once

// ---- debug files ------------------------------------------------------------------------

// Opens path on the host: emptied for writing, or, for a text file with append,
// added to at its end.  Null when the host refuses the file (reported).
void* tzOpenFileDebug(const char* path, bool binary, bool append);

// Writes text exactly as given (no line end is added); flushes when flush is set.
// A null handle is refused and reported.
void tzWriteLineDebug(void* handle, const char* text, bool flush);

// Makes everything written so far reach the host file.
void tzFlushFileDebug(void* handle);

// Closes the file; the handle is no longer valid afterwards.
void tzCloseFileDebug(void* handle);
