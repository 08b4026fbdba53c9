# What a user gets. On Linux, `cmake --install` puts the program into bin/. On Windows the
# archive made by `cpack` holds sakubun.exe at its top, in no folder, with the guides in
# English and Japanese and the example, so that a user can unpack it and start the program
# in the example's folder.
if(WIN32)
  install(TARGETS sakubun RUNTIME DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples)
  # The page that composes in the browser (SAKUBUN_WEB_PAGE, set in CMakeLists.txt).
  install(FILES ${SAKUBUN_WEB_PAGE} DESTINATION .)
  # The guides as text files that Notepad opens by a double click, made from the Markdown when
  # the archive is made. Other documents go beside them with install(FILES ... DESTINATION .).
  foreach(guide README README.ja)
    install(CODE "execute_process(COMMAND \${CMAKE_COMMAND}
                    \"-DSOURCE=${PROJECT_SOURCE_DIR}/${guide}.md\"
                    \"-DDESTINATION=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${guide}.txt\"
                    -P \"${PROJECT_SOURCE_DIR}/cmake/text_for_notepad.cmake\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()

  set(CPACK_GENERATOR ZIP)
  # The files stand at the zip's top: Explorer's "Extract All" already unpacks into a folder
  # named after the zip, and a folder inside would put sakubun.exe one level deeper.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_FILE_NAME sakubun-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  include(CPack)
else()
  include(GNUInstallDirs)
  install(TARGETS sakubun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
