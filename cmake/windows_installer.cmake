# Run by CPack after the zip is made (CPACK_POST_BUILD_SCRIPTS): builds the
# installer toolbridge-VERSION-win64-setup.exe beside it with makensis, from the
# same staged files, with packaging/windows/toolbridge.nsi.
#
# The script installs and uninstalls exactly the staged files, listed here in a
# fixed order into payload-install.nsh and payload-uninstall.nsh, so that the
# uninstaller removes what the installer put there and nothing a user added.

if(NOT CPACK_GENERATOR STREQUAL "ZIP")
    return()
endif()
find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
    message(FATAL_ERROR "makensis is missing: the Windows installer needs Debian's nsis "
                        "(bash scripts/setup-debian.sh installs it)")
endif()

set(staging ${CPACK_TEMPORARY_DIRECTORY})
set(payload ${CPACK_TOOLBRIDGE_INSTALLER_WORK_DIR})
file(REMOVE_RECURSE ${payload})
file(MAKE_DIRECTORY ${payload})

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging} ${staging}/*)
list(SORT files)
set(install_lines "")
set(uninstall_lines "")
set(folders "")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" windows_file "${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    if(windows_folder STREQUAL "")
        string(APPEND install_lines "SetOutPath \"$INSTDIR\"\n")
    else()
        string(APPEND install_lines "SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
        # Every folder on the way, deepest first when removed.
        while(NOT folder STREQUAL "")
            list(APPEND folders "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endif()
    string(APPEND install_lines "File \"${staging}/${file}\"\n")
    string(APPEND uninstall_lines "Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND uninstall_lines "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE ${payload}/payload-install.nsh "${install_lines}")
file(WRITE ${payload}/payload-uninstall.nsh "${uninstall_lines}")

set(installer ${CPACK_PACKAGE_DIRECTORY}/${CPACK_TOOLBRIDGE_INSTALLER_NAME})
execute_process(
    COMMAND ${MAKENSIS} -V2 -NOCD
            -DVERSION=${CPACK_PACKAGE_VERSION}
            -DVERSION4=${CPACK_TOOLBRIDGE_VERSION4}
            -DPAYLOAD=${payload}
            -DICON=${CPACK_TOOLBRIDGE_ICON}
            -DOUTFILE=${installer}
            ${CPACK_TOOLBRIDGE_NSI}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "makensis failed to build ${installer}")
endif()
message(STATUS "CPack: - installer: ${installer} generated.")
