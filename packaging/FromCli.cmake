# Writes OUTPUT from TEMPLATE with @CLI_TEXT@ replaced by what `CLI SWITCH` prints: parts of the
# manual page and of the completion made from velanor-cli's own table of options, so that they
# list every option and command the program knows. The printed text may name the build's paths
# (@velanor_config_file@) and the template the release (@PROJECT_VERSION@...).
# Run with -DCLI=<velanor-cli> -DSWITCH=<--aide-...> -DTEMPLATE=<.in> -DOUTPUT=<file> and the
# variables the texts name.

execute_process(COMMAND "${CLI}" "${SWITCH}" OUTPUT_VARIABLE CLI_TEXT RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR CLI_TEXT STREQUAL "")
    message(FATAL_ERROR "${CLI} ${SWITCH} failed: ${result}")
endif()
string(STRIP "${CLI_TEXT}" CLI_TEXT)
string(CONFIGURE "${CLI_TEXT}" CLI_TEXT @ONLY)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
