// The screenshot server's socket service (development program): a TCP
// server on 127.0.0.1 port 9003 holding up to ten host connections, each of
// whose text commands is passed to a handler.  Only peers on this machine
// are served.
#pragma once

#include <cstdint>
#include <netinet/in.h>

// ---- constants -------------------------------------------------------------------

constexpr int QNW_MAX_CONNECTIONS = 10;
constexpr std::uint16_t QNW_PORT = 9003;
constexpr std::uint32_t QNW_REQUEST_BYTES = 256;
constexpr const char* QNW_ADDRESS = "127.0.0.1";
constexpr const char* QNW_DISCONNECT = "DISCONNECT";
// A host that takes none of a reply for this long is disconnected.
constexpr int QNW_SEND_TIMEOUT_SECONDS = 10;

// ---- types --------------------------------------------------------------------------

struct SocketDescriptor {
  int socketDescriptor;
  sockaddr_in socket;     // the peer's address
  int used;
  std::int64_t initTime;  // OS time of the accept
  std::uint32_t serial;   // which connection this is, counted from 1
};

// Called with the command received and its length (at most 256 bytes; zero
// bytes follow it in the buffer up to its end).
typedef void (*QNWCommandHandler)(const char* command, std::uint32_t length);
typedef void* (*QNWAllocFunc)(std::uint32_t size);
typedef void (*QNWFreeFunc)(void* block);

// ---- the service ----------------------------------------------------------------------

// Once, before the first QNWService: marks every slot unused.
void QNWInit();
// One step: listens once the address is known, then accepts one waiting
// host and passes each connection's command to handler.
void QNWService(QNWCommandHandler handler, QNWAllocFunc alloc, QNWFreeFunc free);
// Writes the whole block to the connection whose command is being handled
// last; false (the connection closed) when it cannot.
bool QNWSendData(const void* data, std::uint32_t length);
// The same to a given connection (its serial); false when it is gone.
bool QNWSendDataTo(std::uint32_t serial, const void* data, std::uint32_t length);
// The serial of the connection whose command was handled last (0: none).
std::uint32_t QNWCurrentConnection();
// Closes every socket and forgets the server (tests).
void QNWShutdown();

// The socket library's allocation hooks: through the caller's functions,
// under g_allocLock.
void* QNWCOMAlloc(const char* name, std::int32_t size);
void QNWCOMFree(const char* name, void* pointer, std::int32_t size);

// The port to listen on: set before the server starts listening (0: any
// free port, the one chosen is stored here once listening).
extern std::uint16_t g_port;
extern SocketDescriptor g_socketDescriptor[QNW_MAX_CONNECTIONS];
extern bool g_connected;
extern int g_listening;
