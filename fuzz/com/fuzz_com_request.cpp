// Fuzz target: the host command listener's request assembler and the
// request handling behind it, over a byte stream cut into pieces.  The
// first byte gives the piece length (1 to 256), as TCP may deliver any
// split.  Every reply is a well-formed header of at most 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/lunabox/src/com/comlistener.h"

namespace {

std::uint32_t FillTool(unsigned long length, char* payload, char* reply) {
  // Replies as many bytes as the payload's first byte says (cut to 249).
  const std::uint32_t count = length > 0 ? static_cast<std::uint8_t>(payload[0]) : 0;
  std::memset(reply, 'r', count);
  return count;
}

class FuzzListener : public ComListener {
public:
  FuzzListener() {
    registerTool(COM_TOOL_ECHO, echoCallback);
    registerTool(COM_TOOL_RELOAD, ReloaderCallback);
    registerTool(1, FillTool);
  }
  void Update(float) override {}
};

void CheckReply(const std::uint8_t* request, std::uint32_t size, const std::uint8_t* reply, std::uint32_t length) {
  if (length == 0) return;
  if (request[4] == 0) std::abort();   // no reply was asked for
  if (length < COM_HEADER_BYTES || length > COM_MAX_MESSAGE_BYTES) std::abort();
  const std::uint32_t declared = reply[0] | (reply[1] << 8) | (reply[2] << 16) | (static_cast<std::uint32_t>(reply[3]) << 24);
  if (declared != length || reply[4] != 0 || reply[5] != request[6] || reply[6] != request[5]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static FuzzListener s_Listener;
  const std::uint32_t piece = static_cast<std::uint32_t>(data[0]) + 1;
  ComRequestAssembler assembler;
  std::size_t at = 1;
  while (at < size) {
    const std::size_t left = size - at;
    const std::uint32_t want = static_cast<std::uint32_t>(left < piece ? left : piece);
    const std::uint32_t taken = assembler.Append(data + at, want);
    at += taken;
    for (;;) {
      const ComRequestAssembler::Result result = assembler.Check();
      if (result == ComRequestAssembler::COM_BAD_SIZE) return 0;   // the connection would close
      if (result != ComRequestAssembler::COM_COMPLETE) break;
      std::uint8_t request[COM_MAX_MESSAGE_BYTES];
      const std::uint32_t length = assembler.TakeRequest(request);
      if (length < COM_HEADER_BYTES || length > COM_MAX_MESSAGE_BYTES) std::abort();
      std::uint8_t reply[COM_MAX_MESSAGE_BYTES];
      CheckReply(request, length, reply, s_Listener.HandleRequest(request, length, reply));
    }
    if (taken == 0 && assembler.SpaceLeft() == 0) std::abort();   // a full buffer always holds a request
  }
  return 0;
}
