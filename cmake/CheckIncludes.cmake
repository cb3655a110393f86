# Checks one layer's includes: cmake -DROOT=<tree> -DSETTINGS=<file> [-DSTAMP=<file>] -P CheckIncludes.cmake
#
# SETTINGS (written by curlshot_check_layers in cmake/Layers.cmake) sets FOLDER (the layer's
# folder), REACH (the folders it may include besides its own), LAYERS (every layer's folder),
# FILES (the layer's files, from ROOT), EXCEPTIONS (pairs of a file and an include it may keep)
# and DECLARED_IN (where the layer names what it uses, for the message).
#
# An include from the top of the tree ("game/ui/X.h", also in <>) belongs to the layer whose
# folder holds it most closely; it must be this layer or one it reaches. An include that climbs
# out of its folder ("../x.h") is refused too: it would hide the folder it reaches into. Every
# refusal is printed as "file:line: error: ..." and the check fails; on success STAMP is written.

cmake_minimum_required(VERSION 3.25)
include(${SETTINGS})

set(tops engine game scenes app tests bench fuzz web)
list(JOIN tops "|" tops)
set(errors 0)
set(used_exceptions)

function(_owner include out)
  get_filename_component(dir ${include} DIRECTORY)
  set(best "${dir}")
  set(best_length -1)
  foreach(layer IN LISTS LAYERS)
    if(dir STREQUAL layer OR dir MATCHES "^${layer}/")
      string(LENGTH "${layer}" length)
      if(length GREATER best_length)
        set(best "${layer}")
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

if(REACH)
  list(JOIN REACH ", " reach_text)
else()
  set(reach_text "no other folder")
endif()

foreach(file IN LISTS FILES)
  file(READ ${ROOT}/${file} content)
  # One list element a line: what a CMake list would take for separators or brackets goes.
  string(REPLACE ";" " " content "${content}")
  string(REPLACE "\\" "/" content "${content}")
  string(REPLACE "[" "(" content "${content}")
  string(REPLACE "]" ")" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(include "${CMAKE_MATCH_2}")
    set(where "${file}:${number}: error:")
    if(CMAKE_MATCH_1 STREQUAL "\"" AND include MATCHES "(^|/)\\.\\.(/|$)")
      message("${where} \"${include}\" climbs out of its folder, which hides what it reaches; "
              "name the file from the top of the tree")
      math(EXPR errors "${errors} + 1")
      continue()
    endif()
    if(NOT include MATCHES "^(${tops})/")
      continue()
    endif()
    _owner(${include} owner)
    if(owner STREQUAL FOLDER OR owner IN_LIST REACH)
      continue()
    endif()
    # A named exception: exactly this file with exactly this include.
    set(allowed FALSE)
    set(i 0)
    list(LENGTH EXCEPTIONS count)
    while(i LESS count)
      math(EXPR j "${i} + 1")
      list(GET EXCEPTIONS ${i} exception_file)
      list(GET EXCEPTIONS ${j} exception_include)
      if(exception_file STREQUAL file AND exception_include STREQUAL include)
        set(allowed TRUE)
        list(APPEND used_exceptions "${i}")
      endif()
      math(EXPR i "${i} + 2")
    endwhile()
    if(allowed)
      continue()
    endif()
    message("${where} ${FOLDER}/ includes ${include}, but ${owner}/ is not below it: "
            "${FOLDER}/ reaches ${reach_text} (declared in ${DECLARED_IN})")
    math(EXPR errors "${errors} + 1")
  endforeach()
endforeach()

# An exception whose include has gone is taken off the list, so it cannot let the include back.
set(i 0)
list(LENGTH EXCEPTIONS count)
while(i LESS count)
  if(NOT "${i}" IN_LIST used_exceptions)
    math(EXPR j "${i} + 1")
    list(GET EXCEPTIONS ${i} exception_file)
    list(GET EXCEPTIONS ${j} exception_include)
    message("${DECLARED_IN}: error: the exception for ${exception_file} including ${exception_include} "
            "is no longer needed (or that file is not in ${FOLDER}/): remove it from the list")
    math(EXPR errors "${errors} + 1")
  endif()
  math(EXPR i "${i} + 2")
endwhile()

if(errors GREATER 0)
  message(FATAL_ERROR "${FOLDER}/: ${errors} include(s) against the layering; see above")
endif()
if(STAMP)
  file(WRITE ${STAMP} "")
endif()
