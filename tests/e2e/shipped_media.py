"""The shipped road's media: a multi-page TIFF dropped from outside on a
binary image vek and paged through, and the saved picture revealed by a
transition-effect vek, seen at the effect's start, middle and end.

A module of shipped.py: steps(r, s) gives its steps."""
import os
import subprocess
import threading
import time

import road
from road import Failed, Image, check, poll, run_bytes, shipped_button

# The pages of the TIFF, one colour each.
PAGES = ((255, 0, 0), (0, 255, 0), (0, 0, 255))
# The binary image vek, clear of the palette.
IMG = (400, 300, 640, 480)
# The drag source's window, in a corner no window of the product covers.
SOURCE = (1180, 940)
# The OLE Object vek.
OBJ = (300, 250, 600, 450)
# Where the property window is moved to, clear of the veks.
PROPS = (760, 600)
# The transition-effect vek, of the picture's size, and the effect: wipes in a
# hundred bands from the left, the slowest speed.
FX = (300, 250, 540, 430)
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
        # Saved, it is the picture the effect reveals.
        r.select(IMG[0], IMG[1])
        r.menu('f', 'e')
        r.file_dialog('Save Vek As', os.path.join(r.files, 'picture.vek'), 0)
        check(os.path.getsize(os.path.join(r.files, 'picture.vek')) > 1000, 'no picture.vek written')
        deselect()

    def effect():
        """A transition-effect vek set to reveal the saved picture, saved and opened again: screenshots at the effect's start, middle and end show the old picture, both, and the new."""
        picture = os.path.join(r.files, 'picture.vek')
        check(os.path.exists(picture), 'no saved picture to reveal')
        r.restart()
        r.make(shipped_button('Transition Effect'), FX)
        deselect()
        r.select(FX[0], FX[1])
        p = props('Transition')
        change(p, 0, 'Change Number', str(WIPE))
        # The name in the system's form, as the product's dialogs give names.
        change(p, 1, 'Change String', picture.replace('/', '\\'))
        change(p, 3, 'Change Number', str(SLOWEST))
        deselect()
        # The empty vek as it is drawn: the old picture.
        empty = r.shot('effect-vek')
        old = empty.crop(*inside(FX))
        r.select(FX[0], FX[1])
        saved = os.path.join(r.files, 'effect.vek')
        r.menu('f', 'e')
        r.file_dialog('Save Vek As', saved, 0)
        # A fresh desk: the vek opened plays its effect once it shows. The
        # screen is taken over and over from the moment the name is given.
        r.exit()
        r.start_zo()
        r.menu('f', 'k')
        d = r.wait_window('^Open Vek$')
        r.settle(0.5)
        _, _, x, y, w, h = d
        r.click(x + w // 2, y + h - 51)   # the file name field
        r.x('xdotool', 'key', 'ctrl+a')
        r.type(saved)
        frames = []
        stop = threading.Event()

        def grab():
            while not stop.is_set():
                frames.append(run_bytes('import', '-window', 'root', '-depth', '8', 'ppm:-', timeout=30, env=r.env))

        watcher = threading.Thread(target=grab)
        watcher.start()
        try:
            r.x('xdotool', 'key', 'Return')
            r.wait_gone('^Open Vek$')
            poll('the picture revealed', lambda: len(frames) > 2 and share(Image(ppm=frames[-2]), inside(FX), PAGES[0])
                 > 0.9, timeout=30)
        finally:
            stop.set()
            watcher.join()
        # Each frame: the old picture, the new one, or the new one from the
        # left and the old on the right of the band last wiped.
        x0, y0, fw, fh = inside(FX)
        seen = []
        for n, ppm in enumerate(frames):
            img = Image(ppm=ppm)
            img.save(os.path.join(r.out, 'effect-frame-%02d.png' % n))
            if img.crop(x0, y0, fw, fh) == old:
                seen.append('old')
                continue
            red = [img.at(xx, y0 + fh // 2) == PAGES[0] for xx in range(x0, x0 + fw)]
            left = red.index(False) if False in red else fw
            if left == fw and share(img, (x0, y0, fw, fh), PAGES[0]) == 1.0:
                seen.append('new')
            elif 0 < left < fw and all(red[:left]) and share(img, (x0, y0, left, fh), PAGES[0]) == 1.0 and \
                    img.crop(x0 + left + 4, y0, fw - left - 4, fh) == empty.crop(x0 + left + 4, y0, fw - left - 4, fh):
                seen.append('mixed')
            else:
                seen.append('other')
        open(os.path.join(r.out, 'effect-frames.txt'), 'w').write(' '.join(seen) + '\n')
        check('old' in seen, 'no frame shows the old picture at the start: %s' % seen)
        check('mixed' in seen, 'no frame shows the old and the new picture together: %s' % seen)
        check(seen[-1] == 'new', 'the end of the effect does not show the new picture: %s' % seen)
        first = seen.index('old')
        check(seen.index('mixed') > first and seen.index('new') > seen.index('mixed'),
              'the frames are not in the order old, mixed, new: %s' % seen)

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

    return [('tiff', tiff), ('effect', effect), ('object', embedded)]
