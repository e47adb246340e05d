# The distribution set: the installation diskettes as folders under
# <build>/dist, ready to be mapped as drive A: for ZEPSETUP.
#   SYSTEM  the disk ZEPSETUP starts from: ZEPSETUP.EXE and the system files
#   DATA    the data files, the editor and its manual, the sample text
#   DOS     the DOS diskette stand-in: COMMAND.COM, SYS.COM, start-up files
# Include this file from the top-level CMakeLists.txt; the rules are made at
# the end of the configuration, when the programs and tools all exist.

set(ZEPHRAN_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE INTERNAL "Folder of the distribution set")

function(zephran_add_distribution_set)
  set(dist ${ZEPHRAN_DIST_DIR})
  # COMMAND.COM: the installer's command interpreter as a program of its own.
  add_executable(zepcommand ${CMAKE_SOURCE_DIR}/installer/command_main.cpp)
  target_link_libraries(zepcommand PRIVATE ${ZEPHRAN_LIBS})
  target_include_directories(zepcommand PRIVATE ${CMAKE_SOURCE_DIR})
  set(src ${CMAKE_SOURCE_DIR}/data/dist)
  set(copy ${CMAKE_COMMAND} -E copy_if_different)

  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}/SYSTEM ${dist}/DATA ${dist}/DOS
    COMMAND ${copy} $<TARGET_FILE:zepsetup> ${dist}/SYSTEM/ZEPSETUP.EXE
    COMMAND ${copy} $<TARGET_FILE:zephran> ${dist}/SYSTEM/ZEPHRAN.EXE
    COMMAND ${copy} $<TARGET_FILE:zepword> ${dist}/SYSTEM/ZEPWORD.EXE
    COMMAND ${copy} ${src}/SYSTEM/ZEPORDER.DOC ${src}/SYSTEM/SETCLK.COM ${dist}/SYSTEM/
    COMMAND ${copy} ${src}/DATA/ZEPEDIT.EXE ${src}/DATA/ZEPEDIT.DOC ${src}/DATA/ZEPEDIT.HLP
            ${src}/CODEXA.TXT ${dist}/DATA/
    COMMAND ${copy} $<TARGET_FILE:zepcommand> ${dist}/DOS/COMMAND.COM
    COMMAND ${copy} ${src}/DOS/SYS.COM ${src}/DOS/IO.SYS ${src}/DOS/DOS.SYS ${dist}/DOS/)
  set(depends zepsetup zephran zepword zepcommand)
  if(TARGET build_cypher_db)
    list(APPEND commands COMMAND build_cypher_db ${dist}/DATA/ZEPHRAN.DAT)
    list(APPEND depends build_cypher_db)
  endif()
  if(TARGET build_help)
    list(APPEND commands COMMAND build_help ${CMAKE_SOURCE_DIR}/data/help ${dist}/DATA/ZEPHRAN.HLP)
    list(APPEND depends build_help)
  endif()

  add_custom_target(distribution_set ALL ${commands}
    COMMENT "Distribution set in ${dist}"
    VERBATIM)
  add_dependencies(distribution_set ${depends})
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zephran_add_distribution_set)
