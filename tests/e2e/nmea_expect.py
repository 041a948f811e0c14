"""What Gondrel should report for a stream of NMEA: the tests' own model of the receiver's
record (latest $GPGGA position, latest $GPRMC status) and of the report texts.

The model is written from the sentence layouts, independently of Gondrel's code, so a
test that compares the two catches a fault in either.
"""

import re

from shared_names import GONDREL

# A sentence runs from its last "$" to the next "*"; the checksum is never looked at.
SENTENCE = re.compile(rb"\$[^$*\x00]*\*")


def nmea_degrees(text):
    """ddmm.mmmm / dddmm.mmmm as decimal degrees: the two digits before the point and the
    fraction are minutes, the digits before them degrees."""
    if not text:
        return 0.0
    point = text.find(".")
    whole = text if point < 0 else text[:point]
    degrees_text, minutes_text = whole[:-2], text[max(len(whole) - 2, 0) :]
    degrees = int(degrees_text) if degrees_text.isdigit() else 0
    try:
        minutes = float(minutes_text)
    except ValueError:
        minutes = 0.0
    return degrees + minutes * (1.0 / 60.0)


class Record:
    """The part of the receiver's record that the position comes from."""

    def __init__(self):
        self.latitude = 0.0
        self.longitude = 0.0
        self.lat_letter = ""
        self.lon_letter = ""
        self.status = ""

    def feed(self, sentence):
        """One framed sentence, from "$" to "*", as bytes."""
        text = sentence.decode("ascii", "replace")
        fields = text[:-1].split(",")
        # Fields after the last one present keep their old values.

        def get(i):
            return fields[i] if i < len(fields) else None

        if text.startswith("$GPGGA"):
            if get(2) is not None:
                self.latitude = nmea_degrees(get(2))
            if get(3) is not None:
                self.lat_letter = get(3)[:1]
            if get(4) is not None:
                self.longitude = nmea_degrees(get(4))
            if get(5) is not None:
                self.lon_letter = get(5)[:1]
        elif text.startswith("$GPRMC") and get(2) is not None:
            self.status = get(2)[:1]

    def position(self):
        lat = -self.latitude if self.lat_letter == "S" else self.latitude
        lon = -self.longitude if self.lon_letter == "W" else self.longitude
        return lat, lon

    def acceptable(self, verify):
        lat, lon = self.position()
        if lat == 0.0 and lon == 0.0:
            return False
        return self.status == "A" or not verify


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().splitlines(keepends=True)


def first_fix(lines, verify, start=1):
    """(line number, latitude, longitude) at the first line after which the record holds an
    acceptable fix, reading from line start; None when the lines never give one."""
    record = Record()
    for number in range(start, len(lines) + 1):
        for sentence in SENTENCE.findall(lines[number - 1]):
            record.feed(sentence)
        if record.acceptable(verify):
            lat, lon = record.position()
            return number, lat, lon
    return None


def format_dms(value):
    x = -value if value < 0 else value
    degrees = int(x)
    minutes_value = (x - degrees) * 60.0
    minutes = int(minutes_value)
    seconds = (minutes_value - minutes) * 60.0
    return "%d\u00b0%d'%3.2f\"" % (degrees, minutes, seconds)


def coordinates_text(lat, lon):
    return (
        ("N" if lat > 0 else "S")
        + format_dms(lat)
        + " "
        + ("E" if lon > 0 else "W")
        + format_dms(lon)
    )


def map_link(host, lat, lon, map_type="n", lite=False):
    link = "http://%s/soft/gondrel/map.php?lat=%3.6f&lon=%3.6f" % (host, lat, lon)
    if map_type:
        link += "&t=" + map_type
    if lite:
        link += "&s=1"
    return link


COORDINATES_MESSAGE = GONDREL.string("IDS_COORDINATES_COPIED")
URL_MESSAGE = GONDREL.string("IDS_URL_COPIED")
