/*
 * Fills the table of GL function pointers by name, expanding the shared list into one lookup and
 * one null check per entry.
 */
#include "engine/render/gl/GlApi.h"

#include <stdexcept>
#include <string>

namespace eng::gl {

void Api::Load(const std::function<void*(const char*)>& getProc) {
#define SR_GL_LOAD(name, type)                                                                \
    name = reinterpret_cast<type>(getProc("gl" #name));                                       \
    if (!name) throw std::runtime_error("the GL driver lacks gl" #name " (OpenGL ES 3.0 needed)");
    SR_GL_FUNCTIONS(SR_GL_LOAD)
#undef SR_GL_LOAD
}

}  // namespace eng::gl
