"""The shipped road's scripts and documents: a BASIC vek from the palette
whose script, typed into its property window, shows a desktop notification
through the installation's Desktop.Notifications class on the session bus of
the run's own D-Bus session, and the document generator writing the desk's
veks as HTML (read back by headless Chromium) and RTF (read by unrtf).

The bus is a private dbus-daemon started here; the automation tests' D-Bus
service answers on it for the notification daemon and tells what it was
shown. The bus stays for the rest of the road: the product started after
this step uses it as its session bus."""
import os
import re
import subprocess
import tempfile

import road
from road import Image, check, poll, run, shipped_button

# The BASIC vek drawn beside the palette, and a table drawn inside it that
# feeds the script's dictionary slot.
B = (660, 160, 1010, 510)
T = (680, 300, 990, 490)
# The table's one data column: its first cell, below the column index and
# title rows.
CELL = (T[0] + 255, T[1] + 83)
CELL_AREA = (T[0] + 212, T[1] + 72, 96, 24)
# The labels given to the veks on their property window's Label page.
NAMES = ('Notifier', 'Cells')
# The script: every change of the table's cells shows a notification whose
# body is the table's dictionary as text, and a box titled with the number
# the notification daemon gave it.
PROGRAM = ['slot Dictionary data',
           'Dim n As Object',
           'Dim id As Number',
           'action data()',
           'Set n = CreateObject("Desktop.Notifications")',
           'id = n.Notify("Vekmosaicworks", 0, "", "Table changed", vtoa(data), , , 5000)',
           'MsgBox "The desktop shows notification " & vtoa(id), 0, "Notified " & vtoa(id)',
           'End action']
TYPED = 'Hello'
SERVICE = 'org.vekmosaicworks.ZoTest'


def steps(r, s):
    def start_bus():
        """A private session bus with the test service on it; its address
        goes to the product through the environment it is started with."""
        folder = tempfile.mkdtemp(prefix='bus-', dir=r.work)
        config = os.path.join(folder, 'bus.conf')
        with open(config, 'w') as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    '<busconfig><type>session</type><listen>unix:dir=%s</listen>'
                    '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n' % folder)
        daemon = subprocess.Popen(['dbus-daemon', '--config-file=' + config, '--nofork', '--print-address=1'],
                                  stdout=subprocess.PIPE, stderr=open(os.path.join(r.out, 'dbus.log'), 'a'))
        r.procs.append(daemon)
        address = daemon.stdout.readline().decode().strip()
        check(address, 'the session bus did not start')
        env = dict(r.env)
        env['DBUS_SESSION_BUS_ADDRESS'] = address
        # The service's exit is not what is tested.
        env['ASAN_OPTIONS'] = 'detect_leaks=0'
        service = os.path.join(r.build, 'tests', 'automation', 'zotest-service')
        r.procs.append(subprocess.Popen([service], env=env, stdout=open(os.path.join(r.out, 'service.log'), 'a'),
                                        stderr=subprocess.STDOUT))
        poll('the notification service on the bus', lambda: 'boolean true' in run(
            'dbus-send', '--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.Notifications', env=env, check_rc=False))
        r.env['DBUS_SESSION_BUS_ADDRESS'] = address
        s['bus'] = env

    def shown_notification():
        """What the notification daemon was last shown, as the service tells it."""
        out = run('dbus-send', '--session', '--print-reply', '--dest=' + SERVICE, '/zotest/Thing',
                  'org.freedesktop.DBus.Properties.Get', 'string:org.vekmosaicworks.ZoTest.Thing',
                  'string:LastNotification', env=s['bus'])
        m = re.search(r'string "(.*)"\s*$', out, re.S)
        return m.group(1) if m else ''

    def aside(props):
        """The property window moved below the desk's veks, as a person drags it
        out of the way (it opens over the desk's middle)."""
        r.x('xdotool', 'windowmove', props[0], '20', '540')
        return poll('the property window to move', lambda: next(
            (w for w in r.windows() if w[0] == props[0] and w[2:4] == (20, 540)), None))

    def properties(rect, tab_x):
        """The vek's property window, aside, on a page of its own."""
        shown = r.find(r'Properties')
        if shown:
            aside(shown)
        r.deselect()
        r.select(rect[0], rect[1])
        r.menu('e', 'i')
        props = aside(r.wait_window(r'Properties'))
        r.click(props[2] + tab_x, props[3] + 20)
        return props

    def automation():
        """A BASIC vek from the palette whose script, typed in its property window, notifies through the session bus when a table cell inside it is typed into; the box titled with the notification's number shows, and the service was shown the typed text."""
        start_bus()
        r.restart()
        r.make(shipped_button('BASIC'), B)
        props = properties(B, 271)   # the Slot tab
        check('BASIC' in props[1], 'property window title ' + props[1])
        _, _, px, py, pw, ph = props
        r.click(px + 60, py + 70)    # the program row
        r.click(px + 82, py + 277)   # Change Value...
        single = r.wait_window(r'^Change String$')
        r.focus_dialog(single[0])
        r.keys('alt+m', wid=False)
        multi = r.wait_window(r'^Change Multiline Text$')
        r.focus_dialog(multi[0])
        for line in PROGRAM:
            r.type(line)
            r.keys('Return', wid=False)
        r.shot('script')
        # Tab leaves the text for the OK button.
        r.keys('Tab', 'Return', wid=False)
        r.wait_gone(r'^Change Multiline Text$')
        # No window manager gives the focus back to the first dialog: it is
        # given to it again before Enter, as a person's click there would.
        r.focus_dialog(single[0])
        r.keys('Return', wid=False)
        r.wait_gone(r'^Change String$')
        r.click(px + 390, py + 20)   # Apply
        img = r.shot('applied')
        check(not r.dialogs() or all('Properties' in w[1] for w in r.dialogs()), 'a box is open: %s' % r.dialogs())
        r.make(shipped_button('Table'), T)
        r.answer_connect('d')
        r.settle(0.5)
        img = r.shot('table-connected')
        check(not r.find('^Notified'), 'the script ran before the table was typed into')
        check(img.dark(*CELL_AREA) == 0, 'the new table\'s cell is not empty')
        # A new table takes no typing until its TableEdit slot is set: the
        # second row of its slot list, set true.
        props = properties(T, 271)
        check('Table' in props[1], 'property window title ' + props[1])
        _, _, px, py, pw, ph = props
        r.click(px + 60, py + 70)
        r.keys('Down', wid=False)
        r.keys('alt+c', wid=False)
        d = r.wait_window(r'^Change Boolean$')
        r.focus_dialog(d[0])
        r.keys('alt+t', wid=False)
        r.shot('table-edit-true')
        r.keys('Return', wid=False)
        r.wait_gone(r'^Change Boolean$')
        r.click(px + 390, py + 20)   # Apply
        r.shot('table-editable')
        # A cell of the table in operational mode, typed into.
        r.keys('ctrl+m')
        r.settle(0.5)
        # The first data cell: below the two title rows, right of the title column.
        r.click(*CELL)
        r.type(TYPED)
        # The text shows in the cell's highlight; Enter takes it and moves on
        # to the next column.
        img = r.shot('typing')
        check(img.dark(*CELL_AREA) > 1000 and img.count(*CELL_AREA, lambda p: sum(p) > 300) > 20,
              'the typed cell does not show its text')
        r.keys('Return', wid=False)
        box = r.wait_window(r'^Notified ', timeout=20)
        img = r.shot('notified')
        _, title, bx, by, bw, bh = box
        # Numbers print with three decimals; the daemon's first notification is number 1.
        check(title == 'Notified 1.000', 'the box is titled "%s"' % title)
        # Its message on the line above the OK button.
        check(img.dark(bx + 10, by + 5, bw - 20, 25) > 100, 'the box shows no message')
        seen = shown_notification()
        parts = seen.split('|')
        check(len(parts) == 8 and parts[0] == 'Vekmosaicworks' and parts[3] == 'Table changed' and parts[7] == '5000',
              'the notification service was shown "%s"' % seen)
        check(TYPED in parts[4], 'the notification does not carry the typed cell: "%s"' % seen)
        r.keys('Return', wid=box[0])
        r.wait_gone(r'^Notified ')
        r.keys('ctrl+m')
        r.settle(0.5)
        r.deselect()

    def label(rect, name):
        """The vek's label typed on the Label page of its property window."""
        props = properties(rect, 31)
        r.focus(props[0])
        r.keys('alt+l', wid=False)
        r.x('xdotool', 'key', 'ctrl+a')
        r.type(name)
        r.click(props[2] + 390, props[3] + 20)   # Apply
        return r.shot('label-' + name)

    def seen():
        """The screen as it is now, not kept."""
        return Image(ppm=road.run_bytes('import', '-window', 'root', '-depth', '8', 'ppm:-', timeout=30, env=r.env))

    def generate(path):
        """Tools > Document Generator: the List and Detail styles ticked where
        they are not, the output file typed into its field, Enter."""
        r.deselect()
        r.menu('t', 'd')
        d = r.wait_window(r'^Document Generator$')
        r.focus_dialog(d[0])
        _, _, x, y, w, h = d
        r.shot('generator')

        def ticked(top):
            return lambda: seen().dark(x + 34, y + top + 2, 10, 10) > 6

        for key, top, name in (('alt+l', 168, 'List'), ('alt+d', 194, 'Detail')):
            if not ticked(top)():
                r.keys(key, wid=False)
                poll('the %s style to be ticked' % name, ticked(top), every=0.2)
        # The output field, by its label's mnemonic.
        field = (x + 104, y + 12, 280, 18)
        before = seen().crop(*field)
        r.keys('alt+u', wid=False)
        r.x('xdotool', 'key', 'ctrl+a')
        r.type(path)
        poll('the output name in its field', lambda: (lambda img: img.crop(*field) != before and img.dark(*field) > 150)(
            seen()), every=0.2)
        r.shot('generator-filled')
        r.x('xdotool', 'key', 'Return')
        r.wait_gone(r'^Document Generator$', timeout=30)
        check(not r.dialogs() or all('Properties' in b[1] for b in r.dialogs()), 'a box is open: %s' % r.dialogs())
        poll('the document ' + os.path.basename(path), lambda: os.path.exists(path) and os.path.getsize(path) > 100)

    def chromium(*args):
        profile = tempfile.mkdtemp(prefix='chromium-', dir=r.work)
        root = ['--no-sandbox'] if os.geteuid() == 0 else []
        return run('chromium', '--headless', *root, '--disable-gpu', '--no-first-run',
                   '--disable-background-networking', '--disable-component-update', '--disable-sync',
                   '--user-data-dir=' + profile, *args, timeout=90)

    def document():
        """The document generator from the Tools menu writes the desk's veks, named in their property windows, as HTML that headless Chromium renders and as RTF that unrtf reads."""
        # The desk is the one the automation step built: the BASIC vek and its table.
        label(B, NAMES[0])
        label(T, NAMES[1])
        html = os.path.join(r.files, 'desk.htm')
        generate(html)
        url = 'file://' + html
        dom = chromium('--dump-dom', url)
        open(os.path.join(r.out, 'desk-dom.html'), 'w').write(dom)
        # Each vek by its label and the name of its class, in the list and in its own entry.
        for name, kind in zip(NAMES, ('BASIC', 'Table')):
            check(re.search(r'^\s*%s\s+\(' % name, dom, re.M), 'the HTML list does not show the vek "%s"' % name)
            check(re.search(r'Label\s+:%s\(%s\)' % (name, kind), dom), 'the HTML does not describe the vek "%s"' % name)
        page = os.path.join(r.out, 'desk-htm.png')
        chromium('--screenshot=' + page, '--window-size=900,400', '--hide-scrollbars', url)
        img = Image(page)
        check(img.dark(0, 0, img.w, img.h) > 1500, 'Chromium shows the HTML document nearly blank')
        rtf = os.path.join(r.files, 'desk.rtf')
        generate(rtf)
        check(open(rtf, 'rb').read(5) == b'{\\rtf', 'the RTF document does not start as RTF')
        text = run('unrtf', '--text', rtf, timeout=30)
        open(os.path.join(r.out, 'desk-rtf.txt'), 'w').write(text)
        for name, kind in zip(NAMES, ('BASIC', 'Table')):
            # The reader gives runs of spaces as one.
            check(re.search(r'^\s*%s\s+\(' % name, text, re.M), 'the RTF list does not show the vek "%s"' % name)
            check(re.search(r'Label\s+:%s\(%s\)' % (name, kind), text), 'the RTF does not describe the vek "%s"' % name)

    return [('automation', automation), ('document', document)]
