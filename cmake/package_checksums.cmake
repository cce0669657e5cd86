# Run by CPack after each generator has made its packages (CPACK_PACKAGE_FILES).
# Puts every zip and .deb in one canonical form, then writes SHA256SUMS in the
# packages' final folder: the programs named in CPACK_TOOLBRIDGE_CHECKSUMMED_FILES
# and every package this run of cpack made, for `sha256sum -c SHA256SUMS`.

# CPack's ZIP generator dates the entries by SOURCE_DATE_EPOCH, but lists them in
# the order the folder gives them and records the builder's user and group ids;
# its DEB generator gives the archive's members the modes of the builder's umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.(zip|deb)$")
        find_program(toolbridge_python python3 REQUIRED)
        execute_process(COMMAND ${toolbridge_python} ${CMAKE_CURRENT_LIST_DIR}/canonical_package.py
                                ${package} $ENV{SOURCE_DATE_EPOCH}
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "Could not put ${package} in canonical form")
        endif()
    endif()
endforeach()

# CPack runs this once per generator when CPACK_GENERATOR names several, all in one
# process; the environment carries the list from one to the next, so SHA256SUMS
# ends up listing this run's packages and nothing left over from an earlier run.
if(NOT DEFINED ENV{TOOLBRIDGE_CHECKSUMMED_FILES})
    set(ENV{TOOLBRIDGE_CHECKSUMMED_FILES} "${CPACK_TOOLBRIDGE_CHECKSUMMED_FILES}")
endif()
set(checksummed $ENV{TOOLBRIDGE_CHECKSUMMED_FILES})
list(APPEND checksummed ${CPACK_PACKAGE_FILES})
list(REMOVE_DUPLICATES checksummed)
set(ENV{TOOLBRIDGE_CHECKSUMMED_FILES} "${checksummed}")

# The packages are still in CPack's working folder here; CPack copies them to
# CPACK_PACKAGE_DIRECTORY, beside the programs, when this script ends.
include(${CMAKE_CURRENT_LIST_DIR}/sha256sums.cmake)
toolbridge_write_sha256sums(${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS ${checksummed})
message(STATUS "Checksums of the packages: ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
