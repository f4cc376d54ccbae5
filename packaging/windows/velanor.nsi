; The setup program of Velanor for Windows, made by scripts/windows.sh:
;   makensis -DVERSION=1.0 -DBUILD=<build folder> -DROOT=<source tree> -DOUTFILE=<setup.exe>
; Installs velanor.exe, velanor-cli.exe and the help into Program Files (or, on a reinstallation,
; where the first one put them), a Start-menu entry, an
; entry in "Apps & features" with an uninstaller. The configuration file c:\velanor.ini is
; created if missing (a standard user may not create files at the root of C:) and the Users
; group may modify it; the uninstaller leaves it, with the settings saved in it.
Unicode true
; 64-bit, like the program: Wine without its 32-bit half runs it too.
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velanor"
!define CONFIG_FILE "c:\velanor.ini"

Name "Velanor"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velanor"
; A reinstallation replaces the copy where the user put it.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1036 "ProductName" "Velanor"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de Velanor"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "Les auteurs de Velanor (licence MIT)"

!define MUI_ICON "${ROOT}/packaging/icons/velanor.ico"
!define MUI_UNICON "${ROOT}/packaging/icons/velanor.ico"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${ROOT}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Velanor"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${BUILD}/velanor.exe"
    File "${BUILD}/velanor-cli.exe"
    File "${BUILD}/VELANOR.HLP"
    File "/oname=LICENSE.txt" "${ROOT}/LICENSE"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\Velanor.lnk" "$INSTDIR\velanor.exe" "" "$INSTDIR\velanor.exe" 0

    ; An existing file, from this program or an earlier one, stays as it is.
    IfFileExists "${CONFIG_FILE}" config_exists
    FileOpen $0 "${CONFIG_FILE}" w
    FileClose $0
config_exists:
    ; BUILTIN\Users (S-1-5-32-545), by its number: the group's name depends on the language.
    nsExec::Exec '"$SYSDIR\icacls.exe" "${CONFIG_FILE}" /grant *S-1-5-32-545:M'
    Pop $0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velanor"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Les auteurs de Velanor"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velanor.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize 0 $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Velanor.lnk"
    Delete "$INSTDIR\velanor.exe"
    Delete "$INSTDIR\velanor-cli.exe"
    Delete "$INSTDIR\VELANOR.HLP"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
