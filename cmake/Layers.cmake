# Layers: every library of ours is one folder and names the libraries below it that it uses.
# An #include of a folder it does not reach through those names fails the build, before the
# library compiles, with the file and line (cmake/CheckIncludes.cmake). A folder reaches its own
# files, the folders it names and, through them, everything they name in turn: what its link
# line gives it.
#
#   curlshot_layer(<target> <folder> [DEPENDS <target>...] [EXCEPTIONS <file> <include> ...]
#                  [RECURSE] [EXCLUDE <subfolder>...])
#
# DEPENDS defaults to the target's own curlshot_* link libraries (as the engine's modules
# declare theirs). EXCEPTIONS are pairs of a file and an include it may keep although the
# layering forbids it; a pair whose include is gone fails the check as well, so the list only
# ever shrinks. RECURSE checks the subfolders too, less the EXCLUDE ones (their own libraries).

set(CURLSHOT_LAYER_CHECKER ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)

function(curlshot_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "RECURSE" "" "DEPENDS;EXCEPTIONS;EXCLUDE")
  if(NOT arg_DEPENDS)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link MATCHES "^curlshot_" AND NOT link STREQUAL "curlshot_warnings")
        list(APPEND arg_DEPENDS ${link})
      endif()
    endforeach()
  endif()
  list(LENGTH arg_EXCEPTIONS count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "curlshot_layer(${target}): EXCEPTIONS takes pairs of a file and an include")
  endif()
  set_target_properties(${target} PROPERTIES
    CURLSHOT_LAYER_FOLDER "${folder}"
    CURLSHOT_LAYER_DEPENDS "${arg_DEPENDS}"
    CURLSHOT_LAYER_EXCEPTIONS "${arg_EXCEPTIONS}"
    CURLSHOT_LAYER_RECURSE "${arg_RECURSE}"
    CURLSHOT_LAYER_EXCLUDE "${arg_EXCLUDE}"
    CURLSHOT_LAYER_DECLARED_IN "${CMAKE_CURRENT_LIST_FILE}")
  set_property(GLOBAL APPEND PROPERTY CURLSHOT_LAYERS ${target})
endfunction()

# The folders `target` reaches, itself excluded, into `out`. A name that is no layer (an
# interface library gathering several, such as curlshot_engine) stands for the layers it links.
# `path` is the chain walked so far: meeting a target on it again is a cycle, which would let
# two folders include each other.
function(_curlshot_layer_reach target path out)
  set(reach)
  get_target_property(folder ${target} CURLSHOT_LAYER_FOLDER)
  if(folder)
    get_target_property(deps ${target} CURLSHOT_LAYER_DEPENDS)
  else()
    get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  endif()
  foreach(dep IN LISTS deps)
    if(dep MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(dep ${CMAKE_MATCH_1})
    endif()
    if(NOT dep MATCHES "^curlshot_" OR NOT TARGET ${dep})
      continue()
    endif()
    if(dep IN_LIST path)
      list(APPEND path ${dep})
      list(JOIN path " -> " chain)
      message(FATAL_ERROR "The layers' declared dependencies go round in a circle: ${chain}")
    endif()
    get_target_property(dep_folder ${dep} CURLSHOT_LAYER_FOLDER)
    if(dep_folder)
      list(APPEND reach ${dep_folder})
    endif()
    _curlshot_layer_reach(${dep} "${path};${dep}" dep_reach)
    list(APPEND reach ${dep_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(${out} "${reach}" PARENT_SCOPE)
endfunction()

# Gives every registered layer its check; call once, after every library is defined.
function(curlshot_check_layers)
  get_property(layers GLOBAL PROPERTY CURLSHOT_LAYERS)
  set(all_folders)
  foreach(target IN LISTS layers)
    get_target_property(folder ${target} CURLSHOT_LAYER_FOLDER)
    list(APPEND all_folders ${folder})
  endforeach()
  foreach(target IN LISTS layers)
    get_target_property(folder ${target} CURLSHOT_LAYER_FOLDER)
    get_target_property(exceptions ${target} CURLSHOT_LAYER_EXCEPTIONS)
    get_target_property(recurse ${target} CURLSHOT_LAYER_RECURSE)
    get_target_property(exclude ${target} CURLSHOT_LAYER_EXCLUDE)
    get_target_property(declared_in ${target} CURLSHOT_LAYER_DECLARED_IN)
    _curlshot_layer_reach(${target} "${target}" reach)
    list(SORT reach)

    set(patterns ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(recurse)
      file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${patterns})
    else()
      file(GLOB files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${patterns})
    endif()
    foreach(sub IN LISTS exclude)
      list(FILTER files EXCLUDE REGEX "^${folder}/${sub}/")
    endforeach()
    list(SORT files)
    file(RELATIVE_PATH declared_in ${PROJECT_SOURCE_DIR} ${declared_in})

    set(dir ${CMAKE_BINARY_DIR}/layers)
    set(settings ${dir}/${target}.cmake)
    set(stamp ${dir}/${target}.checked)
    file(CONFIGURE OUTPUT ${settings} CONTENT [[
set(FOLDER "@folder@")
set(REACH "@reach@")
set(LAYERS "@all_folders@")
set(FILES "@files@")
set(EXCEPTIONS "@exceptions@")
set(DECLARED_IN "@declared_in@")
]] @ONLY)
    list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE depends)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSETTINGS=${settings} -DSTAMP=${stamp}
              -P ${CURLSHOT_LAYER_CHECKER}
      DEPENDS ${depends} ${settings} ${CURLSHOT_LAYER_CHECKER}
      COMMENT "Checking the includes of ${folder}/ against its layer"
      VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
  endforeach()
endfunction()
