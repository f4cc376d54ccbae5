# Writes the page velanor-board.1 from its template, with the options section made from the
# simulator's own --help, so that the page lists every switch the program knows.
# Run with -DBOARD=<velanor-board> -DTEMPLATE=<.1.in> -DOUTPUT=<.1> -DPROJECT_VERSION=...
# -DVELANOR_RELEASE_DATE=...

function(roff_escape text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# --name=VALUE in bold with its value in italics.
function(roff_option option out)
    string(REGEX MATCH "^([^=]*)(=(.*))?$" _ "${option}")
    roff_escape("${CMAKE_MATCH_1}" name)
    set(text "\\fB${name}")
    if(CMAKE_MATCH_2)
        roff_escape("${CMAKE_MATCH_3}" value)
        string(APPEND text "=\\fI${value}")
    endif()
    set(${out} "${text}\\fR" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${BOARD}" --help OUTPUT_VARIABLE usage RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${BOARD} --help failed: ${result}")
endif()
# Keeps empty lines, which end the introduction.
string(REPLACE ";" "\\;" usage "${usage}")
string(REPLACE "\n" ";" lines "${usage}")

set(BOARD_OPTIONS "")
set(in_options FALSE)
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        set(in_options TRUE)
    elseif(NOT in_options)
        continue()
    elseif(line MATCHES "^([^ ].*[^ ]) *:$")
        # A heading such as "Carte :" or "Pannes (...) :".
        roff_escape("${CMAKE_MATCH_1}" heading)
        string(APPEND BOARD_OPTIONS ".SS \"${heading}\"\n")
    elseif(line MATCHES "^  (-[^ ]+) +(.*)$")
        roff_option("${CMAKE_MATCH_1}" option)
        roff_escape("${CMAKE_MATCH_2}" description)
        string(APPEND BOARD_OPTIONS ".TP\n${option}\n${description}\n")
    elseif(line MATCHES "^ +(.*)$")
        roff_escape("${CMAKE_MATCH_1}" text)
        string(APPEND BOARD_OPTIONS ".PP\n${text}\n")
    else()
        message(FATAL_ERROR "Line of ${BOARD} --help not understood: ${line}")
    endif()
endforeach()
if(NOT BOARD_OPTIONS MATCHES "\\.TP")
    message(FATAL_ERROR "No option found in ${BOARD} --help")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
