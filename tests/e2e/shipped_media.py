"""The shipped road's media and objects: a multi-page TIFF dropped from
outside on a binary image vek and paged through; the saved picture revealed
by a transition-effect vek, seen at the effect's start, middle and end; the
screen flow's sample with a timer changed in its condition dialog, run; a
text document inserted as an object and opened with the user's association.

A module of shipped.py: steps(r, s) gives its steps."""
import os
import subprocess
import threading
import time

from road import Image, check, poll, run_bytes, shipped_button

# The pages of the TIFF, one colour each.
PAGES = ((255, 0, 0), (0, 255, 0), (0, 0, 255))
# The binary image vek, below where the file dialog opens.
IMG = (300, 600, 540, 740)
# The drag source's window, in a corner no window of the product covers.
SOURCE = (1180, 940)
# The OLE Object vek.
OBJ = (300, 250, 600, 450)
# The sample's first condition, between its first and second screen.
COND = (201, 210)
# The colours of the sample's three screens, and where each shows.
SCREENS = ((200, 60, 40), (60, 160, 70), (90, 60, 180))
SHOWN = (40, 440, 300, 20)
# Where the property window is moved to, clear of the veks.
PROPS = (760, 600)
# The transition-effect vek, where the picture lies, and the effect: wipes in
# a hundred bands from the left, the slowest speed.
FX = IMG
# The picture revealed and the one it replaces: the first and second page.
NEW, OLD = PAGES[0], PAGES[1]
WIPE = 65
SLOWEST = 10


def inside(rect, inset=6):
    x0, y0, x1, y1 = rect
    return (x0 + inset, y0 + inset, x1 - x0 - 2 * inset, y1 - y0 - 2 * inset)


def share(img, rect, colour):
    """The share of the area's pixels in the colour."""
    x, y, w, h = rect
    return img.count(x, y, w, h, lambda p: p == colour) / float(w * h)


def steps(r, s):
    def deselect():
        # On the bare desk, clear of the property window.
        r.click(150, 650, apart=True)

    def props(title):
        """The property window of the selected vek, on its Slot tab."""
        r.menu('e', 'i')
        p = r.wait_window(r'Properties')
        check(title in p[1], 'property window title ' + p[1])
        # Aside, below the veks, as a person moves it to see them.
        r.x('xdotool', 'windowmove', p[0], str(PROPS[0]), str(PROPS[1]))
        p = poll('the property window moved', lambda: [w for w in r.windows() if w[0] == p[0] and w[2] == PROPS[0]])[0]
        _, _, px, py, _, _ = p
        r.click(px + 271, py + 20)   # the Slot tab
        return p

    def change(p, row, dialog, text):
        """Changes the value of the slot in the row through its dialog and applies it."""
        _, _, px, py, _, _ = p
        # The first row, on its type (a click on a chosen row's name would
        # start renaming it), then down to the slot's.
        r.click(px + 150, py + 70)
        if row:
            r.x('xdotool', 'key', *(['Down'] * row))
        r.settle(0.2)
        r.click(px + 82, py + 277)   # Change Value...
        d = r.wait_window('^' + dialog + '$')
        r.focus_dialog(d[0])
        r.x('xdotool', 'key', 'ctrl+a')
        r.type(text)
        r.x('xdotool', 'key', 'Return')
        r.wait_gone('^' + dialog + '$')
        r.click(px + 390, py + 20)   # Apply
        r.settle()

    def drop(path, x, y, seen):
        """Drags the file from a window outside the product and drops it at (x, y),
        until what is seen shows it taken."""
        source = subprocess.Popen([os.path.join(r.build, 'tests', 'e2e', 'zo-dragsource'), str(SOURCE[0]),
                                   str(SOURCE[1]), path], env=r.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=open(os.path.join(r.out, 'dragsource.log'), 'a'), text=True)
        r.procs.append(source)
        try:
            check(source.stdout.readline().strip() == 'ready', 'the drag source did not start')
            w = r.wait_window(r'^Drag source$')
            sx, sy = w[2] + 40, w[3] + 30
            r.x('xdotool', 'mousemove', str(sx), str(sy), 'mousedown', '1')
            r.settle(0.3)
            for i in range(1, 11):
                r.x('xdotool', 'mousemove', str(sx + (x - sx) * i // 10), str(sy + (y - sy) * i // 10))
                time.sleep(0.05)
            r.x('xdotool', 'mousemove', str(x + 1), str(y + 1))
            r.settle(0.3)
            r.x('xdotool', 'mouseup', '1')
            told = source.stdout.readline().strip()
            check(told == 'dropped 1', 'the drop was not taken (%s)' % (told or 'no answer'))
            # The source answers the product's questions about the drop until then.
            poll('the dropped file to show', lambda: seen(r.shot('dropped')))
        finally:
            source.stdin.close()
            try:
                source.wait(10)
            except subprocess.TimeoutExpired:
                source.kill()
                source.wait()

    def tiff():
        """A TIFF of three pages dropped from outside on a binary image vek from the palette, then paged through in its property window: each page's pixels show."""
        r.restart()
        path = os.path.join(r.files, 'pages.tif')
        # Palette pages, as the vek shows them.
        run_bytes('convert', '-size', '96x72', *('xc:rgb(%d,%d,%d)' % c for c in PAGES), '-type', 'Palette',
                  '-compress', 'none', path)
        r.make(shipped_button('Binary Image'), IMG)
        deselect()
        img = r.shot('image-vek')
        for c in PAGES:
            check(share(img, inside(IMG), c) < 0.01, 'the new image vek shows a page already')
        drop(path, (IMG[0] + IMG[2]) // 2, (IMG[1] + IMG[3]) // 2,
             lambda img: share(img, inside(IMG), PAGES[0]) > 0.9)
        check(not r.dialogs(), 'a box is open after the drop: %s' % r.dialogs())
        r.select(IMG[0], IMG[1])
        p = props('Binary Image')
        for page in (2, 3, 1):
            change(p, 2, 'Change Number', str(page))
            img = r.shot('page-%d' % page)
            check(share(img, inside(IMG), PAGES[page - 1]) > 0.9, 'the image vek does not show page %d' % page)
        # Saved at the first page, it is the picture the effect reveals; at
        # the second, the one it replaces.
        for page, name in ((1, 'picture.vek'), (2, 'before.vek')):
            if page != 1:
                change(p, 2, 'Change Number', str(page))
            r.select(IMG[0], IMG[1])
            r.menu('f', 'e')
            r.file_dialog('Save Vek As', os.path.join(r.files, name), 0)
            check(os.path.getsize(os.path.join(r.files, name)) > 1000, 'no %s written' % name)
        deselect()

    def effect():
        """A transition-effect vek from the palette set to reveal the saved first page, saved and opened over the second page: screenshots at the effect's start, middle and end show the old picture, both, and the new."""
        picture, before = (os.path.join(r.files, n) for n in ('picture.vek', 'before.vek'))
        check(os.path.exists(picture) and os.path.exists(before), 'no saved pictures to reveal')
        saved = os.path.join(r.files, 'effect.vek')
        r.restart()
        r.make(shipped_button('Transition Effect'), FX)
        deselect()
        r.select(FX[0], FX[1])
        p = props('Transition')
        change(p, 0, 'Change Number', str(WIPE))
        # The name in the system's form, as the product's dialogs give names.
        change(p, 1, 'Change String', picture.replace('/', '\\'))
        change(p, 3, 'Change Number', str(SLOWEST))
        r.select(FX[0], FX[1])
        r.menu('f', 'e')
        r.file_dialog('Save Vek As', saved, 0)
        # A fresh desk with the second page where the vek lies: the old
        # picture. The vek opened over it plays its effect once it shows; the
        # screen is taken over and over, by three takers at once, from the
        # moment the name is given until the revealed picture shows.
        r.exit()
        r.start_zo()
        r.menu('f', 'k')
        r.file_dialog('Open Vek', before)
        poll('the old picture', lambda: share(r.shot('old-picture'), inside(FX), OLD) == 1.0)
        r.menu('f', 'k')
        d = r.wait_window('^Open Vek$')
        r.focus_dialog(d[0])
        _, _, x, y, w, h = d
        r.click(x + w // 2, y + h - 51)   # the file name field
        r.x('xdotool', 'key', 'ctrl+a')
        r.type(saved)
        grabbed = []
        stop = threading.Event()

        def grab():
            while not stop.is_set():
                at = time.monotonic()
                grabbed.append((at, run_bytes('import', '-window', 'root', '-depth', '8', 'ppm:-', timeout=30,
                                              env=r.env)))

        takers = [threading.Thread(target=grab) for _ in range(3)]
        for taker in takers:
            taker.start()
        try:
            r.x('xdotool', 'key', 'Return')
            r.wait_gone('^Open Vek$')
            poll('the picture revealed', lambda: len(grabbed) > 3 and share(Image(ppm=max(grabbed)[1]), inside(FX),
                                                                             NEW) == 1.0, timeout=30)
        finally:
            stop.set()
            for taker in takers:
                taker.join()
        frames = [Image(ppm=ppm) for _, ppm in sorted(grabbed)]
        # Each frame's share of the old and the new picture in the vek; in a
        # frame of the wipe the new lies left of the band last wiped and the
        # old right of it.
        x0, y0, fw, fh = inside(FX)
        seen = []
        for n, img in enumerate(frames):
            new, old = share(img, (x0, y0, fw, fh), NEW), share(img, (x0, y0, fw, fh), OLD)
            if new + old < 1.0 and not seen:
                continue    # the file dialog, closing, still over the vek
            if new + old < 1.0:
                img.save(os.path.join(r.out, 'effect-frame-%02d.png' % n))
            check(new + old == 1.0, 'frame %d of the effect shows neither picture in the vek' % n)
            row = [img.at(xx, y0 + fh // 2) == NEW for xx in range(x0, x0 + fw)]
            left = row.index(False) if False in row else fw
            wiped = share(img, (x0, y0, left, fh), NEW) == 1.0 if left else True
            check(wiped and (left == fw or share(img, (x0 + left, y0, fw - left, fh), OLD) == 1.0),
                  'frame %d of the effect shows the pictures mixed other than by the wipe' % n)
            seen.append(new)
        open(os.path.join(r.out, 'effect-frames.txt'), 'w').write(' '.join('%.2f' % v for v in seen) + '\n')
        shown = seen
        # The start, the middle and the end kept with the screenshots.
        middle = min(range(len(seen)), key=lambda n: abs(seen[n] - 0.5))
        skipped = len(frames) - len(seen)
        for label, n in (('start', 0), ('middle', middle), ('end', len(seen) - 1)):
            frames[skipped + n].save(os.path.join(r.out, 'effect-%s.png' % label))
        check(shown and shown[0] <= 0.25, 'the effect does not start from the old picture: %s' % seen)
        check(any(0.25 < v < 0.75 for v in shown), 'no frame shows the old and the new picture halfway: %s' % seen)
        check(shown[-1] == 1.0, 'the end of the effect does not show the new picture: %s' % seen)
        # The takers' frames are ordered by when each began, a little apart
        # from when the screen was read.
        check(all(v >= max(shown[:n + 1]) - 0.1 for n, v in enumerate(shown)),
              'the new picture does not grow from frame to frame: %s' % seen)

    def embedded():
        """A text document inserted as an object in an OLE Object vek from the palette (Create from File), then opened with a double click: the stand-in application set as the user's association for text documents is given the document."""
        text = 'Minutes of the shipped road\nThe object keeps its own copy.\n'
        doc = os.path.join(r.files, 'minutes.txt')
        with open(doc, 'w') as f:
            f.write(text)
        # The user's application for text documents: a script that writes
        # the file it was given and what the file holds to a marker.
        home = os.path.join(r.work, 'xdg')
        apps = os.path.join(home, 'data', 'applications')
        os.makedirs(apps, exist_ok=True)
        os.makedirs(os.path.join(home, 'config'), exist_ok=True)
        marker = os.path.join(r.files, 'opened.txt')
        script = os.path.join(home, 'stand-in.sh')
        with open(script, 'w') as f:
            f.write('#!/bin/sh\n{ echo "$1"; cat "$1"; } > "%s.new" && mv "%s.new" "%s"\n' % (marker, marker, marker))
        os.chmod(script, 0o755)
        with open(os.path.join(apps, 'zo-stand-in.desktop'), 'w') as f:
            f.write('[Desktop Entry]\nType=Application\nName=Stand-in editor\nExec=%s %%f\nMimeType=text/plain;\n'
                    % script)
        with open(os.path.join(home, 'config', 'mimeapps.list'), 'w') as f:
            f.write('[Default Applications]\ntext/plain=zo-stand-in.desktop\n')
        r.env['XDG_CONFIG_HOME'] = os.path.join(home, 'config')
        r.env['XDG_DATA_HOME'] = os.path.join(home, 'data')
        r.env['XDG_DATA_DIRS'] = os.path.join(home, 'data') + ':/usr/local/share:/usr/share'
        r.restart()
        r.make(shipped_button('OLE Object'), OBJ)
        deselect()
        img = r.shot('object-vek')
        empty = img.crop(*inside(OBJ))
        # A double click on the empty vek: the Insert Object dialog.
        cx, cy = (OBJ[0] + OBJ[2]) // 2, (OBJ[1] + OBJ[3]) // 2
        r.x('xdotool', 'mousemove', str(cx), str(cy), 'click', '--repeat', '2', '--delay', '60', '1')
        d = r.wait_window('^Insert Object$')
        r.focus_dialog(d[0])
        r.shot('insert-object')
        r.x('xdotool', 'key', 'alt+f')       # Create from File
        r.settle(0.3)
        r.x('xdotool', 'key', 'Tab')         # on to the file name field
        r.x('xdotool', 'key', 'ctrl+a')
        r.type(doc.replace('/', '\\'))
        img = r.shot('insert-from-file')
        r.x('xdotool', 'key', 'Return')
        r.wait_gone('^Insert Object$')
        img = poll('the object to show', lambda: (lambda i: i.crop(*inside(OBJ)) != empty and i)(r.shot('inserted')))
        check(not r.dialogs(), 'a box is open after the insertion: %s' % r.dialogs())
        check(img.dark(*inside(OBJ)) > 100, 'the object vek does not show the document\'s text')
        check(not os.path.exists(marker), 'the document was opened before it was asked for')
        # A double click on the object opens it with the user's application.
        time.sleep(0.5)
        r.x('xdotool', 'mousemove', str(cx), str(cy), 'click', '--repeat', '2', '--delay', '60', '1')
        poll('the stand-in application to be given the document', lambda: os.path.exists(marker), timeout=20)
        given, _, shown = open(marker).read().partition('\n')
        check(given.endswith('.txt') and given != doc, 'the application was given %s, not the object\'s own copy' % given)
        check(shown == text, 'the application was given a document holding %r' % shown)
        r.settle()
        r.shot('opened')
        check(not r.dialogs(), 'a box is open after opening the object: %s' % r.dialogs())

    def flow():
        """The screen flow's sample, three screens joined by timer conditions of two seconds, the first condition set to one second in its dialog; operational mode runs the flow: the first screen, after the timer the second in its place, then the last."""
        r.restart()
        r.menu('f', 'w')
        d = r.wait_window('^New vek$')
        r.focus_dialog(d[0])
        # Screen Flow is the seventh in the alphabetical list.
        r.x('xdotool', 'key', *(['Down'] * 6))
        _, _, dx, dy, dw, dh = d
        r.click(dx + 29, dy + 293)   # Target: Sample
        r.shot('new-flow-sample')
        r.x('xdotool', 'key', 'Return')
        r.wait_gone('^New vek$')
        r.settle(1)
        img = r.shot('flow-sample')
        r.x('xdotool', 'mousemove', str(COND[0]), str(COND[1]), 'click', '--repeat', '2', '--delay', '60', '1')
        d = r.wait_window('^Transition Condition$')
        r.focus_dialog(d[0])
        img = r.shot('condition')
        _, _, cx, cy, cw, ch = d
        # The timer's seconds, 2 in the sample, made 1.
        r.click(cx + 370, cy + 275)
        r.x('xdotool', 'key', 'ctrl+a')
        r.type('1')
        r.shot('condition-changed')
        r.x('xdotool', 'key', 'Return')
        r.wait_gone('^Transition Condition$')
        check(not r.dialogs(), 'a box is open after the condition: %s' % r.dialogs())
        # Operational mode runs the flow: each screen's composition shows in
        # turn where the sample placed it; when each was first seen is noted.
        seen = {}
        r.keys('ctrl+m')
        started = time.monotonic()
        while len(seen) < len(SCREENS) and time.monotonic() < started + 20:
            img = r.shot('flow-run')
            now = time.monotonic()
            shown = [n for n, c in enumerate(SCREENS) if share(img, SHOWN, c) > 0.5]
            check(len(shown) <= 1, 'two screens of the flow show at once')
            for n in shown:
                if n not in seen:
                    check(n == len(seen), 'screen %d of the flow shows before screen %d' % (n + 1, len(seen) + 1))
                    seen[n] = now
        check(0 in seen, 'the flow does not show its first screen')
        check(1 in seen, 'the second screen does not show after the timer')
        check(2 in seen, 'the last screen does not show after its timer')
        first, second = seen[1] - seen[0], seen[2] - seen[1]
        # The changed timer of one second, then the sample's two seconds.
        check(0.5 < first < second, 'the screens lasted %.1f s and %.1f s, not one and then two' % (first, second))
        open(os.path.join(r.out, 'flow-times.txt'), 'w').write('%.2f %.2f\n' % (first, second))
        # Back in design mode, the flow shows its screens and conditions again.
        r.keys('ctrl+m')
        r.settle(0.5)

    return [('tiff', tiff), ('effect', effect), ('flow', flow), ('object', embedded)]
