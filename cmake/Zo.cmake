# zo_library(<Deliverable> DIRS <dir>... [EXCLUDE <dir>...] [LINKS <lib>...] [QT])
# Builds lib<Deliverable>.so from every source under the given folders.
# Libraries that call upward in the build order leave those symbols undefined;
# the dynamic linker binds them when everything is loaded.
function(zo_library name)
  cmake_parse_arguments(ZL "QT" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ZL_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ZL_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/")
  endforeach()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ZL_LINKS})
  if(ZL_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# zo_test(<name> DIRS <dir>... [EXCLUDE <dir>...] LINKS <lib>...)
# One GoogleTest executable per library, run by ctest under the offscreen platform.
function(zo_test name)
  cmake_parse_arguments(ZT "" "" "DIRS;EXCLUDE;LINKS;SOURCES" ${ARGN})
  set(sources ${ZT_SOURCES})
  foreach(dir IN LISTS ZT_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ZT_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/")
  endforeach()
  add_executable(${name} ${sources})
  # No test source declares signals or slots, so moc has nothing to do here.
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The toolkit and test framework headers are parsed once, in zo_test_main,
  # for every test; the C helpers of some tests have no use for them.
  target_precompile_headers(${name} REUSE_FROM zo_test_main)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.c$")
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE zo_test_main ${ZT_LINKS}
    GTest::gtest Qt6::Test Qt6::Widgets)
  # Upward references of the lower libraries are bound at run time, or by
  # fakes that the test defines itself; every library named stays loaded
  # even where the test calls none of it, since the others call into it.
  target_link_options(${name} PRIVATE -Wl,--allow-shlib-undefined -Wl,--no-as-needed)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ZO_TEST_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;ZO_HOME_DIR=${ZO_HOME}"
    TIMEOUT 900)
endfunction()
