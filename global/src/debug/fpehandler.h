// The floating-point exception handler: a debugging aid that reports each
// division by zero on the report channel and lets the program go on.
//
// main installs it when "enableFloatingPointExceptions" is set; the developer
// tweaker offers it as the button "Install Floating Point Exception Handler".
#pragma once

#include "engine/global/src/core/types.h"
#include "sdk/os/os_fpe.h"

// ---- constants ------------------------------------------------------------------

// The enable mask the game sets (console status-register layout): the invalid
// operation summary and its causes, and the zero-divide enable.  The platform
// takes only the enable field from it, so division by zero is the one
// condition that traps.
constexpr u32 FPE_ENABLE_MASK = 0x21F80210u;

// ---- installation and handling ---------------------------------------------------

// Call once at start-up, after the report channel works: sets the enable mask
// and registers FloatingPointErrorHandler.  Calling again changes nothing.
void InstallFloatingPointExceptionHandler();

// The platform calls this on the faulting thread with its saved context:
// reports each condition present and returns into the interrupted code, which
// goes on after the faulting instruction.
void FloatingPointErrorHandler(OSError error, OSContext* context, u32 dsisr, u32 dar);
