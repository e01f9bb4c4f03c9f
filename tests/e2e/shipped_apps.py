"""A small application built from the palette, and the authoring tools on it.

Steps of the shipped road (shipped.py), on a desk of their own: a procedure
vek holds a table, a chart, a line edit and a slider control; the controls,
the table and the chart are joined to the script's slots through the Connect
dialog, and the script writes what the controls give into cells of the
table, with their total in a cell of its own. Typing and dragging in
operational mode changes the cells, the chart and the total on the screen;
the composition comes back from its .vek after an exit. Then the inspector
changes a vek's geometry and searches a vek by its name, and the connection
editor disconnects the table.
"""
import os

import road
from road import check, poll, shipped_button

BLUE = (0, 0, 255)
# The procedure vek and the veks drawn inside it (x0, y0, x1, y1).
P = (20, 80, 880, 690)
TABLE = (40, 100, 860, 260)
CHART = (40, 280, 560, 670)
EDIT = (600, 300, 860, 332)
SLIDER = (600, 380, 860, 420)
# A free spot of the desk, right of the procedure vek and below the palette.
FREE = (960, 400)
# The property window is put below the veks, clear of the desk; the
# inspector and the connection editor beside and below them.
PROPS = (847, 723)
INSPECTOR = (900, 510)
EDITOR = (800, 725)
# Cells of the table's first data row (x0, y0, x1, y1): the grid starts 8
# pixels inside the vek; a key column and a title column of 100 pixels come
# before the data, two title rows of 30 pixels above it.
ROW = (168, 198)
CELLS = {name: (48 + 100 * i, ROW[0], 148 + 100 * i, ROW[1])
         for i, name in enumerate(('key', 'title', 'Edit', 'Slider', 'Typed', 'Total'))}
# The script: what the line edit and the slider send is written into the
# cells Edit and Slider of the row Values, the number typed into its cell
# Typed is kept, and the total of the three goes into the cell Total. The
# table and the chart show the slot data.
PROGRAM = ('slot Dictionary data; slot String name; slot Number level; '
           'Number typed() { Dictionary row; '
           'if (getType(data, "Values") != _T_DICTIONARY) return 0; '
           'row = getDictionary(data, "Values"); '
           'if (getType(row, "Typed") == _T_STRING) return atof(getString(row, "Typed")); '
           'if (getType(row, "Typed") == _T_NUMBER) return getNumber(row, "Typed"); '
           'return 0; } '
           'Void fill(Number t) { Dictionary d, row; '
           'put(row, "Edit", atof(name)); put(row, "Slider", level); put(row, "Typed", t); '
           'put(row, "Total", atof(name) + level + t); put(d, "Values", row); data = d; } '
           'action name() { fill(typed()); } action level() { fill(typed()); } action data() { fill(typed()); }')


def area(r):
    """The inside of a rectangle, clear of its frame."""
    x0, y0, x1, y1 = r
    return (x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6)


def cell(img, name):
    return img.crop(*area(CELLS[name]))


def ink(img, name):
    """The pixels of a cell's glyphs, from its top left: darker than mid-grey, or
    lighter on the dark of the table's current cell (the same glyphs give the
    same pixels either way)."""
    x0, y0, x1, y1 = CELLS[name]
    current = sum(img.at(x0 + 2, y0 + 2)) < 150
    return {(x - x0, y - y0) for y in range(y0 + 3, y1 - 3) for x in range(x0 + 3, x1 - 3)
            if (sum(img.at(x, y)) > 384) == current}


def other(a, b, name):
    """Whether the cell shows other glyphs in the two screenshots (one digit
    for another changes some 30 pixels)."""
    return len(ink(a, name) ^ ink(b, name)) > 10


def blue(img, r):
    return img.count(*area(r), lambda p: p == BLUE)


def steps(r, s):
    palette = []

    def make(index, rect):
        """A vek of the palette's button drawn as a rectangle; the palette stays
        where it was found at the step's start."""
        if not palette:
            palette.extend(r.palette())
        r.click(*palette[index])
        r.drag(*rect)

    def operational_mode():
        """Ctrl+M switches the mode; the menu bar shows it (View, Relation and
        Help are greyed in operational mode)."""
        bar = r.shot('mode').crop(0, 0, 300, 18)
        r.keys('ctrl+m')
        poll('the mode to switch', lambda: r.shot('mode').crop(0, 0, 300, 18) != bar, timeout=5)

    def free_click():
        r.click(*FREE, apart=True)

    def properties():
        """Edit > Vek Properties for the selected vek, put below the veks, on its Slot page."""
        r.menu('e', 'i')
        w = r.wait_window(r'Properties')
        r.x('xdotool', 'windowmove', w[0], str(PROPS[0]), str(PROPS[1]))
        poll('the property window to move', lambda: (r.find(r'Properties') or w)[2:4] == PROPS)
        px, py = PROPS
        r.click(px + 271, py + 20)   # the Slot tab
        return w

    def shows(vek):
        """The property window, open, follows the selection: its title names the vek."""
        poll('the property window to show the %s vek' % vek, lambda: vek in (r.find(r'Properties') or ('', ''))[1])

    def slot_row(name):
        """Chooses the slot's row of the list by typing its name."""
        px, py = PROPS
        r.click(px + 60, py + 70)    # the first row
        r.type(name)

    def change_string(name, text):
        px, py = PROPS
        slot_row(name)
        r.click(px + 82, py + 277)   # Change Value...
        d = r.wait_window(r'^Change String$')
        r.focus_dialog(d[0])
        r.x('xdotool', 'key', 'ctrl+a')
        # The script is long: typed with a shorter pause between the keys.
        r.x('xdotool', 'type', '--delay', '3', text, timeout=60)
        r.settle(0.2)
        r.x('xdotool', 'key', 'Return')
        r.wait_gone(r'^Change String$')

    def apply():
        px, py = PROPS
        r.click(px + 390, py + 20)
        r.settle(0.3)

    def control(rect, caption, output, slot):
        """A control vek drawn inside the procedure vek: not connected while it is
        empty, the class inserted through its InsertOCX slot, the property made its
        output slot, then joined to the script's slot by Relation > Connect."""
        make(shipped_button('ActiveX Control'), rect)
        d = r.wait_window(r'^Connect$')
        r.shot('connect-empty-control')
        r.keys('alt+n', wid=d[0])
        r.wait_gone(r'^Connect$')
        free_click()
        r.select(rect[0], rect[1])
        shows('ActiveX Control')
        empty = r.shot('control-empty')
        listed = empty.crop(*area(rect))
        change_string('InsertOCX', caption)
        apply()
        img = r.shot('control-' + caption)
        check(img.crop(*area(rect)) != listed, 'the control vek still lists the classes after inserting %s' % caption)
        slot_row(output)
        px, py = PROPS
        r.click(px + 216, py + 277)   # Output Slot
        apply()
        r.menu('r', 'c')
        d = r.wait_window(r'^Connect$')
        r.answer_connect(slot[0])
        check(not r.dialogs(), 'a box is open after connecting %s: %s' % (caption, r.dialogs()))

    def application():
        """A procedure vek with a table, a chart, a line edit and a slider joined to its script through the Connect dialog; typing, dragging and a typed cell change the cells, the chart and the script's total."""
        r.restart()
        r.settle(0.5)
        make(road.PROCEDURE, P)
        free_click()
        r.select(P[0], P[1])
        props = properties()
        check('Procedure' in props[1], 'property window title ' + props[1])
        change_string('program', PROGRAM)
        apply()
        img = r.shot('program')
        px, py = PROPS
        # The script's three slots listed below the procedure vek's own three rows.
        check(img.dark(px + 12, py + 100, 150, 60) > 100, 'the script has no slots: it does not compile')
        # The table and the chart show the script's slot data.
        make(shipped_button('Table'), TABLE)
        r.answer_connect('d')
        make(shipped_button('Chart'), CHART)
        r.answer_connect('d')
        # The table takes typing: its TableEdit switch.
        free_click()
        r.select(TABLE[0], TABLE[1])
        shows('Table')
        slot_row('TableEdit')
        r.click(px + 82, py + 277)
        d = r.wait_window(r'^Change Boolean$')
        r.focus_dialog(d[0])
        r.x('xdotool', 'key', 'alt+t')
        _, _, dx, dy, dw, dh = d
        # The dot of the chosen button.
        poll('true to be chosen', lambda: r.shot('true').dark(dx + 26, dy + 45, 9, 9) > 5, timeout=5)
        r.x('xdotool', 'key', 'Return')
        r.wait_gone(r'^Change Boolean$')
        apply()
        control(EDIT, 'Line Edit', 'Text', 'name')
        control(SLIDER, 'Slider', 'Value', 'level')
        free_click()
        design = r.shot('built')
        check(blue(design, CHART) == 0, 'the chart draws a series before any value')
        # Operational mode: the controls are live.
        operational_mode()
        r.click(EDIT[0] + 100, (EDIT[1] + EDIT[3]) // 2)
        r.type('12')
        img = poll('the typed text to reach the table',
                   lambda: (lambda i: cell(i, 'Edit') != cell(design, 'Edit') and i)(r.shot('edit-typed')))
        check(img.crop(*area(EDIT)) != design.crop(*area(EDIT)), 'the line edit does not show the typed text')
        check(blue(img, CHART) > 100, 'the chart draws no series of the values')
        check(cell(img, 'Slider') != cell(design, 'Slider'), 'the cell Slider shows no value')
        # The table's current cell, drawn dark, moves to the cell Typed at a
        # click; slider and typed cell hold 0, so the total shows the 12 of
        # the cell Edit, to the pixel.
        r.click(*centre(CELLS['Typed']))
        img = r.shot('total')
        check(cell(img, 'Total') == cell(img, 'Edit'), 'the script\'s total does not show 12')
        typed = img
        r.type('5')
        r.keys('Return', wid=False)
        img = poll('the typed cell to reach the script',
                   lambda: (lambda i: other(i, typed, 'Total') and i)(r.shot('cell-typed')))
        check(other(img, typed, 'Typed'), 'the typed cell does not show the 5')
        check(cell(img, 'Edit') == cell(typed, 'Edit'), 'the cell Edit changed with the typing')
        check(img.crop(*area(CHART)) != typed.crop(*area(CHART)), 'the chart does not follow the typed cell')
        typed = img
        # The slider's handle, at its left end, dragged with the mouse.
        y = (SLIDER[1] + SLIDER[3]) // 2
        r.drag(SLIDER[0] + 8, y, SLIDER[0] + 160, y)
        img = poll('the slider to reach the table',
                   lambda: (lambda i: cell(i, 'Slider') != cell(typed, 'Slider') and i)(r.shot('slider-dragged')))
        check(img.crop(*area(SLIDER)) != typed.crop(*area(SLIDER)), 'the slider does not show the drag')
        check(cell(img, 'Edit') == cell(typed, 'Edit'), 'the cell Edit changed with the slider')
        check(other(img, typed, 'Total'), 'the script\'s total does not follow the slider')
        check(img.crop(*area(CHART)) != typed.crop(*area(CHART)), 'the chart does not follow the slider')
        operational_mode()
        # Saved as .vek, the product left and started again, the file opened.
        vek = os.path.join(r.files, 'app.vek')
        r.select_root(P)
        r.menu('f', 'e')
        r.file_dialog('Save Vek As', vek, 0)
        check(os.path.getsize(vek) > 100, 'no .vek written')
        free_click()
        saved = r.shot('app-saved')
        r.exit()
        r.start_zo()
        r.menu('f', 'k')
        r.file_dialog('Open Vek', vek)
        free_click()
        img = r.shot('app-opened')
        check(not r.dialogs(), 'a box is open after opening the .vek: %s' % r.dialogs())
        for name, rect in (('table', TABLE), ('chart', CHART), ('line edit', EDIT), ('slider', SLIDER)):
            check(img.crop(*area(rect)) == saved.crop(*area(rect)), 'the opened %s does not look as saved' % name)
        check(img.crop(*area(P)) == saved.crop(*area(P)), 'the opened composition does not look as saved')
        # The connections and the script: a typed cell and the line edit
        # change the total again.
        operational_mode()
        r.click(*centre(CELLS['Typed']))
        r.type('30')
        r.keys('Return', wid=False)
        img = poll('the script of the opened composition to run',
                   lambda: (lambda i: other(i, saved, 'Total') and i)(r.shot('app-runs')))
        check(cell(img, 'Edit') == cell(saved, 'Edit'), 'the cell Edit changed with the typing')
        again = img
        r.click(EDIT[0] + 100, (EDIT[1] + EDIT[3]) // 2)
        r.x('xdotool', 'key', 'End')
        r.type('4')
        img = poll('the opened line edit to reach the table',
                   lambda: (lambda i: cell(i, 'Edit') != cell(again, 'Edit') and i)(r.shot('app-edit-runs')))
        check(other(img, again, 'Total'), 'the total does not follow the opened line edit')
        operational_mode()

    def tools():
        """The inspector on the desktop: the chart made lower through its Geometry dialog and found by its name; the connection editor on the table disconnects it from the script, and the table no longer follows the line edit."""
        free_click()
        before = r.shot('tools')
        r.menu('t', 'i')
        insp = r.wait_window(r'^Desktop - Inspector$')
        r.x('xdotool', 'windowmove', insp[0], str(INSPECTOR[0]), str(INSPECTOR[1]))
        poll('the inspector to move', lambda: (r.find(r'^Desktop - Inspector$') or insp)[2:4] == INSPECTOR)
        ix, iy = INSPECTOR
        img = r.shot('inspector')
        # The rows: the desktop, the procedure vek and its four veks.
        rows = [y for y in range(iy + 66, iy + 200, 18) if img.dark(ix + 30, y, 200, 14) > 20]
        check(len(rows) == 6, 'the inspector lists %d rows, not the desktop and five veks' % len(rows))
        # The chart, the procedure vek's first vek, lower by 90 pixels.
        r.click(ix + 60, iy + 111)
        r.keys('alt+e', wid=insp[0])
        poll('the inspector\'s Edit menu', lambda: r.popups())
        r.x('xdotool', 'key', 'g')
        d = r.wait_window(r'^Geometry$')
        r.shot('geometry')
        r.focus_dialog(d[0])
        r.x('xdotool', 'key', 'alt+h', 'ctrl+a')
        r.type(str(CHART[3] - CHART[1] - 90))
        r.x('xdotool', 'key', 'Return')
        r.wait_gone(r'^Geometry$')
        x0, y0, x1, y1 = CHART
        img = poll('the chart to be drawn lower', lambda: (lambda i: i.dark(x0 + 5, y1 - 91, x1 - x0 - 10, 2) > 300 and i)(
            r.shot('geometry-changed')))
        check(img.dark(x0 + 5, y1 - 1, x1 - x0 - 10, 1) == 0, 'the chart\'s old lower edge is still drawn')
        check(img.count(x0 + 5, y1 - 80, x1 - x0 - 10, 75, lambda p: p != before.at(x1 - 20, y1 - 20)) == 0,
              'stale pixels where the chart was')
        check(blue(img, (x0, y0, x1, y1 - 90)) > 100, 'the lower chart draws no series')
        check(img.crop(*area(TABLE)) == before.crop(*area(TABLE)), 'the table changed with the chart\'s geometry')
        # Search by the vek name: the result window lists the chart alone;
        # its Select selects it on the desk.
        r.keys('alt+e', wid=insp[0])
        poll('the inspector\'s Edit menu', lambda: r.popups())
        r.x('xdotool', 'key', 's')
        d = r.wait_window(r'^Search$')
        _, _, dx, dy, _, _ = d
        r.shot('search')
        r.click(dx + 30, dy + 119)    # Vek Name
        r.click(dx + 235, dy + 119)
        r.type('Chart')
        r.click(dx + 298, dy + 474)   # Search
        r.wait_gone(r'^Search$')
        found = r.wait_window(r'^Desktop - Inspector \[Search\]$')
        _, _, fx, fy, fw, _ = found
        img = r.shot('found')
        check(img.dark(fx + 30, fy + 67, fw - 60, 14) > 20, 'the search lists no vek')
        check(img.dark(fx + 30, fy + 85, fw - 60, 40) == 0, 'the search lists more than the chart')
        r.click(fx + 60, fy + 75)
        r.click(fx + 30, fy + 33)     # Select
        img = poll('the chart to show as selected', lambda: (lambda i: i.dark(x0, y1 - 98, 8, 8) >= 20 and i)(
            r.shot('found-selected')))
        check(img.dark(TABLE[0], TABLE[3] - 8, 8, 8) < 20, 'the table shows as selected too')
        # Window > All Close takes the inspectors away.
        r.keys('alt+w', wid=insp[0])
        poll('the inspector\'s Window menu', lambda: r.popups())
        r.x('xdotool', 'key', 'a')
        r.wait_gone(r'Inspector')
        # The connection editor on the table: its connection to the script's
        # slot data, chosen and disconnected.
        free_click()
        r.select(TABLE[0], TABLE[1])
        r.menu('t', 'c')
        editor = r.wait_window(r'^Table - Connection Editor$')
        r.x('xdotool', 'windowmove', editor[0], str(EDITOR[0]), str(EDITOR[1]))
        poll('the connection editor to move', lambda: (r.find(r'Connection Editor$') or editor)[2:4] == EDITOR)
        ex, ey = EDITOR
        img = r.shot('connection-editor')
        check(img.dark(ex + 10, ey + 70, 145, 40) > 100, 'the connection editor shows no connection of the table')
        r.click(ex + 90, ey + 98)
        r.keys('alt+e', wid=editor[0])
        poll('the connection editor\'s Edit menu', lambda: r.popups())
        r.x('xdotool', 'key', 'd')
        d = r.wait_window(r'^Disconnect$')
        r.shot('disconnect')
        r.focus_dialog(d[0])
        r.x('xdotool', 'key', 'Return')
        r.wait_gone(r'^Disconnect$')
        img = poll('the connection to go', lambda: (lambda i: i.dark(ex + 10, ey + 70, 145, 40) == 0 and i)(
            r.shot('disconnected')))
        r.keys('alt+w', wid=editor[0])
        poll('the connection editor\'s Window menu', lambda: r.popups())
        r.x('xdotool', 'key', 'a')
        r.wait_gone(r'Connection Editor')
        # The line edit still feeds the script, whose chart follows; the
        # table does not.
        free_click()
        operational_mode()
        shown = r.shot('disconnected-run')
        r.click(EDIT[0] + 100, (EDIT[1] + EDIT[3]) // 2)
        r.x('xdotool', 'key', 'End')
        r.type('9')
        lower = (x0, y0, x1, y1 - 90)
        img = poll('the chart to follow the line edit', lambda: (lambda i: i.crop(*area(lower)) != shown.crop(
            *area(lower)) and i)(r.shot('disconnected-typed')))
        check(img.crop(*area(TABLE)) == shown.crop(*area(TABLE)), 'the disconnected table still follows the script')
        operational_mode()

    return [('application', application), ('tools', tools)]


def centre(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
