#!/usr/bin/python3
"""Builds the sample vector map set "日本全図" of all Japan.

Sources:
- shorelines (level 1), lakes (level 2) and rivers (levels 1 to 3) of GSHHG
  2.3 at full resolution (LGPL), dumped by `gmt coast -Df -M` of Debian's gmt
  with gmt-gshhg-full installed; the shoreline pieces GMT gives bin by bin are
  chained into rings, and only the rings that start inside a prefecture's
  bounds are kept (the neighbours' coasts are not);
- the prefecture polygons of Natural Earth (public domain, Admin 1 at 1:10m,
  generalised), as shipped in Debian's qgis-common package, file
  resources/data/world_map.gpkg, layer states_provinces, rows adm0_a3 = 'JPN':
  the borders two prefectures share, and the prefecture names.

    tools/samplemap/make_sample_map.py [--gpkg FILE] [--out FOLDER]

Without --gpkg the package is downloaded with `apt-get download qgis-common`
into a temporary folder and the file is taken out with `dpkg-deb -x`; nothing
is installed. The output folder defaults to data/program/map.

The set: mesh cells of 45000 x 30000 map units (1/100 arc-second) aligned to
the country frame west 44145000, north 16470000; every cell that meets land,
and every other cell of the frame within SEA_MARGIN cells of one as all sea
(one sea area over the cell at each data level, no labels), so that the coast
and the straits are drawn in the sea colour, not the background's.
Per cell and data level (0 coarsest, 2 finest): the sea over the whole cell
where the cell is not all land, the land clipped to the cell, the lakes, the
prefecture borders and the rivers as lines, and the prefecture names as
labels of the name category "都道府県名". Files: 日本全図.mix, .md, .md1, .md2
and the map definition file 日本全図.rxf.
"""
import argparse
import math
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile

FRAME_WEST = 44145000
FRAME_NORTH = 16470000
CELL_W = 45000
CELL_H = 30000
FRAME_COLUMNS = 251      # the country frame: east 55440000, south 8640000
FRAME_ROWS = 261
SEA_MARGIN = 6           # cells of open sea kept around land, in each direction
UNITS = 32768
PER_DEGREE = 360000

# Douglas-Peucker tolerance (map units) and the finest shift of each data level.
LEVEL_TOLERANCE = [3600, 900, 0]
LEVEL_SHIFT = [5, 3, 1]

CODE_SEA = 0x1008        # area, n = 8: "湖沼・海"
CODE_LAND = 0x1000       # area, n = 0: the background colour
CODE_BOUNDARY = 0x0A01   # line, class 10: "行政界"
CATEGORY_PREFECTURE = 1 << 11  # name category 1: "都道府県名"

NAMES = {
    'Hokkaidō': '北海道', 'Aomori': '青森県', 'Iwate': '岩手県', 'Miyagi': '宮城県', 'Akita': '秋田県',
    'Yamagata': '山形県', 'Fukushima': '福島県', 'Ibaraki': '茨城県', 'Tochigi': '栃木県', 'Gunma': '群馬県',
    'Saitama': '埼玉県', 'Chiba': '千葉県', 'Tokyo': '東京都', 'Kanagawa': '神奈川県', 'Niigata': '新潟県',
    'Toyama': '富山県', 'Ishikawa': '石川県', 'Fukui': '福井県', 'Yamanashi': '山梨県', 'Nagano': '長野県',
    'Gifu': '岐阜県', 'Shizuoka': '静岡県', 'Aichi': '愛知県', 'Mie': '三重県', 'Shiga': '滋賀県',
    'Kyōto': '京都府', 'Ōsaka': '大阪府', 'Hyōgo': '兵庫県', 'Nara': '奈良県', 'Wakayama': '和歌山県',
    'Tottori': '鳥取県', 'Shimane': '島根県', 'Okayama': '岡山県', 'Hiroshima': '広島県', 'Yamaguchi': '山口県',
    'Tokushima': '徳島県', 'Kagawa': '香川県', 'Ehime': '愛媛県', 'Kōchi': '高知県', 'Fukuoka': '福岡県',
    'Saga': '佐賀県', 'Nagasaki': '長崎県', 'Kumamoto': '熊本県', 'Ōita': '大分県', 'Miyazaki': '宮崎県',
    'Kagoshima': '鹿児島県', 'Okinawa': '沖縄県',
}


# ---- reading the GeoPackage ----

def parse_multipolygon(blob):
    """Exterior rings of a GeoPackage MULTIPOLYGON (or POLYGON) blob, in degrees."""
    if blob[:2] != b'GP':
        raise ValueError('not a GeoPackage geometry')
    envelope = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}[(blob[3] >> 1) & 7]
    wkb = blob[8 + envelope:]
    rings = []

    def polygon(p):
        order = '<' if wkb[p] == 1 else '>'
        count = struct.unpack_from(order + 'I', wkb, p + 5)[0]
        p += 9
        for r in range(count):
            n = struct.unpack_from(order + 'I', wkb, p)[0]
            pts = [struct.unpack_from(order + 'dd', wkb, p + 4 + 16 * i) for i in range(n)]
            p += 4 + 16 * n
            if r == 0:
                rings.append(pts)
        return p

    order = '<' if wkb[0] == 1 else '>'
    kind = struct.unpack_from(order + 'I', wkb, 1)[0] % 1000
    if kind == 3:
        polygon(0)
    elif kind == 6:
        count = struct.unpack_from(order + 'I', wkb, 5)[0]
        p = 9
        for _ in range(count):
            p = polygon(p)
    else:
        raise ValueError('unexpected geometry type %d' % kind)
    return rings


def read_prefectures(gpkg):
    db = sqlite3.connect(gpkg)
    out = []
    for name, blob in db.execute("SELECT name, geom FROM states_provinces WHERE adm0_a3 = 'JPN' ORDER BY fid"):
        rings = [[(lon * PER_DEGREE, lat * PER_DEGREE) for lon, lat in ring] for ring in parse_multipolygon(blob)]
        out.append((NAMES[name], rings))
    db.close()
    if len(out) != 47:
        raise ValueError('expected 47 prefectures, found %d' % len(out))
    return out


def fetch_gpkg(workdir):
    subprocess.run(['apt-get', 'download', 'qgis-common'], cwd=workdir, check=True)
    deb = [f for f in os.listdir(workdir) if f.startswith('qgis-common_') and f.endswith('.deb')][0]
    subprocess.run(['dpkg-deb', '-x', deb, 'x'], cwd=workdir, check=True)
    for root, _, files in os.walk(os.path.join(workdir, 'x')):
        if 'world_map.gpkg' in files and root.endswith(os.path.join('resources', 'data')):
            return os.path.join(root, 'world_map.gpkg')
    raise FileNotFoundError('world_map.gpkg not in the package')


# ---- geometry ----

def simplify(points, tolerance, closed):
    """Douglas-Peucker; a closed ring keeps at least four points."""
    if tolerance <= 0 or len(points) < 4:
        return points

    def dp(pts):
        a, b = pts[0], pts[-1]
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        best, index = -1.0, 0
        for i in range(1, len(pts) - 1):
            px, py = pts[i][0] - a[0], pts[i][1] - a[1]
            d = abs(dx * py - dy * px) / length if length else math.hypot(px, py)
            if d > best:
                best, index = d, i
        if best <= tolerance:
            return [a, b]
        return dp(pts[:index + 1])[:-1] + dp(pts[index:])

    if closed:
        ring = points[:-1] if points[0] == points[-1] else points
        far = max(range(len(ring)), key=lambda i: math.hypot(ring[i][0] - ring[0][0], ring[i][1] - ring[0][1]))
        result = dp(ring[:far + 1])[:-1] + dp(ring[far:] + [ring[0]])
        return result if len(result) >= 4 else points
    return dp(points)


def clip_polygon(ring, west, south, east, north):
    """Sutherland-Hodgman against the cell rectangle."""
    def clip(pts, inside, cross):
        out = []
        for i, cur in enumerate(pts):
            prev = pts[i - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur))
        return out

    def at_x(x):
        return lambda a, b: (x, a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]))

    def at_y(y):
        return lambda a, b: (a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]), y)

    pts = ring[:-1] if ring[0] == ring[-1] else ring
    for inside, cross in ((lambda p: p[0] >= west, at_x(west)), (lambda p: p[0] <= east, at_x(east)),
                          (lambda p: p[1] >= south, at_y(south)), (lambda p: p[1] <= north, at_y(north))):
        pts = clip(pts, inside, cross)
        if not pts:
            return []
    return pts


def clip_line(points, west, south, east, north):
    """Pieces of a polyline inside the rectangle (Liang-Barsky per segment)."""
    pieces, current = [], []
    for a, b in zip(points, points[1:]):
        t0, t1 = 0.0, 1.0
        dx, dy = b[0] - a[0], b[1] - a[1]
        ok = True
        for p, q in ((-dx, a[0] - west), (dx, east - a[0]), (-dy, a[1] - south), (dy, north - a[1])):
            if p == 0:
                if q < 0:
                    ok = False
                    break
            else:
                t = q / p
                if p < 0:
                    t0 = max(t0, t)
                else:
                    t1 = min(t1, t)
        if not ok or t0 > t1:
            if len(current) > 1:
                pieces.append(current)
            current = []
            continue
        s = (a[0] + t0 * dx, a[1] + t0 * dy)
        e = (a[0] + t1 * dx, a[1] + t1 * dy)
        if current and current[-1] == s:
            current.append(e)
        else:
            if len(current) > 1:
                pieces.append(current)
            current = [s, e]
        if t1 < 1.0:
            pieces.append(current)
            current = []
    if len(current) > 1:
        pieces.append(current)
    return pieces


def area(ring):
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:] + ring[:1])) / 2


def inside(point, ring):
    x, y = point
    result = False
    for a, b in zip(ring, ring[1:] + ring[:1]):
        if (a[1] > y) != (b[1] > y) and x < a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]):
            result = not result
    return result


def label_point(rings):
    ring = max(rings, key=lambda r: abs(area(r)))
    a = area(ring)
    cx = sum((p[0] + q[0]) * (p[0] * q[1] - q[0] * p[1]) for p, q in zip(ring, ring[1:] + ring[:1])) / (6 * a)
    cy = sum((p[1] + q[1]) * (p[0] * q[1] - q[0] * p[1]) for p, q in zip(ring, ring[1:] + ring[:1])) / (6 * a)
    if inside((cx, cy), ring):
        return cx, cy
    # The middle of the widest span of the ring on the centroid's latitude.
    xs = sorted(p[0] + (q[0] - p[0]) * (cy - p[1]) / (q[1] - p[1])
                for p, q in zip(ring, ring[1:] + ring[:1]) if (p[1] > cy) != (q[1] > cy))
    spans = [(xs[i + 1] - xs[i], (xs[i] + xs[i + 1]) / 2) for i in range(0, len(xs) - 1, 2)]
    return (max(spans)[1], cy) if spans else ring[0]


# ---- encoding ----

def to_cell(point, west, south):
    x = round((point[0] - west) * UNITS / CELL_W)
    y = round((point[1] - south) * UNITS / CELL_H)
    return min(max(x, 0), UNITS), min(max(y, 0), UNITS)


def encode_points(points, shift):
    """First point and the deltas at a shift, long steps split; the largest error."""
    x, y = points[0]
    deltas, worst = [], 0
    step = 127 << shift
    for tx, ty in points[1:]:
        while True:
            dx, dy = tx - x, ty - y
            if abs(dx) <= step and abs(dy) <= step:
                qx = max(-128, min(127, round(dx / (1 << shift))))
                qy = max(-128, min(127, round(dy / (1 << shift))))
                x += qx << shift
                y += qy << shift
                deltas.append((qx, qy))
                worst = max(worst, abs(tx - x), abs(ty - y))
                break
            n = math.ceil(max(abs(dx), abs(dy)) / step)
            qx = round(dx / n / (1 << shift))
            qy = round(dy / n / (1 << shift))
            x += qx << shift
            y += qy << shift
            deltas.append((qx, qy))
    return deltas, worst


def shape_record(code, points, min_shift):
    best = None
    for shift in range(min_shift, 10):
        deltas, worst = encode_points(points, shift)
        if shift > min_shift and worst > (1 << (min_shift - 1)):
            continue
        if len(deltas) + 1 > 65535:
            continue
        if best is None or len(deltas) < len(best[1]):
            best = (shift, deltas)
    shift, deltas = best
    out = struct.pack('<HBHBHH', code, 0, len(deltas) + 1, shift, points[0][0], points[0][1])
    return out + b''.join(struct.pack('<bb', dx, dy) for dx, dy in deltas)


def label_record(kind, point, text, category=0):
    data = text.encode('cp932')
    return struct.pack('<BHHHHB', kind, point[0], point[1], 0, category, len(data)) + data + b'\0'


def run(records):
    if not records:
        return b''
    body = b''.join(records)
    return struct.pack('<iH', len(body), 0) + body + b'\0' * 6


# ---- the set ----

def build(prefectures, out_folder):
    cells = {}  # (column, row) -> records and land area per data level

    def cell_of(column, row):
        if (column, row) not in cells:
            cells[(column, row)] = {'areas': [[], [], []], 'lines': [[], [], []], 'labels': [[], [], []],
                                    'land': [0.0, 0.0, 0.0]}
        return cells[(column, row)]

    def bounds(column, row):
        west = FRAME_WEST + column * CELL_W
        north = FRAME_NORTH - row * CELL_H
        return west, north - CELL_H, west + CELL_W, north

    for level in range(3):
        for name, rings in prefectures:
            for ring in rings:
                shape = simplify(ring, LEVEL_TOLERANCE[level], True)
                xs = [p[0] for p in shape]
                ys = [p[1] for p in shape]
                for column in range(int((min(xs) - FRAME_WEST) // CELL_W), int((max(xs) - FRAME_WEST) // CELL_W) + 1):
                    for row in range(int((FRAME_NORTH - max(ys)) // CELL_H), int((FRAME_NORTH - min(ys)) // CELL_H) + 1):
                        w, s, e, n = bounds(column, row)
                        piece = clip_polygon(shape, w, s, e, n)
                        lines = clip_line(shape + [shape[0]], w, s, e, n)
                        if len(piece) < 3 or abs(area(piece)) < 1:
                            continue
                        c = cell_of(column, row)
                        c['land'][level] += abs(area(piece))
                        cell_points = [to_cell(p, w, s) for p in piece]
                        c['areas'][level].append(shape_record(CODE_LAND, cell_points + [cell_points[0]], LEVEL_SHIFT[level]))
                        for line in lines:
                            pts = [to_cell(p, w, s) for p in line]
                            c['lines'][level].append(shape_record(CODE_BOUNDARY, pts, LEVEL_SHIFT[level]))
            x, y = label_point(rings)
            column = int((x - FRAME_WEST) // CELL_W)
            row = int((FRAME_NORTH - y) // CELL_H)
            w, s, e, n = bounds(column, row)
            cell_of(column, row)['labels'][level].append(label_record(0, to_cell((x, y), w, s), name))

    sea_cells = set()
    for column, row in cells:
        for c in range(max(column - SEA_MARGIN, 0), min(column + SEA_MARGIN + 1, FRAME_COLUMNS)):
            for r in range(max(row - SEA_MARGIN, 0), min(row + SEA_MARGIN + 1, FRAME_ROWS)):
                if (c, r) not in cells:
                    sea_cells.add((c, r))
    land_count = len(cells)
    for key in sea_cells:
        cell_of(*key)  # no land: just the sea at each level

    order = sorted(cells, key=lambda k: (k[1], k[0]))
    meshes = [bytearray(), bytearray(), bytearray()]
    index = bytearray()
    full = CELL_W * CELL_H
    sea = shape_record(CODE_SEA, [(0, 0), (UNITS, 0), (UNITS, UNITS), (0, UNITS), (0, 0)], 9)
    for number, key in enumerate(order):
        c = cells[key]
        w, s, e, n = bounds(*key)
        fields = [[0] * 3 for _ in range(4)]  # label offset, label size, shape offset, shape size
        for level in range(3):
            labels = run([label_record(0, (0, 0), '', CATEGORY_PREFECTURE)] + c['labels'][level]) \
                if c['labels'][level] else b''
            all_land = c['land'][level] >= full * 0.999999
            shapes = run(([] if all_land else [sea]) + ([] if all_land else c['areas'][level]) + c['lines'][level])
            mesh = meshes[level]
            for slot, data in ((0, labels), (2, shapes)):
                fields[slot][level] = len(mesh) if data else 0
                fields[slot + 1][level] = len(data)
                mesh += data
        index += struct.pack('<Hiiii', number, w // 10, e // 10, n // 10, s // 10)
        for group in fields:
            index += struct.pack('<3I', *group)
    if len(order) > 65535:
        raise ValueError('too many cells')
    west = min(FRAME_WEST + k[0] * CELL_W for k in order)
    east = max(FRAME_WEST + (k[0] + 1) * CELL_W for k in order)
    north = max(FRAME_NORTH - k[1] * CELL_H for k in order)
    south = min(FRAME_NORTH - (k[1] + 1) * CELL_H for k in order)
    header = struct.pack('<HHHHHiiii', 3, 0x9809, len(order), 0, 0, west // 10, east // 10, north // 10, south // 10)
    header += b'\0' * 128 + b'\0' * 4

    os.makedirs(out_folder, exist_ok=True)
    base = os.path.join(out_folder, '日本全図')
    outputs = {'.mix': header + index, '.md': meshes[0], '.md1': meshes[1], '.md2': meshes[2],
               '.rxf': b'RXFMODE2\r\n\x1a'}
    for suffix, data in outputs.items():
        with open(base + suffix + '.tmp', 'wb') as f:
            f.write(data)
        os.replace(base + suffix + '.tmp', base + suffix)
    sizes = ', '.join('%s %d bytes' % (k, len(v)) for k, v in outputs.items())
    print('%d cells (%d with land, %d all sea); %s' % (len(order), land_count, len(sea_cells), sizes))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description='Builds the sample vector map set of all Japan.')
    parser.add_argument('--gpkg', help='world_map.gpkg (default: taken from the qgis-common package)')
    parser.add_argument('--out', default=os.path.join(here, '..', '..', 'data', 'program', 'map'))
    args = parser.parse_args()
    if args.gpkg:
        build(read_prefectures(args.gpkg), args.out)
        return 0
    with tempfile.TemporaryDirectory() as work:
        os.chmod(work, 0o755)
        build(read_prefectures(fetch_gpkg(work)), args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
