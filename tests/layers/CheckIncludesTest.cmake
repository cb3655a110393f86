# The layers' include check on a small tree of its own:
#   cmake -DROOT=<source tree> -DWORK=<scratch folder> -DGENERATOR=<generator> -P CheckIncludesTest.cmake
# First the check alone on a table of cases, then a small project that declares two layers, so
# a bad include is seen failing a build and a cycle in the declarations failing its configure.
cmake_minimum_required(VERSION 3.25)

set(checker ${ROOT}/cmake/CheckIncludes.cmake)
set(failures 0)
file(REMOVE_RECURSE ${WORK})

function(expect name result output pass pattern)
  if(pass AND NOT result EQUAL 0)
    message("FAIL ${name}: the check refused a good tree:\n${output}")
  elseif(NOT pass AND result EQUAL 0)
    message("FAIL ${name}: the check passed a bad tree")
  elseif(pattern AND NOT output MATCHES "${pattern}")
    message("FAIL ${name}: the output does not match \"${pattern}\":\n${output}")
  else()
    message("ok   ${name}")
    return()
  endif()
  math(EXPR failures "${failures} + 1")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# --- the check alone ---------------------------------------------------------------------------
# Each case: a name, the file game/low/Low.cpp's text, the exceptions, whether it passes, and
# what the output must say. game/low reaches nothing; game/high, game/low/sub are layers too.
# What a CMake list would take apart, before the include: it must still be counted as line 3.
set(tricky "int a[2] = {1, 2}; // a bracket [ left open, a backslash \\\n\n")
set(cases
  "a downward include and a commented one pass"
  "#include \"game/low/Other.h\"\n// #include \"game/high/High.h\"\n#include <vector>\n#include \"al.h\"\n" "" TRUE ""

  "an upward include fails with its file and line, whatever comes before it"
  "@tricky@#include \"game/high/High.h\"\n" "" FALSE
  "game/low/Low.cpp:3: error: game/low/ includes game/high/High.h, but game/high/ is not below it"

  "an include in angle brackets counts too"
  "#  include <game/high/High.h>\n" "" FALSE "Low.cpp:1: error: .*game/high/High.h"

  "an include that climbs out of its folder fails"
  "#include \"../high/High.h\"\n" "" FALSE "Low.cpp:1: error: .*climbs out of its folder"

  "a subfolder that is a layer of its own is not the folder's"
  "#include \"game/low/sub/Sub.h\"\n" "" FALSE "game/low/sub/ is not below it"

  "a subfolder that is no layer is the folder's"
  "#include \"game/low/detail/Detail.h\"\n" "" TRUE ""

  "a named exception lets exactly that include pass"
  "#include \"game/high/High.h\"\n" "game/low/Low.cpp,game/high/High.h" TRUE ""

  "an exception for another include lets nothing pass"
  "#include \"game/high/High.h\"\n#include \"game/high/Other.h\"\n" "game/low/Low.cpp,game/high/High.h" FALSE
  "Low.cpp:2: error: .*game/high/Other.h"

  "an exception that is no longer needed fails"
  "#include \"game/low/Other.h\"\n" "game/low/Low.cpp,game/high/High.h" FALSE
  "the exception for game/low/Low.cpp including game/high/High.h is no longer needed")

set(tree ${WORK}/tree)
list(LENGTH cases count)
set(i 0)
while(i LESS count)
  math(EXPR j "${i} + 4")
  foreach(k RANGE ${i} ${j})
    list(GET cases ${k} field)
    list(APPEND case "${field}")
  endforeach()
  list(GET case 0 name)
  list(GET case 1 text)
  list(GET case 2 exceptions)
  list(GET case 3 pass)
  list(GET case 4 pattern)
  set(case)
  string(REPLACE "," ";" exceptions "${exceptions}")
  string(REPLACE "@tricky@" "${tricky}" text "${text}")
  file(WRITE ${tree}/game/low/Low.cpp "${text}")
  file(WRITE ${WORK}/settings.cmake "
set(FOLDER game/low)
set(REACH \"\")
set(LAYERS \"game/low;game/low/sub;game/high\")
set(FILES game/low/Low.cpp)
set(EXCEPTIONS \"${exceptions}\")
set(DECLARED_IN game/CMakeLists.txt)
")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DSETTINGS=${WORK}/settings.cmake -P ${checker}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  expect("${name}" "${result}" "${out}" ${pass} "${pattern}")
  math(EXPR i "${i} + 5")
endwhile()

# --- in a build ----------------------------------------------------------------------------------
set(project ${WORK}/project)
file(WRITE ${project}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(layered LANGUAGES NONE)
include(${ROOT}/cmake/Layers.cmake)
add_library(curlshot_low INTERFACE)
add_library(curlshot_high INTERFACE)
curlshot_layer(curlshot_low game/low DEPENDS \${LOW_DEPENDS})
curlshot_layer(curlshot_high game/high DEPENDS curlshot_low)
curlshot_check_layers()
")
file(WRITE ${project}/game/high/High.h "#include \"game/low/Low.h\"\n")
file(WRITE ${project}/game/low/Low.h "#pragma once\n")
file(WRITE ${project}/game/low/Low.cpp "#include \"game/low/Low.h\"\n\n#include \"game/high/High.h\"\n")

function(run name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(result ${result} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()
set(build ${WORK}/build)
run(configure ${CMAKE_COMMAND} -G ${GENERATOR} -S ${project} -B ${build})
expect("the project configures" "${result}" "${out}" TRUE "")
run(build ${CMAKE_COMMAND} --build ${build} --target curlshot_low_includes curlshot_high_includes)
expect("a build with an upward include fails, naming it" "${result}" "${out}" FALSE
       "game/low/Low.cpp:3: error: game/low/ includes game/high/High.h")
file(WRITE ${project}/game/low/Low.cpp "#include \"game/low/Low.h\"\n")
run(build ${CMAKE_COMMAND} --build ${build} --target curlshot_low_includes curlshot_high_includes)
expect("the same build passes once the include is gone" "${result}" "${out}" TRUE "")
run(configure ${CMAKE_COMMAND} -G ${GENERATOR} -S ${project} -B ${build} -DLOW_DEPENDS=curlshot_high)
expect("two layers that name each other fail the configure" "${result}" "${out}" FALSE
       "go round in a circle:[ \n]+curlshot_low ->[ \n]+curlshot_high ->[ \n]+curlshot_low")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
