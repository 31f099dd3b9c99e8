// The host command listener: the message format, the tools both programs
// keep, and the choice of transport.
#include "engine/lunabox/src/com/comlistener.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/lunabox/src/com/comlistener_internal.h"
#include "sdk/os/os.h"

// Turns host bytes into tool calls and replies. A transport collects one whole request and passes
// it to HandleRequest, which finds the tool by id, runs it on a zero-padded copy of the payload
// and builds the reply for the transport to send. CreateComListener picks the transport from the
// console type, and Destroy deletes it and clears g_pComListener.
ComListener* g_pComListener = nullptr;

namespace {

std::uint32_t ReadBig32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Replies are little-endian although requests are big-endian, so this does not mirror ReadBig32:
// 22 goes out as 16 00 00 00 in hex.
void PutLittle32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// ---- tools ------------------------------------------------------------------------------

std::uint32_t echoCallback(unsigned long payloadLength, char* payload, char* reply) {
  // A request of at most 256 bytes leaves 249 for the payload, so one that came through
  // HandleRequest is echoed whole; the clamp covers direct calls.
  const std::uint32_t length =
      payloadLength > COM_MAX_REPLY_BYTES ? COM_MAX_REPLY_BYTES : static_cast<std::uint32_t>(payloadLength);
  std::memcpy(reply, payload, length);
  return length;
}

std::uint32_t ReloaderCallback(unsigned long payloadLength, char* payload, char* reply) {
  // The comparison reads up to a zero byte and ignores payloadLength, so it relies on the zeros
  // HandleRequest puts after the payload.
  if (strcasecmp(payload, "Link Test") == 0) tDebugPrintManager::Print(DC_MISC, "Link Test hit\n");
  return 0;
}

// ---- the request assembler ------------------------------------------------------------------

void ComRequestAssembler::Commit(std::uint32_t count) {
  const std::uint32_t space = SpaceLeft();
  // The clamp keeps m_byte_count at 256 or below; beyond that the unsigned SpaceLeft would wrap to
  // a huge number.
  m_byte_count += count > space ? space : count;
}

std::uint32_t ComRequestAssembler::Append(const void* data, std::uint32_t size) {
  const std::uint32_t taken = size > SpaceLeft() ? SpaceLeft() : size;
  if (taken > 0) std::memcpy(WriteArea(), data, taken);
  m_byte_count += taken;
  return taken;
}

std::uint32_t ComRequestAssembler::DeclaredSize() const {
  return m_byte_count >= 4 ? ReadBig32(m_buffer) : 0;
}

ComRequestAssembler::Result ComRequestAssembler::Check() const {
  if (m_byte_count < 4) return COM_NEED_MORE;
  const std::uint32_t size = DeclaredSize();
  // Judged as soon as four bytes are held, before the payload arrives: a size above 256 could
  // never be completed in the buffer, and one below 7 could not cover its own header.
  if (size < COM_HEADER_BYTES || size > COM_MAX_MESSAGE_BYTES) return COM_BAD_SIZE;
  return m_byte_count >= size ? COM_COMPLETE : COM_NEED_MORE;
}

std::uint32_t ComRequestAssembler::TakeRequest(std::uint8_t* request) {
  if (Check() != COM_COMPLETE) return 0;
  const std::uint32_t size = DeclaredSize();
  std::memcpy(request, m_buffer, size);
  // With 20 bytes held and a request of 7, the other 13 move to the front; source and destination
  // overlap, hence memmove.
  std::memmove(m_buffer, m_buffer + size, m_byte_count - size);
  m_byte_count -= size;
  return size;
}

// ---- the listener ------------------------------------------------------------------------

void ComListener::Destroy() {
  ComListener* listener = g_pComListener;
  g_pComListener = nullptr;
  delete listener;
}

bool ComListener::registerTool(unsigned short id, ComToolHandler handler) {
  toolHandlerTable.emplace(id, handler);
  return true;
}

std::uint32_t ComListener::HandleRequest(const std::uint8_t* request, std::uint32_t size, std::uint8_t* reply) {
  if (size < COM_HEADER_BYTES || size > COM_MAX_MESSAGE_BYTES) return 0;
  const bool wantsReply = request[4] != 0;
  tag = static_cast<std::uint16_t>((request[5] << 8) | request[6]);
  const std::uint32_t payloadLength = size - COM_HEADER_BYTES;
  // The payload is followed by zero bytes, so a tool may read it as text.
  std::memset(m_dataBuffer, 0, sizeof(m_dataBuffer));
  // At most 249 bytes land in the 256-byte buffer, so at least 7 zero bytes end the text.
  std::memcpy(m_dataBuffer, request + COM_HEADER_BYTES, payloadLength);

  std::uint32_t replyLength = 0;
  const auto found = toolHandlerTable.find(tag);
  if (found != toolHandlerTable.end()) {
    // Cleared so that a tool that returns more than it wrote sends zeros, not bytes of an earlier
    // reply.
    std::memset(m_replyArea, 0, sizeof(m_replyArea));
    std::uint32_t written = found->second(payloadLength, m_dataBuffer, m_replyArea);
    if (written > COM_MAX_REPLY_BYTES) {
      OSReport("ComListener: tool %u replied %u bytes; the first %u are sent\n", static_cast<unsigned>(tag),
               static_cast<unsigned>(written), static_cast<unsigned>(COM_MAX_REPLY_BYTES));
      written = COM_MAX_REPLY_BYTES;
    }
    // The tool has already run; without the reply flag only its answer is dropped.
    if (!wantsReply) return 0;
    std::memcpy(reply + COM_HEADER_BYTES, m_replyArea, written);
    replyLength = written + COM_HEADER_BYTES;
  } else {
    if (!wantsReply) return 0;
    // 22 - 7 = 15, the text without its terminating zero.
    const std::uint32_t textLength = COM_UNKNOWN_TOOL_BYTES - COM_HEADER_BYTES;
    std::memcpy(reply + COM_HEADER_BYTES, COM_UNKNOWN_TOOL_TEXT, textLength);
    replyLength = COM_UNKNOWN_TOOL_BYTES;
  }
  PutLittle32(reply, replyLength);
  reply[4] = 0;
  // Id 0x0102 arrives as 01 02 and leaves as 02 01.
  reply[5] = static_cast<std::uint8_t>(tag & 0xFFu);
  reply[6] = static_cast<std::uint8_t>(tag >> 8);
  return replyLength;
}

// ---- creation --------------------------------------------------------------------------------

void ComParseAddress(const char* text, char* address, std::size_t addressBytes, std::uint16_t* port) {
  std::snprintf(address, addressBytes, "%s", COM_DEFAULT_ADDRESS);
  if (text == nullptr || text[0] == '\0') return;
  const char* colon = std::strchr(text, ':');
  const std::size_t length = colon != nullptr ? static_cast<std::size_t>(colon - text) : std::strlen(text);
  // An empty host part, as in ":7000", or one too long for the buffer leaves the default address
  // in place, and the port is still read.
  if (length > 0 && length < addressBytes) {
    std::memcpy(address, text, length);
    address[length] = '\0';
  }
  if (colon != nullptr) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(colon + 1, &end, 10);
    // The number must run to the end of the text and fit 16 bits: "7000" is taken, while "", "70x"
    // and "70000" keep the port the caller passed in.
    if (end != colon + 1 && *end == '\0' && value <= 0xFFFFu) *port = static_cast<std::uint16_t>(value);
    else OSReport("ComListener: port \"%s\" refused; %u is used\n", colon + 1, static_cast<unsigned>(*port));
  }
}

void CreateComListener() {
  if (g_pComListener != nullptr) return;
  ComListener* listener = nullptr;
  if ((OSGetConsoleType() & OS_CONSOLE_HDEV) != 0) {
    char address[64];
    std::uint16_t port = COM_TCP_PORT;
    Config& config = Config::Global();
    const char* setting = config.Exists(COM_ADDRESS_KEY) ? config.Get<const char*>(COM_ADDRESS_KEY, "") : "";
    ComParseAddress(setting, address, sizeof(address), &port);
    listener = new LBComListener(address, port);
  } else {
#if TZ_RELEASE
    listener = NewHostLinkComListener();
#else
    OSReport("ComListener: no host link in this program; no listener\n");
#endif
  }
  g_pComListener = listener;
}
