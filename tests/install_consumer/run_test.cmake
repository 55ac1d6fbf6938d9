# The install test: installs the build tree into a fresh prefix, checks that
# the programs, the library's header and its package are there, then builds
# the consumer project against that installation and runs it.
#   cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=...
#         -DPROGRAMS=a,b,... -DVERSION=x.y.z -P run_test.cmake
foreach(var BUILD_DIR CONSUMER_DIR WORK_DIR CXX GENERATOR PROGRAMS VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_test.cmake needs -D${var}=...")
  endif()
endforeach()

string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs one step; stops the test with the step's output when it fails.
function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Every program is installed and answers --version with the library's version.
foreach(program ${PROGRAMS})
  if(NOT EXISTS ${prefix}/bin/${program})
    message(FATAL_ERROR "bin/${program} is not installed")
  endif()
  step("${program} --version" ${prefix}/bin/${program} --version)
  string(FIND "${step_output}" "${VERSION}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${program} --version printed '${step_output}', without ${VERSION}")
  endif()
endforeach()
if(NOT EXISTS ${prefix}/include/boxsolver/solve.h)
  message(FATAL_ERROR "include/boxsolver/solve.h is not installed")
endif()
file(GLOB_RECURSE archives ${prefix}/libboxsolver.a)
file(GLOB_RECURSE configs ${prefix}/boxsolverConfig.cmake ${prefix}/boxsolverConfigVersion.cmake)
list(LENGTH archives archive_count)
list(LENGTH configs config_count)
if(NOT archive_count EQUAL 1 OR NOT config_count EQUAL 2)
  message(FATAL_ERROR "expected libboxsolver.a and the package files, found: ${archives} ${configs}")
endif()

# A separate project finds the installed package and links its target.
step("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
     -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
     -DCMAKE_PREFIX_PATH=${prefix} -DEXPECTED_PREFIX=${prefix}
     -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
step("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
step("running the consumer" ${WORK_DIR}/build/consumer)
message(STATUS "${step_output}")
