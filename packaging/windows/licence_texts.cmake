# Stand-ins for the licence texts that go beside the program, LICENSE.txt
# and THIRD-PARTY-NOTICES.txt in the build folder, with Windows line ends,
# until the Windows build makes them for the zip as well.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt
     CONTENT "Vantrel2 for Windows links the MinGW-w64 runtime and GCC's C++ runtime statically.\n"
     NEWLINE_STYLE CRLF)
