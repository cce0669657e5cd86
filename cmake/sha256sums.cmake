# toolbridge_write_sha256sums(OUTPUT FILE...): writes OUTPUT in the form
# `sha256sum -c` reads, one line per file in the order given, named by the file's
# name alone (the files are checked from the folder that holds them).
function(toolbridge_write_sha256sums output)
    set(sums "")
    foreach(file IN LISTS ARGN)
        file(SHA256 ${file} sum)
        get_filename_component(name ${file} NAME)
        string(APPEND sums "${sum}  ${name}\n")
    endforeach()
    file(WRITE ${output} "${sums}")
endfunction()

# As a script, for a build step: cmake -DOUTPUT=SHA256SUMS -DFILES=a;b -P sha256sums.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    toolbridge_write_sha256sums(${OUTPUT} ${FILES})
endif()
