# Shared build helpers.

function(snapopen_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(EMSCRIPTEN)  # the browser build's inline JavaScript names its arguments $0, $1...
    target_compile_options(${target} PRIVATE -Wno-dollar-in-identifier-extension)
  endif()
endfunction()

if(SNAPOPEN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# In the browser build a file of src/platform/web/ takes the place of the native file
# of the same name: the adapter behind the same header.
function(snapopen_browser_sources list)
  if(NOT EMSCRIPTEN)
    return()
  endif()
  set(result)
  foreach(source ${${list}})
    get_filename_component(name ${source} NAME)
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/platform/web/${name})
      list(APPEND result ${PROJECT_SOURCE_DIR}/src/platform/web/${name})
    else()
      list(APPEND result ${source})
    endif()
  endforeach()
  set(${list} ${result} PARENT_SCOPE)
endfunction()

# snapopen_library(NAME DIR [PUBLIC deps...]): a static library of every .cpp below DIR.
function(snapopen_library name dir)
  cmake_parse_arguments(ARG "" "" "PUBLIC" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  snapopen_browser_sources(sources)
  if(NOT sources)  # a part whose first sources are still to come
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC})
  snapopen_warnings(${name})
endfunction()

# snapopen_test(NAME DIR deps... [SERIAL FILTER]): one GoogleTest binary of every .cpp below
# tests/DIR; none when a library it needs is not built (the game, with SNAPOPEN_BUILD_GAME off).
# Tests matching the gtest FILTER after SERIAL run alone: processes playing in real time
# against each other must not share the machine with the rest of the suite.
function(snapopen_test name dir)
  cmake_parse_arguments(ARG "" "SERIAL" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  foreach(dep ${ARG_UNPARSED_ARGUMENTS})
    if(NOT TARGET ${dep})
      return()
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  snapopen_warnings(${name})
  set(environment "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  if(ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SERIAL}"
      PROPERTIES ENVIRONMENT "${environment}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SERIAL}"
      TEST_LIST ${name}_SERIAL_TESTS PROPERTIES ENVIRONMENT "${environment}" RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()
