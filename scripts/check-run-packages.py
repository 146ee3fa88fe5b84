#!/usr/bin/python3
"""Checks the packages scripts/run.sh installs (scripts/install-deps.sh --run).

1. The list holds no package that only the tests, the benchmarks or fuzzing use: a user who
   only wants to run Wrenlight gets no test desktop, no second compiler, no test library.
2. The list is enough for the build run.sh makes. Packages cannot be taken away from a
   machine that has them all, so this configures that build (run.sh --configure-only) in a
   temporary folder with CMake's trace on, and looks at everything the configure looked for:
   every pkg-config module, every program, every find_package and the compiler and build tool
   must come from a package that the list installs, itself or as a dependency.

Each rule is also run on a list made wrong on purpose (a test package added; the web engine's
package taken out), which it must refuse, so that a check which cannot fail goes noticed.
"""

import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INSTALL_DEPS = os.path.join(ROOT, "scripts", "install-deps.sh")
RUN = os.path.join(ROOT, "scripts", "run.sh")

# Packages that only testing, benchmarking, fuzzing or development use: the test desktop, its
# drivers and readers, the second compiler and the fuzzer, the test and benchmark libraries.
TEST_ONLY = {
    "xvfb", "xauth", "dbus-x11", "xfce4-panel", "xfwm4", "trayer", "xdotool", "imagemagick",
    "x11-utils", "at-spi2-core", "gir1.2-atspi-2.0", "python3-pytest", "python3-xlib",
    "gstreamer1.0-tools", "clang", "clang-format", "libclang-rt-14-dev", "libfuzzer-14-dev",
    "libgtest-dev", "libgmock-dev", "googletest", "libbenchmark-dev", "desktop-file-utils",
    "appstream",
}

# pkg_check_modules' own words among its arguments.
PKG_KEYWORDS = {"REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH",
                "NO_CMAKE_ENVIRONMENT_PATH"}


class CheckFailed(Exception):
    pass


def run_list():
    out = subprocess.run([INSTALL_DEPS, "--run", "--list"], check=True, stdout=subprocess.PIPE, text=True)
    return [line for line in out.stdout.split() if line]


def closure(packages):
    """Every package that installing `packages` brings, through their dependencies."""
    out = subprocess.run(
        ["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
         "--no-breaks", "--no-replaces", "--no-enhances", *packages],
        check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    # Essential packages are on every Debian system, depended on or not.
    essential = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Essential}\\n"], check=True,
                               stdout=subprocess.PIPE, text=True).stdout
    names = {line.split()[0] for line in essential.splitlines() if line.endswith(" yes")}
    for line in out.splitlines():
        if not line.startswith(" "):
            names.add(line.strip().strip("<>"))
        elif ":" in line:
            # A dependency a virtual package or an alternative stands for is listed by the
            # package providing it as well; its own name counts too.
            names.add(line.split(":", 1)[1].strip().strip("<>"))
    return names


def owner(path):
    """The package a file belongs to."""
    real = os.path.realpath(path)
    # Since /bin became a link to /usr/bin, dpkg may know a file under either name.
    for name in (real, real.replace("/usr/", "/", 1)):
        proc = subprocess.run(["dpkg-query", "-S", name], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True)
        if proc.returncode == 0:
            break
    else:
        raise CheckFailed(f"{path} ({real}) belongs to no package")
    # "pkg:arch, other: /path"; a file shared by two packages names both.
    return {p.strip().split(":")[0] for p in proc.stdout.split(": ", 1)[0].split(",")}


def cache_entries(build):
    entries = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith(("#", "//")):
                key, value = line.rstrip("\n").split("=", 1)
                entries[key.split(":")[0]] = value
    return entries


def what_the_build_needs():
    """{what the configure looked for: the packages that provide it} for run.sh's build."""
    with tempfile.TemporaryDirectory(prefix="wl-run-packages-") as build:
        trace = os.path.join(build, "trace.json")
        proc = subprocess.run(
            [RUN, "--configure-only", build, "--trace-expand", "--trace-format=json-v1",
             f"--trace-redirect={trace}"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if proc.returncode != 0:
            raise CheckFailed(f"run.sh's build does not configure:\n{proc.stdout}")
        cache = cache_entries(build)
        needs = {}
        with open(trace, encoding="utf-8") as f:
            calls = [json.loads(line) for line in f if line.startswith("{")]
        for call in calls:
            command = call.get("cmd", "").lower()
            args = call.get("args", [])
            if command == "pkg_check_modules":
                for module in args[1:]:
                    if module in PKG_KEYWORDS:
                        continue
                    name = module.split(">")[0].split("<")[0].split("=")[0]
                    folder = subprocess.run(["pkg-config", "--variable=pcfiledir", name], check=True,
                                            stdout=subprocess.PIPE, text=True).stdout.strip()
                    needs[f"pkg-config module {name}"] = owner(os.path.join(folder, name + ".pc"))
            elif command == "find_program":
                variable = args[0]
                # A program that is required and missing fails the configure; others are looked
                # for in case they are there (CMake's own modules look for many).
                if not cache.get(variable, "").startswith("/"):
                    continue
                needs[f"program {os.path.basename(cache[variable])}"] = owner(cache[variable])
            elif command == "find_package":
                package = args[0]
                if package == "PkgConfig":
                    needs["pkg-config"] = owner(cache["PKG_CONFIG_EXECUTABLE"])
                elif cache.get(f"{package}_DIR", "").startswith("/"):
                    needs[f"CMake package {package}"] = owner(cache[f"{package}_DIR"])
                else:
                    raise CheckFailed(f"find_package({package}) is looked for, and this check does not "
                                      "know which package provides it: teach it")
        needs["the C++ compiler"] = owner(cache["CMAKE_CXX_COMPILER"])
        needs["the build tool"] = owner(cache["CMAKE_MAKE_PROGRAM"])
        return needs


def check(packages, needs):
    """The problems of `packages` as the run list; empty when it is right."""
    problems = [f"{p} is a test package" for p in packages if p in TEST_ONLY]
    brought = closure(packages)
    for what, providers in sorted(needs.items()):
        if not providers & brought:
            problems.append(f"{what} comes from {', '.join(sorted(providers))}, which the list does not install")
    return problems


def main():
    packages = run_list()
    try:
        needs = what_the_build_needs()
    except CheckFailed as e:
        print(f"check-run-packages: {e}", file=sys.stderr)
        return 1
    problems = check(packages, needs)
    for problem in problems:
        print(f"check-run-packages: {problem}", file=sys.stderr)
    # The rules themselves: each must refuse a list that breaks it.
    wrong_lists = {
        "a test package added": packages + ["xfce4-panel"],
        "the web engine taken out": [p for p in packages if p != "libwebkit2gtk-4.1-dev"],
    }
    for label, wrong in wrong_lists.items():
        if not check(wrong, needs):
            print(f"check-run-packages: the check passes a list with {label}", file=sys.stderr)
            problems.append(label)
    if problems:
        return 1
    print(f"check-run-packages: {len(packages)} packages; they provide everything run.sh's build looks for:")
    for what, providers in sorted(needs.items()):
        print(f"  {what}: {', '.join(sorted(providers))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
