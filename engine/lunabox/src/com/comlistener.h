// The host command listener: small commands from a tool on the development
// host, addressed to registered tools by a 16-bit id, and their replies.
//
// Two transports share one message format: a TCP server (an HDEV development
// console, so the development program) and channel 3 of the host link (the
// release program: a Unix stream socket in the host folder, owner only).
// The host-link task polls the listener once a frame.
//
// Request, host to console: size (4, big-endian, header included), reply
// flag (1), tool id (2, big-endian), payload; at most 256 bytes.  Reply,
// only when asked for: size (4, little-endian), 0 (1), tool id (2,
// little-endian), the handler's bytes (at most 249).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

// ---- constants --------------------------------------------------------------------

constexpr std::uint32_t COM_HEADER_BYTES = 7;
constexpr std::uint32_t COM_MAX_MESSAGE_BYTES = 256;
constexpr std::uint32_t COM_MAX_REPLY_BYTES = COM_MAX_MESSAGE_BYTES - COM_HEADER_BYTES;   // 249
constexpr std::uint16_t COM_TOOL_ECHO = 0;
constexpr std::uint16_t COM_TOOL_RELOAD = 2;
// The reply to a tool id that has no handler: its header and these 15 bytes.
constexpr const char* COM_UNKNOWN_TOOL_TEXT = "Unknown Tool ID";
constexpr std::uint32_t COM_UNKNOWN_TOOL_BYTES = 22;

// The TCP transport's default address and port; the ini key
// COM_ADDRESS_KEY ("A.B.C.D" or "A.B.C.D:port") names another.
constexpr const char* COM_DEFAULT_ADDRESS = "127.0.0.1";
constexpr std::uint16_t COM_TCP_PORT = 5656;
constexpr const char* COM_ADDRESS_KEY = "ComListenerAddress";
// A reply the host does not take is given this long to go out before the
// connection is closed.
constexpr float COM_SEND_TIMEOUT_SECONDS = 5.0f;

// ---- handlers -------------------------------------------------------------------------

// A tool: reads the request's payload (zero bytes follow it) and writes up to
// 249 bytes into reply, returning how many (0 for none).
typedef std::uint32_t (*ComToolHandler)(unsigned long payloadLength, char* payload, char* reply);

// Tool 0: the payload back unchanged.
std::uint32_t echoCallback(unsigned long payloadLength, char* payload, char* reply);
// Tool 2: "Link Test" in any letter case prints "Link Test hit"; no reply bytes.
std::uint32_t ReloaderCallback(unsigned long payloadLength, char* payload, char* reply);

// ---- the request assembler ----------------------------------------------------------------

// Gathers the bytes of a stream into whole requests.  Bytes that arrive after
// a request are kept as the start of the next one.
class ComRequestAssembler {
public:
  enum Result {
    COM_NEED_MORE,    // no whole request yet
    COM_COMPLETE,     // TakeRequest has one
    COM_BAD_SIZE,     // the declared size is below 7 or above 256: the stream cannot go on
  };

  // Where the next received bytes go, and how many fit.
  std::uint8_t* WriteArea() { return m_buffer + m_byte_count; }
  std::uint32_t SpaceLeft() const { return COM_MAX_MESSAGE_BYTES - m_byte_count; }
  // Counts count bytes just written at WriteArea (at most SpaceLeft).
  void Commit(std::uint32_t count);
  // Copies bytes in, as much as fits; returns how many were taken.
  std::uint32_t Append(const void* data, std::uint32_t size);

  // Whether a whole request is held (its size known and reached).
  Result Check() const;
  // With Check() COM_COMPLETE: copies the request out (into a
  // COM_MAX_MESSAGE_BYTES area), drops it and returns its size.
  std::uint32_t TakeRequest(std::uint8_t* request);
  // Forgets everything held.
  void Reset() { m_byte_count = 0; }
  std::uint32_t Held() const { return m_byte_count; }
  // The size declared by the held request's first four bytes (0 until known).
  std::uint32_t DeclaredSize() const;

private:
  std::uint8_t m_buffer[COM_MAX_MESSAGE_BYTES] = {};
  std::uint32_t m_byte_count = 0;
};

// ---- the listener ----------------------------------------------------------------------

class ComListener {
public:
  virtual ~ComListener() = default;
  virtual void Run() {}
  // One polling step; the host-link task calls it every frame.
  virtual void Update(float dt) = 0;
  // Deletes g_pComListener and sets it to null.
  virtual void Destroy();
  // Adds a tool; an id already taken keeps its first handler.  Returns true.
  virtual bool registerTool(unsigned short id, ComToolHandler handler);

  // Runs a whole request (size bytes, its size checked by the caller) and
  // builds its reply into reply (COM_MAX_MESSAGE_BYTES); returns the reply's
  // length, 0 when none was asked for.
  std::uint32_t HandleRequest(const std::uint8_t* request, std::uint32_t size, std::uint8_t* reply);

protected:
  std::map<std::uint16_t, ComToolHandler> toolHandlerTable;
  char m_dataBuffer[COM_MAX_MESSAGE_BYTES] = {};
  // The area a handler writes its reply into.
  char m_replyArea[COM_MAX_MESSAGE_BYTES] = {};
  std::uint16_t tag = 0;
};

// The TCP transport: one host at a time, loopback peers only.
class LBComListener : public ComListener {
public:
  // Listens on address:port (port 0: any free one); a failure sets error
  // (reported) and the listener then never accepts a host.
  LBComListener(const char* address, std::uint16_t port);
  ~LBComListener() override;
  void Update(float dt) override;

  // The port listened on (0 when there is no listening socket).
  std::uint16_t GetPort() const { return m_port; }
  bool HasClient() const { return clientSocket >= 0; }
  bool HasError() const { return error; }

private:
  void CloseClient(const char* why);
  // Sends what is pending; false when the connection was closed.
  bool Flush(float dt);

  int listeningSocket = -1;
  int clientSocket = -1;
  ComRequestAssembler m_assembler;
  std::uint8_t m_request[COM_MAX_MESSAGE_BYTES] = {};
  // The reply still to go out: m_pending bytes from m_sent on.
  std::uint8_t m_sendBuffer[COM_MAX_MESSAGE_BYTES] = {};
  std::uint32_t m_pending = 0;
  std::uint32_t m_sent = 0;
  float m_sendWait = 0.0f;
  std::uint16_t m_port = 0;
  bool error = false;
};

// The one listener (null until created, or when it could not be made).
extern ComListener* g_pComListener;

// Makes g_pComListener: the TCP transport on an HDEV console, otherwise the
// host link's; both register the echo tool as tool 0.
void CreateComListener();
