# Tests that run the built commands as a user does and read what they print. Each script takes
# the build directory, checks a table of argument lists and names every one that fails.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

foreach(name IN ITEMS lrabench_output lrabench_inspect faults readme)
  add_test(NAME command.${name}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/commands/${name}_test.py
            ${PROJECT_BINARY_DIR})
  set_tests_properties(command.${name} PROPERTIES TIMEOUT 600)
endforeach()
