# Shared by ./run, ./test and CI: installs what is missing and builds. Source it from the root of the checkout.

# Installs the packages of packages.txt that are not there yet.
install_packages() {
    if ! command -v dpkg-query >/dev/null || ! grep -qs '^ID=debian' /etc/os-release; then
        echo "This is not Debian, so nothing is installed. Plumara needs the equivalents of:" $(cat packages.txt) >&2
        return
    fi
    local package missing=() as_root=()
    while read -r package; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done <packages.txt
    ((${#missing[@]})) || return 0

    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "Plumara needs packages that only root can install: apt-get install ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo)
    fi
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq -y --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]: builds the targets, or everything, into build/PRESET.
build() {
    local preset=$1
    shift
    install_packages
    [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset" --log-level=WARNING
    [[ -e compile_commands.json ]] || ln -sf "build/$preset/compile_commands.json" .
    cmake --build --preset "$preset" --parallel "$(nproc)" ${1:+--target "$@"}
}
