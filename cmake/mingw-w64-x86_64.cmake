# Cross build for 64-bit Windows with the Debian mingw-w64 toolchain:
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRASSFINCH_MINGW_TRIPLE x86_64-w64-mingw32)
# The "posix" thread model, whose C++ library has std::mutex (GoogleTest
# needs it); its threading library is linked in statically like the rest.
find_program(CMAKE_CXX_COMPILER NAMES ${BRASSFINCH_MINGW_TRIPLE}-g++-posix
                                      ${BRASSFINCH_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${BRASSFINCH_MINGW_TRIPLE}-gcc-posix
                                    ${BRASSFINCH_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${BRASSFINCH_MINGW_TRIPLE}-windres
             REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${BRASSFINCH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program carries its own C and C++ runtimes, so that it needs no DLL
# beyond those of the system.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
