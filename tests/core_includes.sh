#!/bin/sh
# The rules' core names nothing but itself and the C++ standard library: no
# SFML, OpenGL, OpenAL, X11, POSIX or Linux header, nothing from elsewhere
# in the tree. Every #include in src/core is checked: a quoted one must name
# a file in src/core, an angled one a header of the standard library.
set -eu
core="$(dirname "$0")/../src/core"
standard=" algorithm any array atomic bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath compare complex condition_variable cstddef cstdint cstdio cstdlib cstring
  ctime cwchar cwctype deque exception filesystem forward_list fstream functional initializer_list
  iomanip ios iosfwd iostream istream iterator limits list locale map memory mutex new numeric
  optional ostream queue random ratio regex set shared_mutex sstream stack stdexcept streambuf
  string string_view system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility valarray variant vector "
standard=" $(echo $standard) "
status=0
for file in "$core"/*.hpp "$core"/*.cpp "$core"/*.inc; do
  [ -e "$file" ] || continue
  grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
    name=$(printf '%s\n' "$line" | sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*//')
    case "$name" in
      \"*\")
        header=$(printf '%s' "$name" | tr -d '"')
        case "$header" in */*) ok=no ;; *) [ -e "$core/$header" ] && ok=yes || ok=no ;; esac ;;
      \<*\>)
        header=$(printf '%s' "$name" | tr -d '<>')
        case "$standard" in *" $header "*) ok=yes ;; *) ok=no ;; esac ;;
      *) ok=no ;;
    esac
    if [ "$ok" = no ]; then
      echo "$(basename "$file"):${line%%:*}: $name is neither the core's own nor the standard library's" >&2
      echo bad
    fi
  done
done > "${TMPDIR:-/tmp}/core_includes.$$"
if [ -s "${TMPDIR:-/tmp}/core_includes.$$" ]; then status=1; fi
rm -f "${TMPDIR:-/tmp}/core_includes.$$"
[ $status = 0 ] && echo "core includes: only its own headers and the standard library's"
exit $status
