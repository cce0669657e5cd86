# Included by CPack before it makes each package. Sets SOURCE_DATE_EPOCH, which
# CPack's DEB and ZIP generators honour: every file in the package, and the
# archives themselves, get that time instead of the time of the build. It is the
# time of the commit being packaged, so two builds of one commit agree; a value
# already in the environment is kept (that is how Debian and others pass it).

function(toolbridge_newest_file_time source_dir out_var)
    # Without git history, as in a source archive: the newest file of the source
    # folder, build folders left out. `git archive` gives every file the time of
    # its commit, so this is the commit's time for an untouched archive.
    file(GLOB top_level LIST_DIRECTORIES true RELATIVE ${source_dir} ${source_dir}/*)
    list(FILTER top_level EXCLUDE REGEX "^(build.*|\\.git)$")
    set(newest 0)
    foreach(entry IN LISTS top_level)
        if(IS_DIRECTORY ${source_dir}/${entry})
            file(GLOB_RECURSE files LIST_DIRECTORIES false ${source_dir}/${entry}/*)
        else()
            set(files ${source_dir}/${entry})
        endif()
        foreach(file IN LISTS files)
            file(TIMESTAMP ${file} time "%s" UTC)
            if(time GREATER newest)
                set(newest ${time})
            endif()
        endforeach()
    endforeach()
    set(${out_var} ${newest} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(toolbridge_epoch $ENV{SOURCE_DATE_EPOCH})
    set(toolbridge_epoch_origin "SOURCE_DATE_EPOCH from the environment")
else()
    set(toolbridge_epoch "")
    find_program(toolbridge_git git)
    if(toolbridge_git)
        # Only the source folder's own history: a source archive unpacked inside
        # some other repository must not take that repository's time.
        execute_process(COMMAND ${toolbridge_git} -C ${CPACK_TOOLBRIDGE_SOURCE_DIR}
                                rev-parse --show-toplevel
                        OUTPUT_VARIABLE top_level OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0)
            file(REAL_PATH ${top_level} top_level)
            file(REAL_PATH ${CPACK_TOOLBRIDGE_SOURCE_DIR} source_dir)
        endif()
        if(status EQUAL 0 AND top_level STREQUAL source_dir)
            execute_process(COMMAND ${toolbridge_git} -C ${CPACK_TOOLBRIDGE_SOURCE_DIR}
                                    log -1 --format=%ct
                            OUTPUT_VARIABLE toolbridge_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                            RESULT_VARIABLE status ERROR_QUIET)
            if(NOT status EQUAL 0)
                set(toolbridge_epoch "")
            endif()
            set(toolbridge_epoch_origin "the time of the last commit")
        endif()
    endif()
    if(toolbridge_epoch STREQUAL "")
        toolbridge_newest_file_time(${CPACK_TOOLBRIDGE_SOURCE_DIR} toolbridge_epoch)
        string(CONCAT toolbridge_epoch_origin
               "no git history in ${CPACK_TOOLBRIDGE_SOURCE_DIR}, so the time of its newest "
               "file; set SOURCE_DATE_EPOCH to the commit's time to match a release")
    endif()
endif()
if(NOT toolbridge_epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds since 1970, "
                        "not \"${toolbridge_epoch}\"")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${toolbridge_epoch})
set(CPACK_TOOLBRIDGE_SOURCE_DATE_EPOCH ${toolbridge_epoch})
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH too.
string(TIMESTAMP toolbridge_epoch_text "%Y-%m-%d %H:%M:%S UTC" UTC)
message(STATUS "Packaged files dated ${toolbridge_epoch_text}, ${toolbridge_epoch_origin}")
