; The Windows installer, vantrel2-<version>-setup.exe: Modern UI 2 in
; Simplified Chinese; for the current user by default (no administrator
; rights), for all users as a choice on its page or with /AllUsers.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=1.03.0001 -DVI_VERSION=1.3.0.1
;          -DEXE=... -DICON=... -DLICENSE=... -DNOTICES=... -DOUTFILE=...
;          installer.nsi
; (packaging/windows/CMakeLists.txt gives these from the build.)
;
; Exit codes, of a silent run (/S) as of one with pages:
;   0  installed (or removed)
;   1  the user cancelled
;   2  the installation failed (a file could not be written)
;   3  a newer version is installed already: nothing changed
;   4  Vantrel2 is running: nothing changed
;   5  /AllUsers without administrator rights: nothing changed
; Switches: /S silent, /AllUsers, /CurrentUser (the default), /Desktop (a
; desktop shortcut in a silent run), /D=folder (last, unquoted).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; No build times in the installer: the files carry none, so that two builds
; of the same files are byte for byte the same.
SetDateSave off
ManifestDPIAware true
ManifestSupportedOS all

!define PRODUCT "Vantrel2"
!define NAME "Vantrel2 发明助手"
!define PUBLISHER "The Vantrel2 developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel2"
!define SHORTCUT "${NAME}.lnk"
!define MAIN_CLASS "Vantrel2Main"

!define EXIT_NEWER_INSTALLED 3
!define EXIT_RUNNING 4
!define EXIT_NOT_ADMIN 5

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME InstallLocation
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INIT_FUNCTIONQUIT QuitNotAdmin
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "您的帐户没有管理员权限，不能为本机的所有用户安装 ${NAME}。不加 /AllUsers 再运行，即只为您自己安装。"
; The uninstaller finds its kind from where it lies (un.onInit).
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_PRE CheckInstalled
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\vantrel2.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE SimpChinese

VIProductVersion ${VI_VERSION}
VIFileVersion ${VI_VERSION}
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} ProductName "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} FileDescription "${NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} LegalCopyright "Copyright (c) 2026 Vantrel2 contributors"

; The kind of install checked last (CheckInstalled runs again only when the
; user goes back and picks the other kind), and whether an install of the
; same kind is there to be upgraded.
Var CheckedMode
Var Upgrade

Function QuitNotAdmin
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
FunctionEnd

; Waits until no Vantrel2 runs: its window is looked for by class, and the
; installed program by opening it for writing, which Windows refuses while
; the file runs. A silent run cannot ask, so it gives up at once.
!macro WAIT_FOR_PROGRAM_CLOSED UN
Function ${UN}WaitForProgramClosed
    ${Do}
        FindWindow $0 "${MAIN_CLASS}"
        ${If} $0 = 0
            ${IfNot} ${FileExists} "$INSTDIR\vantrel2.exe"
                ${Break}
            ${EndIf}
            ClearErrors
            FileOpen $1 "$INSTDIR\vantrel2.exe" a
            ${IfNot} ${Errors}
                FileClose $1
                ${Break}
            ${EndIf}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${NAME} 正在运行。请先关闭它，再点“重试”；点“取消”则什么也不改动，退出。" /SD IDCANCEL IDRETRY retry
        SetErrorLevel ${EXIT_RUNNING}
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PROGRAM_CLOSED ""
!insertmacro WAIT_FOR_PROGRAM_CLOSED "un."

; What is installed already, of this kind (same hive) and of the other: an
; older or the same version of this kind is upgraded in place, a newer one is
; left alone; an install of the other kind stays beside this one.
Function CheckInstalled
    ${If} $CheckedMode == $MultiUser.InstallMode
        Return
    ${EndIf}
    StrCpy $CheckedMode $MultiUser.InstallMode
    StrCpy $Upgrade ""
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" DisplayVersion
    ${If} $0 != ""
        ${VersionCompare} $0 "${VERSION}" $1
        ${If} $1 = 1
            MessageBox MB_OK|MB_ICONSTOP "本机已安装较新的 ${NAME}（版本 $0）。本安装程序的版本 ${VERSION} 较旧，不作任何改动，退出。$\r$\n若要换回旧版本，请先在“程序和功能”中卸载新版本。" /SD IDOK
            SetErrorLevel ${EXIT_NEWER_INSTALLED}
            Quit
        ${EndIf}
        StrCpy $Upgrade 1
    ${EndIf}
    ${If} $MultiUser.InstallMode == AllUsers
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" InstallLocation
        StrCpy $1 "您已只为自己安装了 ${NAME}（在 $0）。现在将为本机的所有用户另装一份；您自己的那份保持不变，开始菜单里会有两个 ${NAME}，两份可在“程序和功能”中分别卸载。"
    ${Else}
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" InstallLocation
        StrCpy $1 "本机已为所有用户安装了 ${NAME}（在 $0）。现在将只为您自己另装一份，为所有用户安装的那份保持不变；两份可在“程序和功能”中分别卸载。"
    ${EndIf}
    ${If} $0 != ""
        MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$1$\r$\n$\r$\n点“确定”继续，点“取消”退出。" /SD IDOK IDOK go_on
        SetErrorLevel 1
        Quit
        go_on:
    ${EndIf}
FunctionEnd

; An upgrade goes into the folder of the install it replaces.
Function SkipFolderOnUpgrade
    ${If} $Upgrade != ""
        Abort
    ${EndIf}
FunctionEnd

Section "${NAME}" SecProgram
    SectionIn RO
    Call WaitForProgramClosed

    ; The highest folder that this install makes, removed again (if empty)
    ; by the uninstaller. An upgrade keeps what the first install noted.
    ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" CreatedFolder
    ${If} $Upgrade == ""
    ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $R0 $INSTDIR
        ${Do}
            StrCpy $R1 $R0
            ${GetParent} $R0 $R0
            ${If} $R0 == ""
            ${OrIf} ${FileExists} "$R0\*.*"
                ${Break}
            ${EndIf}
        ${Loop}
    ${EndIf}

    SetOutPath $INSTDIR
    File "/oname=vantrel2.exe" "${EXE}"
    File "/oname=LICENSE.txt" "${LICENSE}"
    File "/oname=THIRD-PARTY-NOTICES.txt" "${NOTICES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\vantrel2.exe" "" "$INSTDIR\vantrel2.exe" 0

    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\vantrel2.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
    ${If} $R1 != ""
        WriteRegStr SHCTX "${UNINSTALL_KEY}" CreatedFolder $R1
    ${EndIf}
    ; Measured on the folder as installed, in KB.
    ${GetSize} $INSTDIR "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

Section /o "桌面快捷方式" SecDesktop
    CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\vantrel2.exe" "" "$INSTDIR\vantrel2.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
!insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "程序本身、许可证和第三方声明，以及开始菜单中的快捷方式。"
!insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "在桌面上放一个 ${NAME} 的快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ; MultiUser sets the folder of the kind of install; a folder given with
    ; /D= counts for a first install.
    StrCpy $R0 $INSTDIR
    !insertmacro MULTIUSER_INIT
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
    ${If} $R0 != ""
    ${AndIf} $0 == ""
        StrCpy $INSTDIR $R0
    ${EndIf}
    ; Told at once; again before the components page if the user picks the
    ; other kind on its page.
    Call CheckInstalled
    ${If} ${Silent}
        ${GetParameters} $0
        ClearErrors
        ${GetOptions} $0 "/Desktop" $1
        ${IfNot} ${Errors}
            SectionSetFlags ${SecDesktop} ${SF_SELECTED}
        ${EndIf}
    ${EndIf}
FunctionEnd

; The uninstaller removes the install it lies in: the one for all users when
; that is where it is, else the current user's.
Function un.onInit
    UserInfo::GetAccountType
    Pop $0
    SetShellVarContext current
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" InstallLocation
    ${If} $1 == $INSTDIR
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" InstallLocation
        ${If} $1 != $INSTDIR
            ${If} $0 != Admin
                MessageBox MB_OK|MB_ICONSTOP "${NAME} 是为本机所有用户安装的，卸载它需要管理员权限。" /SD IDOK
                SetErrorLevel ${EXIT_NOT_ADMIN}
                Quit
            ${EndIf}
            SetShellVarContext all
        ${EndIf}
    ${EndIf}
FunctionEnd

Section Uninstall
    Call un.WaitForProgramClosed
    Delete "$SMPROGRAMS\${SHORTCUT}"
    Delete "$DESKTOP\${SHORTCUT}"
    Delete "$INSTDIR\vantrel2.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\uninstall.exe"
    ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" CreatedFolder
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; The folder, and the folders above it that the install made, if they
    ; hold nothing else.
    StrCpy $R0 $INSTDIR
    RMDir $R0
    StrLen $0 $R1
    StrCpy $1 $INSTDIR $0
    ${If} $R1 != ""
    ${AndIf} $1 == $R1
        ${DoUntil} $R0 == $R1
            ${GetParent} $R0 $R0
            ${If} $R0 == ""
                ${Break}
            ${EndIf}
            RMDir $R0
        ${Loop}
    ${EndIf}
SectionEnd
