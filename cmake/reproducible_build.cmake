# The same commit builds the same bytes, in any folder, at any time, on any host,
# so that anyone can check a download by building it again (docs/guide.md, "Checking a
# download"). What would otherwise differ between two builds, and where it is
# pinned down:
#   - the build's folders, which the compiler writes into __FILE__ and debug
#     information: mapped to fixed names here;
#   - the link time that MinGW's linker stamps into every PE header: left out here;
#   - the icons' file times that Qt's resource compiler records: left out by the
#     resource format that toolbridge-dialogs is built with (CMakeLists.txt);
#   - file times, owners, permissions and entry order in the packages: fixed at
#     package time by package_time.cmake and package_checksums.cmake (with
#     canonical_package.py), with the time of the last commit as SOURCE_DATE_EPOCH.

# Last option wins in GCC and clang, so the build folder, often inside the source
# folder, is mapped after it. Only in the builds that are handed out: in the others
# a debugger and the sanitizers' reports keep finding the sources by their paths.
add_compile_options("$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
if(MINGW)
    add_link_options(-Wl,--no-insert-timestamp)
endif()

# Folders that install() creates on its way get these rather than the umask's.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# CPack reads these when it runs, so a package always gets the time of the commit
# it is built from, however long ago the build folder was configured.
set(CPACK_TOOLBRIDGE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_checksums.cmake)
# Files in the packages' folder that SHA256SUMS lists too (the Windows programs).
set(CPACK_TOOLBRIDGE_CHECKSUMMED_FILES)
