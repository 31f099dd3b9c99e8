// The host link over a Unix stream socket in the host folder.
#include "sdk/hostlink/hostlink.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"

namespace {

// Carries fixed-size blocks between the game and one host process over a non-blocking Unix socket,
// with all state in s_Link. HLInit must succeed first, and HLOpen must follow before incoming
// bytes are read. There is no thread behind it: the game has to keep calling HLGetConnectStatus,
// which accepts a host, sends queued output and gathers input. A complete block raises
// HL_EVENT_READABLE, and HLRead then takes it and makes room for the next. HLWrite queues a block
// and sends what the socket will take at once.
constexpr std::uint32_t kOutBytes = HL_MAX_PENDING_BLOCKS * HL_BLOCK_BYTES;

struct HostLink {
  int listening = -1;
  int client = -1;
  bool channelOpen = false;
  // Set once the held block has been announced, so repeated polling does not announce it again;
  // HLRead and DropClient clear it.
  bool readablePosted = false;
  HLEventCallback eventCallback = nullptr;
  HLSystemCallback systemCallback = nullptr;
  std::uint8_t in[HL_BLOCK_BYTES] = {};
  std::uint32_t inHeld = 0;
  std::uint8_t out[kOutBytes] = {};
  std::uint32_t outHeld = 0;
  char path[sizeof(sockaddr_un::sun_path)] = "";
};

HostLink s_Link;

void Post(std::uint32_t event) {
  if (s_Link.eventCallback != nullptr) s_Link.eventCallback(HL_COMMAND_CHANNEL, event, 0);
}

// Clears the partial input and unsent output so that nothing from this host reaches the next one.
// The event comes last, so a callback that calls back into the library finds the link already
// without a host.
void DropClient() {
  if (s_Link.client < 0) return;
  close(s_Link.client);
  s_Link.client = -1;
  s_Link.inHeld = 0;
  s_Link.outHeld = 0;
  s_Link.readablePosted = false;
  if (s_Link.channelOpen) Post(HL_EVENT_DISCONNECT);
}

// Only a process of this user may talk to the game.
bool PeerIsOwner(int client) {
  ucred peer = {};
  socklen_t length = sizeof(peer);
  // The kernel supplies the peer's user id, not the peer itself. If it cannot be read, the host is
  // refused.
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return peer.uid == geteuid();
}

void Accept() {
  const int client = accept4(s_Link.listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) return;
  if (!PeerIsOwner(client)) {
    OSReport("HostLink: a host of another user refused\n");
    close(client);
    return;
  }
  s_Link.client = client;
}

void FlushOut() {
  while (s_Link.client >= 0 && s_Link.outHeld > 0) {
    // MSG_NOSIGNAL turns a write to a closed host into an error return instead of a SIGPIPE that
    // would end the program.
    const ssize_t sent = send(s_Link.client, s_Link.out, s_Link.outHeld, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      // Keeps the unsent rest at the front: with 512 held and 300 sent, 212 bytes move down. The
      // ranges may overlap, hence memmove.
      std::memmove(s_Link.out, s_Link.out + sent, s_Link.outHeld - static_cast<std::uint32_t>(sent));
      s_Link.outHeld -= static_cast<std::uint32_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      // Sets client to -1, which ends the loop.
      DropClient();
    }
  }
}

// Reads towards a whole block while the channel is open; a host that closed
// is dropped.
void Receive() {
  if (s_Link.client < 0 || !s_Link.channelOpen) return;
  // Asks only for what the block still lacks: with 100 bytes held, at most 156. Later bytes wait
  // in the socket until HLRead empties the buffer, so a host that closes after a full block is not
  // noticed here before that block is taken.
  if (s_Link.inHeld < HL_BLOCK_BYTES) {
    const ssize_t got = recv(s_Link.client, s_Link.in + s_Link.inHeld, HL_BLOCK_BYTES - s_Link.inHeld, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      DropClient();
      return;
    }
    if (got > 0) s_Link.inHeld += static_cast<std::uint32_t>(got);
  }
  if (s_Link.inHeld == HL_BLOCK_BYTES && !s_Link.readablePosted) {
    s_Link.readablePosted = true;
    Post(HL_EVENT_READABLE);
  }
}

}  // namespace

bool HLEnumDevices(std::int32_t* deviceChannel) {
  if (deviceChannel != nullptr) *deviceChannel = 0;
  return true;
}

bool HLInit(std::int32_t deviceChannel, HLSystemCallback systemCallback) {
  // A second call changes nothing and keeps the first callback.
  if (s_Link.listening >= 0) return true;
  s_Link.systemCallback = systemCallback;
  // HostIOGetRoot does not pick the default folder, so the host folder must have been settled
  // before this call.
  const char* root = HostIOGetRoot();
  if (root == nullptr || root[0] == '\0') {
    OSReport("HostLink: no host folder, so no host link\n");
    return false;
  }
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const int length = std::snprintf(address.sun_path, sizeof(address.sun_path), "%s/%s", root, HL_SOCKET_NAME);
  // snprintf returns the length it wanted, so a result equal to the array size already means the
  // path was cut.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof(address.sun_path)) {
    OSReport("HostLink: the host folder's path \"%s\" is too long for a socket, so no host link\n", root);
    return false;
  }
  // A socket left by an earlier run goes; anything else of that name stays.
  struct stat existing = {};
  // bind fails on a name that exists, so a leftover socket must go first. lstat looks at the name
  // itself, so a symbolic link to a socket is left alone too.
  if (lstat(address.sun_path, &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      OSReport("HostLink: \"%s\" is not a socket; it is left alone, so no host link\n", address.sun_path);
      return false;
    }
    unlink(address.sun_path);
  }
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listening < 0) {
    OSReport("HostLink: no socket (%s)\n", std::strerror(errno));
    return false;
  }
  // The order matters: no host can connect until listen, and by then chmod has limited the socket
  // to its owner.
  if (bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || listen(listening, 1) != 0) {
    OSReport("HostLink: cannot listen on \"%s\" (%s)\n", address.sun_path, std::strerror(errno));
    close(listening);
    unlink(address.sun_path);
    return false;
  }
  s_Link.listening = listening;
  std::memcpy(s_Link.path, address.sun_path, sizeof(s_Link.path));
  // The socket goes with the program, so that copies of the host folder find
  // only files in it.
  static bool s_RemoveAtExit = (std::atexit(HLShutdown), true);
  (void)s_RemoveAtExit;
  return true;
}

// Raises no disconnect event. Resetting s_Link puts both descriptors back to -1, so a repeated
// call, such as the one at exit, closes and removes nothing.
void HLShutdown() {
  if (s_Link.client >= 0) close(s_Link.client);
  if (s_Link.listening >= 0) {
    close(s_Link.listening);
    unlink(s_Link.path);
  }
  s_Link = HostLink();
}

const char* HLGetSocketPath() { return s_Link.path; }

bool HLGetConnectStatus(std::int32_t channel, std::uint32_t* state) {
  if (s_Link.listening < 0 || channel != HL_COMMAND_CHANNEL || state == nullptr) return false;
  // Accepting comes first so that a new host is served in this same call. The state is worked out
  // last and so reflects a host dropped while sending or receiving.
  if (s_Link.client < 0) Accept();
  FlushOut();
  Receive();
  const bool host = s_Link.client >= 0;
  if (host && s_Link.channelOpen) *state = HL_STATE_CONNECTED;
  else if (host) *state = HL_STATE_HOST_OPEN;
  else if (s_Link.channelOpen) *state = HL_STATE_TARGET_OPEN;
  else *state = HL_STATE_DISCONNECTED;
  return true;
}

bool HLOpen(std::int32_t channel, std::uint32_t size, HLEventCallback eventCallback, HLChannelInfo* info) {
  if (s_Link.listening < 0 || channel != HL_COMMAND_CHANNEL) return false;
  s_Link.channelOpen = true;
  s_Link.eventCallback = eventCallback;
  if (info != nullptr) *info = HLChannelInfo{0, 1, static_cast<std::uint8_t>(s_Link.client >= 0), 0};
  return true;
}

bool HLRead(std::int32_t channel, std::uint32_t offset, void* buffer, std::uint32_t size) {
  if (channel != HL_COMMAND_CHANNEL || offset != 0 || size != HL_BLOCK_BYTES || buffer == nullptr) return false;
  if (s_Link.inHeld < HL_BLOCK_BYTES) return false;
  std::memcpy(buffer, s_Link.in, HL_BLOCK_BYTES);
  // The buffer is released before the event, so a callback that polls the link can already receive
  // the next block.
  s_Link.inHeld = 0;
  s_Link.readablePosted = false;
  Post(HL_EVENT_READ_DONE);
  return true;
}

bool HLWrite(std::int32_t channel, std::uint32_t offset, const void* buffer, std::uint32_t size) {
  if (channel != HL_COMMAND_CHANNEL || offset != 0 || size != HL_BLOCK_BYTES || buffer == nullptr) return false;
  if (s_Link.client < 0) return false;
  // The queue holds 8 blocks of 256 bytes, 2048 in all. With 1792 bytes waiting one more block
  // just fits; with 1793 it would need 2049, and the host is dropped.
  if (s_Link.outHeld + HL_BLOCK_BYTES > kOutBytes) {
    OSReport("HostLink: the host takes no replies; it is disconnected\n");
    DropClient();
    return false;
  }
  std::memcpy(s_Link.out + s_Link.outHeld, buffer, HL_BLOCK_BYTES);
  s_Link.outHeld += HL_BLOCK_BYTES;
  // What the socket does not take now stays queued for a later HLWrite or HLGetConnectStatus, so
  // true means accepted for sending, not delivered.
  FlushOut();
  return true;
}

bool HLClose(std::int32_t channel) {
  if (channel != HL_COMMAND_CHANNEL) return false;
  // The host stays connected, but Receive reads nothing more until HLOpen, and the state falls
  // back to HL_STATE_HOST_OPEN.
  s_Link.channelOpen = false;
  s_Link.eventCallback = nullptr;
  return true;
}
