# Sourced by scripts/web: the libraries the browser build links, built once from Debian's
# source packages into build-web/deps/ as static wasm libraries (kept between runs).

# Debian source packages and what each gives; a stamp per library marks it built.
RINGBRAWL_WEB_SOURCES=(libsdl2 libsdl2-mixer bullet sqlite3 curl zlib libspng)

# apt-get source needs deb-src entries: the same archives and suites as the machine's own
# binary entries, written once beside them.
ringbrawl_web_add_deb_src() {
  local list=/etc/apt/sources.list.d/ringbrawl-deb-src.sources
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list.d/*.list; then
    return 0
  fi
  echo "adding deb-src entries for the machine's Debian sources"
  local f tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: each binary stanza again with Types: deb-src.
    awk 'BEGIN { RS=""; ORS="\n\n" } /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ {
           gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    mv "$tmp" "$list"
  else
    rm -f "$tmp"
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/ringbrawl-deb-src.list
  fi
  apt-get update -qq >/dev/null
}

# Unpacks each source package once into deps/src/<package>/.
ringbrawl_web_fetch_sources() {
  local src=$1 p missing=()
  mkdir -p "$src"
  for p in "${RINGBRAWL_WEB_SOURCES[@]}"; do
    [ -f "$src/$p/.unpacked" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  ringbrawl_web_add_deb_src
  for p in "${missing[@]}"; do
    echo "fetching the source of $p"
    rm -rf "${src:?}/$p"
    mkdir -p "$src/$p"
    # The newest version first; when a mirror lacks its files (a security update's pool),
    # the one in each suite in turn.
    local suite fetched=
    for suite in "" $(sed -n 's/^Suites://p' /etc/apt/sources.list.d/*.sources 2>/dev/null); do
      if (cd "$src/$p" && apt-get source -qq --only-source "$p${suite:+/$suite}" >>fetch.log 2>&1); then
        fetched=1
        break
      fi
      find "$src/$p" -mindepth 1 -maxdepth 1 ! -name fetch.log -exec rm -rf {} +
    done
    [ -n "$fetched" ] || {
      cat "$src/$p/fetch.log" >&2
      exit 1
    }
    # The unpacked tree is the only folder apt-get source leaves.
    local tree
    tree=$(find "$src/$p" -mindepth 1 -maxdepth 1 -type d | head -1)
    ln -sfn "$tree" "$src/$p/tree"
    touch "$src/$p/.unpacked"
  done
}

# ringbrawl_web_cmake NAME SRC BUILD [cmake args...]: one library, configured and installed
# into the deps prefix, quietly, once.
ringbrawl_web_cmake() {
  local name=$1 source=$2 build=$3
  shift 3
  [ -f "$RINGBRAWL_WEB_PREFIX/.$name.built" ] && return 0
  echo "building $name for the browser"
  local t0=$SECONDS
  mkdir -p "$build"
  {
    emcmake cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$RINGBRAWL_WEB_PREFIX" -DCMAKE_FIND_ROOT_PATH="$RINGBRAWL_WEB_PREFIX" \
      -DCMAKE_PREFIX_PATH="$RINGBRAWL_WEB_PREFIX" "$@" &&
      cmake --build "$build" -j "$(nproc)" && cmake --install "$build"
  } >"$build.log" 2>&1 || {
    tail -40 "$build.log" >&2
    echo "building $name failed: see $build.log" >&2
    exit 1
  }
  touch "$RINGBRAWL_WEB_PREFIX/.$name.built"
  echo "  $name: $((SECONDS - t0)) s"
}

# ringbrawl_web_archive NAME OUT.a FLAGS -- FILES...: C files compiled with emcc into one archive.
ringbrawl_web_archive() {
  local name=$1 out=$2
  shift 2
  [ -f "$RINGBRAWL_WEB_PREFIX/.$name.built" ] && return 0
  echo "building $name for the browser"
  local flags=() files=() seen=
  for a in "$@"; do
    if [ "$a" = "--" ]; then seen=1; elif [ -n "$seen" ]; then files+=("$a"); else flags+=("$a"); fi
  done
  local obj="$RINGBRAWL_WEB_DEPS/obj/$name"
  rm -rf "$obj"
  mkdir -p "$obj" "$RINGBRAWL_WEB_PREFIX/lib"
  printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} sh -c \
    'emcc -O2 "$@" -c "{}" -o "'"$obj"'/$(basename "{}" .c).o"' sh "${flags[@]}" >"$obj.log" 2>&1 || {
    tail -40 "$obj.log" >&2
    exit 1
  }
  rm -f "$out"
  emar rcs "$out" "$obj"/*.o
  touch "$RINGBRAWL_WEB_PREFIX/.$name.built"
}

ringbrawl_web_build_deps() {
  local src="$RINGBRAWL_WEB_DEPS/src" b="$RINGBRAWL_WEB_DEPS/build" p="$RINGBRAWL_WEB_PREFIX"
  ringbrawl_web_fetch_sources "$src"
  mkdir -p "$b" "$p/include" "$p/lib"

  ringbrawl_web_cmake sdl2 "$src/libsdl2/tree" "$b/sdl2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  ringbrawl_web_cmake sdl2-mixer "$src/libsdl2-mixer/tree" "$b/sdl2-mixer" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$p/lib/cmake/SDL2"
  ringbrawl_web_cmake bullet "$src/bullet/tree" "$b/bullet" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF
  # The promo client reads the shipped documents through libcurl's file:// transfers; the
  # browser build has no TLS, so https requests fail cleanly there.
  ringbrawl_web_cmake curl "$src/curl/tree" "$b/curl" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_ENABLE_SSL=OFF \
    -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_ZLIB=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DENABLE_THREADED_RESOLVER=OFF \
    -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_FTP=ON -DCURL_DISABLE_TELNET=ON \
    -DCURL_DISABLE_DICT=ON -DCURL_DISABLE_TFTP=ON -DCURL_DISABLE_GOPHER=ON -DCURL_DISABLE_POP3=ON \
    -DCURL_DISABLE_IMAP=ON -DCURL_DISABLE_SMTP=ON -DCURL_DISABLE_RTSP=ON -DCURL_DISABLE_MQTT=ON \
    -DCURL_DISABLE_SMB=ON -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none

  if [ ! -f "$p/.sqlite3.built" ]; then
    # The amalgamation is generated natively, then compiled for wasm.
    local s="$src/sqlite3/tree" a="$b/sqlite3-amalgamation"
    mkdir -p "$a"
    (cd "$a" && "$s/configure" >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) || {
      tail -20 "$a"/*.log >&2
      exit 1
    }
    cp "$a/sqlite3.h" "$p/include/"
  fi
  ringbrawl_web_archive sqlite3 "$p/lib/libsqlite3.a" -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_THREADSAFE=0 -- "$b/sqlite3-amalgamation/sqlite3.c"

  if [ ! -f "$p/.zlib.built" ]; then
    cp "$src/zlib/tree/zlib.h" "$src/zlib/tree/zconf.h" "$p/include/"
  fi
  local z="$src/zlib/tree" zf=()
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    zf+=("$z/$f.c")
  done
  ringbrawl_web_archive zlib "$p/lib/libz.a" -DHAVE_UNISTD_H -- "${zf[@]}"
  if [ ! -f "$p/.spng.built" ]; then
    cp "$src/libspng/tree/spng/spng.h" "$p/include/"
  fi
  ringbrawl_web_archive spng "$p/lib/libspng.a" -I"$p/include" -- "$src/libspng/tree/spng/spng.c"
}
