# One static library per source folder: every .cpp of the folder (and of its subfolders).
function(zv_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zv_warnings(${name})
  zv_fast_build(${name})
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests flattens a list given in PROPERTIES (only the first
  # variable would arrive), so the environment is set on the discovered tests
  # by a file that CTest reads after the list of tests.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"QT_QPA_PLATFORM=offscreen;ZV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZV_BINARY_DIR=${CMAKE_BINARY_DIR}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
