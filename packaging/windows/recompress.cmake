# Run by CPack once the zip is made: writes it again so that the same files give the same bytes (its
# entries in name order, each dated at the commit, CPACK_KORVANE_SOURCE_DATE_EPOCH), then deflates its
# files again with 7-Zip's stronger encoder (advzip of Debian's advancecomp), about 4% smaller, still a
# plain zip every unpacker reads.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KORVANE_SOURCE_DATE_EPOCH})
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(work ${package}.entries)
    file(REMOVE_RECURSE ${work})
    file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${work})
    file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${work} ${work}/*)
    list(SORT entries)
    string(REPLACE ";" "\n" entries "${entries}")
    file(WRITE ${work}.list "${entries}\n")
    file(REMOVE ${package})
    # A zip holds local times: UTC's, whatever the machine's zone.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar cf ${package} --format=zip
                            "--mtime=${date}" --files-from=${work}.list
                    WORKING_DIRECTORY ${work} RESULT_VARIABLE result ERROR_VARIABLE error)
    file(REMOVE_RECURSE ${work} ${work}.list)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Writing ${package} again failed: ${error}")
    endif()
endforeach()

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
