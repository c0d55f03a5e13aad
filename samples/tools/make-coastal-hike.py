#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the large sample track: a coastal hike from Cascais to Cabo da Roca, one GPS fix every
four seconds over about 13 km, with a coffee stop at Guincho. The output is the same on every run (fixed seed), so
the committed file can be regenerated and compared.

Usage: make-coastal-hike.py [OUTPUT]   (default: ../data/cascais-cabo-da-roca-hike.kml)
"""

import math
import random
import sys
from datetime import datetime, timedelta, timezone
from pathlib import Path

# Path of the walk (longitude, latitude), following the coast road and the cliff paths.
WAYPOINTS = [
    (-9.42113, 38.69628),  # Cascais marina
    (-9.43121, 38.69131),  # Boca do Inferno
    (-9.44162, 38.69377),
    (-9.44803, 38.70052),  # Farol da Guia
    (-9.45845, 38.70604),
    (-9.46781, 38.71283),  # Oitavos
    (-9.47095, 38.72112),
    (-9.47224, 38.73081),  # Praia do Guincho
    (-9.47617, 38.74192),
    (-9.47871, 38.75937),  # Praia do Abano
    (-9.48633, 38.76650),
    (-9.49120, 38.77212),
    (-9.49886, 38.78043),  # Cabo da Roca
]
COFFEE_STOP_WAYPOINT = 7
COFFEE_STOP = timedelta(minutes=12)
START = datetime(2023, 10, 7, 8, 15, 0, tzinfo=timezone.utc)
FIX_INTERVAL_S = 4
EARTH_RADIUS_M = 6_371_000.0


def metres_between(a, b):
    lat = math.radians((a[1] + b[1]) / 2)
    dx = math.radians(b[0] - a[0]) * math.cos(lat) * EARTH_RADIUS_M
    dy = math.radians(b[1] - a[1]) * EARTH_RADIUS_M
    return math.hypot(dx, dy)


def jitter(point, rng, metres):
    """A GPS fix a few metres off the true position."""
    dlat = rng.gauss(0, metres) / EARTH_RADIUS_M
    dlon = rng.gauss(0, metres) / (EARTH_RADIUS_M * math.cos(math.radians(point[1])))
    return (point[0] + math.degrees(dlon), point[1] + math.degrees(dlat))


def altitude(distance_m, rng):
    """Low along the beaches, climbing to the cliffs near the cape."""
    base = 12 + 18 * math.sin(distance_m / 1900) ** 2 + max(0.0, distance_m - 10500) * 0.045
    return max(2.0, base + rng.gauss(0, 0.8))


def fixes(rng):
    """(time, longitude, latitude, altitude) every few seconds along the waypoints."""
    time, walked = START, 0.0
    for index in range(len(WAYPOINTS) - 1):
        a, b = WAYPOINTS[index], WAYPOINTS[index + 1]
        leg = metres_between(a, b)
        along = 0.0
        while along < leg:
            t = along / leg
            here = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            lon, lat = jitter(here, rng, 2.5)
            yield time, lon, lat, altitude(walked + along, rng)
            speed = max(0.6, rng.gauss(1.3, 0.15))  # metres per second on foot
            along += speed * FIX_INTERVAL_S
            time += timedelta(seconds=FIX_INTERVAL_S)
        walked += leg
        if index + 1 == COFFEE_STOP_WAYPOINT:
            stop_end = time + COFFEE_STOP
            while time < stop_end:
                lon, lat = jitter(b, rng, 1.5)
                yield time, lon, lat, altitude(walked, rng)
                time += timedelta(seconds=FIX_INTERVAL_S)
    yield time, WAYPOINTS[-1][0], WAYPOINTS[-1][1], altitude(walked, rng)


def document(track):
    start, end = track[0], track[-1]
    length_km = sum(metres_between(a, b) for a, b in zip(WAYPOINTS, WAYPOINTS[1:])) / 1000
    whens = "\n".join(f"        <when>{t:%Y-%m-%dT%H:%M:%SZ}</when>" for t, *_ in track)
    coords = "\n".join(f"        <gx:coord>{lon:.6f} {lat:.6f} {alt:.1f}</gx:coord>" for _, lon, lat, alt in track)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
  <Document>
    <name>Costa de Cascais: Boca do Inferno ao Cabo da Roca</name>
    <description><![CDATA[<p>Coastal walk of {length_km:.1f} km, {len(track)} GPS fixes.</p>
<p>Coffee stop at <b>Praia do Guincho</b>; the last stretch climbs to the lighthouse.</p>]]></description>
    <Style id="hike">
      <LineStyle>
        <color>ff1e90ff</color>
        <width>3</width>
      </LineStyle>
    </Style>
    <Placemark>
      <name>Start: Cascais marina</name>
      <TimeStamp>
        <when>{start[0]:%Y-%m-%dT%H:%M:%SZ}</when>
      </TimeStamp>
      <Point>
        <coordinates>{WAYPOINTS[0][0]:.5f},{WAYPOINTS[0][1]:.5f},0</coordinates>
      </Point>
    </Placemark>
    <Placemark>
      <name>Finish: Cabo da Roca</name>
      <description>Westernmost point of mainland Europe.</description>
      <TimeStamp>
        <when>{end[0]:%Y-%m-%dT%H:%M:%SZ}</when>
      </TimeStamp>
      <Point>
        <coordinates>{WAYPOINTS[-1][0]:.5f},{WAYPOINTS[-1][1]:.5f},0</coordinates>
      </Point>
    </Placemark>
    <Placemark>
      <name>Hike track</name>
      <styleUrl>#hike</styleUrl>
      <gx:Track>
        <altitudeMode>absolute</altitudeMode>
{whens}
{coords}
      </gx:Track>
    </Placemark>
  </Document>
</kml>
"""


def main():
    default = Path(__file__).resolve().parent.parent / "data" / "cascais-cabo-da-roca-hike.kml"
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    track = list(fixes(random.Random(20231007)))
    output.write_text(document(track), encoding="utf-8", newline="\n")
    print(f"{output}: {len(track)} fixes, {output.stat().st_size} bytes")


if __name__ == "__main__":
    main()
