# The browser build (emscripten): the same targets the native build finds on the system,
# made from the static wasm libraries scripts/web builds into RINGBRAWL_WEB_PREFIX.
set(RINGBRAWL_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the browser libraries")
if(NOT EXISTS "${RINGBRAWL_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in '${RINGBRAWL_WEB_PREFIX}': build with scripts/web")
endif()
set(W ${RINGBRAWL_WEB_PREFIX})

# emcc defines `unix`; libc++ 13 lacks <coroutine> (cmake/web/include brings the
# experimental one into std, which clang 14 calls deprecated), and clang 14 takes a coroutine
# that starts a fresh run of itself for endless recursion.
add_compile_options(-Uunix -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
# The game catches a malformed promo document's exception as on the desktop (emscripten
# aborts on any throw without this).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)
include_directories(SYSTEM ${W}/include)

# ringbrawl_web_library(NAME [INCLUDE dir...] [LINK lib...] [DEFINE def...])
function(ringbrawl_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDE;LINK;DEFINE" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${L_INCLUDE})
  set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${L_LINK})
  set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${L_DEFINE})
endfunction()

# Headers-only here: spdlog on fmt, both compiled into each user.
ringbrawl_web_library(spdlog::spdlog DEFINE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
ringbrawl_web_library(glm::glm)
ringbrawl_web_library(nlohmann_json::nlohmann_json)
ringbrawl_web_library(SQLite::SQLite3 LINK ${W}/lib/libsqlite3.a)
ringbrawl_web_library(PkgConfig::SDL2 INCLUDE ${W}/include/SDL2 LINK ${W}/lib/libSDL2.a)
# By path: -lSDL2_mixer would switch on emscripten's own port, which downloads.
ringbrawl_web_library(PkgConfig::SDL2_MIXER INCLUDE ${W}/include/SDL2 LINK ${W}/lib/libSDL2_mixer.a)
ringbrawl_web_library(PkgConfig::SPNG LINK ${W}/lib/libspng.a ${W}/lib/libz.a)
ringbrawl_web_library(CURL::libcurl DEFINE CURL_STATICLIB LINK ${W}/lib/libcurl.a)
set(BULLET_INCLUDE_DIRS ${W}/include/bullet)
set(BULLET_LIBRARIES ${W}/lib/libBulletDynamics.a ${W}/lib/libBulletCollision.a
  ${W}/lib/libLinearMath.a)

# The page: canvas, the IndexedDB-backed data folder, the fonts and config in one data file.
set(RINGBRAWL_WEB_LINK_OPTIONS
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]
  # The browser test's questions (app/WebProbe.cpp); naming them links them.
  -sEXPORTED_FUNCTIONS=[_main,_ringbrawl_probe_find,_ringbrawl_probe_text,_ringbrawl_probe_saved]
  # From a file: the $ of these names does not survive the build's command lines.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-functions.json
  -lidbfs.js "SHELL:--js-library ${CMAKE_SOURCE_DIR}/engine/platform/WebPage.js")

function(ringbrawl_web_page target)
  set(fonts
    /usr/share/fonts/opentype/bebas-neue /usr/share/fonts/truetype/bebas-neue
    /usr/share/fonts/truetype/lato/Lato-Bold.ttf /usr/share/fonts/truetype/lato/Lato-Regular.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  # SHELL: keeps CMake from folding the repeated flag into one.
  set(files "SHELL:--preload-file ${CMAKE_BINARY_DIR}/assets@/assets")
  foreach(f IN LISTS fonts)
    if(EXISTS ${f})
      list(APPEND files "SHELL:--preload-file ${f}@${f}")
    endif()
  endforeach()
  set(shell ${CMAKE_SOURCE_DIR}/app/web/shell.html)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html
    LINK_DEPENDS "${shell};${CMAKE_SOURCE_DIR}/engine/platform/WebPage.js;${CMAKE_BINARY_DIR}/assets.copied")
  target_link_options(${target} PRIVATE ${RINGBRAWL_WEB_LINK_OPTIONS} "SHELL:--shell-file ${shell}" ${files})
endfunction()

# The unit tests compiled for wasm and run under node on the real file system. Left out: those
# that start a second process (fork, popen, the game's executable, an https server) and
# those that need a GL context or a window.
function(ringbrawl_web_tests)
  set(googletest /usr/src/googletest)
  if(NOT EXISTS ${googletest}/CMakeLists.txt)
    message(FATAL_ERROR "no googletest sources in ${googletest}: install libgtest-dev")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${googletest} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(spawning app/AppTest app/InstallTest app/ReplayTest bot/AutoplayLevelsKillTest
    platform/HttpClientTest platform/PreferencesCrashTest platform/PreferencesTest
    scenes/PromoContentTest scenes/RosterCheckTest services/CrossPromotionIconTest
    services/CrossPromotionManagerTest services/JsonHelperTest)
  set(drawing render/RenderSystemTest render/gl/GlComputeTest render/gl/GlComputeGrassPathsTest
    render/gl/GlRendererTest
    render/gl/ScreenshotCommandTest render/gl/ShaderTest)
  foreach(t IN LISTS spawning drawing)
    list(FILTER sources EXCLUDE REGEX "/tests/${t}\\.cpp$")
  endforeach()
  add_executable(ringbrawl_node_tests EXCLUDE_FROM_ALL ${sources})
  target_include_directories(ringbrawl_node_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests /usr/include/stb)
  target_link_libraries(ringbrawl_node_tests PRIVATE ringbrawl_app gtest gmock gtest_main
    SQLite::SQLite3 nlohmann_json::nlohmann_json)
  # The page's release build has RB_ASSERT off: values kept only for one are unused then.
  target_compile_options(ringbrawl_node_tests PRIVATE -Wno-unused-but-set-variable)
  target_compile_definitions(ringbrawl_node_tests PRIVATE RB_BINARY_DIR="${CMAKE_BINARY_DIR}"
    RB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(ringbrawl_node_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=16MB -sEXIT_RUNTIME=1
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/engine/platform/WebPage.js")
  add_dependencies(ringbrawl_node_tests assets)
endfunction()
