// Where stepped routines keep their coroutine frames: freed frames are kept by size class and
// handed out again, so a routine started every few frames (a cube's move, a blast) costs no
// heap allocation once the game has run for a while. Frames are made and dropped on the
// thread that runs the scene; the pool is per thread. Sanitizer builds bypass it, so the
// address sanitizer still sees every frame's life.
#pragma once
#include <cstddef>

namespace eng::FramePool {

void* Allocate(std::size_t size);
void Free(void* p, std::size_t size) noexcept;

}  // namespace eng::FramePool
