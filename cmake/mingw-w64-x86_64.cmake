# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix). The posix flavour is the one whose libstdc++ has
# std::thread and friends; nothing here needs them today, but it is the flavour
# Debian keeps current.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(toolbridge_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${toolbridge_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${toolbridge_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${toolbridge_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${toolbridge_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Machinists copy one exe and run it: no libstdc++, libgcc or winpthread DLL may be
# needed beside it, so the whole runtime is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets CMake run what it builds (try_run, tests) under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
