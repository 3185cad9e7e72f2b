"""Every save goes one way: the Alembic archive, the scene, the picture and the render's nodes each write through a link
to its file, refuse what is not a regular file, remove what a save killed midway left at that path, and say why a file
cannot be written. usage: plumara-host file_saves.py"""

import os
import stat
import subprocess
import tempfile
from pathlib import Path

import host
from host_checks import raises

SAVES = {
    "archive": lambda path: host.save(str(path)),
    "scene": lambda path: host.save(str(path)),
    "picture": lambda path: host.draw(str(path)),
    "nodes": lambda path: host.render(str(path), "Arnold"),
}
SUFFIXES = {"archive": ".abc", "scene": ".c4d", "picture": ".png", "nodes": ".txt"}


def ended_process():
    """The number of a process that has ended."""
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


ball = host.add_object("Sphere", name="Ball")
hair = host.add_object("Plumara Hair", name="Fur")
host.add_object("Guides from Mesh", parent=hair)["Distribution Mesh"] = ball
host.add_object("Hair from Guides", parent=hair)
host.evaluate()

with tempfile.TemporaryDirectory() as name:
    folder = Path(name)
    (folder / "plain").write_text("a file")
    for kind, save in SAVES.items():
        suffix = SUFFIXES[kind]
        target, link = folder / f"target{suffix}", folder / f"link{suffix}"
        target.write_bytes(b"old")
        link.symlink_to(target.name)
        save(link)
        assert link.is_symlink() and target.stat().st_size > 3, kind

        left = [folder / f".fur{suffix}.{ended_process()}-0.partial", folder / f"fur{suffix}.{ended_process()}.tmp"]
        for path in left:
            path.write_bytes(b"part")
        save(folder / f"fur{suffix}")
        assert not any(path.exists() for path in left), (kind, [path for path in left if path.exists()])

        pipe = folder / f"pipe{suffix}"
        os.mkfifo(pipe)
        raises(lambda: save(pipe), str(pipe), "not a regular file")
        assert stat.S_ISFIFO(pipe.lstat().st_mode), kind
        raises(lambda: save(folder), "it is a folder")
        if os.geteuid() == 0:
            device = folder / f"null{suffix}"
            os.mknod(device, stat.S_IFCHR | 0o666, os.makedev(1, 3))
            raises(lambda: save(device), "not a regular file")
            assert stat.S_ISCHR(device.lstat().st_mode), kind

        raises(lambda: save(folder / f"missing/x{suffix}"), "no such folder")
        raises(lambda: save(folder / f"plain/x{suffix}"), "a file stands where a folder should be")
        print(kind, "saves write through links, refuse what is not a file and say why")

    expected = {"plain", "target.abc", "target.c4d", "target.png", "target.txt", "link.abc", "link.c4d", "link.png"}
    expected |= {"link.txt", "fur.abc", "fur.c4d", "fur.png", "fur.txt", "pipe.abc", "pipe.c4d", "pipe.png", "pipe.txt"}
    if os.geteuid() == 0:
        expected |= {"null.abc", "null.c4d", "null.png", "null.txt"}
    assert {path.name for path in folder.iterdir()} == expected, sorted(path.name for path in folder.iterdir())
print("saves go one way")
