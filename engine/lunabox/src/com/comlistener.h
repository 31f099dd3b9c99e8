// The host command listener: commands from the development host.
//
// Interim: no channel is opened; tools registered are kept only.
#pragma once

// A host-command tool: called with the command's argument text.
typedef void (*ComToolFunction)(const char* argument);

// Tool numbers of the listener.
constexpr int COM_MAX_TOOLS = 8;
constexpr int COM_TOOL_RELOAD = 2;

// Once at start-up unless "DisableComListener": makes the listener.
void CreateComListener();
// Registers a tool under its number; false (reported) for a number out of range.
bool RegisterComTool(int tool, ComToolFunction function);
// The reload tool (tool COM_TOOL_RELOAD): reloads the named file.
void ComReloadTool(const char* argument);
// Once a frame (the host-link task): services the channel.
void UpdateComListener(float dt);
// True once the listener exists.
bool ComListenerExists();
