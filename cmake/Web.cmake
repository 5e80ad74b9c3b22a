# The browser build (emcmake cmake, emscripten 3.1 from Debian). Every target the layers link
# keeps its desktop name, so the layer files change only where a backend differs:
#   - Bullet and SQLite are compiled here from Debian's source packages, which scripts/web.sh
#     fetches into STACKRISE_WEB_SOURCES (bullet/ and sqlite/ with the amalgamation);
#   - the header-only libraries come from the machine's own packages, each through a folder
#     that holds only it, so the compiler never sees the host's C library headers;
#   - SDL has no target: the platform and the sound device have browser backends.
set(STACKRISE_WEB_SOURCES "" CACHE PATH "Folder with the fetched bullet/ and sqlite/ sources")
if(NOT EXISTS "${STACKRISE_WEB_SOURCES}/bullet/src/btLinearMathAll.cpp" OR
   NOT EXISTS "${STACKRISE_WEB_SOURCES}/sqlite/sqlite3.c")
  message(FATAL_ERROR "STACKRISE_WEB_SOURCES='${STACKRISE_WEB_SOURCES}' does not hold bullet/src and "
                      "sqlite/sqlite3.c; scripts/web.sh fetches them")
endif()

set(STACKRISE_ASSET_DIR "/assets")
# Exceptions carry the games' and the store's errors as on the desktop (-fwasm-exceptions
# links but the page dies on load with this emscripten).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# <experimental/coroutine> is what this clang has; it says so at every co_await.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# What this C++ library lacks of C++20 (std::bit_cast), ahead of every C++ file.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web/StdCompat.h>")

set(SR_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
foreach(lib glm nlohmann CLI tweeny)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing; scripts/web.sh installs its package")
  endif()
  file(MAKE_DIRECTORY ${SR_WEB_HEADERS})
  if(NOT EXISTS ${SR_WEB_HEADERS}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${SR_WEB_HEADERS}/${lib} SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM ${SR_WEB_HEADERS})

add_library(sr_web_header_libs INTERFACE)
add_library(glm::glm ALIAS sr_web_header_libs)
add_library(nlohmann_json::nlohmann_json ALIAS sr_web_header_libs)
add_library(CLI11::CLI11 ALIAS sr_web_header_libs)
add_library(sr_web_stb INTERFACE)
target_include_directories(sr_web_stb SYSTEM INTERFACE /usr/include/stb)
add_library(PkgConfig::STB ALIAS sr_web_stb)

set(SR_BULLET_SRC ${STACKRISE_WEB_SOURCES}/bullet/src)
add_library(sr_web_bullet STATIC ${SR_BULLET_SRC}/btLinearMathAll.cpp ${SR_BULLET_SRC}/btBulletCollisionAll.cpp
                                 ${SR_BULLET_SRC}/btBulletDynamicsAll.cpp)
target_include_directories(sr_web_bullet SYSTEM PUBLIC ${SR_BULLET_SRC})
target_compile_options(sr_web_bullet PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS sr_web_bullet)

# One thread, no extensions to load. WAL needs shared memory the browser's file system lacks:
# without it the store falls back to a rollback journal on its own.
add_library(sr_web_sqlite STATIC ${STACKRISE_WEB_SOURCES}/sqlite/sqlite3.c)
target_include_directories(sr_web_sqlite SYSTEM PUBLIC ${STACKRISE_WEB_SOURCES}/sqlite)
target_compile_definitions(sr_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_WAL
                                                 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(sr_web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS sr_web_sqlite)
