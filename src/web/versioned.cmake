# Writes the page's service worker (sw.js) from sw.js.in: the list of the
# game's files and a version made from their contents, so that a build whose
# files differ in any byte is a new worker with a cache of its own.
#
#   cmake -DOUT=folder -DTEMPLATE=sw.js.in -DFILES="a;b;c" -P versioned.cmake
set(digests "")
set(names "")
foreach(name ${FILES})
  file(SHA256 ${OUT}/${name} digest)
  string(APPEND digests "${name}:${digest}\n")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
list(JOIN names ", " FILES)
configure_file(${TEMPLATE} ${OUT}/sw.js @ONLY)
