# One static library per source folder: every .cpp of the folder (and of its subfolders).
# UNITY: its sources compile in batches (cmake/buildspeed.cmake).
function(zv_folder_library name)
  cmake_parse_arguments(ARG "UNITY" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zv_warnings(${name})
  if(ARG_UNITY)
    zv_fast_build(${name} UNITY)
  endif()
endfunction()

# Declarations (data files, lists, forms, reports) are designated initialisers that name
# only what differs from the defaults, so members left out are intended.
# The CI build makes every warning an error (ZV_WARNINGS_AS_ERRORS), so none creeps in.
function(zv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
                         -Wno-missing-field-initializers)
  if(ZV_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The exit code of a test program whose tests, none failing, skipped one or more (a
# server, a tool or a privilege it needs is missing): CTest shows such a run as skipped,
# not as passed (tests/support/testmain.cpp).
set(ZV_TEST_SKIP_RETURN_CODE 77)

# One test program per test folder: every test_*.cpp in tests/<folder> and its
# subfolders, with the test support and its shared main.
function(zv_folder_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT tests)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Tests live only in test_*.cpp; other sources are helpers (a worker process, say).
  foreach(src ${srcs})
    get_filename_component(file_name ${src} NAME)
    if(NOT file_name MATCHES "^test_")
      file(STRINGS ${src} test_lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      if(test_lines)
        message(SEND_ERROR "${src} holds tests: name it test_*.cpp")
      endif()
    endif()
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zv_testmain zv_testsupport)
  zv_warnings(${name})
  zv_fast_build(${name} TESTS)
  # One CTest test per test suite, written when the program is linked
  # (cmake/gtestsuites.cmake); a program not built yet shows as such.
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D FOLDER=${folder}
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D SKIP_RETURN_CODE=${ZV_TEST_SKIP_RETURN_CODE}
            "-D ENVIRONMENT=QT_QPA_PLATFORM=offscreen;ZV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZV_BINARY_DIR=${CMAKE_BINARY_DIR}"
            -D OUTPUT=${suites_file} -P ${CMAKE_SOURCE_DIR}/cmake/gtestsuites.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${suites_file}\")\n"
    "  include(\"${suites_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
