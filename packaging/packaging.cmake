# What a user installs beside the commands and their manual pages, and the Debian package of
# it all. cmake --install and the package hold the same files: the package is the install
# under /usr.
#
# share/doc/lrabench holds README.md with every page it links, in the layout of the source
# tree, so that each relative link of an installed page leads to an installed page (the
# install test follows every one): docs/, the pages on the tests and the performance with
# the results behind the figures, and layers.txt. Beside them the machine-readable copyright
# file and the changelog, gzipped as Debian's policy asks.

set(LRABENCH_PACKAGE_CONTACT "lrabench developers <lrabench@example.org>" CACHE STRING
  "Maintainer of the Debian package: a name and an address in angle brackets")

install(FILES README.md layers.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")
install(FILES tests/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/tests)
install(FILES bench/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench)
install(DIRECTORY bench/results DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# gzip -9n: best compression, and neither the name nor the time in the header, so that the
# same sources give the same package.
find_program(GZIP gzip REQUIRED)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
          ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMAND ${GZIP} -9nf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack --preset release (or cpack -G DEB in the build folder) makes the Debian package;
# dpkg-shlibdeps derives its dependencies from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "lrabench developers")
set(CPACK_PACKAGE_CONTACT ${LRABENCH_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "From five integers, lrabench generates random conjunctions of strict and
non-strict linear constraints over the rationals and decides them block by
block with a hybrid solver: a float simplex searches for a basis, an exact
simplex on GMP rationals starts from it and gives the answer. The companion
commands show the engines' state (lrabench-inspect), certify every answer
(lrabench-certify), export the problems for other solvers (lrabench-export),
run the exact engine alone (lrabench-exact) or under other pivot rules
(lrabench-run), and decide SMT-LIB 2 scripts and MPS linear programs of the
user's own with the same engines (lrabench-solve).")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FLINT's library is opened at run time, not linked (simplex/flint_library.h), so
# dpkg-shlibdeps cannot see it: the package that holds the library found at configure time is
# named here, at least at its version.
get_filename_component(flint_file ${FLINT_LIBRARY} REALPATH)
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  execute_process(COMMAND ${DPKG_QUERY} -S ${flint_file} OUTPUT_VARIABLE flint_owner
                  RESULT_VARIABLE flint_owner_status ERROR_QUIET)
  if(flint_owner_status EQUAL 0 AND flint_owner MATCHES "^([^:, ]+)")
    set(flint_package ${CMAKE_MATCH_1})
    execute_process(COMMAND ${DPKG_QUERY} -W -f=\${Version} ${flint_package}
                    OUTPUT_VARIABLE flint_version ERROR_QUIET)
    string(REGEX REPLACE "-[^-]*$" "" flint_version "${flint_version}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${flint_package} (>= ${flint_version})")
  endif()
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
