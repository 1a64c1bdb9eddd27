# cmake -DMANDOC=... -DCOL=... -DPAGE=in.1 -DTEXT=out.txt -P man_to_text.cmake: a man page as plain
# text with CR LF line ends. mandoc's terminal output shows bold and underline by overstriking;
# col -b keeps only the letters.
execute_process(COMMAND ${MANDOC} -T ascii ${PAGE}
                COMMAND ${COL} -bx
                OUTPUT_VARIABLE text
                RESULTS_VARIABLE results)
foreach(result ${results})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "mandoc -T ascii ${PAGE} | col -bx failed: ${results}")
  endif()
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
