# The web build (emscripten): build/web/toolbridge.html, the page, and
# build/web/toolbridge.mjs, the same module as a command-line converter under node.
# Included from the top-level CMakeLists.txt after toolbridge_conversion is made of
# the conversion's rules alone: no platform code, no file system, no threads.

include(cmake/number_headers.cmake)
target_compile_definitions(toolbridge_conversion PRIVATE FMT_HEADER_ONLY)

# The front end: the conversion call, and the plain C calls the script makes.
add_library(toolbridge_web STATIC src/web/web_conversion.cpp src/web/report_json.cpp
    src/web/web_update.cpp src/web/web_table_update.cpp src/web/preview_json.cpp)
target_link_libraries(toolbridge_web PUBLIC toolbridge_update toolbridge_conversion)

set(web_module_options
    -fwasm-exceptions --no-entry -sMODULARIZE=1 -sEXPORT_NAME=createToolbridgeModule
    -sALLOW_MEMORY_GROWTH=1 -sABORTING_MALLOC=0 -sMAXIMUM_MEMORY=4GB
    -sEXPORTED_FUNCTIONS=_malloc,_free,_toolbridge_convert,_toolbridge_update,_toolbridge_update_table,_toolbridge_file_kind,_toolbridge_replacement_check,_toolbridge_converted,_toolbridge_bytes,_toolbridge_size,_toolbridge_tool_count,_toolbridge_report,_toolbridge_report_size,_toolbridge_release
    -sEXPORTED_RUNTIME_METHODS=HEAPU8 -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0)

# For the page: the module's code is put into the page by the assembly below and
# handed to the module, which then fetches nothing (SINGLE_FILE's loader would fetch
# its own data: URL, which the page's policy forbids).
add_executable(toolbridge_page_module src/web/exports.cpp)
target_link_libraries(toolbridge_page_module PRIVATE toolbridge_web)
target_link_options(toolbridge_page_module PRIVATE ${web_module_options} -sENVIRONMENT=web)

# For node: one ES module with the code inside (SINGLE_FILE).
add_executable(toolbridge_node_module src/web/exports.cpp)
target_link_libraries(toolbridge_node_module PRIVATE toolbridge_web)
target_link_options(toolbridge_node_module PRIVATE ${web_module_options} -sENVIRONMENT=node
                    -sEXPORT_ES6=1 -sSINGLE_FILE=1)
set_target_properties(toolbridge_node_module PROPERTIES SUFFIX .mjs)

find_program(TOOLBRIDGE_NODE node REQUIRED)
set(web_sources ${PROJECT_SOURCE_DIR}/src/web)
set(assemble ${PROJECT_SOURCE_DIR}/cmake/assemble_web.mjs)
set(page_parts
    ${web_sources}/page/toolbridge.html ${web_sources}/page/page.css
    $<TARGET_FILE:toolbridge_page_module> $<TARGET_FILE_DIR:toolbridge_page_module>/toolbridge_page_module.wasm
    ${web_sources}/converter.js ${web_sources}/page/conversion_worker.js
    ${PROJECT_SOURCE_DIR}/icons/toolbridge-32.png ${PROJECT_SOURCE_DIR}/icons/toolbridge-64.png)
# The page's own scripts, in this order after the worker's source; the output file
# comes between the parts and these.
set(page_scripts ${web_sources}/page/table_help.js ${web_sources}/page/report_view.js ${web_sources}/page/update_view.js ${web_sources}/page/page.js)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/toolbridge.html
    COMMAND ${TOOLBRIDGE_NODE} ${assemble} page ${page_parts} ${CMAKE_CURRENT_BINARY_DIR}/toolbridge.html
            ${page_scripts}
    DEPENDS ${assemble} ${page_parts} ${page_scripts} toolbridge_page_module
    COMMENT "Putting the page together: toolbridge.html")
set(runner_parts ${web_sources}/node_prologue.mjs $<TARGET_FILE:toolbridge_node_module> ${web_sources}/converter.js
    ${web_sources}/node_runner.mjs)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/toolbridge.mjs
    COMMAND ${TOOLBRIDGE_NODE} ${assemble} runner ${runner_parts} ${CMAKE_CURRENT_BINARY_DIR}/toolbridge.mjs
            ${PROJECT_VERSION}
    DEPENDS ${assemble} ${runner_parts} toolbridge_node_module
    COMMENT "Putting the node runner together: toolbridge.mjs")
# SHA256SUMS beside them, as beside the packages, for checking a download.
set(web_files ${CMAKE_CURRENT_BINARY_DIR}/toolbridge.html ${CMAKE_CURRENT_BINARY_DIR}/toolbridge.mjs)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/SHA256SUMS
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/SHA256SUMS "-DFILES=${web_files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/sha256sums.cmake
    DEPENDS ${web_files} ${PROJECT_SOURCE_DIR}/cmake/sha256sums.cmake
    COMMENT "Checksums of the page and the runner: SHA256SUMS" VERBATIM)
add_custom_target(toolbridge_web_files ALL DEPENDS ${web_files} ${CMAKE_CURRENT_BINARY_DIR}/SHA256SUMS)
