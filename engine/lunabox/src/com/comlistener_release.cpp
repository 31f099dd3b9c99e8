// The listener's host-link transport (the release program): requests and
// replies as whole 256-byte blocks on channel 3 of the host link.
#include <cstdlib>
#include <cstring>

#include "engine/lunabox/src/com/comlistener.h"
#include "engine/lunabox/src/com/comlistener_internal.h"
#include "sdk/hostlink/hostlink.h"
#include "sdk/os/os.h"

namespace {

// Serves host commands over a polled host-link channel. Static callbacks store the latest event in
// the object that s_pHostLinkListener points to; Update reads the connection state and lets Serve
// act on both: open the channel, issue a read, answer a block that has arrived, or close. Requests
// and replies use two separate aligned blocks, and Update does nothing unless both were allocated.
constexpr std::size_t kBlockAlignment = 32;

class LBGComListener;
LBGComListener* s_pHostLinkListener = nullptr;

class LBGComListener : public ComListener {
public:
  LBGComListener() {
    m_buffer = static_cast<std::uint8_t*>(std::aligned_alloc(kBlockAlignment, HL_BLOCK_BYTES));
    m_returnBuffer = static_cast<std::uint8_t*>(std::aligned_alloc(kBlockAlignment, HL_BLOCK_BYTES));
    if (m_buffer != nullptr) std::memset(m_buffer, 0, HL_BLOCK_BYTES);
    if (m_returnBuffer != nullptr) std::memset(m_returnBuffer, 0, HL_BLOCK_BYTES);
    registerTool(COM_TOOL_ECHO, echoCallback);
    std::int32_t device = 0;
    if (HLEnumDevices(&device)) m_device = device;
    m_initialised = HLInit(m_device, systemCallbackFunc);
    // The callbacks receive no object pointer, so they find the listener here; an event reported
    // while HLInit runs does not reach this object.
    s_pHostLinkListener = this;
  }

  ~LBGComListener() override {
    // Cleared only if it still names this object, so deleting an older listener does not cut a
    // newer one off from its events.
    if (s_pHostLinkListener == this) s_pHostLinkListener = nullptr;
    std::free(m_buffer);
    std::free(m_returnBuffer);
  }

  bool Usable() const { return m_buffer != nullptr && m_returnBuffer != nullptr; }

  void Update(float dt) override {
    if (!m_initialised || !Usable()) return;
    // A state that cannot be read skips the frame.
    error = !HLGetConnectStatus(HL_COMMAND_CHANNEL, &m_connectState);
    if (!error) Serve();
    error = false;
  }

  static void eventCallbackFunc(std::int32_t channel, std::uint32_t event, std::uint32_t value) {
    if (s_pHostLinkListener != nullptr) s_pHostLinkListener->m_event = event;
  }
  static void systemCallbackFunc(std::uint32_t event) {
    if (s_pHostLinkListener != nullptr) s_pHostLinkListener->m_sysEvent = event;
  }

private:
  void Serve() {
    if (m_connectState == HL_STATE_HOST_OPEN) {
      if (HLOpen(HL_COMMAND_CHANNEL, 8, eventCallbackFunc, &m_channelInfo)) {
        // The channel's layout is recorded only.
      }
    }
    if (m_connectState == HL_STATE_CONNECTED && m_event == HL_EVENT_READABLE) {
      HLRead(HL_COMMAND_CHANNEL, 0, m_buffer, HL_BLOCK_BYTES);
    }
    // Tested after the read is issued, so a read that completes within HLRead is answered in the
    // same frame.
    if (m_connectState == HL_STATE_CONNECTED && m_event == HL_EVENT_READ_DONE) {
      // Cleared before the block is handled, so the block is answered once and an event set during
      // HandleBlock is kept.
      m_event = 0;
      HandleBlock();
    } else if (m_event == HL_EVENT_DISCONNECT) {
      HLClose(HL_COMMAND_CHANNEL);
      m_event = 0;
    }
  }

  void HandleBlock() {
    const std::uint32_t size = (static_cast<std::uint32_t>(m_buffer[0]) << 24) |
                               (static_cast<std::uint32_t>(m_buffer[1]) << 16) |
                               (static_cast<std::uint32_t>(m_buffer[2]) << 8) | m_buffer[3];
    // A refused block is dropped and the channel stays open: each request starts its own block, so
    // a bad size does not shift the next one.
    if (size < COM_HEADER_BYTES || size > HL_BLOCK_BYTES) {
      OSReport("ComListener: request of %u bytes refused (7 to 256)\n", static_cast<unsigned>(size));
      return;
    }
    // The whole block is written however short the reply is, so the bytes past it must not be left
    // over from an earlier one.
    std::memset(m_returnBuffer, 0, HL_BLOCK_BYTES);
    if (HandleRequest(m_buffer, size, m_returnBuffer) == 0) return;
    HLWrite(HL_COMMAND_CHANNEL, 0, m_returnBuffer, HL_BLOCK_BYTES);
  }

  std::uint8_t* m_buffer = nullptr;
  std::uint8_t* m_returnBuffer = nullptr;
  bool error = false;
  bool m_initialised = false;
  std::int32_t m_device = 0;
  std::uint32_t m_sysEvent = 0;
  std::uint32_t m_event = 0;
  std::uint32_t m_connectState = HL_STATE_DISCONNECTED;
  HLChannelInfo m_channelInfo = {};
};

}  // namespace

ComListener* NewHostLinkComListener() {
  LBGComListener* listener = new LBGComListener();
  if (!listener->Usable()) {
    OSReport("ComListener: no memory for the host link's blocks\n");
    delete listener;
    return nullptr;
  }
  return listener;
}
