// What the listener's files share among themselves.
#pragma once

#include <cstddef>
#include <cstdint>

class ComListener;

// Reads an address setting, "A.B.C.D" or "A.B.C.D:port", into address (the
// default address when the text is empty) and port (kept when none is given
// or the one given is refused, reported).
void ComParseAddress(const char* text, char* address, std::size_t addressBytes, std::uint16_t* port);

// The release program's transport over the host link (comlistener_release.cpp).
ComListener* NewHostLinkComListener();
