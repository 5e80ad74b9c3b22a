# Sourced by the build scripts: install_missing PACKAGE... installs the Debian packages not yet
# installed (as root), or names them and the apt-get line and exits (as anyone else).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "stackrise: these packages are missing: ${missing[*]}" >&2
    echo "stackrise: install them as root: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "stackrise: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
