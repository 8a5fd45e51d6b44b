"""A folder whose look-ups are slow, as on a network file system: a FUSE file system served by a child process.

Every name in it is a symbolic link to the same name in a real folder. The first look-up of a name waits until
`release()` is called or `wait` seconds have passed; the server then tells `looked_up()` which of the two happened.
Only root can mount it, in a mount namespace of the calling process (made by `private_mounts()`), so that nothing
stays mounted once the process ends; `SlowFolder` raises OSError where this machine has no FUSE.
"""
import ctypes
import os
import select
import struct

_LIBC = ctypes.CDLL(None, use_errno=True)
_MS_REC = 0x4000
_MS_PRIVATE = 1 << 18

# Kernel protocol: request header, reply header, operation codes.
_IN_HEADER = struct.Struct("<IIQQIIIHH")
_OUT_HEADER = struct.Struct("<IiQ")
_LOOKUP, _FORGET, _GETATTR, _READLINK, _STATFS, _INIT, _BATCH_FORGET = 1, 2, 3, 5, 17, 26, 42
_NO_REPLY = {_FORGET, _BATCH_FORGET}
_ROOT = 1
_VALID = 3600  # seconds a look-up's answer is kept: only the first one of a name waits


def _check(result):
    if result != 0:
        error = ctypes.get_errno()
        raise OSError(error, os.strerror(error))


def private_mounts():
    """Gives this process mounts of its own, gone when it ends."""
    os.unshare(os.CLONE_NEWNS)
    _check(_LIBC.mount(None, b"/", None, _MS_REC | _MS_PRIVATE, None))


def _attributes(node, mode, size):
    # ino, size, blocks, atime, mtime, ctime, their nanoseconds, mode, nlink, uid, gid, rdev, blksize, flags
    return struct.pack("<QQQQQQIIIIIIIIII", node, size, 0, 0, 0, 0, 0, 0, 0, mode, 1, 0, 0, 0, 4096, 0)


class SlowFolder:
    """Mounts the slow folder at `mount_point`, its names leading to `real`; a context manager."""

    def __init__(self, mount_point, real, wait):
        self.mount_point, self.real, self.wait = os.fspath(mount_point), os.fspath(real), wait
        self._fuse = os.open("/dev/fuse", os.O_RDWR | os.O_CLOEXEC)
        try:
            options = f"fd={self._fuse},rootmode=40000,user_id=0,group_id=0".encode()
            _check(_LIBC.mount(b"slow", self.mount_point.encode(), b"fuse", 0, options))
        except OSError:
            os.close(self._fuse)
            raise
        self._release_read, self._release = os.pipe()
        self._report, self._report_write = os.pipe()
        self._parent_gone, self._alive = os.pipe()
        self._server = os.fork()
        if self._server == 0:
            code = 0
            try:
                for fd in (self._release, self._report, self._alive):
                    os.close(fd)
                self._serve()
            except BaseException:
                code = 1
            os._exit(code)
        for fd in (self._fuse, self._release_read, self._report_write, self._parent_gone):
            os.close(fd)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.close(self._release)
        os.close(self._alive)
        os.close(self._report)
        _LIBC.umount2(self.mount_point.encode(), 2)  # MNT_DETACH
        os.waitpid(self._server, 0)

    def release(self):
        """Ends the wait of a look-up."""
        os.write(self._release, b"x")

    def looked_up(self):
        """Waits until a look-up has started; returns its name."""
        return self._read_report()

    def answered(self):
        """Waits until that look-up is answered; returns "released" or "waited"."""
        return self._read_report()

    def _read_report(self):
        line = b""
        while not line.endswith(b"\n"):
            got = os.read(self._report, 1)
            if not got:
                raise EOFError("the slow folder's server ended")
            line += got
        return line.decode().strip()

    # The server, in the child process.

    def _serve(self):
        self._targets = {}
        while True:
            ready, _, _ = select.select([self._fuse, self._parent_gone], [], [])
            if self._parent_gone in ready:
                return
            try:
                request = os.read(self._fuse, 1 << 20)
            except OSError:
                return  # unmounted
            length, opcode, unique, node, *_ = _IN_HEADER.unpack_from(request)
            body = request[_IN_HEADER.size : length]
            if opcode in _NO_REPLY:
                continue
            error, data = self._answer(opcode, node, body)
            os.write(self._fuse, _OUT_HEADER.pack(_OUT_HEADER.size + len(data), -error, unique) + data)

    def _answer(self, opcode, node, body):
        if opcode == _INIT:
            major, minor, readahead = struct.unpack_from("<III", body)
            # 7.31, no optional features, 16 background requests, writes of 4 KiB, 1 ns times
            reply = struct.pack("<IIIIHHIIHHII", 7, min(minor, 31), readahead, 0, 16, 12, 4096, 1, 0, 0, 0, 0)
            return 0, reply + bytes(24)
        if opcode == _GETATTR and node == _ROOT:
            return 0, struct.pack("<QII", _VALID, 0, 0) + _attributes(_ROOT, 0o40755, 0)
        if opcode == _STATFS:
            return 0, struct.pack("<QQQQQIIII", 0, 0, 0, 0, 0, 4096, 255, 4096, 0) + bytes(24)
        if opcode == _LOOKUP and node == _ROOT:
            name = body.rstrip(b"\0")
            self._targets[len(self._targets) + 2] = os.path.join(self.real.encode(), name)
            self._report_line(name.decode())
            released, _, _ = select.select([self._release_read], [], [], self.wait)
            if released:
                os.read(self._release_read, 1)
            self._report_line("released" if released else "waited")
            link = len(self._targets) + 1
            entry = struct.pack("<QQQQII", link, 0, _VALID, _VALID, 0, 0)
            return 0, entry + _attributes(link, 0o120777, len(self._targets[link]))
        if opcode == _READLINK and node in self._targets:
            return 0, self._targets[node]
        return 38, b""  # ENOSYS

    def _report_line(self, text):
        os.write(self._report_write, text.encode() + b"\n")
