# Validation by means independent of the solver: the answers of z3 and cvc5 on the exported
# scripts and of esolver and glpsol --exact on the exported LPs, the certificates of every
# answer checked twice, and the same runs under other thread counts. The model check and the
# SMT-LIB reader are unit tests (validation/*_test.cpp); bad input is in the table of runs
# (runs.cmake).
set(LRABENCH_VALIDATION ${CMAKE_CURRENT_LIST_DIR}/validation)

add_test(NAME validation.differential
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/differential.py
          --lrabench $<TARGET_FILE:lrabench> --export $<TARGET_FILE:lrabench-export>)
add_test(NAME validation.lp_differential
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/lp_differential.py
          --lrabench $<TARGET_FILE:lrabench> --export $<TARGET_FILE:lrabench-export>)
add_test(NAME validation.certify
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/certify_check.py
          --lrabench $<TARGET_FILE:lrabench> --certify $<TARGET_FILE:lrabench-certify>
          --export $<TARGET_FILE:lrabench-export> --rules greedy,steepest)
add_test(NAME validation.rules
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/rules_check.py
          --lrabench $<TARGET_FILE:lrabench> --run $<TARGET_FILE:lrabench-run>
          --exact $<TARGET_FILE:lrabench-exact>)
add_test(NAME validation.thread_invariance
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/thread_invariance.py
          --lrabench $<TARGET_FILE:lrabench>)

set_tests_properties(validation.differential validation.lp_differential
  validation.thread_invariance validation.rules
  PROPERTIES TIMEOUT 1200 LABELS validation)
set_tests_properties(validation.certify PROPERTIES TIMEOUT 600 LABELS validation
  ENVIRONMENT OMP_NUM_THREADS=1)
# The longest test of the suite starts first, so the others run beside it.
set_tests_properties(validation.thread_invariance PROPERTIES COST 1000)

# lrabench-solve: the exported scripts (and, with the MPS reader, LPs) read back, and scripts
# of every construct against z3 and cvc5.
add_test(NAME validation.solve_round_trip
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/solve_round_trip.py
          --lrabench $<TARGET_FILE:lrabench> --export $<TARGET_FILE:lrabench-export>
          --solve $<TARGET_FILE:lrabench-solve> --mps)
add_test(NAME validation.solve_differential
  COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/solve_differential.py
          --solve $<TARGET_FILE:lrabench-solve>)
set_tests_properties(validation.solve_round_trip validation.solve_differential
  PROPERTIES TIMEOUT 600 LABELS validation)
# GLPK's example models against glpsol --exact and esolver (tests/validation/glpk_examples.py;
# by hand it also decides each model with its objective cut at and just below the exact
# minimum). The examples are about answers, not memory safety: the sanitizer builds, many
# times slower on the larger models, leave them out. A solver that gives no answer in 60 s is
# counted, not compared.
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  add_test(NAME validation.glpk_examples
    COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/glpk_examples.py
            --solve $<TARGET_FILE:lrabench-solve> --certify --no-cuts --timeout 60 --jobs 8)
  set_tests_properties(validation.glpk_examples PROPERTIES TIMEOUT 1200 LABELS validation COST 1100)
  # Every model again on the float engine that factorizes its basis, which the default picks
  # only for the large sparse ones.
  add_test(NAME validation.glpk_examples_factorized
    COMMAND ${Python3_EXECUTABLE} ${LRABENCH_VALIDATION}/glpk_examples.py
            --solve $<TARGET_FILE:lrabench-solve> --float factorized --certify --no-cuts
            --timeout 60 --jobs 8)
  set_tests_properties(validation.glpk_examples_factorized
    PROPERTIES TIMEOUT 1200 LABELS validation COST 1000)
endif()
set_tests_properties(validation.rules PROPERTIES COST 900)
