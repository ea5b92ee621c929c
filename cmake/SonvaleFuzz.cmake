# libFuzzer targets, built only with SONVALE_FUZZ=ON and clang. Every target of
# the tree is then compiled with coverage and sanitizers, so a fuzzer links the
# ordinary libraries and still sees inside them.
if(SONVALE_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  check_cxx_source_compiles([=[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]=] SONVALE_FUZZ_COMPILER_OK)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT SONVALE_FUZZ_COMPILER_OK)
    message(FATAL_ERROR "SONVALE_FUZZ needs a compiler with -fsanitize=fuzzer (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# sonvale_add_fuzzer(name SOURCES a.cpp LIBS x y): the executable lands in fuzz/.
function(sonvale_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  sonvale_target_defaults(${name})
endfunction()
