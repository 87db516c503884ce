#!/usr/bin/env python3
"""Runs a test program on a virtual display of its own, under a window manager.

Starts Xvfb on a display number it picks itself (-displayfd: none in use is
taken), then openbox on it with its default configuration (the user's own is
not read: Alt+F4 is bound to Close, as the tests' held close chord needs),
and waits until openbox manages the screen (its start-up command writes to a
pipe); then runs the program with DISPLAY set and Qt's X platform, and ends
both. Every wait has a bound; none is a fixed
sleep. The server repeats a held key after 100 ms, every 10 ms. When Xvfb or openbox is not installed or does not come up, says why
and exits 77, which ctest counts as skipped. The program finds openbox's
process in ZELVORA_WINDOW_MANAGER_PID.

usage: with_window_manager.py [--screen WIDTHxHEIGHTxDEPTH] program [arguments...]
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Bounds of the waits: a busy two-core machine starts both in well under this.
START_BOUND = 60.0


def skip(why):
    print(f'window-manager tests skipped: {why}', flush=True)
    return SKIP


def read_within(fd, bound):
    """What a pipe gives up to its first line, waiting at most bound seconds."""
    data, deadline = b'', time.monotonic() + bound
    while b'\n' not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 64)
        if not chunk:
            return data.decode() if data else None
        data += chunk
    return data.decode()


def stop(process):
    if process and process.poll() is None:
        # Let go first, should a test have left it stopped.
        process.send_signal(signal.SIGCONT)
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main(argv):
    screen = '1280x1024x24'
    if argv[:1] == ['--screen']:
        screen, argv = argv[1], argv[2:]
    if not argv:
        print(__doc__)
        return 2
    xvfb, openbox = shutil.which('Xvfb'), shutil.which('openbox')
    if not xvfb or not openbox:
        return skip('Xvfb or openbox is not installed (scripts/packages.txt lists xvfb and openbox)')
    server = manager = None
    with tempfile.TemporaryDirectory() as scratch:
        try:
            # The server names the display it took on the pipe once it is ready.
            r, w = os.pipe()
            # A held key repeats as on a desktop, only sooner and faster: after
            # 100 ms, every 10 ms (the tests hold keys a fraction of a second).
            server = subprocess.Popen([xvfb, '-displayfd', str(w), '-screen', '0', screen, '-nolisten', 'tcp',
                                       '-noreset', '-ardelay', '100', '-arinterval', '10'], pass_fds=(w,),
                                      stdout=subprocess.DEVNULL,
                                      stderr=open(os.path.join(scratch, 'xvfb.log'), 'w'))
            os.close(w)
            number = read_within(r, START_BOUND)
            os.close(r)
            if not number or not number.strip().isdigit():
                return skip('Xvfb did not start: ' + open(os.path.join(scratch, 'xvfb.log')).read()[-400:])
            display = ':' + number.strip()
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM='xcb')
            env.pop('WAYLAND_DISPLAY', None)
            # openbox runs its start-up command once it manages the screen.
            ready = os.path.join(scratch, 'ready')
            os.mkfifo(ready)
            fifo = os.open(ready, os.O_RDONLY | os.O_NONBLOCK)
            # A configuration folder of its own with no rc.xml in it: openbox
            # reads the default one the system installed.
            manager = subprocess.Popen([openbox, '--sm-disable', '--startup', f'sh -c "echo up > {ready}"'],
                                       env=dict(env, XDG_CONFIG_HOME=scratch),
                                       stdout=subprocess.DEVNULL,
                                       stderr=open(os.path.join(scratch, 'openbox.log'), 'w'))
            up = read_within(fifo, START_BOUND)
            os.close(fifo)
            if not up:
                return skip(f'openbox did not come up on {display}: ' +
                            open(os.path.join(scratch, 'openbox.log')).read()[-400:])
            print(f'Display {display} {screen} with openbox.', flush=True)
            # A test may stop the manager for a while, as a starved process is.
            program = subprocess.Popen(argv, env=dict(env, ZELVORA_WINDOW_MANAGER_PID=str(manager.pid)))
            try:
                return program.wait()
            except KeyboardInterrupt:
                program.send_signal(signal.SIGINT)
                return program.wait()
        finally:
            stop(manager)
            stop(server)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
