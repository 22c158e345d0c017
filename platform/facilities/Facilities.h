#pragma once
// The runtime's facilities that a game session runs with: their component types and their
// per-frame systems, registered in the order the frame needs them. The game's executable and
// the demo runner start from this and add their own types.
namespace sf {
// Once per process; later calls do nothing.
void installRuntimeFacilities();
}  // namespace sf
