# Installing Zephran on a Linux system, and its Debian package.
#   cmake --install <build>            programs, data files, man pages, docs
#   cpack -G DEB (in the build folder) zephran_1.11_<arch>.deb
# Programs go to bin/, the data files the menu manager gives each new user
# (ZEPHRAN.DAT, ZEPHRAN.HLP, the sample text) to share/zephran/, the whole
# distribution set for ZEPSETUP to share/zephran/dist/, the man pages
# (compressed) to share/man/man1/, the copyright file, the changelog and the README to
# share/doc/zephran/. Include this file from the top-level CMakeLists.txt after
# installer/dist.cmake.

include(GNUInstallDirs)

set(ZEPHRAN_INSTALLED_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/zephran)

function(zephran_add_install_rules)
  set(dist ${ZEPHRAN_DIST_DIR})
  if(NOT dist)
    message(FATAL_ERROR "packaging.cmake needs installer/dist.cmake included first")
  endif()
  # The menu manager copies the data files from here into a new user's home
  # and --cypher looks for the database here (platform::data_directory, in
  # the batch library's host files).
  target_compile_definitions(zep_batch PRIVATE ZEPHRAN_DATA_DIR="${ZEPHRAN_INSTALLED_DATA_DIR}")
  # Programs run from the build (bin/) take the data files it made instead.
  target_compile_definitions(zep_batch PRIVATE ZEPHRAN_BUILD_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                               ZEPHRAN_BUILD_DATA_DIR="${dist}/DATA")
  install(TARGETS zephran zepword RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # zepsetup must run from the SYSTEM diskette of the set (drive A:), so the
  # command is a link to the copy there: mapped as A:, it starts from A:.
  file(RELATIVE_PATH setup_target ${CMAKE_INSTALL_FULL_BINDIR}
       ${ZEPHRAN_INSTALLED_DATA_DIR}/dist/SYSTEM/ZEPSETUP.EXE)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
  file(CREATE_LINK ${setup_target} ${CMAKE_BINARY_DIR}/packaging/zepsetup SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/zepsetup DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(data_files ${CMAKE_SOURCE_DIR}/data/dist/CODEXA.TXT)
  if(TARGET build_cypher_db)
    list(APPEND data_files ${dist}/DATA/ZEPHRAN.DAT)
  endif()
  if(TARGET build_help)
    list(APPEND data_files ${dist}/DATA/ZEPHRAN.HLP)
  endif()
  install(FILES ${data_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/zephran)
  install(DIRECTORY ${dist}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zephran/dist USE_SOURCE_PERMISSIONS)
  # The programs of the set are copies made by the build, which a stripping
  # install (cpack, cmake --install --strip) would leave as they are.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program SYSTEM/ZEPSETUP.EXE SYSTEM/ZEPHRAN.EXE SYSTEM/ZEPWORD.EXE DOS/COMMAND.COM)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zephran/dist/\${program}\")
      endforeach()
    endif()")
  # The man pages compressed as Debian keeps them (gzip -9, no name or time
  # stamp inside, so that two builds give the same bytes).
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/man)
  set(man_pages)
  foreach(page zephran.1 zepword.1 zepsetup.1)
    set(page_gz ${CMAKE_BINARY_DIR}/packaging/man/${page}.gz)
    add_custom_command(OUTPUT ${page_gz}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/${page} ${CMAKE_BINARY_DIR}/packaging/man/${page}
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/man/${page}
      DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page}
      COMMENT "Compressing the man page ${page}"
      VERBATIM)
    list(APPEND man_pages ${page_gz})
  endforeach()
  add_custom_target(package_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The bash completion of zephran, made from its table of subcommands and
  # options.
  set(completion ${CMAKE_BINARY_DIR}/packaging/zephran.bash-completion)
  add_custom_command(OUTPUT ${completion}
    COMMAND make_completion ${completion}
    DEPENDS make_completion
    COMMENT "Making the bash completion of zephran"
    VERBATIM)
  add_custom_target(package_completion ALL DEPENDS ${completion})
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zephran)
  # The documentation folder as Debian packages have it: the copyright file,
  # the changelog compressed the way dpkg expects (gzip -9, no name or time
  # stamp inside), and the README.
  set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the package changelog"
    VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog_gz} ${CMAKE_SOURCE_DIR}/README.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zephran_add_install_rules)

set(CPACK_GENERATOR DEB)
# Programs go into the package without their debugging information.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME zephran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zephran maintainers")
set(CPACK_PACKAGE_CONTACT "Zephran maintainers <maintainers@zephran.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven text-analysis workbench for gematria")
set(CPACK_PACKAGE_DESCRIPTION
    "Zephran totals the values of the words and phrases of plain-text files under a cypher and lets you study the totals in Block View, Line View, a spreadsheet of consecutive-word sums and Word View, with phrase searches, dictionaries and printed reports. It draws an 80x25 character screen in a terminal.")
# The package installs where this build installs, so the data folder the
# menu manager was built with is the one the package fills.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(ZEPHRAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZEPHRAN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6, libicu72, libfribidi0, libcpp-httplib0.11")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bible-kjv, bibledit-data, nano | editor")
include(CPack)
