# Shared by ./run, ./test and CI: installs what is missing and builds. Source it from the root of the checkout.

# The packages of packages.txt that the steps named need, besides those of building and running, one a line.
packages_for() {
    local name step
    while read -r name step; do
        [[ -z $name || $name == "#"* ]] && continue
        [[ -z $step || " $* " == *" $step "* ]] && echo "$name"
    done <packages.txt
}

# install_packages [STEP...]: installs what building and running need, and what the steps named add (test, fuzz,
# format, dev: see packages.txt), where it is not there yet.
install_packages() {
    local wanted=($(packages_for "$@"))
    if ! command -v dpkg-query >/dev/null || ! grep -qs '^ID=debian' /etc/os-release; then
        echo "This is not Debian, so nothing is installed. Plumara needs the equivalents of:" "${wanted[@]}" >&2
        return
    fi
    local package missing=() as_root=()
    for package in "${wanted[@]}"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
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

# has_targets PRESET TARGET...: whether the tree of the preset makes every target named.
has_targets() {
    local preset=$1 target
    shift
    for target in "$@"; do
        ninja -C "build/$preset" -t query "$target" >/dev/null 2>&1 || return 1
    done
}

# build PRESET [TARGET...]: builds the targets, or everything, into build/PRESET. Everything takes the tests and the
# benchmarks, and their packages; the fuzz preset takes its compiler too. Targets named keep the tests as the tree has
# them, and a new tree has them where their packages are there, but a target that only the tests make takes them in.
build() {
    local preset=$1 steps=() tests=
    shift
    if (($# == 0)) || [[ $preset == fuzz ]]; then
        steps=(test)
        tests=ON
    fi
    [[ $preset == fuzz ]] && steps+=(fuzz)
    install_packages "${steps[@]}"
    [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset" --log-level=WARNING ${tests:+-DPLUMARA_TESTS=ON}
    # A tree configured by ./run alone may have no tests: take them in once their packages are there.
    if grep -qs '^PLUMARA_TESTS:BOOL=OFF' "build/$preset/CMakeCache.txt" &&
        { [[ $tests == ON ]] || ! has_targets "$preset" "$@"; }; then
        [[ $tests == ON ]] || install_packages test
        cmake --preset "$preset" --log-level=WARNING -DPLUMARA_TESTS=ON
    fi
    [[ -e compile_commands.json ]] || ln -sf "build/$preset/compile_commands.json" .
    cmake --build --preset "$preset" --parallel "$(nproc)" ${1:+--target "$@"}
}
