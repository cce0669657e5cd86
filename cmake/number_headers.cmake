# fast_float and fmt from their Debian packages, headers only, for a compiler that
# does not search the host's /usr/include (emscripten, MinGW-w64). Only their own
# folders go on the include path: the rest of /usr/include is for the host's C
# library, not the target's.
find_path(TOOLBRIDGE_FAST_FLOAT_FOLDER fast_float/fast_float.h PATHS /usr/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(TOOLBRIDGE_FMT_FOLDER fmt/format.h PATHS /usr/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(number_headers ${CMAKE_CURRENT_BINARY_DIR}/number_headers)
file(MAKE_DIRECTORY ${number_headers})
file(CREATE_LINK ${TOOLBRIDGE_FAST_FLOAT_FOLDER}/fast_float ${number_headers}/fast_float SYMBOLIC)
file(CREATE_LINK ${TOOLBRIDGE_FMT_FOLDER}/fmt ${number_headers}/fmt SYMBOLIC)
target_include_directories(toolbridge_conversion SYSTEM PRIVATE ${number_headers})
