#!/usr/bin/env python3
"""The road of a user through the desktop, on an X server of its own.

Starts the product from the build tree's installation directory as
scripts/run does (-ZODIR, a fresh registry store), on an Xvfb started here,
drives it with real X input (xdotool) and checks what a person sees
(screenshots, window titles in the X server's window tree) and gets (the
files written, rendered pages). Every step leaves a screenshot in the output
folder; a failing step is named and keeps its screenshot.

    road.py --build <build tree> [--out <folder>]
"""
import argparse
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

SCRIPT = 'slot Number x; slot Number y; action x() { y = 2 * x; }'
WHITE = (255, 255, 255)


class Failed(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failed(what)


def run_bytes(*cmd, timeout=20, env=None, check_rc=True):
    p = subprocess.run(cmd, capture_output=True, timeout=timeout, env=env)
    if check_rc and p.returncode != 0:
        raise Failed('%s failed (%d): %s' % (' '.join(cmd), p.returncode, p.stderr.decode(errors='replace')[-400:]))
    return p.stdout


def run(*cmd, timeout=20, env=None, check_rc=True):
    return run_bytes(*cmd, timeout=timeout, env=env, check_rc=check_rc).decode(errors='replace')


def taken_displays():
    """The X display numbers in use on this machine."""
    names = []
    try:
        with open('/proc/net/unix') as f:
            names.append(f.read())
    except OSError:
        pass
    for folder in ('/tmp', '/tmp/.X11-unix'):
        try:
            names.extend(os.listdir(folder))
        except OSError:
            pass
    text = '\n'.join(names)
    return {int(n) for n in re.findall(r'(?:^|/|\.)X(\d+)(?:-lock|\s|$)', text, re.M)}


def poll(what, fn, timeout=15.0, every=0.05):
    end = time.monotonic() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.monotonic() > end:
            raise Failed('timed out waiting for ' + what)
        time.sleep(every)


class Image:
    """A screenshot as RGB bytes."""

    def __init__(self, path=None, ppm=None):
        if ppm is None:
            ppm = subprocess.run(['convert', path, '-depth', '8', 'ppm:-'], capture_output=True, timeout=30).stdout
        m = re.match(rb'P6\s+(\d+)\s+(\d+)\s+(\d+)\s', ppm)
        if not m:
            raise Failed('cannot read ' + (path or 'the screenshot'))
        self.w, self.h = int(m.group(1)), int(m.group(2))
        self.px = ppm[m.end():]

    def save(self, path):
        """As PNG, written here rather than by another program: a screenshot is
        taken after nearly every action, and this is the quickest way."""
        stride = self.w * 3
        raw = b''.join(b'\0' + self.px[i:i + stride] for i in range(0, stride * self.h, stride))

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0)) +
                    chunk(b'IDAT', zlib.compress(raw, 1)) + chunk(b'IEND', b''))

    def at(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def crop(self, x, y, w, h):
        rows = []
        for yy in range(y, y + h):
            i = (yy * self.w + x) * 3
            rows.append(self.px[i:i + w * 3])
        return b''.join(rows)

    def count(self, x, y, w, h, pred):
        n = 0
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                if pred(self.at(xx, yy)):
                    n += 1
        return n

    def dark(self, x, y, w, h, limit=100):
        return self.count(x, y, w, h, lambda p: sum(p) < limit * 3)

    def not_white(self, x, y, w, h):
        return self.count(x, y, w, h, lambda p: p != WHITE)


class Road:
    def __init__(self, build, out):
        self.build = build
        self.out = out
        self.work = tempfile.mkdtemp(prefix='zo-road-')
        self.procs = []
        self.xvfb = None
        self.zo = None
        self.shot_no = 0
        self.step = ''
        self.env = None
        # Words the program is started with after its installation folder.
        self.options = []
        self.desk = None
        self.last = None
        self.clicked = 0.0

    # ---- the X server and the product -------------------------------------------------

    def start_x(self):
        # A display number that no server holds, by its lock file or its
        # socket, picked at random: where the lock files cannot be made,
        # Xvfb's own choice is :0 every time and two runs would share a server.
        pick = random.Random(os.getpid())
        for _ in range(10):
            taken = taken_displays()
            number = pick.choice([n for n in range(20, 400) if n not in taken])
            r, w = os.pipe()
            self.xvfb = subprocess.Popen(['Xvfb', ':%d' % number, '-displayfd', str(w), '-screen', '0', '1280x1024x24',
                                          '-nolisten', 'tcp', '-noreset'], pass_fds=(w,),
                                         stdout=open(os.path.join(self.out, 'xvfb.log'), 'a'), stderr=subprocess.STDOUT)
            os.close(w)
            told = b''
            end = time.monotonic() + 20
            while not told.endswith(b'\n') and time.monotonic() < end:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                told += chunk
            os.close(r)
            if told.strip() == str(number).encode() and self.xvfb.poll() is None:
                break
            # Another run took the number first.
            self.xvfb.kill()
            self.xvfb.wait()
        else:
            raise Failed('Xvfb did not start')
        self.display = ':%d' % number
        env = dict(os.environ)
        env['DISPLAY'] = self.display
        env['QT_QPA_PLATFORM'] = 'xcb'
        env.pop('ZO_LANGUAGE', None)
        # A sanitizer build reports the leaks of the system libraries as the tests do.
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lsan.supp')
        env.setdefault('LSAN_OPTIONS', 'suppressions=' + os.path.normpath(supp))
        self.env = env
        poll('the X server', lambda: subprocess.run(['xdpyinfo'], env=env, capture_output=True).returncode == 0)

    def install(self):
        """The installation as built, with the number entry and the number display of the
        tests in its name table (the palette's last two buttons)."""
        built = os.path.join(self.build, 'zo-home')
        self.program = os.path.join(built, 'zo')
        self.home = os.path.join(self.work, 'zo-home')
        shutil.copytree(built, self.home, ignore=shutil.ignore_patterns('zo'))
        # The classes go at the end of the vek section, before the data types.
        table = os.path.join(self.home, 'nametab.lst')
        with open(table, 'rb') as f:
            text = f.read()
        tests = (b'ZoTestNumberEntry   "TestEntry" "Number"\r\n'
                 b'ZoTestNumberShow    "TestEntry" "Show"\r\n')
        at = text.find(b';;;DATATYPES;')
        at = len(text) if at < 0 else at
        if at and not text[:at].endswith(b'\n'):
            tests = b'\r\n' + tests
        with open(table, 'wb') as f:
            f.write(text[:at] + tests + text[at:])
        shutil.copy(os.path.join(self.build, 'tests', 'plugins', 'libTestEntry.so'),
                    os.path.join(self.home, 'system', 'veklib'))
        self.store = os.path.join(self.work, 'store')
        os.makedirs(self.store)
        # The files written stay with the screenshots.
        self.files = os.path.join(self.out, 'files')
        os.makedirs(self.files)

    def start_zo(self, language=None):
        env = dict(self.env)
        env['ZO_MACHINE_REGISTRY'] = os.path.join(self.store, 'machine.reg')
        env['ZO_USER_REGISTRY'] = os.path.join(self.store, 'user.reg')
        env['ZO_USER_DATA'] = os.path.join(self.store, 'userdata')
        if language:
            env['ZO_LANGUAGE'] = language
        log = open(os.path.join(self.out, 'zo-%d.log' % len(self.procs)), 'w')
        self.zo = subprocess.Popen([self.program, '-ZODIR', self.home] + self.options, env=env, stdout=log,
                                   stderr=subprocess.STDOUT)
        self.procs.append(self.zo)
        self.desk = poll('the desktop window', lambda: self.alive() and self.find(r' - ') , timeout=60)
        time.sleep(0.5)

    def alive(self):
        check(self.zo.poll() is None, 'the program ended (exit code %s)' % self.zo.poll())
        return True

    def stop(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    # ---- the window tree ---------------------------------------------------------------

    def x(self, *args, timeout=20):
        return run(*args, timeout=timeout, env=self.env)

    def windows(self):
        """(id, name, x, y, w, h) of the viewable top-level windows."""
        out = []
        for line in self.x('xwininfo', '-root', '-children').splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)).*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
            if not m:
                continue
            wid = m.group(1)
            # A window may go between the list and the question.
            info = run('xwininfo', '-id', wid, env=self.env, check_rc=False)
            if 'IsViewable' not in info:
                continue
            out.append((wid, m.group(2) or '', int(m.group(5)), int(m.group(6)), int(m.group(3)), int(m.group(4))))
        return out

    def find(self, pattern):
        for w in self.windows():
            if re.search(pattern, w[1]):
                return w
        return None

    def wait_window(self, pattern, timeout=15):
        return poll('a window "%s"' % pattern, lambda: self.alive() and self.find(pattern), timeout)

    def wait_settled(self, pattern, timeout=15):
        """A window found once it keeps its place and size: a dialog can be
        mapped before it takes its final geometry, and a click placed by the
        first one can land on another of its controls."""
        last = self.wait_window(pattern, timeout)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            time.sleep(0.2)
            now = self.wait_window(pattern, timeout)
            if now == last:
                break
            last = now
        return last

    def wait_gone(self, pattern, timeout=15):
        poll('the window "%s" to close' % pattern, lambda: not self.find(pattern), timeout)

    def dialogs(self):
        found = []
        for w in self.windows():
            props = run('xprop', '-id', w[0], '_NET_WM_WINDOW_TYPE', 'WM_TRANSIENT_FOR', env=self.env, check_rc=False)
            # The floating palettes are tool windows of the frame, not boxes.
            if 'UTILITY' not in props and ('DIALOG' in props or 'window id' in props):
                found.append(w)
        return found

    def popups(self):
        """Viewable override-redirect windows: open menus."""
        found = []
        for w in self.windows():
            if 'Override Redirect State: yes' in run('xwininfo', '-id', w[0], env=self.env, check_rc=False):
                found.append(w)
        return found

    # ---- input and screenshots ---------------------------------------------------------

    def shot(self, label=None):
        self.shot_no += 1
        path = os.path.join(self.out, '%02d-%s.png' % (self.shot_no, label or self.step))
        img = Image(ppm=run_bytes('import', '-window', 'root', '-depth', '8', 'ppm:-', timeout=30, env=self.env))
        img.save(path)
        self.last = path
        return img

    def settle(self, seconds=0.4):
        # Lets the program finish painting what the input caused.
        time.sleep(seconds)
        self.alive()

    def click(self, x, y, button=1, apart=False):
        """apart: no double click with the click before (Qt's interval is 0.4 s)."""
        if apart:
            time.sleep(max(0.0, self.clicked + 0.5 - time.monotonic()))
        self.x('xdotool', 'mousemove', str(x), str(y), 'click', str(button))
        self.clicked = time.monotonic()
        self.settle(0.15)

    def drag(self, x0, y0, x1, y1):
        self.x('xdotool', 'mousemove', str(x0), str(y0), 'mousedown', '1')
        for i in range(1, 6):
            self.x('xdotool', 'mousemove', str(x0 + (x1 - x0) * i // 5), str(y0 + (y1 - y0) * i // 5))
            time.sleep(0.03)
        self.x('xdotool', 'mouseup', '1')
        self.settle()

    def focus(self, wid=None):
        self.x('xdotool', 'windowfocus', '--sync', wid or self.desk[0])

    def focus_dialog(self, wid):
        """Focuses a dialog that has just opened before anything is typed into
        it: the window system may give it the focus only after the request,
        and the dialog's field takes the keys once the dialog is active."""
        self.focus(wid)
        end = time.monotonic() + 2
        while time.monotonic() < end:
            if run('xdotool', 'getwindowfocus', env=self.env, check_rc=False).strip() == str(int(wid, 16)):
                break
            time.sleep(0.05)
            self.focus(wid)
        self.settle(0.3)

    def keys(self, *keys, wid=None):
        if wid is not False:
            self.focus(wid)
        self.x('xdotool', 'key', '--delay', '40', *keys)
        self.settle(0.2)

    def type(self, text):
        self.x('xdotool', 'type', '--delay', '10', text, timeout=60)
        self.settle(0.2)

    def menu(self, title_key, item_key):
        """Opens a menu of the bar by its mnemonic and chooses an item by its own."""
        self.keys('alt+' + title_key)
        poll('the menu to open', lambda: self.popups())
        self.x('xdotool', 'key', item_key)
        self.settle(0.3)

    # ---- the desktop -------------------------------------------------------------------

    def palette(self):
        """The centres of the toolbox palette's buttons, in order: row by row,
        each row from the left (the palette keeps its buttons in rows of its
        width)."""
        box = self.wait_window(r'^Toolbox$')
        img = self.shot('palette')
        _, _, bx, by, bw, bh = box
        bg = img.at(bx + bw - 3, by + bh - 3)

        def on(x, y):
            return abs(sum(img.at(x, y)) - sum(bg)) > 60

        def runs(flags, least):
            out, start = [], None
            for i, f in enumerate(flags + [False]):
                if f and start is None:
                    start = i
                elif not f and start is not None:
                    if i - start >= least:
                        out.append((start, i))
                    start = None
            return out

        xs = range(bx + 2, bx + bw - 2)
        rows = runs([any(on(x, y) for x in xs) for y in range(by + 2, by + bh - 2)], 8)
        centres = []
        for top, bottom in rows:
            y0, y1 = by + 2 + top, by + 2 + bottom
            for left, right in runs([any(on(x, y) for y in range(y0, y1)) for x in xs], 8):
                centres.append((bx + 2 + (left + right) // 2, (y0 + y1) // 2))
        return centres

    def toolbox_rect(self):
        """The palette window's rectangle (x0, y0, x1, y1)."""
        _, _, bx, by, bw, bh = self.wait_window(r'^Toolbox$')
        return (bx, by, bx + bw, by + bh)

    def arm(self, index):
        buttons = self.palette()
        check(len(buttons) > index, 'the palette shows %d buttons' % len(buttons))
        self.click(*buttons[index])

    def make(self, index, rect):
        self.arm(index)
        self.drag(*rect)

    def select(self, x, y):
        """Selects the vek whose top-left corner is at (x, y) with a click on its frame,
        the vek's outermost pixels; the selection marks show at the corner."""
        for dx in range(3):
            self.click(x + dx, y + 20, apart=True)
            img = self.shot('select')
            if img.dark(x, y, 8, 8) >= 20:
                return
        raise Failed('the vek at %d,%d does not show as selected' % (x, y))

    def stale(self, img, veks):
        """The first pixel of the desk that is not white and lies in none of
        the veks' rectangles (x0, y0, x1, y1) nor the palette's, or None."""
        _, _, dx, dy, dw, dh = self.desk
        x_end, white = min(img.w, dx + dw - 4), b'\xff'
        veks = tuple(veks) + (self.toolbox_rect(),)
        for y in range(100, min(img.h, dy + dh - 40)):
            xs = sorted((max(0, x0 - 2), x1 + 2) for x0, y0, x1, y1 in veks if y0 - 2 <= y <= y1 + 2)
            row = img.px[y * img.w * 3:(y + 1) * img.w * 3]
            x = 0
            for a, b in xs + [(x_end, x_end)]:
                if a > x and row[x * 3:a * 3].strip(white):
                    return next((xx, y) for xx in range(x, a) if img.at(xx, y) != WHITE)
                x = max(x, b)
        return None

    def deselect(self):
        self.click(900, 700, apart=True)

    def enter(self, x, y, text):
        """Selects the entry whose frame is at (x, y), types the text and Enter."""
        self.select(x, y)
        self.keys('End')  # harmless where the entry ignores it
        for _ in range(6):
            self.x('xdotool', 'key', 'BackSpace')
        self.type(text)
        self.keys('Return', wid=False)
        self.deselect()

    def quit(self, box):
        """Answers No to the exit question and waits for the program to end."""
        self.focus(box[0])
        self.x('xdotool', 'key', 'n')
        poll('the program to end', lambda: self.zo.poll() is not None, timeout=60)

    def answer_connect(self, slot_letter):
        self.wait_window(r'^Connect$')
        self.shot('connect-dialog')
        d = self.find(r'^Connect$')
        self.keys('alt+s', wid=d[0])
        self.x('xdotool', 'type', slot_letter)
        self.keys('alt+c', wid=False)
        self.wait_gone(r'^Connect$')

    def file_dialog(self, title, path, type_index=None):
        d = self.wait_settled('^' + re.escape(title) + '$')
        if type_index is not None:
            # "Files of type" below the file name.
            _, _, x, y, w, h = d
            self.click(x + w // 2, y + h - 24)
            for _ in range(type_index):
                self.x('xdotool', 'key', 'Down')
            self.x('xdotool', 'key', 'Return')
            self.settle(0.3)
        self.focus_dialog(d[0])
        self.type(path)
        self.x('xdotool', 'key', 'Return')
        self.wait_gone('^' + re.escape(title) + '$')
        self.settle()


def shipped_buttons():
    """The number of the shipped name table's classes that have a palette button."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'home', 'nametab.lst')
    with open(path, 'rb') as f:
        return sum(1 for line in f if re.match(rb'^\w+\s+"[^"]*"\s+"[^"]*"', line))


def shipped_button(nick):
    """The palette index of the shipped class with the nick name."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'home', 'nametab.lst')
    with open(path, 'rb') as f:
        nicks = [m.group(1) for m in (re.match(rb'^\w+\s+"[^"]*"\s+"([^"]*)"', line) for line in f) if m]
    return nicks.index(nick.encode())


# The palette's buttons: the classes of nametab.lst in order, the tests' two last.
PROCEDURE = 1
NUMBER = shipped_buttons()
SHOW = NUMBER + 1
ACTIVEX = shipped_button('ActiveX Control')

# The places on the screen (the desktop window is at 0,0 without a window
# manager; its client area starts below the toolbar).
A = (200, 200, 600, 400)          # the first text vek
A_CHILD = (260, 300, 460, 332)    # the entry inside it
P = (620, 160, 1000, 460)         # the procedure vek, below the palette
IN = (650, 190, 850, 222)
OUT = (650, 290, 850, 322)


def text_area(r):
    x0, y0, x1, y1 = r
    return (x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6)


def steps(road):
    s = {}

    def step1():
        """Start on a fresh registry store: the main window with its menus, toolbar and palette, no box."""
        road.start_zo()
        check(road.desk[1].endswith(' - Vekmosaicworks'), 'desktop title ' + road.desk[1])
        check(road.find(r'^Toolbox$'), 'no toolbox palette')
        road.settle(1)
        img = road.shot()
        check(not road.dialogs(), 'a box is open: %s' % road.dialogs())
        check(img.dark(0, 0, 300, 18) > 50, 'the menu bar shows no text')
        check(img.dark(0, 20, 500, 34) > 50, 'the toolbar shows no buttons')
        check(len(road.palette()) >= 4, 'the palette shows fewer than four buttons')
        # The desk beside and below the palette is bare.
        check(img.not_white(150, 140, 760, 480) == 0, 'the desk is not empty')
        # File menu opens with its items.
        road.keys('alt+f')
        menu = poll('the File menu', lambda: road.popups())
        mx, my, mw, mh = menu[0][2:]
        img = road.shot('file-menu')
        check(mh > 200 and img.dark(mx, my, mw, mh) > 300, 'the File menu shows no items')
        road.keys('Escape', wid=False)
        poll('the menu to close', lambda: not road.popups())
        s['english_bar'] = img.crop(0, 0, 300, 18)

    def step2():
        """A text vek from the palette; an entry of another class drawn inside it is pasted and connected through the dialog."""
        # The display: a text vek with a number slot and no output of its own.
        road.make(SHOW, A)
        img = road.shot('text-vek')
        x0, y0, x1, y1 = A
        inside = img.not_white(x0 + 2, y0 + 2, x1 - x0 - 4, y1 - y0 - 4)
        check(inside > 0.95 * (x1 - x0 - 4) * (y1 - y0 - 4), 'no vek drawn in the rectangle')
        check(img.not_white(x1 + 5, y0, 100, y1 - y0) == 0, 'paint outside the rectangle')
        # The entry, whose output slot fits the display's number slot.
        road.make(NUMBER, A_CHILD)
        road.answer_connect('v')
        img = road.shot('pasted')
        blank = img.dark(*text_area(A)) - img.dark(*text_area(A_CHILD))
        # A number typed into the inner entry reaches the outer one by the connection.
        road.enter(A_CHILD[0], A_CHILD[1], '7')
        img = road.shot()
        outer = img.dark(*text_area(A)) - img.dark(*text_area(A_CHILD))
        check(img.dark(*text_area(A_CHILD)) > 10, 'the inner entry does not show the typed number')
        check(outer > blank + 10, 'the outer text vek does not show the number sent to it')
        s['A'] = img.crop(*A[:2], A[2] - A[0], A[3] - A[1])

    def step3():
        """A procedure vek whose script, entered in the property window, doubles what an entry sends it."""
        road.make(PROCEDURE, P)
        road.select(P[0], P[1])
        road.menu('e', 'i')
        props = road.wait_window(r'Properties')
        check('Procedure' in props[1], 'property window title ' + props[1])
        _, _, px, py, pw, ph = props
        road.click(px + 271, py + 20)   # the Slot tab
        road.click(px + 60, py + 70)    # the program row
        road.click(px + 82, py + 277)   # Change Value...
        road.wait_window(r'^Change String$')
        road.shot('script')
        road.type(SCRIPT)
        road.x('xdotool', 'key', 'Return')
        road.wait_gone(r'^Change String$')
        road.click(px + 390, py + 20)   # Apply
        img = road.shot('applied')
        # The script's slots are listed: five rows now.
        rows = img.dark(px + 12, py + 60, 150, 80)
        check(rows > 60, 'the slot list shows nothing')
        road.x('xdotool', 'windowmove', props[0], '1030', '420')
        road.settle()
        road.make(NUMBER, IN)
        road.answer_connect('x')
        road.make(NUMBER, OUT)
        road.answer_connect('y')
        road.enter(IN[0], IN[1], '42')
        img = road.shot('reference')
        s['42'] = img.crop(*text_area(IN))
        road.enter(IN[0], IN[1], '21')
        img = road.shot()
        check(img.crop(*text_area(IN)) != s['42'], 'the entry does not show 21')
        check(img.crop(*text_area(OUT)) == s['42'], 'the connected entry does not show 42')
        s['21'] = img.crop(*text_area(IN))

    def bare(after, img, *veks):
        """Nothing on the desk but the procedure vek and the given ones."""
        at = road.stale(img, (P,) + veks)
        check(at is None, 'stale pixels at %s after %s' % (at, after))

    def step4():
        """Move, resize, copy, delete and undo with mouse and menus; the desk repaints without stale pixels."""
        x0, y0, x1, y1 = A
        w, h = x1 - x0, y1 - y0
        # Move: the vek menu's Move, then the new place.
        road.select(x0, y0)
        road.click(x0 + 300, y0 + 150, button=3)
        poll('the vek menu', lambda: road.popups())
        road.x('xdotool', 'key', 'm')
        road.settle()
        road.drag(x0 + 300, y0 + 150, x0 + 300 - 100, y0 + 150 + 260)
        road.deselect()
        img = road.shot('moved')
        nx, ny = x0 - 100, y0 + 260
        moved = (nx, ny, nx + w, ny + h)
        check(img.crop(nx, ny, w, h) == s['A'], 'the moved vek does not look as before')
        check(img.not_white(x0, y0, w, ny - y0 - 2) == 0, 'stale pixels where the vek was')
        bare('moving', img, moved)
        # Resize: the vek menu's Resize puts the pointer on the lower right
        # corner; a drag from there gives the new size. Undo takes it back.
        road.select(nx, ny)
        road.click(nx + 300, ny + 150, button=3)
        poll('the vek menu', lambda: road.popups())
        road.x('xdotool', 'key', 'z')
        road.settle()
        road.drag(nx + w, ny + h, nx + w + 80, ny + h + 40)
        road.deselect()
        img = road.shot('resized')
        check(img.not_white(nx + w + 2, ny + 2, 76, h + 36) > 0.95 * 76 * (h + 36), 'the vek did not grow')
        bare('resizing', img, (nx, ny, nx + w + 80, ny + h + 40))
        road.menu('e', 'u')
        road.deselect()
        img = road.shot('resize-undone')
        check(img.crop(nx, ny, w, h) == s['A'], 'undo did not bring the size back')
        check(img.not_white(nx + w + 1, ny, 80, h + 40) == 0 and img.not_white(nx, ny + h + 1, w, 40) == 0,
              'stale pixels where the grown vek was')
        bare('undoing the resize', img, moved)
        # Copy from the Edit menu: the copy follows the pointer, centred on
        # it, and drops at a click.
        road.select(nx, ny)
        road.menu('e', 'c')
        cx, cy = 520, 480
        road.click(cx + w // 2, cy + h // 2)
        road.deselect()
        img = road.shot('copied')
        check(img.crop(nx, ny, w, h) == s['A'], 'the original changed with the copy')
        # Where the copy landed: its edges near the drop point.
        cy = next((y for y in range(cy - 15, cy + 30) if img.at(cx + w // 2, y) != WHITE), cy)
        cx = next((x for x in range(cx - 15, cx + 30) if img.at(x, cy + h // 2) != WHITE), cx)
        check(img.not_white(cx + 2, cy + 2, w - 4, h - 4) > 0.95 * (w - 4) * (h - 4), 'no copy at the drop point')
        copy = (cx, cy, cx + w, cy + h)
        bare('copying', img, moved, copy)
        # The copy shows the inner entry as the original does.
        ex, ey = A_CHILD[0] - A[0] + 3, A_CHILD[1] - A[1] + 3
        ew, eh = A_CHILD[2] - A_CHILD[0] - 6, A_CHILD[3] - A_CHILD[1] - 6
        inner = img.crop(nx + ex, ny + ey, ew, eh)
        check(any(img.crop(cx + ex + dx, cy + ey + dy, ew, eh) == inner for dx in (-1, 0, 1) for dy in (-1, 0, 1)),
              'the copy does not show its inner entry')
        # Delete the copy and undo; the copy is selected with a rubber band.
        road.drag(cx - 10, cy - 10, cx + w + 10, cy + h + 10)
        road.menu('e', 'd')
        road.deselect()
        img = road.shot('deleted')
        check(img.not_white(cx, cy, w, h) == 0, 'stale pixels where the copy was')
        check(img.crop(nx, ny, w, h) == s['A'], 'the original changed with the delete')
        bare('deleting', img, moved)
        road.menu('e', 'u')
        road.deselect()
        img = road.shot('undone')
        check(img.not_white(cx + 2, cy + 2, w - 4, h - 4) > 0.95 * (w - 4) * (h - 4), 'undo did not bring the copy back')
        check(img.crop(nx, ny, w, h) == s['A'], 'the original changed with the undo')
        bare('undoing the delete', img, moved, copy)

    def still_runs(label):
        """Another number through the opened script, then 21 again, which shows 42 as saved."""
        road.enter(IN[0], IN[1], '5')
        img = road.shot('runs-' + label)
        check(img.crop(*text_area(OUT)) != s['42'], 'the script of the opened %s does not run' % label)
        road.enter(IN[0], IN[1], '21')
        img = road.shot('runs-' + label)
        check(img.crop(*text_area(OUT)) == s['42'], 'the script of the opened %s does not double 21' % label)

    def step5():
        """Save as .vek, .pcf and a snapshot, exit answering the question, start again and open each."""
        vek = os.path.join(road.files, 'calc.vek')
        pcf = os.path.join(road.files, 'calc.pcf')
        snp = os.path.join(road.files, 'desk.snp')
        road.select(P[0], P[1])
        road.menu('f', 'e')
        road.file_dialog('Save Vek As', vek)
        road.menu('f', 'e')
        road.file_dialog('Save Vek As', pcf, type_index=1)
        check(os.path.getsize(vek) > 100, 'no .vek written')
        text = open(pcf, 'rb').read()
        check(text.startswith(b'"Vekmosaicworks CommonFormat'), 'the .pcf is not in the text format')
        check(SCRIPT.encode() in text, 'the .pcf does not hold the script')
        check(b'"x""value"' in text and b'"y""value"' in text, 'the .pcf does not hold the connections')
        road.deselect()
        road.menu('f', 'a')
        road.file_dialog('Save Desktop', snp)
        check(os.path.exists(snp), 'no snapshot written')
        desk = road.shot('saved')
        s['saved'] = desk.crop(*P[:2], P[2] - P[0], P[3] - P[1])
        s['desk'] = [desk.crop(*text_area(r)) for r in (IN, OUT)] + [desk.crop(20, 120, 60, 300)]
        road.menu('f', 'x')
        box = road.wait_window(r'^Vekmosaicworks$')
        road.shot('exit-question')
        road.quit(box)
        check(road.zo.returncode == 0, 'the program ended with %s' % road.zo.returncode)

        for path, label in ((vek, 'vek'), (pcf, 'pcf')):
            road.start_zo()
            road.menu('f', 'k')
            road.file_dialog('Open Vek', path)
            img = road.shot('opened-' + label)
            check(img.not_white(P[0] + 2, P[1] + 2, P[2] - P[0] - 4, P[3] - P[1] - 4) >
                  0.95 * (P[2] - P[0] - 4) * (P[3] - P[1] - 4), 'the opened %s is not where it was saved' % label)
            # Both formats give the composition as it was saved, to the pixel.
            opened = img.crop(*text_area(OUT))
            check(img.crop(*P[:2], P[2] - P[0], P[3] - P[1]) == s['saved'],
                  'the opened %s does not look as the saved composition' % label)
            check(opened == s['42'], 'the opened %s does not show 42 where the script sent it' % label)
            check(img.crop(*text_area(IN)) == s['21'], 'the opened %s does not show 21' % label)
            still_runs(label)
            road.menu('f', 'x')
            box = road.wait_window(r'^Vekmosaicworks$')
            road.quit(box)

        road.start_zo()
        # The veks are drawn again as they were: the desk's own colour
        # around them.
        road.menu('f', 'o')
        road.file_dialog('Open Desktop', snp)
        road.settle(1)
        img = road.shot('opened-snapshot')
        shown = [img.crop(*text_area(r)) for r in (IN, OUT)] + [img.crop(20, 120, 60, 300)]
        check(shown[:2] == s['desk'][:2], 'the opened snapshot does not show the saved values')
        check(shown[2] == s['desk'][2], 'the opened snapshot paints the desk in another colour')
        check(img.crop(A[0] - 100, A[1] + 260, A[2] - A[0], A[3] - A[1]) == s['A'],
              'the opened snapshot does not show the moved text vek with its entry as they were')
        still_runs('snapshot')

    def step6():
        """Print the composition as PostScript and as PDF; the rendered pages show the veks."""
        ps = os.path.join(road.files, 'calc.ps')
        pdf = os.path.join(road.files, 'calc.pdf')
        for path, kind in ((ps, 'ps'), (pdf, 'pdf')):
            road.select(P[0], P[1])
            road.menu('f', 'p')
            d = road.wait_window(r'^Print$')
            road.shot('print-' + kind)
            road.focus(d[0])
            # Output, then the printer (the PDF file printer is the first), then the file.
            if kind == 'ps':
                road.x('xdotool', 'key', 'Home', 'Down', 'Tab', 'Tab', 'ctrl+a')
            else:
                road.x('xdotool', 'key', 'Home', 'Tab', 'Home', 'Tab', 'ctrl+a')
            road.type(path)
            road.x('xdotool', 'key', 'Return')
            road.wait_gone(r'^Print$')
            # A written PostScript file is told in a box.
            if kind == 'ps':
                box = road.wait_window(r'^Vekmosaicworks$', timeout=30)
                road.shot('printed-' + kind)
                road.keys('Return', wid=box[0])
                road.wait_gone(r'^Vekmosaicworks$')
            poll('the %s file' % kind, lambda: os.path.exists(path) and os.path.getsize(path) > 100 and (
                kind == 'ps' or open(path, 'rb').read().rstrip().endswith(b'%%EOF')), timeout=30)
            check(not road.dialogs(), 'a box is open after printing: %s' % road.dialogs())
        page = os.path.join(road.out, 'page-ps.png')
        run('gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=png16m', '-r50', '-sOutputFile=' + page, ps,
            timeout=60)
        run('pdftoppm', '-png', '-r', '50', '-singlefile', pdf, os.path.join(road.out, 'page-pdf'), timeout=60)
        for kind in ('ps', 'pdf'):
            img = Image(os.path.join(road.out, 'page-%s.png' % kind))
            ink = [(x, y) for y in range(img.h) for x in range(img.w) if sum(img.at(x, y)) < 600]
            check(len(ink) > 300, 'the %s page is blank' % kind)
            # The procedure vek's outline and its entries, not a stray line.
            xs, ys = [p[0] for p in ink], [p[1] for p in ink]
            check(max(xs) - min(xs) > img.w // 4 and max(ys) - min(ys) > img.h // 10,
                  'the %s page does not show the veks' % kind)
        road.shot()

    def step7():
        """In Japanese, the menus and a catalogue notice show glyphs, not boxes."""
        road.menu('f', 'x')
        box = road.wait_window(r'^Vekmosaicworks$')
        road.quit(box)
        road.start_zo('jpn')
        img = road.shot('japanese')
        bar = img.crop(0, 0, 300, 18)
        check(bar != s['english_bar'], 'the menu bar is not in Japanese')
        check_glyphs(img, 0, 0, 400, 20, 'the menu bar')
        # The composition again; its entry moved out of the procedure vek
        # asks, from the message catalogue, whether to break the connection.
        road.keys('alt+f')
        menu = poll('the File menu', lambda: road.popups())
        img = road.shot('japanese-file-menu')
        mx, my, mw, mh = menu[0][2:]
        check_glyphs(img, mx, my, mw, 60, 'the File menu')
        road.x('xdotool', 'key', 'k')
        d = poll('the file dialog', lambda: road.dialogs())[0]
        road.focus_dialog(d[0])
        road.type(os.path.join(road.files, 'calc.vek'))
        road.x('xdotool', 'key', 'Return')
        poll('the file dialog to close', lambda: not road.dialogs())
        road.settle()
        road.select(IN[0], IN[1])
        road.click(IN[0] + 150, IN[1] + 16, button=3)
        poll('the vek menu', lambda: road.popups())
        road.x('xdotool', 'key', 'm')
        road.settle()
        road.drag(IN[0] + 150, IN[1] + 16, 300, 600)
        box = poll('the question', lambda: road.dialogs())[0]
        img = road.shot('japanese-notice')
        _, title, bx, by, bw, bh = box
        check(title == 'Vekmosaicworks', 'the question is titled ' + title)
        check_glyphs(img, bx + 40, by + 5, bw - 50, bh - 50, 'the question')
        road.keys('Escape', wid=box[0])
        poll('the question to close', lambda: not road.dialogs())
        road.menu('f', 'x')
        box = road.wait_window(r'^Vekmosaicworks$')
        road.quit(box)

    def step8():
        """An ActiveX control vek from the palette lists the control classes; a double click on one inserts a live slider, drawn as its picture."""
        road.start_zo()
        road.settle(1)
        x0, y0, x1, y1 = R = (200, 200, 560, 300)
        road.make(ACTIVEX, R)
        img = road.shot('control-list')
        listed = img.crop(x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6)
        check(img.dark(x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6) > 100, 'the control vek lists no classes')
        # The third class (Slider): its line lies 16 pixels a line below the heading.
        road.x('xdotool', 'mousemove', str(x0 + 40), str(y0 + 1 + 2 + 3 * 16 + 7),
               'click', '--repeat', '2', '--delay', '60', '1')
        road.settle(1)
        check(not road.dialogs(), 'a box is open: %s' % road.dialogs())
        img = road.shot('control-inserted')
        check(img.crop(x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6) != listed, 'the vek still shows the list')
        # Where the heading was (clear of the selection marks) the slider's face shows.
        check(img.dark(x0 + 12, y0 + 8, 150, 10) < 10, 'the heading of the list is still drawn')
        check(img.not_white(x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6) > 200, 'no picture of the slider')
        road.menu('f', 'x')
        box = road.wait_window(r'^Vekmosaicworks$')
        road.quit(box)

    return [('start', step1), ('create-and-connect', step2), ('procedure', step3), ('edit', step4),
            ('save-exit-open', step5), ('print', step6), ('japanese', step7), ('activex', step8)]


def check_glyphs(img, x, y, w, h, where, limit=300):
    """Ink (darker than the limit, the sum of red, green and blue) in the area,
    with no glyph drawn as an empty box."""
    ink = set()
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            if sum(img.at(xx, yy)) < limit:
                ink.add((xx, yy))
    check(len(ink) > 40, where + ' shows no text')
    seen, boxes, blobs = set(), 0, 0
    for p in ink:
        if p in seen:
            continue
        stack, blob = [p], []
        seen.add(p)
        while stack:
            q = stack.pop()
            blob.append(q)
            for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                n = (q[0] + d[0], q[1] + d[1])
                if n in ink and n not in seen:
                    seen.add(n)
                    stack.append(n)
        xs = [b[0] for b in blob]
        ys = [b[1] for b in blob]
        bw, bh = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
        if bw < 6 or bh < 8:
            continue
        blobs += 1
        pts = set(blob)
        edge = sum(1 for xx in range(min(xs), max(xs) + 1) for yy in (min(ys), max(ys)) if (xx, yy) in pts) + \
            sum(1 for yy in range(min(ys), max(ys) + 1) for xx in (min(xs), max(xs)) if (xx, yy) in pts)
        perimeter = 2 * (bw + bh)
        if edge >= 0.9 * perimeter and len(blob) <= edge * 1.3:
            boxes += 1
    check(blobs > 0, where + ' shows no glyphs')
    check(boxes == 0, '%s shows %d empty boxes in place of glyphs' % (where, boxes))


def run_steps(r, steps, label, out, only=0, names=None):
    """Starts the X server and the installation, then runs the road's steps in
    order (the first `only`, or those named), each leaving a screenshot when
    it ends; the first that fails is named with its screenshot and ends the
    road. A timeout of ctest (SIGTERM) names its step as a failure does."""
    passed = failed = 0
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    try:
        r.start_x()
        r.install()
        todo = steps(r)
        if only:
            todo = todo[:only]
        if names:
            todo = [t for t in todo if t[0] in names]
        for n, (name, fn) in enumerate(todo, 1):
            r.step = 'step%d-%s' % (n, name)
            started = time.monotonic()
            try:
                fn()
                r.shot('step%d-%s-done' % (n, name))
                passed += 1
                print('%s: step %d (%s) passed in %.1f s: %s' % (label, n, name, time.monotonic() - started, fn.__doc__))
            except (Exception, KeyboardInterrupt) as e:
                failed += 1
                try:
                    r.shot('step%d-%s-FAILED' % (n, name))
                except Exception:
                    pass
                print('%s: step %d (%s) FAILED: %s' % (label, n, name, str(e) or 'stopped from outside'), file=sys.stderr)
                if not isinstance(e, (Failed, KeyboardInterrupt)):
                    traceback.print_exc()
                print('%s: screenshot %s, logs in %s' % (label, r.last, out), file=sys.stderr)
                break
    finally:
        r.stop()
    print('%s: %d passed, %d failed' % (label, passed, failed))
    return 1 if failed else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--build', required=True)
    ap.add_argument('--out')
    ap.add_argument('--only', type=int, default=0, help='stop after this many steps')
    a = ap.parse_args()
    # Absolute: the file names typed into the product's dialogs are taken from its own folder.
    out = os.path.abspath(a.out or os.path.join(a.build, 'tests', 'road'))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    road = Road(os.path.abspath(a.build), out)
    # This road's veks are the grey of a new desktop; on a white desk (the
    # product's own -dtcolor option) a person sees where each one lies. The
    # road of what ships keeps the grey a fresh start shows.
    road.options = ['-dtcolor', '255.255.255']
    return run_steps(road, steps, 'road', out, a.only)


if __name__ == '__main__':
    sys.exit(main())
