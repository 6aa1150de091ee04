# korvane_add_qt_test_functions(TARGET NAME [ROWS n] [TIMEOUT s] [ENVIRONMENT VAR=value...])
# A Qt Test program as one CTest test per test function, NAME.FUNCTION, so that CTest names what it is on
# and no one test runs long with nothing printed; a data-driven function with more than ROWS rows
# (default 12) becomes NAME.FUNCTION.1, .2, ... of up to ROWS rows each. The functions and rows are read
# from the built program itself (-datatags) when CTest starts, and again only after it is rebuilt, so a
# new function or row is run without a list to keep here.
function(korvane_add_qt_test_functions target name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "ROWS;TIMEOUT" "ENVIRONMENT")
    if(NOT arg_ROWS)
        set(arg_ROWS 12)
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_functions.cmake)
    file(GENERATE OUTPUT ${script} CONTENT "cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(korvane_test_program [==[$<TARGET_FILE:${target}>]==])
set(korvane_test_name [==[${name}]==])
set(korvane_test_rows ${arg_ROWS})
set(korvane_test_timeout [==[${arg_TIMEOUT}]==])
set(korvane_test_environment [==[${arg_ENVIRONMENT}]==])
set(korvane_test_cmake [==[${CMAKE_COMMAND}]==])
set(korvane_test_list [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_functions.txt]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/QtTestFunctionsAdd.cmake]==])
korvane_qt_test_functions_add()
cmake_policy(POP)
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
