# The set-up of the benchmarks that run pxchem against an OpenMS program: sourced by them
# (bench/fragments_bench.sh, bench/isotopes_bench.sh) from the repository's folder, with repo
# and PXCHEM_PARAMS set.

# bench_setup NAME: refuses a PXCHEM_PARAMS without pxconfig.xml, installs hyperfine and
# OpenMS when they are missing, and builds pxchem (Release); sets build, work (the folder of
# NAME's files) and pxchem.
bench_setup() {
  [ -f "$PXCHEM_PARAMS/pxconfig.xml" ] || { echo "no pxconfig.xml in $PXCHEM_PARAMS"; exit 1; }

  scripts/setup.sh bench

  build=$repo/build/bench-pxchem
  work=$build/$1
  mkdir -p "$work"

  echo "== Building pxchem (Release), the generator and the OpenMS program"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF -DPTX_BENCH=OFF > /dev/null
  cmake --build "$build" --target pxchem -j "$(nproc)" > /dev/null
  pxchem=$build/bin/pxchem
}

# bench_openms_program NAME: builds bench/NAME.cpp against OpenMS into $work/NAME, unless that
# is newer than its source.
bench_openms_program() {
  # Debian's OpenMS headers include <OpenMS/config.h>, which the package keeps under its build
  # path; a folder of links gives it the name the headers use (as bench/pxchem_bench.sh does).
  local openms_config qt5
  openms_config=$(find /usr/include/OpenMS/build -path '*/src/openms/config.h' -print -quit 2>/dev/null || true)
  [ -n "$openms_config" ] || { echo "OpenMS's config.h not found (is libopenms-dev installed?)"; exit 1; }
  mkdir -p "$work/openms-include/OpenMS"
  ln -sf "$(dirname "$openms_config")"/*.h "$work/openms-include/OpenMS/"
  qt5=/usr/include/$(gcc -print-multiarch)/qt5
  [ "$work/$1" -nt "bench/$1.cpp" ] ||
    c++ -O2 -std=c++17 -fPIC -I"$work/openms-include" -I"$qt5" -I"$qt5/QtCore" \
      -o "$work/$1" "bench/$1.cpp" -lOpenMS -lQt5Core
}
