# cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch> -DGENERATOR=<gen> -DCXX=<compiler> -P DeclaredDepsTest.cmake
#
# Builds a two-module project with the repository's vexo_module: `b` includes
# a header of `a`. It must compile when b lists a in its DEPS and fail, naming
# the header, when it does not.
cmake_minimum_required(VERSION 3.22)
set(project ${WORK_DIR}/project)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${project}/a ${project}/b)
file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.22)
project(DeclaredDeps LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
include(${SOURCE_DIR}/cmake/VexoTarget.cmake)
add_subdirectory(a)
add_subdirectory(b)
")
file(WRITE ${project}/a/CMakeLists.txt "vexo_module(NAME a SOURCES A.cpp)\n")
file(WRITE ${project}/a/A.h "#pragma once\nint AnswerOfA();\n")
file(WRITE ${project}/a/A.cpp "#include \"a/A.h\"\nint AnswerOfA() { return 42; }\n")
file(WRITE ${project}/b/CMakeLists.txt "vexo_module(NAME b SOURCES B.cpp DEPS \${B_DEPS})\n")
file(WRITE ${project}/b/B.cpp "#include \"a/A.h\"\nint AnswerOfB() { return AnswerOfA(); }\n")

function(build deps out_result out_log)
  set(build_dir ${WORK_DIR}/build-${deps})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${build_dir} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DB_DEPS=${deps} -DVEXO_PCH=OFF
                  RESULT_VARIABLE configured OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the scratch project does not configure:\n${log}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir} --target b
                  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${out_result} ${built} PARENT_SCOPE)
  set(${out_log} "${log}" PARENT_SCOPE)
endfunction()

build(a declared_result declared_log)
if(NOT declared_result EQUAL 0)
  message(FATAL_ERROR "b lists a in its DEPS, yet including a/A.h fails:\n${declared_log}")
endif()

# An empty DEPS: the scratch module `b` links nothing.
build("" undeclared_result undeclared_log)
if(undeclared_result EQUAL 0)
  message(FATAL_ERROR "b includes a/A.h without listing a in its DEPS, and it compiled")
endif()
if(NOT undeclared_log MATCHES "a/A\\.h")
  message(FATAL_ERROR "the failed build does not name the undeclared header:\n${undeclared_log}")
endif()
message("an include of an undeclared module fails to compile:")
string(REGEX MATCH "[^\n]*a/A\\.h[^\n]*" line "${undeclared_log}")
message("  ${line}")
