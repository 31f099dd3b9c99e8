// sdk/hostlink: the development kit's host link, the channel a host tool
// talks to the game through.  Here it is a Unix stream socket in the host
// folder (sdk/hostio), made owner only (mode 0600); a peer of another user is
// refused.  One host at a time; it reads and writes whole 256-byte blocks on
// the command channel.
//
// Everything runs on the caller's thread: HLGetConnectStatus also serves the
// socket, and the event callback is called from inside the library's calls.
#pragma once

#include <cstdint>

// ---- constants --------------------------------------------------------------------

constexpr std::int32_t HL_COMMAND_CHANNEL = 3;
constexpr std::uint32_t HL_BLOCK_BYTES = 256;
// The socket's name in the host folder.
constexpr const char* HL_SOCKET_NAME = "hostlink";
// Blocks written and not yet taken by the host before the host counts as gone.
constexpr std::uint32_t HL_MAX_PENDING_BLOCKS = 8;

// ---- enums ----------------------------------------------------------------------------

// A channel's connection state.
enum HLConnectState : std::uint32_t {
  HL_STATE_DISCONNECTED = 0,
  HL_STATE_HOST_OPEN = 1,     // a host is connected; the game has not opened the channel
  HL_STATE_TARGET_OPEN = 2,   // the game has the channel open; no host
  HL_STATE_CONNECTED = 3,
};

// Channel events given to the event callback.
enum HLChannelEvent : std::uint32_t {
  HL_EVENT_DISCONNECT = 0x02,   // the host went away
  HL_EVENT_READABLE = 0x20,     // the host has written a whole block
  HL_EVENT_READ_DONE = 0x40,    // a read has finished
};

// ---- structs and callbacks ---------------------------------------------------------------

struct HLChannelInfo {
  std::uint8_t firstBlock;
  std::uint8_t blockLength;
  std::uint8_t connect;
  std::uint8_t locked;
};

typedef void (*HLSystemCallback)(std::uint32_t event);
typedef void (*HLEventCallback)(std::int32_t channel, std::uint32_t event, std::uint32_t value);

// ---- set-up ------------------------------------------------------------------------------

// The host-link device there is; its channel in *deviceChannel.  False when none.
bool HLEnumDevices(std::int32_t* deviceChannel);
// Makes the socket in the host folder.  False (reported) when it cannot be made.
bool HLInit(std::int32_t deviceChannel, HLSystemCallback systemCallback);
// Closes everything and removes the socket (tests, the end of a run).
void HLShutdown();
// The socket's path ("" before HLInit succeeds).
const char* HLGetSocketPath();

// ---- channels -----------------------------------------------------------------------------

// Serves the socket, then gives the channel's state.  False when the link is
// not initialised or the channel is not the command channel.
bool HLGetConnectStatus(std::int32_t channel, std::uint32_t* state);
// Opens the channel with its event callback; info gets the channel's layout.
bool HLOpen(std::int32_t channel, std::uint32_t size, HLEventCallback eventCallback, HLChannelInfo* info);
// Takes the block the host wrote (size HL_BLOCK_BYTES, offset 0); the event
// callback hears HL_EVENT_READ_DONE before this returns.  False with no block.
bool HLRead(std::int32_t channel, std::uint32_t offset, void* buffer, std::uint32_t size);
// Sends a block to the host (size HL_BLOCK_BYTES, offset 0).  False when
// there is no host; a host that stops taking blocks is disconnected.
bool HLWrite(std::int32_t channel, std::uint32_t offset, const void* buffer, std::uint32_t size);
// Closes the game's side of the channel.
bool HLClose(std::int32_t channel);
