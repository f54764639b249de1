# The speech engine (whisper.cpp), built from the pinned source that scripts/setup unpacks into
# .deps/. It is a static, CPU-only library, optimised in every build type and never built with
# the sanitizers: include this file before the sanitizer options are set, so they stay off it.
# Only what links against it is built; its own tests and examples are off.

find_package(Threads REQUIRED)

set(KESTROVE_WHISPER_SOURCE ${PROJECT_SOURCE_DIR}/.deps/whisper.cpp)
if(NOT EXISTS ${KESTROVE_WHISPER_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "The speech engine's source is missing from .deps/: run scripts/setup first.")
endif()

# Cache entries, so that the engine's own option() calls take them on the first configure too.
set(BUILD_SHARED_LIBS OFF CACHE BOOL "Build shared libraries" FORCE)
set(WHISPER_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_SERVER OFF CACHE BOOL "" FORCE)
set(WHISPER_CURL OFF CACHE BOOL "" FORCE)
set(WHISPER_SDL2 OFF CACHE BOOL "" FORCE)
set(WHISPER_ALL_WARNINGS OFF CACHE BOOL "" FORCE)
set(GGML_OPENMP OFF CACHE BOOL "" FORCE)
set(GGML_CCACHE OFF CACHE BOOL "" FORCE)
foreach(accelerator CUDA HIP MUSA VULKAN METAL OPENCL SYCL KOMPUTE BLAS RPC WEBGPU CANN)
  set(GGML_${accelerator} OFF CACHE BOOL "" FORCE)
endforeach()

# The engine stamps the enclosing repository's commit into its library when it is configured, so
# every commit of ours would rebuild it and relink every program: hide git from it.
set(GIT_EXE ${CMAKE_COMMAND} -E true)
add_subdirectory(${KESTROVE_WHISPER_SOURCE} ${CMAKE_BINARY_DIR}/speech-engine EXCLUDE_FROM_ALL)
unset(GIT_EXE)

# The engine's own release optimisation in every build type: a -O0 build would make every
# transcription in the tests crawl, and at -O2 GCC leaves the engine's plain loops (half-precision
# conversion among them) unvectorised, which costs a third of the transcription time. (At -O3
# GCC 12 also sees a false overflow in the engine's weight repacking.)
foreach(engine_target whisper ggml ggml-base ggml-cpu)
  if(TARGET ${engine_target})
    target_compile_options(${engine_target} PRIVATE -O3 -g0 -Wno-stringop-overflow)
  endif()
endforeach()

# The engine's command-line transcriber, for measuring the engine on its own; built only when
# asked for by name (`cmake --build <dir> --target whisper-cli`).
set(KESTROVE_WHISPER_EXAMPLES ${KESTROVE_WHISPER_SOURCE}/examples)
add_library(whisper-examples-common STATIC EXCLUDE_FROM_ALL
  ${KESTROVE_WHISPER_EXAMPLES}/common.cpp
  ${KESTROVE_WHISPER_EXAMPLES}/common-ggml.cpp
  ${KESTROVE_WHISPER_EXAMPLES}/common-whisper.cpp
  ${KESTROVE_WHISPER_EXAMPLES}/grammar-parser.cpp)
target_include_directories(whisper-examples-common PUBLIC ${KESTROVE_WHISPER_EXAMPLES})
target_link_libraries(whisper-examples-common PUBLIC whisper ${CMAKE_DL_LIBS})
add_executable(whisper-cli EXCLUDE_FROM_ALL ${KESTROVE_WHISPER_EXAMPLES}/cli/cli.cpp)
target_link_libraries(whisper-cli PRIVATE whisper-examples-common whisper Threads::Threads)
set_target_properties(whisper-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(example_target whisper-examples-common whisper-cli)
  target_compile_options(${example_target} PRIVATE -O3 -g0 -w)
endforeach()
