; Nordvane's Windows setup: a 64-bit installer for all users of the PC.
; packaging/windows/package.sh runs it as
;   makensis -DVERSION=0.1.0 -DEXE=nordvane.exe -DREADME=README.txt
;            -DCOPYING=COPYING.txt -DNOTICES=THIRD-PARTY-NOTICES.txt
;            -DMASTER_SCP=MASTER.SCP -DCTY=cty.dat
;            -DOUTFILE=nordvane-0.1.0-setup.exe nordvane.nsi
; (ICON is optional: the program's icon by default).
;
; It installs nordvane.exe, the README, the licence, the third-party
; notices, the Super Check Partial list (MASTER.SCP, which Receive and
; Stored QTCs check calls against) and the country file cty.dat (Country
; Files', which the program reads beside itself) into Program Files\Nordvane,
; a Start-menu entry "Nordvane" (the Settings window) and an uninstaller
; listed in Windows' installed programs.
; The operator's settings (HKCU\Software\Kavrel\Nordvane) and data
; (%APPDATA%\Nordvane) belong to the operator: neither the setup nor the
; uninstaller touches them, so an update or a removal keeps them.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!macro RequireDefine NAME
  !ifndef ${NAME}
    !error "${NAME} is not given: makensis -D${NAME}=... (see the top of nordvane.nsi)"
  !endif
!macroend
!insertmacro RequireDefine VERSION
!insertmacro RequireDefine EXE
!insertmacro RequireDefine README
!insertmacro RequireDefine COPYING
!insertmacro RequireDefine NOTICES
!insertmacro RequireDefine MASTER_SCP
!insertmacro RequireDefine CTY
!insertmacro RequireDefine OUTFILE
!ifndef ICON
  !define ICON "${__FILEDIR__}/../../src/settings/icon/nordvane.ico"
!endif

!define PRODUCT "Nordvane"
!define PUBLISHER "Kavrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nordvane"
; Windows' version resource wants four numbers.
!searchparse /noerrors "${VERSION}" "" VERSION_MAJOR "." VERSION_MINOR "." VERSION_PATCH
!ifndef VERSION_PATCH
  !error "VERSION must be MAJOR.MINOR.PATCH, not ${VERSION}"
!endif

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}.0"
VIFileVersion "${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; No "run Nordvane now" box on the last page: the setup runs elevated, and the
; program would then keep its settings under the administrator's account.

; The GPL asks for no acceptance to use the program: the page tells, and
; goes on with Next.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "${PRODUCT} is free software."
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} comes under the GNU General Public License, version 3 or later:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept this licence to use ${PRODUCT}; it gives you the right to share and change it. The software by others in ${PRODUCT} and its licences are in THIRD-PARTY-NOTICES.txt."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${COPYING}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext all
  SetRegView 64
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Installing ${PRODUCT} for all users of this PC needs an administrator's rights." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Abort
  ${EndIf}
  ; An update goes where the installed version is, unless /D= names a folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Section "Nordvane"
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "/oname=nordvane.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  File "/oname=COPYING.txt" "${COPYING}"
  File "/oname=THIRD-PARTY-NOTICES.txt" "${NOTICES}"
  File "/oname=MASTER.SCP" "${MASTER_SCP}"
  File "/oname=cty.dat" "${CTY}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\nordvane.exe" "" \
      "$INSTDIR\nordvane.exe" 0 SW_SHOWNORMAL "" "Nordvane's settings, batches and Cabrillo export"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nordvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Only what the setup installed, by name; the folder goes only when nothing
; else is left in it.
Section "Uninstall"
  Delete "$INSTDIR\nordvane.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\MASTER.SCP"
  Delete "$INSTDIR\cty.dat"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
