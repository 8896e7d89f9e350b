# Validation by means independent of the solver: the answers of z3 and cvc5 on the exported
# scripts and of esolver and glpsol --exact on the exported LPs, the same runs under other
# thread counts, and a table of bad argument vectors for every command. The model check and the SMT-LIB reader are unit tests (validation/*_test.cpp).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(LRABENCH_VALIDATION ${CMAKE_CURRENT_LIST_DIR}/validation)

add_test(NAME validation.differential
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/differential.py
          --lrabench $<TARGET_FILE:lrabench> --export $<TARGET_FILE:lrabench-export>)
add_test(NAME validation.lp_differential
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/lp_differential.py
          --lrabench $<TARGET_FILE:lrabench> --export $<TARGET_FILE:lrabench-export>)
add_test(NAME validation.thread_invariance
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/thread_invariance.py
          --lrabench $<TARGET_FILE:lrabench>)
add_test(NAME validation.bad_input
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/bad_input.py ${PROJECT_BINARY_DIR})

set_tests_properties(validation.differential validation.lp_differential
  validation.thread_invariance
  PROPERTIES TIMEOUT 1200 LABELS validation)
set_tests_properties(validation.bad_input PROPERTIES TIMEOUT 300 LABELS validation)
