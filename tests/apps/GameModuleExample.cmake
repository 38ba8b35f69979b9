# Installs this build into a fresh prefix, builds examples/game-module against the installed
# package (one small configure and build) and runs its scene with the game's own runner.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DBUILD_TYPE=...
#         [-DLAUNCHER=...] -P GameModuleExample.cmake
function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(step_out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(launcher)
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
step(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/game-module -B ${WORK_DIR}/build -G ${GENERATOR}
     -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} ${launcher})
step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

set(runner ${WORK_DIR}/build/beacon-runner)
set(scene ${SOURCE_DIR}/examples/game-module/beacon.scene.json)
step(${runner} validate ${scene})
if(NOT step_out MATCHES "2 objects, no problems")
  message(FATAL_ERROR "validate: ${step_out}")
endif()
# The beacon flashes once at the start and twice half a second later; the framework's types are
# all there beside the game's.
step(${runner} run ${scene} --frames 60 --show game.)
set(expected "frame     1     0.02 s  game.flash  [Beacon (Game.Beacon)]  colour=red  count=1
frame    32     0.53 s  game.flash  [Beacon (Game.Beacon)]  colour=red  count=2
frame    32     0.53 s  game.flash  [Beacon (Game.Beacon)]  colour=red  count=3
")
string(FIND "${step_out}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "run: expected\n${expected}got\n${step_out}")
endif()
step(${runner} types)
foreach(type Game.Beacon Game.ActionFlash Storyloom.Core.Actions Engine.BoxCollider)
  string(FIND "${step_out}" "${type}  (" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "types does not list ${type}")
  endif()
endforeach()
message(STATUS "the game's runner built against ${prefix} and ran its scene")
