# Reads a workbook with openpyxl (an independent reader) and prints what the tests compare:
# every cell of the active sheet with its value, cached value, font, borders and number format,
# the column widths and number formats, the page setup, the sheet name.
import json
import sys
import zipfile

import openpyxl


def side(s):
    return s.style if s is not None and s.style else None


def plain(v):
    """A value JSON can hold: dates in ISO form, anything else not a number or text as text."""
    if hasattr(v, "isoformat"):
        return v.isoformat()
    if v is None or isinstance(v, (int, float, str)):
        return v
    return str(v)


def main(path):
    assert zipfile.ZipFile(path).testzip() is None
    wb = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    ws, wc = wb.active, cached.active
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            b = c.border
            entry = {
                "value": plain(c.value),
                "type": c.data_type,
                "cached": plain(wc[c.coordinate].value),
                "bold": bool(c.font.b),
                "italic": bool(c.font.i),
                "size": c.font.sz,
                "format": c.number_format,
                "halign": c.alignment.horizontal,
                "shrink": bool(c.alignment.shrink_to_fit),
                "left": side(b.left), "right": side(b.right), "top": side(b.top), "bottom": side(b.bottom),
                "autoColor": [bool(s.color is not None and s.color.auto) for s in (b.left, b.right, b.top, b.bottom)
                              if s is not None and s.style],
            }
            if c.value is None and not any(entry[k] for k in ("left", "right", "top", "bottom")) \
                    and not entry["bold"] and not entry["italic"] and entry["format"] == "General" \
                    and not entry["halign"] and not entry["shrink"]:
                continue
            cells[c.coordinate] = entry
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    column_formats = {k: d.number_format for k, d in ws.column_dimensions.items() if d.number_format != "General"}
    fit = ws.sheet_properties.pageSetUpPr
    page = {"orientation": ws.page_setup.orientation, "fitToPage": bool(fit is not None and fit.fitToPage),
            "fitToWidth": ws.page_setup.fitToWidth, "fitToHeight": ws.page_setup.fitToHeight,
            "printArea": ",".join(ws.print_area) if isinstance(ws.print_area, list) else ws.print_area,
            "printTitleRows": ws.print_title_rows}
    print(json.dumps({"title": ws.title, "cells": cells, "widths": widths, "columnFormats": column_formats,
                      "page": page,
                      "merged": sorted(str(r) for r in ws.merged_cells.ranges)}, ensure_ascii=False))


main(sys.argv[1])
