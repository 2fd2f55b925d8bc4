# vornack_target_command(OUT_VAR TARGET): the path that runs TARGET's executable on this machine.
# Natively that is the executable itself. In a cross build it is a small script in
# ${CMAKE_BINARY_DIR}/emulated that starts the executable through CMAKE_CROSSCOMPILING_EMULATOR,
# so tests that start a program themselves (std::system, execv, Python, a JVM) start the target's
# program the same way CTest does, without binfmt_misc.
function(vornack_target_command out_var target)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    vornack_emulated_script(script ${target} "$<TARGET_FILE:${target}>")
    set(${out_var} "${script}" PARENT_SCOPE)
  else()
    set(${out_var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
  endif()
endfunction()

# vornack_emulated_script(OUT_VAR NAME PROGRAM): writes ${CMAKE_BINARY_DIR}/emulated/NAME, which
# runs PROGRAM (a path, generator expressions allowed) under the emulator with its arguments.
function(vornack_emulated_script out_var name program)
  set(words "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND words "'${word}' ")
  endforeach()
  set(script "${CMAKE_BINARY_DIR}/emulated/${name}")
  set(${out_var} "${script}" PARENT_SCOPE)
  get_property(written GLOBAL PROPERTY "vornack_emulated_${name}")
  if(written)
    return()
  endif()
  set_property(GLOBAL PROPERTY "vornack_emulated_${name}" TRUE)
  # exec keeps the process id, so signals sent to the script's process reach the program.
  file(GENERATE OUTPUT "${script}" CONTENT "#!/bin/sh\nexec ${words}'${program}' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
