#!/usr/bin/env python3
"""The road of a user with only what a release installation ships.

Beside road.py, which adds the tests' number veks to the palette, this road
starts the installation as built, without any class of the tests' plug-ins,
on an Xvfb of its own, and drives it with real X input (xdotool): the ten
buttons of the palette, the help, a vek's sample from the installation, a
cell typed into in operational mode, a procedure vek with its script and a
chart drawn inside it and connected through the Connect dialog, the
composition saved in both formats and as a snapshot and opened again after
an exit, printed as PostScript and PDF, and the desktop in Japanese. What is
checked is what a person sees (screenshots, window titles in the X tree) and
gets (the files written, the rendered pages). Every step leaves screenshots
in the output folder; a failing step is named and keeps its screenshot and
the program's log.

    shipped.py --build <build tree> [--out <folder>] [--only <count>] [--steps <names>]
"""
import argparse
import importlib
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road  # noqa: E402  the X server, the input and the screenshots
from road import Failed, Image, check, check_glyphs, poll, run, shipped_button  # noqa: E402

BLUE = (0, 0, 255)
GREY = (192, 192, 192)
# The palette's ten buttons, in the order of the shipped name table.
BUTTONS = 10
# The table vek's sample: a procedure vek with a caption, a table and a
# chart of two series, made at 20,20 of the desk (whose client area starts
# below the toolbar, 58 pixels down).
S = (20, 78, 640, 498)
CAPTION = (36, 88, 616, 112)
TABLE = (36, 122, 616, 252)
CHART = (36, 262, 616, 482)
# A cell of the sample's table: North in January.
CELL = (295, 205)
# A procedure vek drawn beside the sample, and a chart drawn inside it.
P = (660, 160, 1010, 510)
P_CHART = (680, 240, 990, 490)
PROGRAM = 'slot Dictionary data;'
# Roads of their own, run between the prints and the Japanese desktop: each
# module gives steps(r, s), a list of (name, function); its first step starts
# on a desk of its own with r.restart(), and its last leaves the product
# running.
MORE = ['shipped_apps', 'shipped_media', 'shipped_scripts']


class Shipped(road.Road):
    def install(self):
        """The installation as built, with nothing added."""
        built = os.path.join(self.build, 'zo-home')
        self.program = os.path.join(built, 'zo')
        self.home = os.path.join(self.work, 'zo-home')
        shutil.copytree(built, self.home, ignore=shutil.ignore_patterns('zo'))
        self.store = os.path.join(self.work, 'store')
        os.makedirs(self.store)
        self.files = os.path.join(self.out, 'files')
        os.makedirs(self.files)
        self.installed = tree(self.home)

    def help_window(self, title):
        """The help window with the title, moved aside off the desk as a person would."""
        h = self.wait_window('^' + re.escape(title) + '$')
        img = self.shot('help')
        _, _, x, y, w, hh = h
        check(img.dark(x, y, w, hh) > 2000, 'the help window "%s" shows no text' % title)
        self.x('xdotool', 'windowmove', h[0], '1030', '600')
        self.settle()
        return h, img

    def select_root(self, rect):
        """Selects the vek with a click on its left edge; its top corner lies under the
        palette, so the selection marks are looked for at its lower left corner."""
        x0, y0, x1, y1 = rect
        for dx in range(3):
            self.click(x0 + dx, y0 + 40, apart=True)
            img = self.shot('select')
            if img.dark(x0, y1 - 8, 8, 8) >= 20:
                return
        raise Failed('the vek at %d,%d does not show as selected' % (x0, y0))

    def file_dialog(self, title, path, type_index=None):
        """The file dialog, with the file type chosen first where asked (the one
        shown at first is that of the file the composition came from); the name
        is typed into its field after a click on it, once the dialog has settled."""
        d = self.wait_window('^' + re.escape(title) + '$')
        # Keys typed before the dialog has the focus go astray.
        self.focus_dialog(d[0])
        _, _, x, y, w, h = d
        if type_index is not None:
            self.click(x + w // 2, y + h - 24)
            self.x('xdotool', 'key', 'Home', *(['Down'] * type_index), 'Return')
            self.settle(0.3)
        # The file name field, above the type.
        self.click(x + w // 2, y + h - 51)
        self.x('xdotool', 'key', 'ctrl+a')
        self.type(path)
        self.x('xdotool', 'key', 'Return')
        self.wait_gone('^' + re.escape(title) + '$')
        self.settle()

    def restart(self):
        """A fresh desk on the same user store: the running product is left with
        File > Exit, answering the question, and started again."""
        if self.zo is not None and self.zo.poll() is None:
            self.exit()
        self.start_zo()

    def exit(self):
        self.menu('f', 'x')
        box = self.wait_window(r'^Vekmosaicworks$')
        self.shot('exit-question')
        self.quit(box)
        check(self.zo.returncode == 0, 'the program ended with %s' % self.zo.returncode)



def tree(top):
    """Every entry under the folder with its kind, size, inode and change time:
    what any write to it changes."""
    entries = {}
    for dirpath, dirnames, filenames in os.walk(top):
        for name in dirnames + filenames:
            path = os.path.join(dirpath, name)
            st = os.lstat(path)
            entries[os.path.relpath(path, top)] = (st.st_mode, st.st_size, st.st_ino, st.st_mtime_ns)
    st = os.lstat(top)
    entries['.'] = (st.st_mode, st.st_size, st.st_ino, st.st_mtime_ns)
    return entries


def crop(img, r):
    return img.crop(r[0], r[1], r[2] - r[0], r[3] - r[1])


def blue(img, r):
    return img.count(r[0], r[1], r[2] - r[0], r[3] - r[1], lambda p: p == BLUE)


def colour(img, r):
    """Pixels of the series colours: neither grey nor white nor black."""
    return img.count(r[0], r[1], r[2] - r[0], r[3] - r[1], lambda p: max(p) - min(p) > 100)


def steps(r):
    s = {}

    def start():
        """A fresh user store: main window, menus, toolbar, the palette's ten buttons, no box; the help, a vek's manual, its sample and the context help."""
        r.start_zo()
        check(r.desk[1].endswith(' - Vekmosaicworks'), 'desktop title ' + r.desk[1])
        r.settle(1)
        img = r.shot()
        check(not r.dialogs(), 'a box is open: %s' % r.dialogs())
        check(img.dark(0, 0, 300, 18) > 50, 'the menu bar shows no text')
        check(img.dark(0, 20, 500, 34) > 50, 'the toolbar shows no buttons')
        n = len(r.palette())
        check(n == BUTTONS, 'the palette shows %d buttons, not %d' % (n, BUTTONS))
        # The desk is the grey of every new desktop, and bare.
        desk = img.at(700, 400)
        check(desk == GREY, 'the desk is %s, not the grey of a new desktop' % (desk,))
        check(img.count(260, 140, 640, 460, lambda p: p != desk) == 0, 'the desk is not empty')
        s['english_bar'] = img.crop(0, 0, 300, 18)
        # Help Topics (F1): the product's help on its contents.
        r.keys('F1')
        r.help_window('Vekmosaicworks Help')
        # Help > Vek Manual...: the table's manual.
        r.menu('h', 'm')
        d = r.wait_window('^Vek manual$')
        r.shot('vek-manual')
        r.focus_dialog(d[0])
        # The list is in alphabetical order; the table is the eighth.
        r.x('xdotool', 'key', *(['Down'] * 7), 'Return')
        r.wait_gone('^Vek manual$')
        r.help_window('The Table vek')
        # File > New Vek... with the Sample choice: the table's sample.
        r.menu('f', 'w')
        d = r.wait_window('^New vek$')
        r.focus_dialog(d[0])
        r.x('xdotool', 'key', *(['Down'] * 7))
        _, _, dx, dy, dw, dh = d
        r.click(dx + 29, dy + 293)   # Target: Sample
        img = r.shot('new-vek-sample')
        check(img.dark(dx + 20, dy + 285, 60, 16) > 20, 'the Sample choice is not shown')
        r.x('xdotool', 'key', 'Return')
        r.wait_gone('^New vek$')
        r.settle(1)
        img = r.shot('sample')
        check(not r.dialogs(), 'a box is open: %s' % r.dialogs())
        check(img.dark(*road.text_area(CAPTION)) > 200, 'the sample shows no caption')
        check(img.dark(*road.text_area(TABLE)) > 1500, 'the sample\'s table shows no cells')
        check(blue(img, CHART) > 150, 'the sample\'s chart draws no blue series')
        s['sample'] = crop(img, S)
        # Shift+F1 and a click on the bare desk beside the sample: the help's
        # topic on the desktop.
        r.keys('shift+F1')
        r.click(700, 400, apart=True)
        r.help_window('Vekmosaicworks Help')
        img = r.shot('context-help')
        check(crop(img, S) == s['sample'], 'the click of the help mode changed the sample')

    def build():
        """Type into the sample's table in operational mode: the chart follows; a procedure vek from the palette with a script entered in its property window, and a chart drawn inside it that asks for its connection."""
        img = r.shot('design')
        chart, table = crop(img, CHART), crop(img, TABLE)
        r.keys('ctrl+m')
        r.settle(0.5)
        r.click(*CELL)
        r.type('40')
        r.keys('Return', wid=False)
        r.settle(0.5)
        img = r.shot('typed')
        check(crop(img, TABLE) != table, 'the typed cell does not show')
        check(crop(img, CHART) != chart, 'the chart does not follow the typed cell')
        check(blue(img, CHART) > 150, 'the chart draws no blue series after the typing')
        r.keys('ctrl+m')
        r.settle(0.5)
        # The procedure vek and its script.
        r.make(road.PROCEDURE, P)
        r.deselect()
        r.select(P[0], P[1])
        r.menu('e', 'i')
        props = r.wait_window(r'Properties')
        check('Procedure' in props[1], 'property window title ' + props[1])
        _, _, px, py, pw, ph = props
        r.click(px + 271, py + 20)   # the Slot tab
        r.click(px + 60, py + 70)    # the program row
        r.click(px + 82, py + 277)   # Change Value...
        r.wait_window(r'^Change String$')
        r.type(PROGRAM)
        r.x('xdotool', 'key', 'Return')
        r.wait_gone(r'^Change String$')
        r.click(px + 390, py + 20)   # Apply
        r.shot('script')
        r.x('xdotool', 'windowmove', props[0], '1030', '420')
        r.settle()
        # A chart drawn inside asks which of the procedure's slots feeds it.
        # A new chart draws figures of its own; connected to the slot, which
        # holds nothing yet, it draws no series.
        r.make(shipped_button('Chart'), P_CHART)
        img = r.shot('chart-drawn')
        check(colour(img, P_CHART) > 150, 'the new chart draws no series')
        r.answer_connect('d')
        img = r.shot('chart-connected')
        check(not r.dialogs(), 'a box is open: %s' % r.dialogs())
        x0, y0, x1, y1 = P_CHART
        check(img.not_white(x0 + 2, y0 + 2, x1 - x0 - 4, y1 - y0 - 4) > 0.9 * (x1 - x0 - 4) * (y1 - y0 - 4),
              'no chart drawn inside the procedure vek')
        check(colour(img, P_CHART) == 0, 'the chart connected to the empty slot still draws series')
        r.deselect()

    def save_exit_open():
        """Save the composition as .vek and .pcf and the desktop as a snapshot, exit answering the question, start again and open each: the same pixels."""
        vek = os.path.join(r.files, 'sample.vek')
        pcf = os.path.join(r.files, 'sample.pcf')
        snp = os.path.join(r.files, 'desk.snp')
        r.select_root(S)
        r.menu('f', 'e')
        r.file_dialog('Save Vek As', vek, 0)
        r.menu('f', 'e')
        r.file_dialog('Save Vek As', pcf, 1)
        check(os.path.getsize(vek) > 100, 'no .vek written')
        text = open(pcf, 'rb').read()
        check(text.startswith(b'"Vekmosaicworks CommonFormat'), 'the .pcf is not in the text format')
        for what in (b'ZoTableVek', b'ZoMChartVek', b'Type into the table'):
            check(what in text, 'the .pcf does not hold %s' % what.decode())
        r.deselect()
        r.menu('f', 'a')
        r.file_dialog('Save Desktop', snp)
        check(os.path.exists(snp), 'no snapshot written')
        saved = r.shot('saved')
        s['saved'] = crop(saved, S)
        s['saved_img'] = saved
        r.exit()
        for path, label, menu in ((vek, 'vek', 'k'), (pcf, 'pcf', 'k'), (snp, 'snapshot', 'o')):
            r.start_zo()
            r.menu('f', menu)
            r.file_dialog('Open Desktop' if menu == 'o' else 'Open Vek', path)
            r.settle(1)
            img = r.shot('opened-' + label)
            check(not r.dialogs(), 'a box is open after opening the %s: %s' % (label, r.dialogs()))
            check(crop(img, S) == s['saved'], 'the opened %s does not look as the saved composition' % label)
            if label != 'snapshot':
                r.exit()

    def print_pages():
        """Print the composition as PostScript and as PDF: the pages show the caption, the table and the chart."""
        ps = os.path.join(r.files, 'sample.ps')
        pdf = os.path.join(r.files, 'sample.pdf')
        for path, kind in ((ps, 'ps'), (pdf, 'pdf')):
            r.select_root(S)
            r.menu('f', 'p')
            d = r.wait_window(r'^Print$')
            r.shot('print-' + kind)
            r.focus(d[0])
            # Output, then the printer (the PDF file printer is the first), then the file.
            if kind == 'ps':
                r.x('xdotool', 'key', 'Home', 'Down', 'Tab', 'Tab', 'ctrl+a')
            else:
                r.x('xdotool', 'key', 'Home', 'Tab', 'Home', 'Tab', 'ctrl+a')
            r.type(path)
            r.x('xdotool', 'key', 'Return')
            r.wait_gone(r'^Print$')
            if kind == 'ps':
                box = r.wait_window(r'^Vekmosaicworks$', timeout=30)
                r.shot('printed-' + kind)
                r.keys('Return', wid=box[0])
                r.wait_gone(r'^Vekmosaicworks$')
            poll('the %s file' % kind, lambda: os.path.exists(path) and os.path.getsize(path) > 100 and (
                kind == 'ps' or open(path, 'rb').read().rstrip().endswith(b'%%EOF')), timeout=30)
            check(not r.dialogs(), 'a box is open after printing: %s' % r.dialogs())
        text = run('pdftotext', '-layout', pdf, '-', timeout=60)
        open(os.path.join(r.out, 'page-pdf.txt'), 'w').write(text)
        # The table's cells and the chart's scale.
        for word in ('North', 'South', 'Jan', 'Type into the table', '40.0', '32.0'):
            check(word in text, 'the PDF page does not show "%s"' % word)
        page = os.path.join(r.out, 'page-ps.png')
        run('gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=png16m', '-r50', '-sOutputFile=' + page, ps,
            timeout=60)
        run('pdftoppm', '-png', '-r', '50', '-singlefile', pdf, os.path.join(r.out, 'page-pdf'), timeout=60)
        for kind in ('ps', 'pdf'):
            img = Image(os.path.join(r.out, 'page-%s.png' % kind))
            ink = [(x, y) for y in range(img.h) for x in range(img.w) if sum(img.at(x, y)) < 600]
            check(len(ink) > 1000, 'the %s page is nearly blank' % kind)
            xs, ys = [p[0] for p in ink], [p[1] for p in ink]
            check(max(xs) - min(xs) > img.w // 3 and max(ys) - min(ys) > img.h // 5,
                  'the %s page does not show the veks' % kind)
            # The chart fills the lower half of the composition with its
            # scale and series, not an empty frame (whose lines lie outside).
            x0, x1, y1 = min(xs) + 20, max(xs) - 20, max(ys) - 12
            y0 = min(ys) + (max(ys) - min(ys)) * 11 // 20
            drawn = sum(1 for x, y in ink if x0 <= x <= x1 and y0 <= y <= y1)
            check(drawn > 400, 'the %s page shows the chart empty (%d dots)' % (kind, drawn))

    def japanese():
        """In Japanese: the menus, the help page and a notice show glyphs, not boxes."""
        r.exit()
        r.start_zo('jpn')
        img = r.shot('japanese')
        check(img.crop(0, 0, 300, 18) != s['english_bar'], 'the menu bar is not in Japanese')
        check_glyphs(img, 0, 0, 400, 20, 'the menu bar')
        for key, name in (('f', 'File'), ('e', 'Edit'), ('v', 'View'), ('r', 'Relation'), ('t', 'Tools'),
                          ('h', 'Help')):
            r.keys('alt+' + key)
            menu = poll('the %s menu' % name, lambda: r.popups())
            img = r.shot('japanese-menu-' + name)
            mx, my, mw, mh = menu[0][2:]
            # Items that cannot be chosen now are drawn in grey; the menu's
            # grey frame and the column of check boxes are left out.
            check_glyphs(img, mx + 24, my + 3, mw - 27, min(mh, 120) - 6, "the %s menu" % name, limit=680)
            r.keys('Escape', wid=False)
            poll('the menu to close', lambda: not r.popups())
        r.keys('F1')
        h = r.wait_window('^Vekmosaicworks ヘルプ$')
        img = r.shot('japanese-help')
        _, _, hx, hy, hw, hh = h
        check_glyphs(img, hx + 4, hy + 4, hw - 30, 60, 'the help page')
        r.x('xdotool', 'windowmove', h[0], '1030', '600')
        r.settle()
        # The saved composition again, through the file dialog in Japanese;
        # then the exit question, from the message catalogue.
        r.keys('alt+f')
        poll('the File menu', lambda: r.popups())
        r.x('xdotool', 'key', 'k')
        d = poll('the file dialog', lambda: r.dialogs())[0]
        r.file_dialog(re.escape(d[1]) and d[1], os.path.join(r.files, 'sample.vek'))
        img = r.shot('japanese-opened')
        # Its texts are drawn in the Japanese system font; the series are as saved.
        check(blue(img, CHART) == blue(s['saved_img'], CHART), 'the chart opened in Japanese does not draw its series')
        check(img.dark(*road.text_area(TABLE)) > 1500, 'the table opened in Japanese shows no cells')
        r.menu('f', 'x')
        box = r.wait_window(r'^Vekmosaicworks$')
        img = r.shot('japanese-notice')
        _, _, bx, by, bw, bh = box
        check_glyphs(img, bx + 40, by + 5, bw - 50, bh - 50, 'the exit question')
        r.quit(box)

    def installation():
        """The installation the road ran on is as it was installed: the product made, changed and removed nothing in it."""
        now = tree(r.home)
        changed = sorted(k for k in set(now) | set(r.installed) if now.get(k) != r.installed.get(k))
        check(not changed, 'the product wrote into its installation: %s' % ', '.join(changed[:10]))

    more = []
    for name in MORE:
        more += importlib.import_module(name).steps(r, s)
    return ([('start', start), ('build', build), ('save-exit-open', save_exit_open), ('print', print_pages)]
            + more + [('japanese', japanese), ('installation', installation)])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--build', required=True)
    ap.add_argument('--out')
    ap.add_argument('--only', type=int, default=0, help='stop after this many steps')
    ap.add_argument('--steps', help='run only these steps, named and comma-separated, in road order')
    a = ap.parse_args()
    out = os.path.abspath(a.out or os.path.join(a.build, 'tests', 'shipped'))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    r = Shipped(os.path.abspath(a.build), out)
    return road.run_steps(r, steps, 'shipped', out, a.only, a.steps.split(',') if a.steps else None)


if __name__ == '__main__':
    sys.exit(main())
