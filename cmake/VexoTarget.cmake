# Shared settings for the project's own targets (never for third-party code).

set(VEXO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)

function(vexo_target_settings target)
  target_compile_options(${target} PRIVATE ${VEXO_WARNINGS})
  if(VEXO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(VEXO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vexo_module(NAME engine_core SOURCES ... DEPS ...): one library per folder.
# Public headers sit next to the sources; includes are written from the repo root
# ("engine/core/Event.h").
function(vexo_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(M_SOURCES)
    add_library(${M_NAME} STATIC ${M_SOURCES})
    target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    vexo_target_settings(${M_NAME})
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
endfunction()

# vexo_test(NAME test_engine_core SOURCES ... DEPS ...): one GoogleTest executable per module.
function(vexo_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE VEXO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             VEXO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  vexo_target_settings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
    "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;VEXO_ASSETS=${PROJECT_SOURCE_DIR}/assets;${T_ENV}")
endfunction()

function(vexo_add_module_dirs root)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${root}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(vexo_add_test_dirs root)
  file(GLOB_RECURSE lists ${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt)
  list(SORT lists)
  foreach(list ${lists})
    get_filename_component(dir ${list} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
