#pragma once
// Registers the mesh content types (MeshRenderer) so scenes can name them. Idempotent.
namespace sf {
void registerMeshTypes();
}
