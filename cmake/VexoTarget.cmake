# Shared settings for the project's own targets (never for third-party code).

set(VEXO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
# Unity builds include each source into a batch file, where g++ takes the
# source's anonymous-namespace types for a header's and warns about them.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VEXO_WARNINGS -Wno-subobject-linkage)
endif()
# g++ 12 optimizing warns about its own std::string copies (a memcpy "of
# 2^63 bytes" inside char_traits.h, from plain string appends): shown, but
# not turned into errors, so a Release build with VEXO_WERROR builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VEXO_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>
                            $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>)
endif()

function(vexo_target_settings target)
  target_compile_options(${target} PRIVATE ${VEXO_WARNINGS})
  if(VEXO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One precompiled header for the libraries and one for the tests, built once
# and reused by every target (they all share the same flags): parsing JSON,
# glm and GoogleTest headers was most of the build's time.
option(VEXO_PCH "Share precompiled headers between the project's targets" ON)

function(vexo_use_pch target kind)
  if(NOT VEXO_PCH)
    return()
  endif()
  # A target with its own defines (e.g. large-file offsets) cannot use the
  # shared header: it then compiles without it rather than failing.
  target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
  if(kind STREQUAL "test")
    target_precompile_headers(${target} REUSE_FROM vexo_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM vexo_pch)
  endif()
endfunction()

function(vexo_define_pch_targets)
  if(NOT VEXO_PCH)
    return()
  endif()
  add_library(vexo_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
  target_link_libraries(vexo_pch PRIVATE glm::glm nlohmann_json::nlohmann_json)
  target_precompile_headers(vexo_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/VexoPch.h)
  vexo_target_settings(vexo_pch)
  if(VEXO_TESTS)
    add_library(vexo_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
    target_link_libraries(vexo_test_pch PRIVATE glm::glm nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
    target_include_directories(vexo_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
    target_compile_definitions(vexo_test_pch PRIVATE VEXO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                               VEXO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_precompile_headers(vexo_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/VexoTestPch.h)
    vexo_target_settings(vexo_test_pch)
  endif()
endfunction()

if(VEXO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Under libFuzzer's coverage hooks clang 14 cannot lay out the function-type
  # check's prologue data in coroutines ("Cannot represent a difference across
  # sections"): that one check stays out of the libFuzzer build.
  if(VEXO_LIBFUZZER)
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

# vexo_include_root(TARGET DIR SCOPE): the target's include root, a folder in
# the build tree holding a link to every header of DIR (subfolders included,
# unless they are modules of their own), at its path from the repo root:
#   build/include/game_car/game/car/NiboCarController.h -> game/car/NiboCarController.h
# Includes are written from the repo root ("engine/core/Event.h"), and a
# target sees only its own root and those of the targets it links, so a
# header of a module that is not a declared dependency fails to compile.
function(vexo_include_root target dir scope)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h ${dir}/*.hpp)
  set(wanted "")
  foreach(header ${headers})
    # A header below a nested CMakeLists.txt belongs to that module.
    get_filename_component(sub ${header} DIRECTORY)
    set(nested FALSE)
    while(sub)
      if(EXISTS ${dir}/${sub}/CMakeLists.txt)
        set(nested TRUE)
      endif()
      get_filename_component(sub ${sub} DIRECTORY)
    endwhile()
    if(NOT nested)
      list(APPEND wanted ${root}/${folder}/${header})
      if(NOT IS_SYMLINK ${root}/${folder}/${header})
        get_filename_component(parent ${root}/${folder}/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${dir}/${header} ${root}/${folder}/${header} SYMBOLIC)
      endif()
    endif()
  endforeach()
  # Links to headers that were removed or moved since the last configure.
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${root}/*)
  foreach(link ${present})
    if(NOT link IN_LIST wanted)
      file(REMOVE ${link})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${root})
  target_include_directories(${target} ${scope} ${root})
endfunction()

# vexo_tests_include_root(TARGET SCOPE): the shared test kits
# ("tests/game/car/CarFixture.h") for a test, a test kit or a benchmark, through
# a link to the tests folder; the modules' headers still come only from linking.
function(vexo_tests_include_root target scope)
  set(root ${PROJECT_BINARY_DIR}/include/tests)
  if(NOT IS_SYMLINK ${root}/tests)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${root}/tests SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# vexo_module(NAME engine_core SOURCES ... DEPS ...): one library per folder.
# Public headers sit next to the sources; other targets reach them only by
# linking this one (listing it in their DEPS).
function(vexo_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(M_SOURCES)
    add_library(${M_NAME} STATIC ${M_SOURCES})
    vexo_include_root(${M_NAME} ${CMAKE_CURRENT_SOURCE_DIR} PUBLIC)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    vexo_target_settings(${M_NAME})
    vexo_use_pch(${M_NAME} lib)
  else()
    add_library(${M_NAME} INTERFACE)
    vexo_include_root(${M_NAME} ${CMAKE_CURRENT_SOURCE_DIR} INTERFACE)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
endfunction()

# vexo_test(NAME test_engine_core SOURCES ... DEPS ...): one GoogleTest executable per module.
function(vexo_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  vexo_tests_include_root(${T_NAME} PRIVATE)
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE VEXO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             VEXO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  vexo_target_settings(${T_NAME})
  vexo_use_pch(${T_NAME} test)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  # Each test executable gets its own temporary folder in its build tree, so
  # several checkouts (or runs) testing at once never share a scratch file.
  set(test_tmp ${PROJECT_BINARY_DIR}/tmp/${T_NAME})
  file(MAKE_DIRECTORY ${test_tmp})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
    "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;VEXO_ASSETS=${PROJECT_SOURCE_DIR}/assets;TMPDIR=${test_tmp};${T_ENV}")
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
