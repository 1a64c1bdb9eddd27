# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): a package made twice from the same
# commit is the same bytes, whenever and in whichever folder it is made. CPack dates the files
# it packs SOURCE_DATE_EPOCH; unset, it is the time of the source tree's last commit. Outside a
# git clone, with no git, it stays unset and the files keep their own times.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(kestraGit git)
  if(kestraGit)
    execute_process(COMMAND ${kestraGit} -C ${CPACK_KESTRA_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE gitStatus ERROR_QUIET)
    if(gitStatus EQUAL 0 AND commitTime MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
    endif()
  endif()
endif()
