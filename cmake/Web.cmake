# The browser build (emscripten): the targets the native build finds with pkg-config
# and find_package, made from the libraries scripts/build-web builds into
# SNAPOPEN_WEB_PREFIX and from the header-only libraries of the build machine.

set(SNAPOPEN_WEB_PREFIX "" CACHE PATH "Where scripts/build-web installed the browser builds of SDL2 and freetype")
if(NOT EXISTS "${SNAPOPEN_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser build of SDL2 in SNAPOPEN_WEB_PREFIX (\"${SNAPOPEN_WEB_PREFIX}\"): run scripts/build-web")
endif()

# Only the header-only libraries' own folders: the build machine's /usr/include would
# bring its C library's headers in place of the browser's.
set(SNAPOPEN_WEB_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(dir glm nlohmann spdlog fmt CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup")
  endif()
  file(MAKE_DIRECTORY ${SNAPOPEN_WEB_HEADERS})
  file(CREATE_LINK /usr/include/${dir} ${SNAPOPEN_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

function(snapopen_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

set(web_lib ${SNAPOPEN_WEB_PREFIX}/lib)
set(web_include ${SNAPOPEN_WEB_PREFIX}/include)
snapopen_web_target(PkgConfig::SDL2 INCLUDES ${web_include}/SDL2 ${web_include} LIBS ${web_lib}/libSDL2.a)
snapopen_web_target(PkgConfig::SDL2_TTF INCLUDES ${web_include}/SDL2
  LIBS ${web_lib}/libSDL2_ttf.a ${web_lib}/libfreetype.a PkgConfig::SDL2)
snapopen_web_target(PkgConfig::SDL2_IMAGE INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2_image.a PkgConfig::SDL2)
snapopen_web_target(glm::glm INCLUDES ${SNAPOPEN_WEB_HEADERS})
snapopen_web_target(nlohmann_json::nlohmann_json INCLUDES ${SNAPOPEN_WEB_HEADERS})
snapopen_web_target(spdlog::spdlog INCLUDES ${SNAPOPEN_WEB_HEADERS} DEFINES FMT_HEADER_ONLY)
snapopen_web_target(CLI11::CLI11 INCLUDES ${SNAPOPEN_WEB_HEADERS})
# The network adapters of the browser build use the browser's own fetch and WebSocket.
snapopen_web_target(Threads::Threads)
snapopen_web_target(Boost::system)

# Exceptions are part of the game's error handling; the browser's own are the small way.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# emscripten's libc++ lacks <coroutine>: a header of the same name stands in.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/src/platform/web/include)

# snapopen_web_page(TARGET): the page (TARGET.html with .js, .wasm and .data) and a
# gzip copy of each for the server to send to browsers that take it.
function(snapopen_web_page target)
  set(quicksand /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf)
  set(dejavu /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  # SDL's audio resumes the page's AudioContext through these helpers of emscripten's
  # (a file: the names' '$' would not survive the shell).
  set(js_functions ${CMAKE_BINARY_DIR}/js-functions.json)
  file(WRITE ${js_functions} [=[["$autoResumeAudioContext", "$dynCall"]]=])
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFETCH=1 -lwebsocket.js -lidbfs.js
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${js_functions}
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
    "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/src/platform/web/shell.html"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${quicksand}@/fonts/Quicksand-Bold.ttf"
    "SHELL:--preload-file ${dejavu}@/fonts/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/shell.html)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND gzip -9 -k -f ${target}.js ${target}.wasm ${target}.data
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Compressing the page's files")
endfunction()
