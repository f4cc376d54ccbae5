# velanor_windows_resources(NAME DESCRIPTION OUT): the resource script of NAME.exe (its icon, its
# version information with DESCRIPTION, the manifest), configured into the build folder; OUT
# receives its path, to add to the program's sources.
function(velanor_windows_resources name description out)
    set(velanor_ico ${PROJECT_SOURCE_DIR}/packaging/icons/velanor.ico)
    set(velanor_manifest ${PROJECT_SOURCE_DIR}/packaging/windows/velanor.manifest)
    set(velanor_rc_name ${name})
    set(velanor_rc_description ${description})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/velanor.rc.in ${name}.rc @ONLY)
    set(${out} ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PARENT_SCOPE)
endfunction()
