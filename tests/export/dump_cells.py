"""Prints every written cell of a workbook's active sheet as JSON, read by openpyxl."""
import json
import sys

import openpyxl


def side(s):
    return s.style if s is not None and s.style else ""


def main(path):
    wb = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    ws, wc = wb.active, cached.active
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            b = c.border
            borders = [side(b.left), side(b.top), side(b.bottom), side(b.right)]
            if c.value is None and not any(borders):
                continue
            v = c.value
            if not isinstance(v, (int, float, str)) and v is not None:
                v = str(v)
            cv = wc[c.coordinate].value
            if not isinstance(cv, (int, float, str)) and cv is not None:
                cv = str(cv)
            cells[c.coordinate] = {
                "v": v, "c": cv, "t": c.data_type,
                "b": bool(c.font.b), "i": bool(c.font.i),
                "sz": float(c.font.sz) if c.font.sz else 0.0,
                "bd": borders,
            }
    json.dump({"sheet": ws.title, "cells": cells}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
