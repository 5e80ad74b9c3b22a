// What the drawing board looks and sounds like on screen: its control icons (a check mark for
// holding the shape, scissors for cutting the scattered cubes, a pencil for the drawing-only
// mode) beside the shared pictures its screen uses, and its three sounds (a cube drawn, a shape
// dropped, cubes cut). RegisterDrawBoardGame registers them; the scene builder names them.
#pragma once

namespace eng {
class Content;
}

// Adds every picture and clip the scene uses. Shared looks go under the names and sizes the
// block puzzle gives them, so whichever game registers first draws them the same.
void RegisterDrawBoardLooks(eng::Content& content);
