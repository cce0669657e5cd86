# cmake --build --preset release --target package: toolbridge_VERSION_amd64.deb,
# installing under /usr what the install rules name, with the files Debian asks
# of every package: the copyright in its machine-readable form, a changelog and a
# manual page, compressed as Debian policy wants (gzip -9n: no name, no time).

set(TOOLBRIDGE_PACKAGE_MAINTAINER "The toolbridge developers <toolbridge@example.org>"
    CACHE STRING "The Maintainer of the Debian package: a name and an e-mail address")
set(toolbridge_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/toolbridge)
set(toolbridge_package_dir ${CMAKE_CURRENT_BINARY_DIR}/debian-package)

# The copyright file, with LICENSE as its licence text: in that format the text
# is indented by one space and an empty line becomes " .".
file(STRINGS LICENSE license_lines)
list(GET license_lines 0 license_name)  # "MIT License"
string(REGEX REPLACE " License$" "" license_name "${license_name}")
list(FILTER license_lines EXCLUDE REGEX "^(MIT License|Copyright )")
set(license_text "")
foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
        string(APPEND license_text " .\n")
    else()
        string(APPEND license_text " ${line}\n")
    endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" license_text "${license_text}")  # the blank line after the notice
file(STRINGS LICENSE copyright_line REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holders "${copyright_line}")
file(WRITE ${toolbridge_package_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: toolbridge

Files: *
Copyright: ${copyright_holders}
License: ${license_name}

License: ${license_name}
${license_text}")

configure_file(packaging/changelog.in ${toolbridge_package_dir}/changelog @ONLY)
configure_file(packaging/toolbridge.1 ${toolbridge_package_dir}/toolbridge.1 @ONLY)
foreach(file changelog toolbridge.1)
    add_custom_command(OUTPUT ${toolbridge_package_dir}/${file}.gz
        COMMAND gzip -9nkf ${toolbridge_package_dir}/${file}
        DEPENDS ${toolbridge_package_dir}/${file}
        COMMENT "Compressing ${file}")
endforeach()
add_custom_target(toolbridge_package_documents ALL
    DEPENDS ${toolbridge_package_dir}/changelog.gz ${toolbridge_package_dir}/toolbridge.1.gz)

install(FILES ${toolbridge_package_dir}/copyright ${toolbridge_package_dir}/changelog.gz
        DESTINATION ${toolbridge_doc_dir})
install(FILES ${toolbridge_package_dir}/toolbridge.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# toolbridge is linked statically on purpose (it starts faster; docs/design-notes.md).
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME toolbridge)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME toolbridge)
set(CPACK_PACKAGE_CONTACT "${TOOLBRIDGE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOOLBRIDGE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert a CNC tool table into a CAM tool library")
set(CPACK_PACKAGE_DESCRIPTION
    "toolbridge reads the tool table that a machine control exports as CSV and
writes a tool library in CSV that a CAM system imports. Started from the
desktop menu it asks for both files in dialogs; on the command line,
toolbridge --nogui TABLE.csv LIBRARY.csv converts at once.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # toolbridge_VERSION_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends: what dpkg-shlibdeps finds the programs use
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
