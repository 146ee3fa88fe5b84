"""pytest fixtures for the end-to-end tests.

`desktop`: an SNI desktop (xfce4-panel, fixture server) for each test module,
brought up with `desktop.sh up` and down after the module, so that what one
module leaves behind (items, a restarted panel) never reaches the next. With WL_E2E_ENV_FILE set, an
already running desktop is used instead and left running, which makes a quick
edit-and-rerun loop possible.
`xembed_desktop`: a second desktop with trayer and no watcher, for the module
that asks for it.
Before a desktop goes down its logs are copied to the artifacts folder.
"""

import os
import shutil
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import wl_e2e  # noqa: E402

DESKTOP_SH = os.path.join(HERE, "desktop.sh")


def _up(*args):
    proc = subprocess.run([DESKTOP_SH, "up", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=180)
    if proc.returncode != 0:
        pytest.fail(f"desktop.sh up {' '.join(args)} failed:\n{proc.stderr}", pytrace=False)
    return proc.stdout.strip().splitlines()[-1]


def _down(desktop, label):
    desktop.close()
    logs = os.path.join(wl_e2e.artifacts_dir(), f"logs-{label}")
    shutil.rmtree(logs, ignore_errors=True)
    shutil.copytree(desktop.env["WL_E2E_LOGS"], logs, dirs_exist_ok=True)
    subprocess.run([DESKTOP_SH, "down", desktop.env_file], check=True, timeout=60)


@pytest.fixture(scope="module")
def desktop(request):
    given = os.environ.get("WL_E2E_ENV_FILE")
    if given:
        d = wl_e2e.Desktop.from_env_file(given)
        yield d
        d.close()
        return
    d = wl_e2e.Desktop.from_env_file(_up())
    try:
        yield d
    finally:
        _down(d, f"sni-{request.module.__name__}")


@pytest.fixture(scope="module")
def xembed_desktop(request):
    d = wl_e2e.Desktop.from_env_file(_up("--xembed", "--no-fixture"))
    try:
        yield d
    finally:
        _down(d, f"xembed-{request.module.__name__}")
