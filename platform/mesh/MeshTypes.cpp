/*
 * Registers MeshRenderer by asking for its type.
 */
#include "platform/mesh/MeshTypes.h"

#include "platform/mesh/MeshRenderer.h"

namespace sf {
// Called for its effect; the result is dropped.
void registerMeshTypes() { (void)typeOf<MeshRenderer>(); }
}  // namespace sf
