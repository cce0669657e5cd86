# Run by CPack after the zip is made (CPACK_POST_BUILD_SCRIPTS): builds the
# installer toolbridge-VERSION-win64-setup.exe beside it with makensis, from the
# same staged files, with packaging/windows/toolbridge.nsi.
#
# The script installs and uninstalls exactly the staged files, listed here in a
# fixed order into payload.nsh, so that the uninstaller removes what the
# installer put there and nothing a user added.

if(NOT CPACK_GENERATOR STREQUAL "ZIP")
    return()
endif()
find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
    message(FATAL_ERROR "makensis is missing: the Windows installer needs Debian's nsis "
                        "(bash scripts/setup-debian.sh installs it)")
endif()

# The zip's one top-level folder holds the files; the installer puts what is in
# it into the install folder.
set(staging ${CPACK_TEMPORARY_DIRECTORY}/${CPACK_TOOLBRIDGE_TOP_FOLDER})
set(payload ${CPACK_TOOLBRIDGE_INSTALLER_WORK_DIR})
file(REMOVE_RECURSE ${payload})
file(MAKE_DIRECTORY ${payload})

# payload.nsh: the macro TOOLBRIDGE_FILES calls ${PAYLOAD_FILE} NAME FOLDER SOURCE
# for every file, and TOOLBRIDGE_FOLDERS calls ${PAYLOAD_FOLDER} FOLDER for every
# folder, deepest first, so that the .nsi walks the same list to check, install,
# record and remove them.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging} ${staging}/*)
list(SORT files)
set(file_lines "")
set(folders "")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" windows_file "${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    if(NOT windows_folder STREQUAL "")
        set(windows_folder "\\${windows_folder}")
        # Every folder on the way.
        while(NOT folder STREQUAL "")
            list(APPEND folders "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endif()
    string(APPEND file_lines
           "!insertmacro \${PAYLOAD_FILE} \"${windows_file}\" \"${windows_folder}\" \"${staging}/${file}\"\n")
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
set(folder_lines "")
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND folder_lines "!insertmacro \${PAYLOAD_FOLDER} \"\\${windows_folder}\"\n")
endforeach()
file(WRITE ${payload}/payload.nsh
     "!macro TOOLBRIDGE_FILES\n${file_lines}!macroend\n!macro TOOLBRIDGE_FOLDERS\n${folder_lines}!macroend\n")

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
