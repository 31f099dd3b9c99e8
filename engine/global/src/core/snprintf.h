// Bounded text formatting: printf-style formatting that never writes past the
// buffer and always leaves it terminated.
#pragma once

#include <cstdarg>

// Formats into buffer with the standard bounded formatter given size - 1, so at
// most size - 2 characters of text, and then stores a zero at buffer[size - 1].
// Returns the standard formatter's result (the length the full text would have).
// A size of 0 writes nothing and is reported.
int tzSNPrintf(char* buffer, unsigned long size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same with an argument list the caller has started.
int tzVSNPrintf(char* buffer, unsigned long size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
