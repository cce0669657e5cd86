; The Windows installer of toolbridge, built by `cmake --build --preset windows
; --target package` (cmake/windows_installer.cmake) with Debian's makensis:
;
;   makensis -DVERSION=1.0.0 -DVERSION4=1.0.0.0 -DPAYLOAD=staging -DICON=toolbridge.ico
;            -DOUTFILE=toolbridge-1.0.0-win64-setup.exe toolbridge.nsi
;
; PAYLOAD holds the files to install and the two lists that the build writes from
; them: payload-install.nsh and payload-uninstall.nsh.
;
; For one user, without administrator rights, under the user's own programs folder
; (%LOCALAPPDATA%\Programs\toolbridge, where Windows expects per-user programs): a
; Start-menu shortcut, the entry in the list of installed apps, toolbridge under
; "Open with" for .csv files, and nothing else. PATH is left alone. /S installs and
; uninstalls without a window.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The files keep no time of building: an installer built twice from the same
; files is the same installer.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "toolbridge"
!define PUBLISHER "The toolbridge developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\toolbridge"
!define PROGID "toolbridge.csv"
!define APPLICATION_KEY "Software\Classes\Applications\toolbridge.exe"
!define CSV_KEY "Software\Classes\.csv"
!define SHORTCUT "$SMPROGRAMS\toolbridge.lnk"
!define PROGRAMS_FOLDER "$LOCALAPPDATA\Programs"

Name "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "${PROGRAMS_FOLDER}\${PRODUCT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The toolbridge developers, MIT License"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Tells Explorer that file associations changed, so "Open with" shows the change
; at once.
!macro ASSOCIATIONS_CHANGED
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section "toolbridge"
    SetShellVarContext current

    ; Whether the programs folder is ours to remove again: kept across an upgrade.
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "ProgramsFolderCreated"
    ${IfNot} ${FileExists} "${PROGRAMS_FOLDER}\*.*"
        StrCpy $1 1
    ${EndIf}

    ; An older version goes first, through its own uninstaller, which knows what
    ; it made: a file this version no longer has does not stay behind. It runs in
    ; place (_?=) so that it is waited for.
    ${If} ${FileExists} "$INSTDIR\uninstall.exe"
        DetailPrint "Removing the version installed before"
        ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
        Delete "$INSTDIR\uninstall.exe"
    ${EndIf}

    SetOutPath "$INSTDIR"
    !include "${PAYLOAD}\payload-install.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    SetOutPath "$INSTDIR"

    CreateShortcut "${SHORTCUT}" "$INSTDIR\toolbridge.exe" "" "$INSTDIR\toolbridge.exe" 0 \
        SW_SHOWNORMAL "" "Convert a CNC tool table (CSV) into a CAM tool library (CSV)"

    ; The entry in "Installed apps" (Programs and Features).
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\toolbridge.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $2 $3
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    ${If} $1 == 1
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "ProgramsFolderCreated" 1
    ${EndIf}

    ; "Open with" for .csv files: a file type of our own listed among the .csv
    ; file's choices, and the program itself for "Choose another app". The .csv
    ; key's default value, the program that opens a double-clicked table, is never
    ; touched.
    WriteRegStr HKCU "Software\Classes\${PROGID}" "" "CSV tool table"
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\toolbridge.exe,0"
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\toolbridge.exe" "%1"'
    WriteRegStr HKCU "${CSV_KEY}\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\toolbridge.exe,0"
    WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".csv" ""
    WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\toolbridge.exe" "%1"'
    !insertmacro ASSOCIATIONS_CHANGED
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "${SHORTCUT}"

    ; Only the files installed, then their folders if nothing else is left in
    ; them: a library a user saved there stays, and so does its folder.
    !include "${PAYLOAD}\payload-uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "ProgramsFolderCreated"
    ${If} $0 == 1
        RMDir "${PROGRAMS_FOLDER}"
    ${EndIf}

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\Classes\${PROGID}"
    DeleteRegKey HKCU "${APPLICATION_KEY}"
    DeleteRegValue HKCU "${CSV_KEY}\OpenWithProgids" "${PROGID}"
    ; The keys that held only ours go too; a key with anything else in it stays whole.
    DeleteRegKey /ifempty /ifnovalues HKCU "${CSV_KEY}\OpenWithProgids"
    DeleteRegKey /ifempty /ifnovalues HKCU "${CSV_KEY}"
    DeleteRegKey /ifempty /ifnovalues HKCU "Software\Classes\Applications"
    DeleteRegKey /ifempty /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
    !insertmacro ASSOCIATIONS_CHANGED
SectionEnd
