// What the number puzzle looks and sounds like: the number cubes, the floor tiles, the board's
// backdrop that turns red on an alarm, the timer and revive rings, the level bar's frame, the
// end panel's two pictures, the hand and the shared controls, and its five sound effects.
// RegisterNumoriaGame registers them; the scene builder names them ("num3", "num_tick", ...).
#pragma once

namespace eng {
class Content;
}

// Adds every picture and clip the scene uses. Shared looks go under the names and sizes the
// block puzzle gives them, so either game registered first draws them the same.
void RegisterNumoriaLooks(eng::Content& content);
