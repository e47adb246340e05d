# Writes the demo drive's folders and first settings file unless the drive
# already has a settings file (the user's settings survive rebuilds).
if(NOT EXISTS ${DRIVE}/ZEPHRAN/ZEPHRAN.CFG)
  execute_process(COMMAND ${TOOL} ${DRIVE} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_demo_drive failed: ${result}")
  endif()
endif()
