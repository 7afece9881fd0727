# Shared target helpers: warnings and sanitizers on our own code only.

add_library(brk_options INTERFACE)
target_compile_options(brk_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(brk_options INTERFACE ${PROJECT_SOURCE_DIR})
if(BRK_SANITIZE)
  target_compile_options(brk_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(brk_options INTERFACE -fsanitize=address,undefined)
  # Line tables only: sanitizer reports keep their file:line stack traces,
  # while compiler and linker need far less memory than with full -g.
  target_compile_options(brk_options INTERFACE -g1)
endif()

# Start-up cost of our programs: the dynamic loader resolves every symbol
# against every shared library loaded, so only the libraries a program really
# calls are kept (--as-needed), and relative relocations are packed (RELR),
# which the loader applies in a fraction of the time. docs/performance.md has
# the measurements.
option(BRK_TRIM_LINKS "Link only the shared libraries a program uses, with packed relocations" ON)
if(BRK_TRIM_LINKS)
  include(CheckLinkerFlag)
  target_link_options(brk_options INTERFACE LINKER:--as-needed)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" BRK_HAVE_PACKED_RELOCS)
  if(BRK_HAVE_PACKED_RELOCS)
    target_link_options(brk_options INTERFACE LINKER:-z,pack-relative-relocs)
  endif()
endif()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order,
# so a new subsystem joins the build by existing.
function(brk_add_subdirectories dir)
  set(base "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  if(EXISTS "${base}/CMakeLists.txt")
    add_subdirectory("${dir}")
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${base}" "${base}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${base}/${child}")
      if(EXISTS "${base}/${child}/CMakeLists.txt")
        add_subdirectory("${dir}/${child}")
      else()
        # tests/<layer>/<subsystem>/ and game/<subsystem>/ nest one level more
        brk_add_nested("${dir}/${child}")
      endif()
    endif()
  endforeach()
endfunction()

function(brk_add_nested dir)
  set(base "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${base}" "${base}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${base}/${child}")
      if(EXISTS "${base}/${child}/CMakeLists.txt")
        add_subdirectory("${dir}/${child}")
      else()
        brk_add_nested("${dir}/${child}")
      endif()
    endif()
  endforeach()
endfunction()

# brk_library(name SOURCES ... [DEPS ...]) : a static library of our code.
function(brk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC brk_options ${ARG_DEPS})
endfunction()

# brk_executable(name SOURCES ... [DEPS ...])
function(brk_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brk_options ${ARG_DEPS})
endfunction()

# brk_test(name SOURCES ... [DEPS ...] [ENV ...]) : a GoogleTest executable run by CTest.
# The exit status decides pass or fail, so sanitizer reports fail the test.
function(brk_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brk_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "BRK_SOURCE_DIR=${PROJECT_SOURCE_DIR};BRK_BINARY_DIR=${PROJECT_BINARY_DIR};${ARG_ENV}")
endfunction()

# brk_bench(name SOURCES ... [DEPS ...]) : a Google Benchmark executable (never a test).
function(brk_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brk_options ${ARG_DEPS} benchmark::benchmark)
endfunction()
