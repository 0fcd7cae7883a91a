# Run at install time: the desktop entry, its Exec naming the installed command
# by its absolute path in the prefix installed to (cmake --install --prefix
# included), so a menu finds it whatever the PATH (root's has no /usr/games).
# Given: pengorm_entry_in, pengorm_entry_out, pengorm_bindir.
if(IS_ABSOLUTE "${pengorm_bindir}")
  set(command "${pengorm_bindir}/pengorm")
else()
  set(command "${CMAKE_INSTALL_PREFIX}/${pengorm_bindir}/pengorm")
endif()
# The entry's own rules: a path with a reserved character is quoted, and
# within the quotes " ` $ and \ escaped; % is doubled; then every \ of the
# value is written \\.
set(exec "${command}")
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
set(PENGORM_EXEC "${exec}")
configure_file("${pengorm_entry_in}" "${pengorm_entry_out}" @ONLY)
