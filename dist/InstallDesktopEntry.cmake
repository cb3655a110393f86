# Installs the desktop entry with Exec= naming the program by its installed path. Run by
# cmake_install.cmake (install(SCRIPT)); given CURLSHOT_DESKTOP_TEMPLATE,
# CURLSHOT_DESKTOP_STAGING, CURLSHOT_PROGRAM_FOLDER and CURLSHOT_APPLICATIONS_FOLDER (both
# relative to the prefix, or absolute) and the install's CMAKE_INSTALL_PREFIX.

foreach(folder PROGRAM APPLICATIONS)
  if(IS_ABSOLUTE "${CURLSHOT_${folder}_FOLDER}")
    set(${folder} "${CURLSHOT_${folder}_FOLDER}")
  else()
    set(${folder} "${CMAKE_INSTALL_PREFIX}/${CURLSHOT_${folder}_FOLDER}")
  endif()
endforeach()
set(program "${PROGRAM}/curlshot")

# The desktop entry's own rules: a line ends the value, so a path with one cannot be written.
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "The program's path holds a line break; no desktop entry can start it: ${program}")
endif()
# An argument with a reserved character is quoted, and inside the quotes ", `, $ and \ take a
# backslash; % is doubled, as it starts a field code anywhere. Then the value's own escaping
# doubles every backslash.
set(argument "${program}")
if(argument MATCHES "[^A-Za-z0-9/._+,:@=-]")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "\"" "\\\"" argument "${argument}")
  string(REPLACE "`" "\\`" argument "${argument}")
  string(REPLACE "$" "\\$" argument "${argument}")
  set(argument "\"${argument}\"")
endif()
string(REPLACE "%" "%%" argument "${argument}")
string(REPLACE "\\" "\\\\" argument "${argument}")

file(READ "${CURLSHOT_DESKTOP_TEMPLATE}" entry)
# The entry in the sources starts the program by name, as a build tree has no installed path.
string(REGEX MATCHALL "\nExec=curlshot " found "${entry}")
list(LENGTH found count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${CURLSHOT_DESKTOP_TEMPLATE} must have one line starting Exec=curlshot")
endif()
string(REPLACE "\nExec=curlshot " "\nExec=${argument} " entry "${entry}")
file(WRITE "${CURLSHOT_DESKTOP_STAGING}" "${entry}")
file(INSTALL DESTINATION "${APPLICATIONS}" TYPE FILE FILES "${CURLSHOT_DESKTOP_STAGING}")
