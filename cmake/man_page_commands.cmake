# Writes OUTPUT, a help2man include file whose COMMANDS section holds the --help of each of
# MKSETUP's commands, so that the man page tells all that the commands themselves tell.
# Run as: cmake -DMKSETUP=path -DOUTPUT=path -P man_page_commands.cmake
set(text "[COMMANDS]\n")
foreach(command build list verify init)
  execute_process(COMMAND ${MKSETUP} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${MKSETUP} ${command} --help failed: ${result}")
  endif()
  # roff: a backslash is written \e, and a line that starts with a dot or a quote is kept as text.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"mksetup ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
