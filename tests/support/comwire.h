// The host command listener's wire format as a host tool writes and reads
// it: a request's header is big-endian (size of the whole message, reply
// flag, tool id), a reply's little-endian (size, a zero byte, tool id).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/lunabox/src/com/comlistener.h"

namespace comwire {

using Bytes = std::vector<std::uint8_t>;

// A request in the host's byte order; size, when not negative, is declared
// instead of the message's own size.
inline Bytes Request(std::uint16_t tool, bool wantsReply, const std::string& payload, std::int64_t size = -1) {
  const std::uint32_t declared =
      size >= 0 ? static_cast<std::uint32_t>(size) : static_cast<std::uint32_t>(payload.size() + COM_HEADER_BYTES);
  Bytes bytes = {static_cast<std::uint8_t>(declared >> 24), static_cast<std::uint8_t>(declared >> 16),
                 static_cast<std::uint8_t>(declared >> 8),  static_cast<std::uint8_t>(declared),
                 static_cast<std::uint8_t>(wantsReply ? 1 : 0), static_cast<std::uint8_t>(tool >> 8),
                 static_cast<std::uint8_t>(tool)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// A reply as the console sends it.
inline Bytes Reply(std::uint16_t tool, const std::string& body) {
  const std::uint32_t size = static_cast<std::uint32_t>(body.size() + COM_HEADER_BYTES);
  Bytes bytes = {static_cast<std::uint8_t>(size),       static_cast<std::uint8_t>(size >> 8),
                 static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24), 0,
                 static_cast<std::uint8_t>(tool),       static_cast<std::uint8_t>(tool >> 8)};
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

}  // namespace comwire
