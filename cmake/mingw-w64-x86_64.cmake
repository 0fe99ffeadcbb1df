# Cross toolchain for 64-bit Windows with Debian's MinGW-w64 (posix threads:
# std::thread and std::mutex need them). Used for the cross Qt, hidapi and the
# program itself; see docs/windows-build.md.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TAVIX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVIX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVIX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVIX_MINGW_TRIPLET}-windres)

# Headers, libraries and CMake packages come from the target's root (and the
# prefixes added to CMAKE_FIND_ROOT_PATH by the caller), programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TAVIX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
