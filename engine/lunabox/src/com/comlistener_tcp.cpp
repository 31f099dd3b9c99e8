// The listener's TCP transport: one host at a time on a non-blocking
// socket, polled once a frame.  Only peers on the loopback network are
// served.
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/lunabox/src/com/comlistener.h"
#include "sdk/os/os.h"

namespace {

// Serves one host over TCP without blocking the frame. The constructor opens the listening socket
// or leaves it at -1. Update then accepts a client when it has none; otherwise it flushes the
// reply in progress, receives into the assembler and answers whole requests. m_sendBuffer holds a
// single reply, so no further request runs until m_pending is back to zero.
constexpr int kListenBacklog = 10;

bool MakeNonBlocking(int socket) {
  const int flags = fcntl(socket, F_GETFL, 0);
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool IsLoopback(const sockaddr_in& peer) { return (ntohl(peer.sin_addr.s_addr) >> 24) == 127u; }

}  // namespace

LBComListener::LBComListener(const char* address, std::uint16_t port) {
  registerTool(COM_TOOL_ECHO, echoCallback);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  if (inet_pton(AF_INET, address, &local.sin_addr) != 1) {
    OSReport("ComListener: address \"%s\" refused; no host commands\n", address);
    error = true;
    return;
  }
  listeningSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listeningSocket < 0) {
    OSReport("ComListener: no socket (%s); no host commands\n", std::strerror(errno));
    error = true;
    return;
  }
  const int reuse = 1;
  setsockopt(listeningSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  // A blocking listening socket would hold the frame in accept4 while no host is waiting, so
  // failing to switch it counts as a failure to listen.
  if (bind(listeningSocket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
      listen(listeningSocket, kListenBacklog) != 0 || !MakeNonBlocking(listeningSocket)) {
    OSReport("ComListener: cannot listen on %s:%u (%s); no host commands\n", address, static_cast<unsigned>(port),
             std::strerror(errno));
    close(listeningSocket);
    listeningSocket = -1;
    error = true;
    return;
  }
  sockaddr_in bound = {};
  socklen_t length = sizeof(bound);
  // Asked back from the socket because port 0 lets the system choose; m_port then holds the real
  // number.
  if (getsockname(listeningSocket, reinterpret_cast<sockaddr*>(&bound), &length) == 0) m_port = ntohs(bound.sin_port);
}

LBComListener::~LBComListener() {
  if (clientSocket >= 0) close(clientSocket);
  if (listeningSocket >= 0) close(listeningSocket);
}

void LBComListener::CloseClient(const char* why) {
  if (why != nullptr) OSReport("ComListener: host connection closed: %s\n", why);
  close(clientSocket);
  clientSocket = -1;
  // Dropped with the connection, so the next host's first bytes are not appended to half a request
  // from the last one.
  m_assembler.Reset();
  m_pending = 0;
  m_sent = 0;
  m_sendWait = 0.0f;
}

bool LBComListener::Flush(float dt) {
  while (m_pending > 0) {
    // MSG_NOSIGNAL turns a host that has gone away into an error return; without it SIGPIPE would
    // by default end the program.
    const ssize_t sent = send(clientSocket, m_sendBuffer + m_sent, m_pending, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      m_sent += static_cast<std::uint32_t>(sent);
      m_pending -= static_cast<std::uint32_t>(sent);
      // Progress restarts the wait, so the 5 seconds count stalled time only: at 60 frames a
      // second, about 300 frames in a row in which no byte goes out.
      m_sendWait = 0.0f;
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The rest goes out on a later frame, unless the host stays stalled.
      m_sendWait += dt;
      if (m_sendWait >= COM_SEND_TIMEOUT_SECONDS) {
        CloseClient("the host does not take its reply");
        return false;
      }
      // True means the connection is still open, not that the reply is out, so the callers test
      // m_pending as well.
      return true;
    }
    if (sent < 0 && errno == EINTR) continue;
    CloseClient(nullptr);
    return false;
  }
  m_sent = 0;
  return true;
}

void LBComListener::Update(float dt) {
  if (listeningSocket < 0) return;
  if (clientSocket < 0) {
    sockaddr_in peer = {};
    socklen_t length = sizeof(peer);
    const int client = accept4(listeningSocket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (client < 0) return;
    if (length < sizeof(peer) || peer.sin_family != AF_INET || !IsLoopback(peer)) {
      char text[INET_ADDRSTRLEN] = "?";
      inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
      OSReport("ComListener: host %s refused: only this machine may connect\n", text);
      close(client);
      return;
    }
    if (!MakeNonBlocking(client)) {
      close(client);
      return;
    }
    clientSocket = client;
    // The new host's first bytes are read on a later frame; others that connect meanwhile wait in
    // the backlog, as accept4 is not called while a client is held.
    return;
  }

  // A reply still going out is finished before anything more is read.
  if (!Flush(dt) || m_pending > 0) return;

  // SpaceLeft is above zero here, which matters because a zero-length recv returns 0 and would
  // look like a close: the loop below stops either with a request still incomplete or after taking
  // one of at least 7 bytes.
  const ssize_t received = recv(clientSocket, m_assembler.WriteArea(), m_assembler.SpaceLeft(), MSG_DONTWAIT);
  if (received < 0) {
    if (errno == ECONNRESET) CloseClient(nullptr);
    return;   // would block, or an error to try again next frame
  }
  if (received == 0) {
    CloseClient(nullptr);
    return;
  }
  m_assembler.Commit(static_cast<std::uint32_t>(received));

  // Every whole request held is answered; the bytes after them wait for the rest.
  for (;;) {
    const ComRequestAssembler::Result result = m_assembler.Check();
    if (result == ComRequestAssembler::COM_NEED_MORE) return;
    if (result == ComRequestAssembler::COM_BAD_SIZE) {
      OSReport("ComListener: request of %u bytes refused (7 to 256)\n", static_cast<unsigned>(m_assembler.DeclaredSize()));
      CloseClient("bad request size");
      return;
    }
    const std::uint32_t size = m_assembler.TakeRequest(m_request);
    const std::uint32_t replyLength = HandleRequest(m_request, size, m_sendBuffer);
    if (replyLength == 0) continue;
    m_pending = replyLength;
    m_sent = 0;
    m_sendWait = 0.0f;
    if (!Flush(dt) || m_pending > 0) return;
  }
}
