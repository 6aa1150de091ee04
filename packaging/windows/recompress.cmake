# Run by CPack once the zip is made: deflates its files again with 7-Zip's stronger encoder (advzip of
# Debian's advancecomp), about 4% smaller, still a plain zip every unpacker reads.
find_program(KORVANE_ADVZIP advzip)
if(NOT KORVANE_ADVZIP)
    message(WARNING "advzip (Debian's advancecomp) was not found; the zip stays as CPack deflated it.")
    return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${KORVANE_ADVZIP} --recompress -3 --quiet ${package}
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Recompressing ${package} failed: ${error}")
    endif()
endforeach()
