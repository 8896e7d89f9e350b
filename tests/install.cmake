# What a user installs, from the build as it stands (tests/commands/install_check.py): the
# commands, manual pages and documents of cmake --install into a scratch prefix, run from
# there; and the Debian package of cpack, its files against those and its derived Depends.
get_property(commands GLOBAL PROPERTY LRABENCH_COMMANDS)
foreach(what IN ITEMS prefix package)
  add_test(NAME install.${what}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/commands/install_check.py ${what}
            --build ${PROJECT_BINARY_DIR} --source ${PROJECT_SOURCE_DIR} --cmake ${CMAKE_COMMAND}
            --cpack ${CMAKE_CPACK_COMMAND} "--commands=${commands}")
  set_tests_properties(install.${what} PROPERTIES TIMEOUT 300 LABELS install)
endforeach()
