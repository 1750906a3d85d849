# compare_generated.cmake: runs the generator into a fresh folder and compares its files byte for byte with the committed assets.
# Usage: cmake -DGENERATOR=<program> -DCOMMITTED=<assets folder> -DOUTPUT=<scratch folder> -P compare_generated.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()

file(GLOB generated RELATIVE "${OUTPUT}" "${OUTPUT}/*")
file(GLOB committed RELATIVE "${COMMITTED}" "${COMMITTED}/*")
# Written by hand: the build's own files.
list(REMOVE_ITEM committed CMakeLists.txt assets.qrc)

set(failures "")
foreach(name IN LISTS generated)
    if(NOT EXISTS "${COMMITTED}/${name}")
        list(APPEND failures "${name} is generated but not committed")
        continue()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}/${name}" "${COMMITTED}/${name}"
                    RESULT_VARIABLE different)
    if(different)
        list(APPEND failures "${name} differs from what the generator writes")
    endif()
endforeach()
foreach(name IN LISTS committed)
    if(NOT name IN_LIST generated)
        list(APPEND failures "${name} is committed but the generator does not write it")
    endif()
endforeach()

list(LENGTH generated count)
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "the committed assets are not the generator's:\n  ${text}\n"
                        "Run the target regenerate_assets and look at the pictures before committing them.")
endif()
message(STATUS "${count} generated files match the committed assets")
