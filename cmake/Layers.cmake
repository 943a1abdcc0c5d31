# One static library per source folder, and a check, run with every build, that each
# folder includes only its own headers and those of the folders it links (directly or
# through them), and that a backend's headers appear only in the folder that wraps it.

# ringbrawl_layer(TARGET FOLDER [LAYERS target...] [PEERS target...] [BACKENDS prefix...]
#                 [EXCLUDE file...])
# Sources: FOLDER/*.cpp and FOLDER/detail/*.cpp. LAYERS are linked PUBLIC. PEERS are
# folders of the same floor it may include and links to (they may include it back).
# BACKENDS: prefixes of <...> includes that only this folder may use.
function(ringbrawl_layer target folder)
  cmake_parse_arguments(L "" "" "LAYERS;PEERS;BACKENDS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
    ${CMAKE_SOURCE_DIR}/${folder}/detail/*.cpp)
  foreach(x IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${folder}/${x}$")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${L_LAYERS})
  foreach(peer IN LISTS L_PEERS)
    if(NOT peer STREQUAL target)
      list(APPEND peers ${peer})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY RINGBRAWL_LAYER_TARGETS ${target})
  set_property(GLOBAL PROPERTY RINGBRAWL_LAYER_${target}_DIR ${folder})
  set_property(GLOBAL PROPERTY RINGBRAWL_LAYER_${target}_DEPS ${L_LAYERS})
  set_property(GLOBAL PROPERTY RINGBRAWL_LAYER_${target}_PEERS ${peers})
  set_property(GLOBAL PROPERTY RINGBRAWL_LAYER_${target}_BACKENDS ${L_BACKENDS})
endfunction()

# Every folder a layer may include: its own, its peers', and those beneath, transitively.
function(_ringbrawl_reach target out)
  set(seen ${target})
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    get_property(deps GLOBAL PROPERTY RINGBRAWL_LAYER_${t}_DEPS)
    get_property(peers GLOBAL PROPERTY RINGBRAWL_LAYER_${t}_PEERS)
    foreach(d IN LISTS deps peers)
      if(NOT d IN_LIST seen)
        list(APPEND seen ${d})
        list(APPEND todo ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Peers link each other once every target exists, then the check becomes part of `all`.
function(ringbrawl_check_layers)
  get_property(targets GLOBAL PROPERTY RINGBRAWL_LAYER_TARGETS)
  set(table "")
  set(all_sources "")
  foreach(t IN LISTS targets)
    get_property(peers GLOBAL PROPERTY RINGBRAWL_LAYER_${t}_PEERS)
    if(peers)
      target_link_libraries(${t} PUBLIC ${peers})
    endif()
    get_property(dir GLOBAL PROPERTY RINGBRAWL_LAYER_${t}_DIR)
    get_property(backends GLOBAL PROPERTY RINGBRAWL_LAYER_${t}_BACKENDS)
    _ringbrawl_reach(${t} reach)
    set(dirs "")
    foreach(r IN LISTS reach)
      get_property(rd GLOBAL PROPERTY RINGBRAWL_LAYER_${r}_DIR)
      list(APPEND dirs ${rd})
    endforeach()
    string(REPLACE ";" "," dirs "${dirs}")
    string(REPLACE ";" "," backends "${backends}")
    string(APPEND table "${dir}|${dirs}|${backends}\n")
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_SOURCE_DIR}/${dir}/detail/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/detail/*.h)
    list(APPEND all_sources ${files})
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${table}")
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.checked
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DTABLE=${CMAKE_BINARY_DIR}/layers.txt
      -DSTAMP=${CMAKE_BINARY_DIR}/layers.checked -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${all_sources} ${CMAKE_BINARY_DIR}/layers.txt ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the layers" VERBATIM)
  add_custom_target(layers ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.checked)
  foreach(t IN LISTS targets)
    add_dependencies(${t} layers)
  endforeach()
endfunction()

# ringbrawl_embed_shaders(TARGET HEADER NAMESPACE file...): the shader files (relative to
# the source root) become <build>/gen/HEADER, a header of string constants in NAMESPACE
# that TARGET's sources include as "HEADER". Regenerated when a file changes.
function(ringbrawl_embed_shaders target header namespace)
  set(files "")
  foreach(f IN LISTS ARGN)
    list(APPEND files ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/gen/${header})
  # One argument: the list travels with "|" between the files.
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAMESPACE=${namespace} -DFILES=${joined}
      -P ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake
    COMMENT "Embedding the shaders of ${header}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/gen)
endfunction()
