# What a user gets. On Linux, `cmake --install` puts the program into bin/. On Windows the
# archive made by `cpack` holds sakubun.exe at its top with the README and the example, so that
# a user can unpack it and start the program in the example's folder.
if(WIN32)
  install(TARGETS sakubun RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME sakubun-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  include(CPack)
else()
  include(GNUInstallDirs)
  install(TARGETS sakubun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
