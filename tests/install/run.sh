#!/usr/bin/env bash
# Installs a build tree into a temporary prefix, builds a small consumer program against it
# through the CMake package and through pkg-config, and runs both and the installed pxchem.
# Usage: tests/install/run.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: tests/install/run.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
for f in bin/pxchem bin/qxprocesses include/ptxcommon/ptxcommon.h \
         include/ptxcommon/chemconfig/element_table.h include/ptxcommon/platform/xml_document.h; do
  [ -e "$prefix/$f" ] || { echo "install: $f missing"; exit 1; }
done
# The installed headers are the public ones the build computed (ptxcommon.h and what it
# includes), no more and no fewer; nothing internal to a module is among them.
(cd "$prefix/include/ptxcommon" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$work/installed"
LC_ALL=C sort "$build/ptxcommon_public_headers.txt" > "$work/public"
diff -u "$work/public" "$work/installed" > "$work/headers.diff" ||
  { echo "install: the installed headers differ from the public list:"; cat "$work/headers.diff"; exit 1; }
# Each installed header compiles on its own: what it needs comes along with it.
while read -r header; do
  echo "#include \"$header\"" |
    c++ -std=c++17 -fsyntax-only -I"$prefix/include/ptxcommon" -x c++ - ||
    { echo "install: $header does not compile on its own"; exit 1; }
done < "$work/public"
# Nothing internal to a module: every other header of the library's folders stays out.
internal=0
while read -r header; do
  grep -qxF "$header" "$work/public" && continue
  internal=$((internal + 1))
  [ ! -e "$prefix/include/ptxcommon/$header" ] || { echo "install: internal header $header installed"; exit 1; }
done < <(cd "$here/../.." && find chemconfig chemistry common formula modifications peptide platform residues \
           -name '*.h' 2>/dev/null | LC_ALL=C sort)
[ "$internal" -gt 0 ] || { echo "install: no internal header found to check"; exit 1; }

mkdir -p "$work/params"
cat > "$work/params/pxconfig.xml" <<'XML'
<pxconfig><elements>
  <element symbol="H"><isotope mass="1.0078250321" abund="1"/></element>
  <element symbol="C"><isotope mass="12.0" abund="1"/></element>
  <element symbol="N"><isotope mass="14.0030740048" abund="1"/></element>
  <element symbol="O"><isotope mass="15.9949146196" abund="1"/></element>
</elements><aminoAcids>
  <aa symbol="A" formula="C3 H5 N1 O1"/><aa symbol="C" formula=""/><aa symbol="D" formula=""/>
  <aa symbol="E" formula=""/><aa symbol="F" formula=""/><aa symbol="G" formula="C2 H3 N1 O1"/>
  <aa symbol="H" formula=""/><aa symbol="I" formula=""/><aa symbol="K" formula=""/>
  <aa symbol="L" formula=""/><aa symbol="M" formula=""/><aa symbol="N" formula=""/>
  <aa symbol="P" formula=""/><aa symbol="Q" formula=""/><aa symbol="R" formula=""/>
  <aa symbol="S" formula=""/><aa symbol="T" formula=""/><aa symbol="V" formula=""/>
  <aa symbol="W" formula=""/><aa symbol="Y" formula=""/>
</aminoAcids></pxconfig>
XML
version=$(sed -n 's/^#define PTXCOMMON_VERSION "\(.*\)"$/\1/p' "$here/../../common/version.h")
expected=$'28.0313001284\n18.0105646838\nC2 H3 N1 O1\n147.5691421894 74.7918475613 H10 C5 N2 O3\nsame '"$version"

echo "-- consumer through find_package(ptxcommon)"
cmake -S "$here" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release > "$work/cmake.log"
cmake --build "$work/cmake-build" > "$work/build.log"
got=$("$work/cmake-build/consumer" "$work/params" "C2 H4" "H2 O")
[ "$got" = "$expected" ] || { echo "CMake consumer printed:"; echo "$got"; exit 1; }

echo "-- consumer through pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$prefix/lib/$(gcc -print-multiarch 2>/dev/null)/pkgconfig
# shellcheck disable=SC2046
c++ -std=c++17 -O2 -o "$work/consumer-pc" "$here/consumer.cpp" $(pkg-config --cflags --libs ptxcommon)
got=$("$work/consumer-pc" "$work/params" "C2 H4" "H2 O")
[ "$got" = "$expected" ] || { echo "pkg-config consumer printed:"; echo "$got"; exit 1; }

# The versions the package and the pkg-config file say are the header's.
[ "$(pkg-config --modversion ptxcommon)" = "$version" ] ||
  { echo "install: pkg-config says version $(pkg-config --modversion ptxcommon), the header $version"; exit 1; }
grep -q "PACKAGE_VERSION \"$version\"" "$prefix"/lib*/cmake/ptxcommon/ptxcommonConfigVersion.cmake ||
  { echo "install: the CMake package's version is not $version"; exit 1; }

echo "-- installed pxchem"
got=$("$prefix/bin/pxchem" --params "$work/params" mass "C2 H4")
[ "$got" = "28.0313001284" ] || { echo "installed pxchem printed: $got"; exit 1; }
# Without --params, from a directory with no msparams_ptx: the installed configuration, which
# is the tree's own file.
cmp -s "$prefix/share/ptxcommon/msparams_ptx/pxconfig.xml" "$here/../../msparams_ptx/pxconfig.xml" ||
  { echo "install: the installed configuration differs from msparams_ptx/pxconfig.xml"; exit 1; }
mkdir "$work/elsewhere"
got=$(cd "$work/elsewhere" && "$prefix/bin/pxchem" mass "C2 H4")
case $got in
  28.03130*) ;;
  *) echo "installed pxchem without --params printed: $got"; exit 1 ;;
esac

echo "-- manual page and bash completion"
man_page=$prefix/share/man/man1/pxchem.1
completion=$prefix/share/bash-completion/completions/pxchem
[ -s "$man_page" ] || { echo "install: share/man/man1/pxchem.1 missing"; exit 1; }
[ -s "$completion" ] || { echo "install: share/bash-completion/completions/pxchem missing"; exit 1; }
if command -v man > /dev/null; then
  man -l "$man_page" > "$work/man.txt" 2> "$work/man.err" ||
    { echo "install: man -l cannot render pxchem.1:"; cat "$work/man.err"; exit 1; }
  grep -q "EXIT STATUS" "$work/man.txt" || { echo "install: pxchem.1 renders without its sections"; exit 1; }
fi
# The completion offers every command the installed pxchem lists, and mass's options after mass.
commands=$("$prefix/bin/pxchem" frobnicate 2>&1 | sed -n 's/^Commands: //p' || true)
[ -n "$commands" ] || { echo "install: pxchem lists no commands"; exit 1; }
offered=$(bash -c 'source "$1"; COMP_WORDS=(pxchem ""); COMP_CWORD=1; _pxchem; echo "${COMPREPLY[*]}"' _ "$completion")
for command in $commands; do
  case " $offered " in *" $command "*) ;; *) echo "install: the completion lacks $command (offers: $offered)"; exit 1 ;; esac
done
offered=$(bash -c 'source "$1"; COMP_WORDS=(pxchem --params d mass --k); COMP_CWORD=4; _pxchem; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$offered" = "--keep-going" ] || { echo "install: the completion of 'mass --k' is '$offered'"; exit 1; }
# The Python module, where the build has it: the package installs under
# lib/python3/dist-packages, imports from the prefix alone and finds the installed configuration.
if [ -d "$build/python/ptxcommon" ]; then
  echo "-- installed Python module"
  package=$prefix/lib/python3/dist-packages/ptxcommon
  for f in __init__.py __init__.pyi py.typed; do
    [ -e "$package/$f" ] || { echo "install: lib/python3/dist-packages/ptxcommon/$f missing"; exit 1; }
  done
  ls "$package"/_ptxcommon*.so > /dev/null 2>&1 || { echo "install: the Python extension is missing"; exit 1; }
  python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")
  got=$(cd "$work/elsewhere" && PYTHONPATH=$prefix/lib/python3/dist-packages "${python:-python3}" -c '
import ptxcommon as ptx, sys
assert ptx.__file__.startswith(sys.argv[1]), ptx.__file__
chem = ptx.Chemistry(ptx.Configuration())
print(ptx.__version__, "%.10f" % chem.formula_mass("C2 H4"), ptx.default_params_dir())' "$prefix")
  [ "$got" = "$version 28.0313001289 $prefix/share/ptxcommon/msparams_ptx" ] ||
    { echo "installed Python module printed: $got"; exit 1; }
fi
echo "Install test passed."
