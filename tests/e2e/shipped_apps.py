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
import re

import road
from road import Failed, check, poll, shipped_button

BLUE = (0, 0, 255)
# The procedure vek and the veks drawn inside it (x0, y0, x1, y1).
P = (20, 80, 880, 690)
TABLE = (40, 100, 860, 260)
CHART = (40, 280, 560, 670)
EDIT = (600, 300, 860, 332)
SLIDER = (600, 380, 860, 420)
# A free spot of the desk, right of the procedure vek and below the palette.
FREE = (960, 400)
# The property window is put below the veks, clear of the desk.
PROPS = (847, 723)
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
    """The dark pixels of a cell, from its top left."""
    x0, y0, x1, y1 = CELLS[name]
    return {(x - x0, y - y0) for y in range(y0 + 3, y1 - 3) for x in range(x0 + 3, x1 - 3) if sum(img.at(x, y)) < 300}


def blue(img, r):
    return img.count(*area(r), lambda p: p == BLUE)


def steps(r, s):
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
        r.type(text)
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
        r.make(shipped_button('ActiveX Control'), rect)
        d = r.wait_window(r'^Connect$')
        r.shot('connect-empty-control')
        r.keys('alt+n', wid=d[0])
        r.wait_gone(r'^Connect$')
        free_click()
        r.select(rect[0], rect[1])
        check('ActiveX Control' in r.wait_window(r'Properties')[1], 'the property window does not show the control')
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
        r.make(road.PROCEDURE, P)
        free_click()
        r.select(P[0], P[1])
        props = properties()
        check('Procedure' in props[1], 'property window title ' + props[1])
        change_string('program', PROGRAM)
        apply()
        img = r.shot('program')
        px, py = PROPS
        # Four rows more than a new procedure vek lists: the script's slots.
        check(img.dark(px + 12, py + 100, 150, 60) > 100, 'the script has no slots: it does not compile')
        # The table and the chart show the script's slot data.
        r.make(shipped_button('Table'), TABLE)
        r.answer_connect('d')
        r.make(shipped_button('Chart'), CHART)
        r.answer_connect('d')
        # The table takes typing: its TableEdit switch.
        free_click()
        r.select(TABLE[0], TABLE[1])
        check('Table' in r.wait_window(r'Properties')[1], 'the property window does not show the table')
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
        r.keys('ctrl+m')
        r.settle(0.5)
        r.click(EDIT[0] + 100, (EDIT[1] + EDIT[3]) // 2)
        r.type('12')
        img = poll('the typed text to reach the table',
                   lambda: (lambda i: cell(i, 'Edit') != cell(design, 'Edit') and i)(r.shot('edit-typed')))
        check(img.crop(*area(EDIT)) != design.crop(*area(EDIT)), 'the line edit does not show the typed text')
        check(blue(img, CHART) > 100, 'the chart draws no series of the values')
        check(cell(img, 'Slider') != cell(design, 'Slider'), 'the cell Slider shows no value')
        # The table's current cell, drawn dark, moves to the cell Typed at a
        # click; slider and typed cell hold 0, so the total shows the 12 of
        # the cell Edit (the same glyphs, the edges of their strokes aside).
        r.click(*centre(CELLS['Typed']))
        img = r.shot('total')
        edit, total = ink(img, 'Edit'), ink(img, 'Total')
        check(len(edit) > 40 and len(edit ^ total) < len(edit) // 4, 'the script\'s total does not show 12')
        typed = img
        r.type('5')
        r.keys('Return', wid=False)
        img = poll('the typed cell to reach the script',
                   lambda: (lambda i: cell(i, 'Total') != cell(typed, 'Total') and i)(r.shot('cell-typed')))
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
        check(cell(img, 'Total') != cell(typed, 'Total'), 'the script\'s total does not follow the slider')
        check(img.crop(*area(CHART)) != typed.crop(*area(CHART)), 'the chart does not follow the slider')
        s['app_total'] = cell(img, 'Total')
        r.keys('ctrl+m')
        r.settle(0.5)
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
        r.keys('ctrl+m')
        r.settle(0.5)
        r.click(*centre(CELLS['Typed']))
        r.type('30')
        r.keys('Return', wid=False)
        img = poll('the script of the opened composition to run',
                   lambda: (lambda i: cell(i, 'Total') != cell(saved, 'Total') and i)(r.shot('app-runs')))
        check(cell(img, 'Edit') == cell(saved, 'Edit'), 'the cell Edit changed with the typing')
        again = img
        r.click(EDIT[0] + 100, (EDIT[1] + EDIT[3]) // 2)
        r.x('xdotool', 'key', 'End')
        r.type('4')
        img = poll('the opened line edit to reach the table',
                   lambda: (lambda i: cell(i, 'Edit') != cell(again, 'Edit') and i)(r.shot('app-edit-runs')))
        check(cell(img, 'Total') != cell(again, 'Total'), 'the total does not follow the opened line edit')
        r.keys('ctrl+m')
        r.settle(0.5)

    return [('application', application)]


def centre(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
