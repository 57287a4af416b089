# What keeps a clean build and the whole test run within a two-core machine's time:
# a compiler cache, the linker lld and unity builds.
# scripts/two-core-measure.sh measures it.

# The compiler cache, when installed: its folder lies outside the clone (ccache's own
# default), and the clone's path is no part of its key (paths relative to the source
# root, the working folder not hashed), so a fresh clone of an unchanged tree hits.
option(ZV_CCACHE "Compile through ccache when it is installed" ON)
if(ZV_CCACHE)
  find_program(ZV_CCACHE_PROGRAM ccache)
endif()
if(ZV_CCACHE_PROGRAM)
  set(zv_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${ZV_CCACHE_PROGRAM})
  # A launcher given as plain ccache gets the same settings; another one is kept.
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER OR CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${zv_launcher})
    endif()
  endforeach()
endif()

# Debug information: about a third of every compile's time. CI builds without it (a
# fresh clone's test run configures ZV_DEBUG_INFO off); a developer's build keeps it.
option(ZV_DEBUG_INFO "Compile with debug information" ON)
if(NOT ZV_DEBUG_INFO)
  foreach(lang C CXX)
    foreach(config RELWITHDEBINFO DEBUG)
      string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
  add_compile_options(-g0)
endif()

# lld links every target: several times faster than the default linker on the
# test programs' debug information.
find_program(ZV_LLD ld.lld)
if(ZV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: the sources of one target compiled in batches, so the common headers are
# read and their inline code compiled once a batch (a test program's sources read about
# 850 headers each: gtest, Qt Widgets, the window engine). A file that cannot join says
# why (SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt).
# The test programs: every source keeps its file-local code in a namespace named after
# the file (test_warehouses.cpp: namespace test_warehouses) instead of an anonymous one,
# so that sources of one batch never clash, however a new file reshuffles the batches.
# CI builds this way, so a clash shows when it is made.
# Batch sizes by measurement (compile CPU without the cache, no debug information): the
# invoices library's 35 sources 82 s in batches of 8, 67 s of 16, 50 s in one; the
# products tests' 23 sources 83 s in batches of 8, 61 s of 16, 57 s in one. A larger batch
# costs a rebuild more after a change to one of its sources (a whole library about a minute).
option(ZV_UNITY_TESTS "Compile the test programs' sources in batches" ON)
set(ZV_UNITY_TEST_BATCH_SIZE 16 CACHE STRING "Sources in one batch of a test program")
# The libraries: a folder joins with UNITY in its zv_folder_library call, once its sources
# build in batches (no file-local name of one source that another source of the folder
# names too, however the batches fall).
option(ZV_UNITY_LIBRARIES "Compile the sources of the libraries that join in batches" ON)
set(ZV_UNITY_LIBRARY_BATCH_SIZE 40 CACHE STRING "Sources in one batch of a library")

# Precompiled headers were measured and left out: with the debug information a
# precompiled header of Qt and the platform is 160 to 280 MB, and reading it costs a
# test source more system time than it saves in parsing (40 s against 37 s of CPU).
# The batches are written here rather than by CMake's UNITY_BUILD, whose batches include
# their sources by absolute path: a fresh clone elsewhere would miss the compiler cache
# with every batch. These include them by their path below the source root, so a batch
# reads the same in every clone. A source compiles on its own when it includes its own
# moc file (the moc is made only for a source compiled as such), has compile settings of
# its own (COMPILE_DEFINITIONS and the like), or says why (SKIP_UNITY_BUILD_INCLUSION).
function(zv_batches target size)
  get_target_property(sources ${target} SOURCES)
  set(batch "")
  set(count 0)
  set(number 0)
  set(made "")
  list(APPEND sources "")  # flushes the last batch
  foreach(source IN LISTS sources)
    set(join FALSE)
    if(source MATCHES "\\.cpp$")
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      set(own FALSE)
      foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
                       INCLUDE_DIRECTORIES)
        get_source_file_property(value "${path}" ${property})
        if(value)
          set(own TRUE)
        endif()
      endforeach()
      file(READ "${path}" text)
      if(NOT own AND NOT text MATCHES "\\.moc\"")
        set(join TRUE)
      endif()
    endif()
    if(join)
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
      string(APPEND batch "#include \"${relative}\"\n")
      set_source_files_properties("${path}" PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR count "${count} + 1")
    endif()
    if(count GREATER 0 AND (count EQUAL size OR source STREQUAL ""))
      set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batch_${number}.cpp")
      file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}" @ONLY)
      # GCC warns of a class whose member's type is file-local when the class is defined
      # in an included file, for a header's sake; a source in a batch is no header.
      set_source_files_properties("${file}" PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
      list(APPEND made "${file}")
      math(EXPR number "${number} + 1")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${made})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

# A library's batches are written when its folder's CMakeLists.txt has been read, so that
# the sources it keeps apart (set after the zv_folder_library call) are known.
function(zv_fast_build target)
  cmake_parse_arguments(ARG "TESTS;UNITY" "" "" ${ARGN})
  if(ARG_TESTS AND ZV_UNITY_TESTS)
    zv_batches(${target} ${ZV_UNITY_TEST_BATCH_SIZE})
  elseif(ARG_UNITY AND ZV_UNITY_LIBRARIES)
    # (a deferred call reads its arguments' variables when it runs: given here as text)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_batches ${target} ${ZV_UNITY_LIBRARY_BATCH_SIZE})")
  endif()
endfunction()
