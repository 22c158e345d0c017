#pragma once
// Registers the view's content types (MeshRenderer) so scenes can name them. Idempotent.
namespace sf {
void registerViewTypes();
}
