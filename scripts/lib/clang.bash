# Sourced by scripts/fuzz and scripts/test: finds clang and installs it with
# its sanitizer runtime when either is missing, and configures a build with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer.

find_clang() {
  for v in "" -19 -18 -17 -16 -15 -14; do
    if command -v "clang++$v" >/dev/null 2>&1; then echo "clang++$v"; return 0; fi
  done
  return 1
}

# True when clang links a program with AddressSanitizer, i.e. the runtime
# (libclang-rt-<version>-dev, only recommended by clang) is there.
clang_has_asan_runtime() {
  local cxx
  cxx="$(find_clang)" || return 1
  echo 'int main() { return 0; }' |
    "$cxx" -x c++ -fsanitize=address,undefined -o /dev/null - >/dev/null 2>&1
}

ensure_clang() {
  clang_has_asan_runtime && return 0
  echo "Installing clang and its sanitizer runtime"
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang libclang-rt-dev 2>/dev/null ||
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang
  if ! clang_has_asan_runtime; then
    # The runtime of the installed clang's own version.
    local version
    version="$("$(find_clang)" -dumpversion | cut -d. -f1)"
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "libclang-rt-$version-dev"
  fi
  clang_has_asan_runtime || { echo "clang links no program with -fsanitize=address" >&2; return 1; }
}

# configure_sanitized <source> <build> <extra -fsanitize kinds> <cmake options...>
# A Debug build at -O1 with ASan and UBSan; a UBSan finding stops the program.
configure_sanitized() {
  local src="$1" dir="$2" extra="$3"
  shift 3
  local cxx
  cxx="$(find_clang)"
  local kinds="address,undefined"
  local flags="-g -O1 -fno-omit-frame-pointer -fsanitize=${extra:+$extra,}$kinds -fno-sanitize-recover=undefined"
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$kinds" "$@" >/dev/null
}
