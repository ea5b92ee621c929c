# Strict warnings for our own targets; call sonvale_target_defaults(tgt) on each.
function(sonvale_target_defaults tgt)
  target_compile_options(${tgt} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

if(SONVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds a GoogleTest executable: sonvale_add_gtest(name SOURCES a.cpp b.cpp LIBS x y)
function(sonvale_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  sonvale_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # The program folder, for tests that run its executables or load its plug-ins.
  target_compile_definitions(${name} PRIVATE SONVALE_TEST_BIN_DIR="${SONVALE_BIN_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    # One variable only: a list here would be split into separate properties.
    # Tests find the program folder through their SONVALE_TEST_BIN_DIR definition.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
