# SPDX-License-Identifier: MIT
"""Reads Well-Known Text, one geometry a line, with GDAL's reader, as GIS programs do.

Exits 3 when GDAL's Python bindings are missing. Otherwise prints one line for each geometry that
GDAL refuses, reads as another type than its keyword names, or holds a polygon ring that is not
closed, and exits 1 when it printed any.
"""
import sys

try:
    from osgeo import ogr
except ImportError:
    sys.exit(3)

ogr.UseExceptions()


def open_rings(geometry):
    """The rings of the polygons within `geometry` whose last point is not their first."""
    name = geometry.GetGeometryName()
    if name == "POLYGON":
        return [ring for ring in (geometry.GetGeometryRef(i) for i in range(geometry.GetGeometryCount()))
                if ring.GetPoint(0) != ring.GetPoint(ring.GetPointCount() - 1)]
    if name.startswith("MULTI") or name == "GEOMETRYCOLLECTION":
        return [ring for i in range(geometry.GetGeometryCount()) for ring in open_rings(geometry.GetGeometryRef(i))]
    return []


faults = 0
for line in sys.stdin.read().splitlines():
    keyword = line.split(" ")[0]
    try:
        geometry = ogr.CreateGeometryFromWkt(line)
    except RuntimeError as error:
        print(f"refused: {line}: {error}")
        faults += 1
        continue
    if geometry.GetGeometryName() != keyword:
        print(f"read as {geometry.GetGeometryName()}: {line}")
        faults += 1
    elif open_rings(geometry):
        print(f"a ring is not closed: {line}")
        faults += 1
sys.exit(1 if faults else 0)
