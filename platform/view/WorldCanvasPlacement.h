#pragma once
// Where the window draws a world-space canvas: its paint space (canvas units, origin top-left,
// y down) -> world. GL-free, so tests check the placement without a window.
#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiPainter.h"

namespace sf {

// As placed: canvas.toWorld (the canvas object's pose; the plane faces the object's -z).
// faceCamera: the same centre and size, turned so the plane faces the camera squarely with
// its top towards the camera's up (a label that reads the same from any side).
Mat4 worldCanvasPlacement(const UiCanvasPaint& canvas, const render::Camera& camera, bool faceCamera);

}  // namespace sf
