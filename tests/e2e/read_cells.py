"""Prints the written cells of a workbook's active sheet as JSON: value, cached value, bold,
italic and font size, read by openpyxl."""
import json
import sys

import openpyxl


def plain(v):
    return v if isinstance(v, (int, float, str)) or v is None else str(v)


def main(path):
    ws = openpyxl.load_workbook(path).active
    wc = openpyxl.load_workbook(path, data_only=True).active
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            cells[c.coordinate] = {
                "v": plain(c.value), "c": plain(wc[c.coordinate].value),
                "b": bool(c.font.b), "i": bool(c.font.i),
                "sz": float(c.font.sz) if c.font.sz else 0.0,
            }
    json.dump({"sheet": ws.title, "cells": cells}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
