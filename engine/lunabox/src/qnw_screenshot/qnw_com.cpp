// The screenshot server's socket service over non-blocking sockets.
#include "engine/lunabox/src/qnw_screenshot/qnw_com.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sdk/os/os.h"

// Runs a small TCP server that advances only when its caller polls it. The first QNWService call
// opens the listener; later calls accept at most one host, then try one read on each used slot and
// hand what arrived to the handler. Meanwhile g_fd and g_fdSerial name the connection being
// served, which is how QNWSendData knows where to reply. QNWInit has to run before the first
// QNWService, and connections end through CloseSlot so that this pair stays in step with the
// table.
std::uint16_t g_port = QNW_PORT;
SocketDescriptor g_socketDescriptor[QNW_MAX_CONNECTIONS] = {};
bool g_connected = false;
int g_listening = -1;

namespace {

constexpr int kListenBacklog = 10;

bool g_attemptingConnection = false;
std::uint32_t g_addr = 0;
char g_request[QNW_REQUEST_BYTES + 1] = {};
int g_fd = -1;
std::uint32_t g_fdSerial = 0;
std::uint32_t g_nextSerial = 0;
QNWAllocFunc reg_alloc = nullptr;
QNWFreeFunc reg_free = nullptr;
std::mutex g_allocLock;

bool MakeNonBlocking(int socket, bool on) {
  const int flags = fcntl(socket, F_GETFL, 0);
  if (flags < 0) return false;
  return fcntl(socket, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// The used test matters for slots still zero-filled, whose descriptor 0 is not a socket of this
// table. Clearing g_fd makes a later QNWSendData fail at once instead of writing to a number the
// system may have reused.
void CloseSlot(SocketDescriptor& slot) {
  if (slot.used && slot.socketDescriptor >= 0) close(slot.socketDescriptor);
  if (slot.socketDescriptor == g_fd) {
    g_fd = -1;
    g_fdSerial = 0;
  }
  slot = SocketDescriptor{-1, {}, 0, 0, 0};
}

// The console's address: on this host the loopback one, known at once.
std::uint32_t GetHostAddress() {
  in_addr address = {};
  inet_pton(AF_INET, QNW_ADDRESS, &address);
  return address.s_addr;
}

void StartListening() {
  char dotted[INET_ADDRSTRLEN] = "";
  in_addr address = {};
  address.s_addr = g_addr;
  inet_ntop(AF_INET, &address, dotted, sizeof(dotted));
  OSReport("LBN IP Address: %s\n", dotted);
  // Set before the socket exists, so a failure below is not retried: QNWService finds g_listening
  // at -1 and returns early until QNWShutdown.
  g_connected = true;

  g_listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (g_listening < 0) {
    OSReport("SOSocket failed. (%d)\n", errno);
    return;
  }
  const int reuse = 1;
  setsockopt(g_listening, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(g_port);
  local.sin_addr.s_addr = g_addr;
  const char* failed = nullptr;
  if (bind(g_listening, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) failed = "SOBind";
  else if (listen(g_listening, kListenBacklog) != 0) failed = "SOListen";
  if (failed != nullptr) {
    // The game goes on without the server.
    OSReport("%s failed. (%d)\n", failed, errno);
    OSReport("Screenshot server: off\n");
    close(g_listening);
    g_listening = -1;
    return;
  }
  // A host can vanish between the poll and the accept; on a blocking listener accept4 would then
  // stall the caller.
  MakeNonBlocking(g_listening, true);
  sockaddr_in bound = {};
  socklen_t length = sizeof(bound);
  if (getsockname(g_listening, reinterpret_cast<sockaddr*>(&bound), &length) == 0) g_port = ntohs(bound.sin_port);
}

// The slot a new connection goes into: the first unused, or else the one
// accepted first, closed.
int ChooseSlot() {
  int oldest = 0;
  for (int i = 0; i < QNW_MAX_CONNECTIONS; ++i) {
    if (!g_socketDescriptor[i].used) return i;
    if (g_socketDescriptor[i].initTime < g_socketDescriptor[oldest].initTime) oldest = i;
  }
  return oldest;
}

bool ConnectionWaiting() {
  pollfd waiting = {g_listening, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

void AcceptOne() {
  if (!ConnectionWaiting()) return;
  const int chosen = ChooseSlot();
  sockaddr_in peer = {};
  socklen_t length = sizeof(peer);
  const int client = accept4(g_listening, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  if (client < 0) return;
  if (peer.sin_family != AF_INET || (ntohl(peer.sin_addr.s_addr) >> 24) != 127u) {
    OSReport("Screenshot server: a host not on this machine refused\n");
    close(client);
    return;
  }
  SocketDescriptor& slot = g_socketDescriptor[chosen];
  // The old connection is dropped only now, after the accept and the peer check, so a refused host
  // costs nobody a slot.
  if (slot.used) CloseSlot(slot);
  const timeval timeout = {QNW_SEND_TIMEOUT_SECONDS, 0};
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  slot.socketDescriptor = client;
  slot.socket = peer;
  slot.used = 1;
  slot.initTime = OSGetTime();
  // Counting starts at 1, leaving 0 to mean no connection. QNWShutdown does not rewind it, so
  // serials from before stay unmatched.
  slot.serial = ++g_nextSerial;
}

// Loops because send may take only part of the block. The socket is made blocking since the
// timeout set in AcceptOne has no effect otherwise; when it expires with nothing taken, send fails
// and the slot is closed. The timeout covers each send, not the whole block.
bool SendAll(int fd, const void* data, std::uint32_t length) {
  if (fd < 0) return false;
  MakeNonBlocking(fd, false);
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t sent = 0;
  while (sent < length) {
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE, which ends the process by default.
    const ssize_t n = send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::uint32_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A host that went away or takes nothing is let go.
      OSReport("Screenshot server: a reply could not be sent; the connection is closed\n");
      for (SocketDescriptor& slot : g_socketDescriptor)
        if (slot.used && slot.socketDescriptor == fd) CloseSlot(slot);
      return false;
    }
  }
  return true;
}

}  // namespace

// Gives null for a size of 0 or less, and until QNWService has stored the caller's functions.
void* QNWCOMAlloc(const char* name, std::int32_t size) {
  if (size <= 0 || reg_alloc == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_allocLock);
  return reg_alloc(static_cast<std::uint32_t>(size));
}

void QNWCOMFree(const char* name, void* pointer, std::int32_t size) {
  if (size <= 0 || pointer == nullptr || reg_free == nullptr) return;
  std::lock_guard<std::mutex> lock(g_allocLock);
  reg_free(pointer);
}

void QNWInit() {
  for (SocketDescriptor& slot : g_socketDescriptor) slot = SocketDescriptor{-1, {}, 0, 0, 0};
}

void QNWService(QNWCommandHandler handler, QNWAllocFunc alloc, QNWFreeFunc free) {
  reg_alloc = alloc;
  reg_free = free;
  if (!g_connected) {
    g_attemptingConnection = true;
    g_addr = GetHostAddress();
    if (g_addr == 0) return;
    StartListening();
    return;
  }
  if (g_listening < 0) return;

  AcceptOne();
  for (SocketDescriptor& slot : g_socketDescriptor) {
    if (!slot.used) continue;
    // The buffer is one byte longer than the largest read, so after this clearing even a full
    // 256-byte command ends in a zero.
    std::memset(g_request, 0, sizeof(g_request));
    const ssize_t received = recv(slot.socketDescriptor, g_request, QNW_REQUEST_BYTES, MSG_DONTWAIT);
    if (received < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      CloseSlot(slot);
      continue;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(received);
    // A command is its text up to the first zero byte, within what was received.
    const std::uint32_t textLength = static_cast<std::uint32_t>(strnlen(g_request, length));
    // Receiving 0 bytes means the host closed its end. The text must match in full: DISCONNECT
    // with a newline is 11 characters and goes to the handler.
    if (received == 0 || (textLength == std::strlen(QNW_DISCONNECT) &&
                          std::memcmp(g_request, QNW_DISCONNECT, textLength) == 0)) {
      CloseSlot(slot);
      continue;
    }
    if (handler == nullptr) {
      OSReport("No registered QNW command handler.\n");
      continue;
    }
    g_fd = slot.socketDescriptor;
    g_fdSerial = slot.serial;
    handler(g_request, length);
  }
}

bool QNWSendData(const void* data, std::uint32_t length) { return SendAll(g_fd, data, length); }

// Looks the connection up by serial because slots and descriptor numbers are reused, and a late
// reply must not reach the next host in the slot.
bool QNWSendDataTo(std::uint32_t serial, const void* data, std::uint32_t length) {
  if (serial == 0) return false;
  for (const SocketDescriptor& slot : g_socketDescriptor)
    if (slot.used && slot.serial == serial) return SendAll(slot.socketDescriptor, data, length);
  return false;
}

std::uint32_t QNWCurrentConnection() { return g_fdSerial; }

void QNWShutdown() {
  for (SocketDescriptor& slot : g_socketDescriptor) CloseSlot(slot);
  if (g_listening >= 0) close(g_listening);
  g_listening = -1;
  g_connected = false;
  g_attemptingConnection = false;
  g_fd = -1;
  g_fdSerial = 0;
}
