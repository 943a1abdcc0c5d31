# Sourced by scripts/play and scripts/test: installs what a fresh Debian 12 machine lacks.
RINGBRAWL_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsqlite3-dev libspdlog-dev libfmt-dev nlohmann-json3-dev libglm-dev libbullet-dev
  libcurl4-openssl-dev libspng-dev libsdl2-dev libsdl2-mixer-dev libgl-dev libstb-dev libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev
  libgl1-mesa-dri libegl1 libegl-mesa0 libgles2
  fonts-bebas-neue fonts-lato fonts-dejavu-core fonts-font-awesome xdg-utils
)

ringbrawl_missing_packages() {
  local missing=() p
  for p in "${RINGBRAWL_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

ringbrawl_install_deps() {
  local missing
  missing=$(ringbrawl_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages; run: sudo apt-get install -y $missing" >&2
    exit 1
  fi
  echo "installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing >/dev/null
}

# ringbrawl_build DIR [cmake args...]: configure once, then build incrementally and quietly.
ringbrawl_build() {
  local dir=$1
  shift
  # A build configured before an option was asked for gets it now (-Werror for the tests).
  local a
  for a in "$@"; do
    case "$a" in
      -DRINGBRAWL_*=*)
        local kv=${a#-D}
        if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^${kv%%=*}:BOOL=${kv#*=}\$" "$dir/CMakeCache.txt"; then
          rm -f "$dir/build.ninja"
        fi
        ;;
    esac
  done
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$RINGBRAWL_ROOT" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || {
      cat "$dir.configure.log" >&2
      exit 1
    }
  fi
  local log="$dir/last-build.log"
  if ! cmake --build "$dir" -j "$(nproc)" >"$log" 2>&1; then
    grep -E 'error|Error|FAILED' -A3 "$log" | head -60 >&2
    echo "build failed: see $log" >&2
    exit 1
  fi
  grep -q 'no work to do' "$log" || echo "built $dir"
}
