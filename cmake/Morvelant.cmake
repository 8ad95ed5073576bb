# Every folder is one static library made of all the sources below it, so that adding a
# file needs no edit of a CMakeLists.txt.
function(morvelant_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;EXTRA" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  list(APPEND srcs ${ARG_EXTRA})
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT cpp)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// folder without sources yet\n")
    list(APPEND srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>)
endfunction()

# One test program per folder of tests/, linked with the shared test main.
function(morvelant_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE morvelant_testmain ${ARG_DEPS} GTest::gtest GTest::gmock)
  # Fixtures live in each file's anonymous namespace; batched into one unit, GCC takes the tests
  # derived from them for header code and warns about every one.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "MORVELANT_FIXTURES=${MORVELANT_FIXTURES_DIR}")
endfunction()

# Compiles a help project (.hhp) with chmcmd into OUT. The project's folder is copied into the build
# tree first, because the compiler writes beside the project; links are not scanned, so the files
# listed in the project are exactly the files of the help file.
find_program(CHMCMD_EXECUTABLE chmcmd REQUIRED)
function(morvelant_help_file target srcdir project out)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${srcdir}/*)
  get_filename_component(stem ${project} NAME_WE)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/help-src/${stem})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${srcdir} ${work}
    COMMAND ${CMAKE_COMMAND} -E chdir ${work} ${CHMCMD_EXECUTABLE} --no-html-scan --verbosity 0 ${project}
    COMMAND ${CMAKE_COMMAND} -E copy ${work}/${stem}.chm ${out}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${inputs}
    COMMENT "Compiling help file ${stem}.chm")
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()
