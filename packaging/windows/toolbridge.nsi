; The Windows installer of toolbridge, built by `cmake --build --preset windows
; --target package` (cmake/windows_installer.cmake) with Debian's makensis:
;
;   makensis -DVERSION=1.0.0 -DVERSION4=1.0.0.0 -DPAYLOAD=payload-folder -DICON=toolbridge.ico
;            -DOUTFILE=toolbridge-1.0.0-win64-setup.exe toolbridge.nsi
;
; PAYLOAD holds payload.nsh, which the build writes from the staged files: the
; macros TOOLBRIDGE_FILES and TOOLBRIDGE_FOLDERS, which call ${PAYLOAD_FILE} and
; ${PAYLOAD_FOLDER} once per file and per folder.
;
; For one user, without administrator rights, by default under the user's own
; programs folder (%LOCALAPPDATA%\Programs\toolbridge): a Start-menu shortcut, the
; entry in the list of installed apps, an App Paths entry (Win+R "toolbridge"),
; toolbridge under "Open with" for .csv files, and nothing else. PATH is left
; alone.
;
; Whatever it finds, it touches only what it made itself:
; - the files it installs are written first into a folder of its own inside the
;   install folder (~toolbridge-setup.tmp) and moved into place only when all of
;   them were written, so a full disk or a folder without rights leaves any earlier
;   install as it was;
; - it records in installed-files.ini the size and time of every file it put
;   there, and the folders it created; the uninstaller deletes a file only while
;   it is still the one installed, and a folder only when it is empty;
; - a file of the same name that is not one it installed is replaced only when
;   the user agrees; a chosen folder that holds anything else gets a folder
;   "toolbridge" of its own inside it;
; - an earlier install is removed through its own uninstaller only when the
;   uninstall entry's InstallLocation says that it is there, copied out and run
;   with _?= so that it is waited for; an uninstaller removes the registration only
;   when the entry points at its own folder;
; - a running toolbridge is found by opening the installed files for writing, which
;   Windows refuses for a running program.
;
; The uninstall entry starts the uninstaller in place (_?=), so that whoever starts
; it waits for it and no copy is made in %TEMP%. A running NSIS program can neither
; delete nor move its own file, so the process a deployment script waits on cannot
; be the uninstaller if it is to find everything gone: QuietUninstallString is
; `cmd.exe /c`, which waits for the uninstaller (started with /KEEPSELF) and, only
; when it ended with status 0, deletes uninstall.exe and the folders the install
; created, their names written into that command at install time; a refusal passes
; its status through. Started by hand, the uninstaller has a hidden cmd.exe delete
; its file and folder once it has ended.
;
; The exit statuses, for deployment scripts (docs/windows-deployment.md lists them):
;   0 installed / uninstalled          1 cancelled by the user
;   2 the installer stopped itself     3 toolbridge is running (nothing changed)
;   4 a file of another program or of the user is in the way (nothing changed)
;   5 a newer version is installed: /ALLOWDOWNGRADE replaces it (nothing changed)
;   6 the files could not be written (the earlier install, if any, is whole)
;   7 the earlier install could not be removed (it stays registered)
; When silent, the reason is also written to standard error, or to the console
; the installer was started from.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The files keep no time of building: an installer built twice from the same
; files is the same installer.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "${PAYLOAD}\payload.nsh"

; VersionMajor and VersionMinor of the uninstall entry.
!searchparse /noerrors "${VERSION}" "" VERSION_MAJOR "." VERSION_MINOR "."

!define PRODUCT "toolbridge"
!define PUBLISHER "The toolbridge developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\toolbridge"
!define APP_PATHS_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\toolbridge.exe"
!define PROGID "toolbridge.csv"
!define APPLICATION_KEY "Software\Classes\Applications\toolbridge.exe"
!define CSV_KEY "Software\Classes\.csv"
!define SHORTCUT "$SMPROGRAMS\toolbridge.lnk"
!define GUIDE "toolbridge-guide.txt"
; The record of what this install made, beside the program.
!define RECORD "installed-files.ini"
; Where the new files are written before they take their places.
!define STAGE "~toolbridge-setup.tmp"

!define EXIT_CANCELLED 1
!define EXIT_RUNNING 3
!define EXIT_NOT_OURS 4
!define EXIT_DOWNGRADE 5
!define EXIT_NOT_WRITTEN 6
!define EXIT_OLD_INSTALL_STAYS 7

Name "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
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

Var registered_folder  ; InstallLocation of the uninstall entry, "" without one
Var registered_version ; its DisplayVersion
Var failure            ; the exit status of a refusal, 0 while all is well
Var created_folders    ; the folders on the way to $INSTDIR that did not exist, "|"-separated
Var installed_bytes

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs toolbridge ${VERSION}, which converts a CNC tool table (CSV) into a CAM tool library (CSV), for you alone: it needs no administrator rights.$\r$\n$\r$\nIt adds toolbridge to the Start menu and to $\"Open with$\" for CSV files; the program that opens a CSV file on a double-click stays what it was.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "toolbridge will be installed into the folder below, which is yours alone. A folder that already holds other files gets a folder $\"toolbridge$\" of its own inside it."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE InstallFolderChosen
!insertmacro MUI_PAGE_DIRECTORY
; What was done stays to be read until Next.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\toolbridge.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run toolbridge"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${GUIDE}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the user guide"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Tells Explorer that file associations changed, so "Open with" shows the change
; at once.
!macro ASSOCIATIONS_CHANGED
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

; The payload's lists, walked with ${PAYLOAD_FILE} NAME FOLDER SOURCE and
; ${PAYLOAD_FOLDER} FOLDER set to one of the macros below. FOLDER is "" or
; "\sub\folder".
!macro FOR_EACH_FILE operation
    !define /redef PAYLOAD_FILE "${operation}"
    !insertmacro TOOLBRIDGE_FILES
!macroend

; The functions that the installer and the uninstaller share, once for each
; (NSIS keeps the uninstaller's functions apart, named "un.").
!macro SHARED_FUNCTIONS

; $R0 = the text to tell a deployment script: written to the standard error the
; installer was given, or else to the console it was started from.
Function ${UN}TellStandardError
    Push $0
    Push $1
    Push $2
    System::Call 'kernel32::GetStdHandle(i -12) p .r0'
    ${If} $0 == 0
    ${OrIf} $0 == -1
        System::Call 'kernel32::AttachConsole(i -1) i .r1'
        ${If} $1 != 0
            System::Call 'kernel32::CreateFileW(w "CONOUT$$", i 0x40000000, i 2, p 0, i 3, i 0, p 0) p .r0'
        ${EndIf}
    ${EndIf}
    ${If} $0 != 0
    ${AndIf} $0 != -1
        StrCpy $2 "$R0$\r$\n"
        System::Call 'kernel32::lstrlenA(m r2) i .r1'
        System::Call 'kernel32::WriteFile(p r0, m r2, i r1, *i .r1, p 0)'
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; $R0 = the reason, $R1 = the exit status: refuses. Silent, the reason goes to
; standard error; else the user sees it.
Function ${UN}Refuse
    DetailPrint "$R0"
    ${If} ${Silent}
        Call ${UN}TellStandardError
    ${Else}
        MessageBox MB_OK|MB_ICONSTOP "$R0"
    ${EndIf}
    StrCpy $failure $R1
FunctionEnd

; The uninstall entry's folder and version, or "".
Function ${UN}ReadRegistration
    ReadRegStr $registered_folder HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $registered_version HKCU "${UNINSTALL_KEY}" "DisplayVersion"
FunctionEnd

; $R1 = a file: $R2 = "SIZE HIGH LOW", its size and last-write time, or "" when
; there is no such file.
Function ${UN}FileSignature
    Push $0
    Push $1
    Push $2
    StrCpy $R2 ""
    ClearErrors
    FileOpen $0 "$R1" r
    ${IfNot} ${Errors}
        FileSeek $0 0 END $1
        FileClose $0
        GetFileTime "$R1" $2 $0
        StrCpy $R2 "$1 $2 $0"
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; $R3 = a folder: $R0 = 1 when its installed-files.ini is toolbridge's.
Function ${UN}HasOurRecord
    ReadINIStr $R0 "$R3\${RECORD}" "toolbridge" "product"
    ${If} $R0 == "${PRODUCT}"
        StrCpy $R0 1
    ${Else}
        StrCpy $R0 0
    ${EndIf}
FunctionEnd

; $R3 = a folder, $R4 = a file's path in it: $R0 = 1 when the file is one that the
; install in that folder put there and that nobody changed since, else 0.
Function ${UN}IsOurs
    Push $R1
    Push $R2
    Push $R5
    StrCpy $R0 0
    ReadINIStr $R5 "$R3\${RECORD}" "files" "$R4"
    ${If} $R5 != ""
        StrCpy $R1 "$R3\$R4"
        Call ${UN}FileSignature
        ${If} $R2 == $R5
            StrCpy $R0 1
        ${EndIf}
    ${EndIf}
    Pop $R5
    Pop $R2
    Pop $R1
FunctionEnd

; $R3 = a folder, $R4 = a file's path in it: $R0 = 1 when that file exists and
; cannot be opened for writing (a running program, a file held open), else 0.
Function ${UN}IsInUse
    Push $0
    StrCpy $R0 0
    ${If} ${FileExists} "$R3\$R4"
        ClearErrors
        FileOpen $0 "$R3\$R4" a
        ${If} ${Errors}
            StrCpy $R0 1
        ${Else}
            FileClose $0
        ${EndIf}
    ${EndIf}
    Pop $0
FunctionEnd

; $R3 = an install folder: waits until no file of toolbridge there is in use,
; asking the user to close toolbridge (Retry/Cancel). Silent, it refuses with
; EXIT_RUNNING; on Cancel $failure is EXIT_CANCELLED.
Function ${UN}WaitUntilNotRunning
    Push $R4
    Push $R9
    ${Do}
        StrCpy $R9 ""
        !insertmacro FOR_EACH_FILE IN_USE_CHECK
        ${If} $R9 == ""
            ${Break}
        ${EndIf}
        ${If} ${Silent}
            StrCpy $R0 "toolbridge is running from $R3 ($R9 is in use): nothing was changed. Close it and run this again."
            StrCpy $R1 ${EXIT_RUNNING}
            Call ${UN}Refuse
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "toolbridge is running from $R3 ($R9 is in use). Close toolbridge, then choose Retry." IDRETRY +3
        StrCpy $failure ${EXIT_CANCELLED}
        ${Break}
    ${Loop}
    Pop $R9
    Pop $R4
FunctionEnd

; $R0 = "a|b|c": $R1 = "a", and $R0 = "b|c".
Function ${UN}FirstOfList
    Push $R2
    StrCpy $R1 ""
    ${Do}
        StrCpy $R2 $R0 1
        StrCpy $R0 $R0 "" 1
        ${If} $R2 == ""
        ${OrIf} $R2 == "|"
            ${Break}
        ${EndIf}
        StrCpy $R1 "$R1$R2"
    ${Loop}
    Pop $R2
FunctionEnd

!macroend

!macro IN_USE_CHECK name folder source
    ${If} $R9 == ""
        StrCpy $R4 "${name}"
        Call ${UN}IsInUse
        ${If} $R0 == 1
            StrCpy $R9 "${name}"
        ${EndIf}
    ${EndIf}
!macroend

!define UN ""
!insertmacro SHARED_FUNCTIONS
!undef UN
!define UN "un."
!insertmacro SHARED_FUNCTIONS
!undef UN
!define UN ""

; ---------------------------------------------------------------- installing

; $R3 = a folder: $R0 = 1 when it may take toolbridge's files as they are: it
; does not exist, is empty, or holds toolbridge's install.
Function MayInstallInto
    ${DirState} "$R3" $R0
    ${If} $R0 == 1
        StrCpy $R0 0
        ${If} $R3 == $registered_folder
            StrCpy $R0 1
        ${Else}
            Call HasOurRecord
        ${EndIf}
    ${Else}
        StrCpy $R0 1
    ${EndIf}
FunctionEnd

; A file of the payload that is in the install folder and is not ours: its name
; goes into $R9.
!macro NOT_OURS_CHECK name folder source
    ${If} ${FileExists} "$INSTDIR\${name}"
        StrCpy $R4 "${name}"
        Call IsOurs
        ${If} $R0 == 0
        ${AndIfNot} $R8 == 1
            ${If} $R9 != ""
                StrCpy $R9 "$R9, "
            ${EndIf}
            StrCpy $R9 "$R9${name}"
        ${EndIf}
    ${EndIf}
!macroend

; Everything that may stop the install, checked before anything is changed:
; the folder, a newer version, a running toolbridge, files of others. Sets
; $failure when the install must not go on.
Function CheckBeforeInstalling
    StrCpy $failure 0
    ; A folder of toolbridge's own: the user's other files stay apart from ours.
    StrCpy $R3 $INSTDIR
    Call MayInstallInto
    ${If} $R0 == 0
        StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
    ${EndIf}

    ${If} $registered_version != ""
        ${VersionCompare} $registered_version ${VERSION} $R0
        ${GetParameters} $R1
        ClearErrors
        ${GetOptions} $R1 "/ALLOWDOWNGRADE" $R2
        ${If} $R0 == 1
        ${AndIf} ${Errors}
            ${If} ${Silent}
                StrCpy $R0 "toolbridge $registered_version, newer than this ${VERSION}, is installed in $registered_folder: nothing was changed. /ALLOWDOWNGRADE replaces it."
                StrCpy $R1 ${EXIT_DOWNGRADE}
                Call Refuse
                Return
            ${EndIf}
            MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "toolbridge $registered_version is installed, newer than this ${VERSION}. Replace it with the older ${VERSION}?" IDYES +3
            StrCpy $failure ${EXIT_CANCELLED}
            Return
        ${EndIf}
    ${EndIf}

    StrCpy $R3 $INSTDIR
    Call WaitUntilNotRunning
    ${If} $failure != 0
        Return
    ${EndIf}
    ${If} $registered_folder != ""
    ${AndIf} $registered_folder != $INSTDIR
        StrCpy $R3 $registered_folder
        Call WaitUntilNotRunning
        ${If} $failure != 0
            Return
        ${EndIf}
    ${EndIf}

    ; Files that the install would replace and that toolbridge did not put there.
    ; An install made by an installer that kept no record of its files is known
    ; only by its uninstall entry: its files are taken as toolbridge's.
    StrCpy $R3 $INSTDIR
    Call HasOurRecord
    StrCpy $R8 0
    ${If} $R0 == 0
    ${AndIf} $INSTDIR == $registered_folder
        StrCpy $R8 1
    ${EndIf}
    StrCpy $R9 ""
    !insertmacro FOR_EACH_FILE NOT_OURS_CHECK
    !insertmacro NOT_OURS_CHECK "uninstall.exe" "" ""
    ${If} ${FileExists} "$INSTDIR\${RECORD}"
        Call HasOurRecord
        ${If} $R0 == 0
            StrCpy $R9 "$R9 ${RECORD}"
        ${EndIf}
    ${EndIf}
    ${If} $R9 != ""
        ${If} ${Silent}
            StrCpy $R0 "$INSTDIR holds $R9, which toolbridge did not install or which was changed since: nothing was changed. Choose another folder."
            StrCpy $R1 ${EXIT_NOT_OURS}
            Call Refuse
            Return
        ${EndIf}
        MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$INSTDIR holds $R9, which toolbridge did not install or which was changed since.$\r$\n$\r$\nReplace with toolbridge's files? (No: choose another folder.)" IDYES +3
        StrCpy $failure ${EXIT_CANCELLED}
        Return
    ${EndIf}

    ${If} $registered_folder != ""
    ${AndIf} $registered_folder != $INSTDIR
    ${AndIfNot} ${Silent}
        MessageBox MB_OKCANCEL|MB_ICONINFORMATION "toolbridge $registered_version is installed in $registered_folder. It will be removed from there, as you keep one install of toolbridge." IDOK +2
        StrCpy $failure ${EXIT_CANCELLED}
    ${EndIf}
FunctionEnd

Function .onInit
    SetShellVarContext current
    StrCpy $failure 0
    Call ReadRegistration
    ; Run again without a folder, it updates the install where it is.
    ${If} $registered_folder != ""
    ${AndIf} $INSTDIR == "$LOCALAPPDATA\Programs\${PRODUCT}"
        StrCpy $INSTDIR $registered_folder
    ${EndIf}
    ${If} ${Silent}
        Call CheckBeforeInstalling
        ${If} $failure != 0
            SetErrorLevel $failure
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; The directory page's Next: the same checks; a refusal keeps the page.
Function InstallFolderChosen
    StrCpy $R7 $INSTDIR
    Call CheckBeforeInstalling
    ${If} $failure != 0
        StrCpy $INSTDIR $R7
        StrCpy $failure 0
        Abort
    ${EndIf}
FunctionEnd

!macro STAGE_FILE name folder source
    ${If} $failure == 0
        ClearErrors
        SetOutPath "$INSTDIR\${STAGE}${folder}"
        File "${source}"
        ${If} ${Errors}
            StrCpy $failure ${EXIT_NOT_WRITTEN}
        ${EndIf}
    ${EndIf}
!macroend

!macro PLACE_FILE name folder source
    ${If} $failure == 0
        CreateDirectory "$INSTDIR${folder}"
        Delete "$INSTDIR\${name}"
        ClearErrors
        Rename "$INSTDIR\${STAGE}\${name}" "$INSTDIR\${name}"
        ${If} ${Errors}
            StrCpy $failure ${EXIT_NOT_WRITTEN}
        ${EndIf}
    ${EndIf}
!macroend

!macro RECORD_FILE name folder source
    StrCpy $R1 "$INSTDIR\${name}"
    Call FileSignature
    WriteINIStr "$INSTDIR\${RECORD}" "files" "${name}" "$R2"
    ${WordFind} "$R2" " " "+1" $R1
    IntOp $installed_bytes $installed_bytes + $R1
!macroend

; $R0 = a text: $R0 with the characters that a command prompt reads outside
; quotes, "^" and "&" (no file name holds "|", "<" or ">"), escaped by "^".
Function EscapeForCommandPrompt
    Push $R1
    Push $R2
    StrCpy $R1 ""
    ${Do}
        StrCpy $R2 $R0 1
        ${If} $R2 == ""
            ${Break}
        ${EndIf}
        StrCpy $R0 $R0 "" 1
        ${If} $R2 == "^"
        ${OrIf} $R2 == "&"
            StrCpy $R1 "$R1^"
        ${EndIf}
        StrCpy $R1 "$R1$R2"
    ${Loop}
    StrCpy $R0 $R1
    Pop $R2
    Pop $R1
FunctionEnd

; $R0 = the reason: ends a failed install, silent with $failure as exit status.
Function StopInstalling
    StrCpy $R1 $failure
    Call Refuse
    SetErrorLevel $failure
    ${If} ${Silent}
        Quit
    ${EndIf}
    Abort
FunctionEnd

Section "toolbridge"
    SetShellVarContext current
    StrCpy $failure 0

    ; The folders on the way that the install creates, for the uninstaller to
    ; remove again when they are empty; an install over ours keeps its list.
    StrCpy $R3 $INSTDIR
    Call HasOurRecord
    ${If} $R0 == 1
        ReadINIStr $R6 "$INSTDIR\${RECORD}" "created" "folders"
    ${ElseIf} $INSTDIR == $registered_folder
        ReadRegDWORD $R6 HKCU "${UNINSTALL_KEY}" "ProgramsFolderCreated"
        ${If} $R6 == 1
            StrCpy $R6 "$LOCALAPPDATA\Programs"
        ${Else}
            StrCpy $R6 ""
        ${EndIf}
    ${Else}
        StrCpy $R6 ""
    ${EndIf}
    StrCpy $created_folders ""
    StrCpy $0 $INSTDIR
    ${Do}
        ${If} $0 == ""
        ${OrIf} ${FileExists} "$0\*.*"
            ${Break}
        ${EndIf}
        ${If} $created_folders != ""
            StrCpy $created_folders "$created_folders|"
        ${EndIf}
        StrCpy $created_folders "$created_folders$0"
        ${GetParent} $0 $0
    ${Loop}
    ${If} $R6 != ""
        ${If} $created_folders != ""
            StrCpy $created_folders "$created_folders|"
        ${EndIf}
        StrCpy $created_folders "$created_folders$R6"
    ${EndIf}

    ; The new files, written where they cannot be mistaken for an install: until
    ; they all are, nothing else is changed.
    DetailPrint "Writing the files of toolbridge ${VERSION}"
    ClearErrors
    CreateDirectory "$INSTDIR"
    RMDir /r "$INSTDIR\${STAGE}"
    ${If} ${Errors}
        StrCpy $failure ${EXIT_NOT_WRITTEN}
    ${EndIf}
    SetOverwrite try
    !insertmacro FOR_EACH_FILE STAGE_FILE
    ${If} $failure == 0
        ClearErrors
        WriteUninstaller "$INSTDIR\${STAGE}\uninstall.exe"
        ${If} ${Errors}
            StrCpy $failure ${EXIT_NOT_WRITTEN}
        ${EndIf}
    ${EndIf}
    SetOutPath "$TEMP"
    ${If} $failure != 0
        RMDir /r "$INSTDIR\${STAGE}"
        StrCpy $R0 $created_folders
        ${DoUntil} $R0 == ""
            Call FirstOfList
            RMDir "$R1"
        ${Loop}
        StrCpy $R0 "The files could not be written into $INSTDIR (a full disk, or a folder you may not write into?): nothing was changed."
        Call StopInstalling
        Return
    ${EndIf}

    ; The install the entry points at goes, through its own uninstaller, copied
    ; out of its folder so that it can be waited for and can remove that folder.
    ${If} $registered_folder != ""
    ${AndIf} ${FileExists} "$registered_folder\uninstall.exe"
        DetailPrint "Removing toolbridge $registered_version from $registered_folder"
        InitPluginsDir
        ClearErrors
        CopyFiles /SILENT "$registered_folder\uninstall.exe" "$PLUGINSDIR\earlier-uninstall.exe"
        ExecWait '"$PLUGINSDIR\earlier-uninstall.exe" /S _?=$registered_folder' $R0
        ${If} ${Errors}
        ${OrIf} $R0 != 0
            RMDir /r "$INSTDIR\${STAGE}"
            StrCpy $failure ${EXIT_OLD_INSTALL_STAYS}
            StrCpy $R0 "The toolbridge installed in $registered_folder could not be removed (status $R0): nothing was changed."
            Call StopInstalling
            Return
        ${EndIf}
        Delete "$PLUGINSDIR\earlier-uninstall.exe"
    ${EndIf}

    DetailPrint "Installing toolbridge ${VERSION} into $INSTDIR"
    !insertmacro FOR_EACH_FILE PLACE_FILE
    !insertmacro PLACE_FILE "uninstall.exe" "" ""
    RMDir /r "$INSTDIR\${STAGE}"
    ${If} $failure != 0
        StrCpy $R0 "The files could not be moved into $INSTDIR."
        Call StopInstalling
        Return
    ${EndIf}

    ; The record of what is ours, in UTF-16 so that any folder name fits.
    Delete "$INSTDIR\${RECORD}"
    FileOpen $0 "$INSTDIR\${RECORD}" w
    FileWriteWord $0 0xFEFF
    FileClose $0
    WriteINIStr "$INSTDIR\${RECORD}" "toolbridge" "product" "${PRODUCT}"
    WriteINIStr "$INSTDIR\${RECORD}" "toolbridge" "version" "${VERSION}"
    WriteINIStr "$INSTDIR\${RECORD}" "created" "folders" "$created_folders"
    StrCpy $installed_bytes 0
    !insertmacro FOR_EACH_FILE RECORD_FILE
    !insertmacro RECORD_FILE "uninstall.exe" "" ""

    SetOutPath "$INSTDIR"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\toolbridge.exe" "" "$INSTDIR\toolbridge.exe" 0 \
        SW_SHOWNORMAL "" "Convert a CNC tool table (CSV) into a CAM tool library (CSV)"

    ; The entry in "Installed apps" (Programs and Features). The uninstaller runs
    ; in place (_?=), so that whoever starts it waits until it is done. A program
    ; cannot delete its own file, so the quiet uninstall, the one that deployment
    ; scripts wait for, is a command prompt that runs the uninstaller, waits for
    ; it, and only when it succeeded deletes it and the folders left empty, then
    ; ends: when it returns, everything is gone. A refusal (toolbridge running, say)
    ; keeps its exit status and the install. The uninstaller started by hand
    ; deletes itself through a hidden command instead (the Uninstall section).
    ; "if not errorlevel 1" rather than "&&", which Wine's command prompt takes as
    ; "&" after a program that failed.
    ; The folder after _?= cannot be quoted: a "&" or "^" in its name is escaped.
    StrCpy $R0 $INSTDIR
    Call EscapeForCommandPrompt
    StrCpy $R3 '"$INSTDIR\uninstall.exe" /S /KEEPSELF _?=$R0& if not errorlevel 1 (del /f /q "$INSTDIR\uninstall.exe" 2>nul & rmdir "$INSTDIR" 2>nul'
    StrCpy $R0 $created_folders
    ${DoUntil} $R0 == ""
        Call FirstOfList
        ${If} $R1 != $INSTDIR
            StrCpy $R3 '$R3 & rmdir "$R1" 2>nul'
        ${EndIf}
    ${Loop}
    StrCpy $R3 '"$SYSDIR\cmd.exe" /d /q /c "$R3 & exit 0)"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\toolbridge.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\${GUIDE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" $R3
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    IntOp $0 $installed_bytes + 1023
    IntOp $0 $0 / 1024
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "ProgramsFolderCreated"

    ; Win+R "toolbridge", for this user.
    WriteRegStr HKCU "${APP_PATHS_KEY}" "" "$INSTDIR\toolbridge.exe"
    WriteRegStr HKCU "${APP_PATHS_KEY}" "Path" "$INSTDIR"

    ; "Open with" for .csv files: a file type of our own listed among the .csv
    ; file's choices, and the program itself for "Choose another app". The .csv
    ; key's default value, the program that opens a double-clicked table, is never
    ; touched.
    WriteRegStr HKCU "Software\Classes\${PROGID}" "" "CSV tool table"
    WriteRegStr HKCU "Software\Classes\${PROGID}" "FriendlyTypeName" "CSV tool table"
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\toolbridge.exe,0"
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\toolbridge.exe" "%1"'
    WriteRegStr HKCU "${CSV_KEY}\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\toolbridge.exe,0"
    WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".csv" ""
    WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\toolbridge.exe" "%1"'
    !insertmacro ASSOCIATIONS_CHANGED
SectionEnd

; -------------------------------------------------------------- uninstalling

!undef UN
!define UN "un."

Function un.onInit
    SetShellVarContext current
    StrCpy $failure 0
    Call un.ReadRegistration
    StrCpy $R3 $INSTDIR
    Call un.WaitUntilNotRunning
    ${If} $failure != 0
        SetErrorLevel $failure
        Quit
    ${EndIf}
FunctionEnd

; A file is removed only while it is the one installed: a file the user changed
; or put there in its place stays.
!macro REMOVE_FILE name folder source
    StrCpy $R4 "${name}"
    Call un.IsOurs
    ${If} $R0 == 1
        Delete "$INSTDIR\${name}"
    ${ElseIf} ${FileExists} "$INSTDIR\${name}"
        DetailPrint "Kept $INSTDIR\${name}: toolbridge did not install it, or it was changed since"
    ${EndIf}
!macroend

!macro REMOVE_FOLDER folder
    RMDir "$INSTDIR${folder}"
!macroend

; Starts a command line without a window and without waiting for it.
Function un.StartHidden
    Push $0
    Push $1
    ; STARTUPINFOW and PROCESS_INFORMATION, zeroed, of their 64-bit sizes.
    System::Alloc 104
    Pop $0
    System::Call '*$0(i 104)'
    System::Alloc 24
    Pop $1
    System::Call 'kernel32::CreateProcessW(p 0, w R0, p 0, p 0, i 0, i 0x08000000, p 0, p 0, p r0, p r1) i .R0'
    ${If} $R0 != 0
        System::Call '*$1(p .R1, p .R2)'
        System::Call 'kernel32::CloseHandle(p R1)'
        System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
    System::Free $0
    System::Free $1
    Pop $1
    Pop $0
FunctionEnd

Section "Uninstall"
    SetShellVarContext current
    StrCpy $R3 $INSTDIR
    !insertmacro FOR_EACH_FILE REMOVE_FILE
    ; Started in place (_?=, as the entry starts it), the uninstaller is that
    ; file itself, taken away below.
    StrCpy $R5 0
    ${If} $EXEPATH == "$INSTDIR\uninstall.exe"
        StrCpy $R5 1
    ${Else}
        !insertmacro REMOVE_FILE "uninstall.exe" "" ""
    ${EndIf}
    StrCpy $R6 ""
    Call un.HasOurRecord
    ${If} $R0 == 1
        ReadINIStr $R6 "$INSTDIR\${RECORD}" "created" "folders"
        Delete "$INSTDIR\${RECORD}"
    ${EndIf}
    !define /redef PAYLOAD_FOLDER REMOVE_FOLDER
    !insertmacro TOOLBRIDGE_FOLDERS

    ; The registration is this folder's only when the entry says so: an
    ; uninstaller left in another folder leaves the install that is registered.
    ${If} $registered_folder == $INSTDIR
        Delete "${SHORTCUT}"
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
        DeleteRegKey HKCU "${APP_PATHS_KEY}"
        DeleteRegKey HKCU "Software\Classes\${PROGID}"
        DeleteRegKey HKCU "${APPLICATION_KEY}"
        DeleteRegValue HKCU "${CSV_KEY}\OpenWithProgids" "${PROGID}"
        ; The keys that held only ours go too; a key with anything else in it stays whole.
        DeleteRegKey /ifempty /ifnovalues HKCU "${CSV_KEY}\OpenWithProgids"
        DeleteRegKey /ifempty /ifnovalues HKCU "${CSV_KEY}"
        DeleteRegKey /ifempty /ifnovalues HKCU "Software\Classes\Applications"
        DeleteRegKey /ifempty /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
        DeleteRegKey /ifempty /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\App Paths"
        !insertmacro ASSOCIATIONS_CHANGED
    ${EndIf}

    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
    StrCpy $R7 ""
    ${DoUntil} $R6 == ""
        StrCpy $R0 $R6
        Call un.FirstOfList
        StrCpy $R6 $R0
        RMDir "$R1"
        StrCpy $R7 '$R7 & rmdir "$R1" 2>nul'
    ${Loop}

    ; Started in place, as the entry starts it (_?=), the uninstaller is the last
    ; file of the install, which a running program cannot delete (nor move, as
    ; NSIS keeps it open): a command without a window deletes it, its folder and
    ; the folders the install created, as soon as this process has ended. No
    ; copy of the uninstaller is ever made in %TEMP%.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/KEEPSELF" $R1
    ${IfNot} ${Errors}
        ; Started by the quiet uninstall command, which deletes it and the folders.
        StrCpy $R5 0
    ${EndIf}
    ${If} $R5 == 1
        StrCpy $R0 '"$SYSDIR\cmd.exe" /d /q /c "for /l %n in (1,1,60) do @(ping -n 2 127.0.0.1 >nul & del /f /q "$EXEPATH" 2>nul & if not exist "$EXEPATH" (rmdir "$INSTDIR" 2>nul$R7 & exit))"'
        Call un.StartHidden
    ${EndIf}
SectionEnd
