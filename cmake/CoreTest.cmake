# velanor_core_test(NAME [TIMEOUT seconds] LIBS libraries...): a QtTest program of one library,
# headless, linked with that library alone (and the tests' Qt Core support where it asks for
# it), never with the window. A time-out per function, so that a stuck test fails fast. No
# precompiled header: Qt Test defines the test's own folders, so one made in another folder is
# refused.
function(velanor_core_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    qt_add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=60000")
endfunction()
