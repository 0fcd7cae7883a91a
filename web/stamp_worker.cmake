# cmake -DSITE=... -DFILES=a;b;... -DTEMPLATE=sw.js.in -P stamp_worker.cmake
# Writes SITE/sw.js from the template: the site's files and a stamp of their bytes.
set(all "")
set(list "")
foreach(name ${FILES})
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND all "${name} ${hash}\n")
  string(APPEND list "  '${name}',\n")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING "${stamp}" 0 16 STAMP)
set(FILE_LIST "${list}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
