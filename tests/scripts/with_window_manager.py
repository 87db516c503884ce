#!/usr/bin/env python3
"""Runs a test program on a virtual display of its own, under a window manager.

Starts Xvfb on a display number it picks itself (-displayfd: none in use is
taken), then the window manager on it (openbox unless --manager names icewm,
fluxbox or xfwm4) with its default configuration (the user's own is not read,
each gets a home of its own: every one of them binds Alt+F4 to Close, as the
tests' held close chord needs; fluxbox alone sets no wallpaper, whose setter
puts up a message window where no picture viewer is installed), and waits until it manages the screen
(openbox's start-up command writes to a pipe; the others are waited for by
the check window they put on the root, watched with xprop -spy); then runs
the program with DISPLAY set and Qt's X platform, and ends both. Every wait
has a bound; none is a fixed sleep. The server repeats a held key after
100 ms, every 10 ms. When Xvfb or the manager is not installed or does not
come up, says why and exits 77, which ctest counts as skipped. The program
finds the manager's process in ZELVORA_WINDOW_MANAGER_PID.

usage: with_window_manager.py [--screen WIDTHxHEIGHTxDEPTH] [--manager NAME] program [arguments...]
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
# Each manager's program and arguments. xfwm4 keeps its settings behind a
# session bus, which dbus-run-session gives it (and ends with it).
MANAGERS = {
    'openbox': ['openbox'],
    'icewm': ['icewm'],
    'fluxbox': ['fluxbox'],
    'xfwm4': ['dbus-run-session', '--', 'xfwm4', '--compositor=off', '--sm-client-disable'],
}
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


def stop(process, group=False):
    """Ends the process (with group, the process group it leads: a manager
    started through a launcher)."""
    if not process or process.poll() is not None:
        return

    def send(sig):
        try:
            if group:
                os.killpg(process.pid, sig)
            else:
                process.send_signal(sig)
        except ProcessLookupError:
            pass
    # Let go first, should a test have left it stopped.
    send(signal.SIGCONT)
    send(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        send(signal.SIGKILL)
        process.wait()


def main(argv):
    screen, name = '1280x1024x24', 'openbox'
    while argv[:1] in (['--screen'], ['--manager']):
        if argv[0] == '--screen':
            screen = argv[1]
        else:
            name = argv[1]
        argv = argv[2:]
    if not argv or name not in MANAGERS:
        print(__doc__)
        return 2
    xvfb, wm = shutil.which('Xvfb'), shutil.which(MANAGERS[name][0])
    if not xvfb or not wm or not shutil.which(name):
        return skip(f'Xvfb or {name} is not installed (scripts/packages.txt lists xvfb and {name})')
    if name != 'openbox' and not shutil.which('xprop'):
        return skip('xprop is not installed (scripts/packages.txt lists x11-utils)')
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
            # A home and configuration folder of its own with nothing in
            # them: the manager reads the defaults the system installed.
            home = os.path.join(scratch, 'home')
            os.mkdir(home)
            if name == 'fluxbox':
                # Its default style sets a wallpaper through fbsetbg, which,
                # without a picture viewer, puts up a message window some
                # seconds later that takes the keys from the test's windows.
                os.mkdir(os.path.join(home, '.fluxbox'))
                with open(os.path.join(home, '.fluxbox', 'overlay'), 'w') as overlay:
                    overlay.write('background: none\n')
            wm_env = dict(env, HOME=home, XDG_CONFIG_HOME=home)
            log = os.path.join(scratch, 'manager.log')
            if name == 'openbox':
                # openbox runs its start-up command once it manages the screen.
                ready = os.path.join(scratch, 'ready')
                os.mkfifo(ready)
                fifo = os.open(ready, os.O_RDONLY | os.O_NONBLOCK)
                manager = subprocess.Popen([wm, '--sm-disable', '--startup', f'sh -c "echo up > {ready}"'],
                                           env=wm_env, stdout=subprocess.DEVNULL, stderr=open(log, 'w'))
                up = read_within(fifo, START_BOUND)
                os.close(fifo)
            else:
                # The others are up once they put their check window on the
                # root: xprop -spy tells the root's properties at each change
                # (all of them: the check's name is no atom before the manager
                # makes it), a line at a time through stdbuf.
                spy = subprocess.Popen(['stdbuf', '-oL', 'xprop', '-root', '-spy'], env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                # Started once the spy told the root's properties (it watches
                # them then); each change it tells afterwards, the check is
                # read on its own too (a change made while the spy began may
                # go untold, but the manager's next one is told).
                first = read_within(spy.stdout.fileno(), START_BOUND)
                manager = subprocess.Popen([wm] + MANAGERS[name][1:], env=wm_env, stdout=subprocess.DEVNULL,
                                           stderr=open(log, 'w'), start_new_session=True)
                up = None
                deadline = time.monotonic() + START_BOUND
                while first is not None and not up and time.monotonic() < deadline:
                    check = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=env,
                                           capture_output=True, text=True).stdout
                    up = 'window id' in check
                    if up or not select.select([spy.stdout], [], [], max(deadline - time.monotonic(), 0))[0]:
                        break
                    if not os.read(spy.stdout.fileno(), 65536):
                        break
                stop(spy)
            if not up:
                return skip(f'{name} did not come up on {display}: ' + open(log).read()[-400:])
            print(f'Display {display} {screen} with {name}.', flush=True)
            # A test may stop the manager for a while, as a starved process is.
            program = subprocess.Popen(argv, env=dict(env, ZELVORA_WINDOW_MANAGER_PID=str(manager.pid)))
            try:
                return program.wait()
            except KeyboardInterrupt:
                program.send_signal(signal.SIGINT)
                return program.wait()
        finally:
            stop(manager, group=name != 'openbox')
            stop(server)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
