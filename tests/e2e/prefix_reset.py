"""The desktop launcher maps COM ports in the tree's prefix and restarts its server with a
graphics driver of its own choice; after a test of it, this puts the prefix back as the
other tests expect it: no Ports mapping, the null driver, a persistent server."""
import os
import shutil
import subprocess

from wine_env import REPO, env, run

PORTS_KEY = r"HKLM\Software\Wine\Ports"
WINE_PREFIX_TOOL = os.path.join(REPO, "tools", "wine-prefix.sh")


LAUNCHER_PORTS = [f"COM{number}" for number in range(1, 10)]  # the launcher maps them all


def after_launcher(mapped_ports=()):
    """Besides COM1 to COM9, `mapped_ports` are unmapped too."""
    for name in sorted(set(LAUNCHER_PORTS) | set(mapped_ports)):
        run("reg", ["delete", PORTS_KEY, "/v", name, "/f"])
    prefix = env().prefix
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINE_PREFIX_TOOL, "down", prefix], check=True, **quiet)
    subprocess.run([WINE_PREFIX_TOOL, "up", prefix, "null"], check=True, **quiet)
    shutil.rmtree(os.path.join(prefix, "gondrel-serial"), ignore_errors=True)
