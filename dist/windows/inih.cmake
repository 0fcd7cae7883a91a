# inih for a Windows build with settings: its one C file from Debian's source
# package (dist/inih-source: apt-get source libinih), built in, as no package of it is for mingw-w64.
set(PENGORM_INIH_SOURCE_DIR "" CACHE PATH "inih's source (ini.c, ini.h), for a Windows build with settings")
if(NOT EXISTS "${PENGORM_INIH_SOURCE_DIR}/ini.c" OR NOT EXISTS "${PENGORM_INIH_SOURCE_DIR}/ini.h")
  message(FATAL_ERROR "PENGORM_SETTINGS is on, but PENGORM_INIH_SOURCE_DIR (${PENGORM_INIH_SOURCE_DIR}) holds no ini.c and ini.h"
                      " (apt-get source libinih; or -DPENGORM_SETTINGS=OFF to leave the settings out)")
endif()
enable_language(C)
add_library(pengorm_inih STATIC "${PENGORM_INIH_SOURCE_DIR}/ini.c")
target_compile_options(pengorm_inih PRIVATE -w)  # its own code, as Debian ships it: our warnings are not its errors
target_include_directories(pengorm_inih SYSTEM PUBLIC "${PENGORM_INIH_SOURCE_DIR}")
add_library(pengorm::inih ALIAS pengorm_inih)
