# Runs kelo-host once and checks that it succeeds and prints what is expected.
#   cmake -DEMULATOR=... -DPROGRAM=... -DARGS=a;b;c -DEXPECT=regex -P RunKeloHost.cmake
# EMULATOR is empty natively and runs the program under Wine in the cross build.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Errors)
if(NOT Result EQUAL 0)
  message(FATAL_ERROR "kelo-host ${ARGS} exited with ${Result}\n${Output}${Errors}")
endif()
string(REPLACE "\r" "" Output "${Output}")
if(NOT Output MATCHES "${EXPECT}")
  message(FATAL_ERROR "kelo-host ${ARGS} printed\n${Output}\nwhich does not match\n${EXPECT}")
endif()
