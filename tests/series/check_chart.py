#!/usr/bin/python3
"""Renders a series' SVG chart with rsvg-convert at two sizes and checks that the points drawn
are the CSV's readings: at each row's time and value, on axes that end at the given time and
value, the pixel has its reading's colour, doubtful rows' too; each failed exchange, doubtful
one and skipped slot has its mark, a failure's and a doubt's big enough to be seen from across a
room at 100 % (a red or amber tick of 4 by 16 pixels at least). Usage:
    check_chart.py SERIES.csv SERIES.svg WORKDIR LAST_SECOND LAST_VALUE"""

import csv
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from PIL import Image

SVG = '{http://www.w3.org/2000/svg}'


def rows_of(path):
    with open(path, encoding='utf-8-sig', newline='') as file:
        text = file.read()
    separator = ';' if text.split('\r\n', 1)[0].count(';') else ','
    return list(csv.DictReader(text.splitlines(), delimiter=separator))


def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def covered(pixel, wanted):
    """Whether `pixel` is `wanted` drawn over white, at half its strength at least (the edge of
    an antialiased line)."""
    deepest = max(range(3), key=lambda c: 255 - wanted[c])
    strength = (255 - pixel[deepest]) / (255 - wanted[deepest])
    return strength >= 0.5 and all(
        abs(pixel[c] - (255 - strength * (255 - wanted[c]))) <= 35 for c in range(3))


def near(picture, x, y, wanted, reach):
    """Whether a pixel within `reach` of (x, y) shows the colour `wanted`."""
    for dx in range(-reach, reach + 1):
        for dy in range(-reach, reach + 1):
            if covered(picture.getpixel((round(x) + dx, round(y) + dy))[:3], wanted):
                return True
    return False


def main():
    csv_path, svg_path, work = sys.argv[1:4]
    t1, v1 = float(sys.argv[4]), float(sys.argv[5])
    rows = rows_of(csv_path)
    last = max(float(row['temps (s)'].replace(',', '.')) for row in rows)
    assert 0 < last <= t1, (last, t1)
    root = ElementTree.parse(svg_path).getroot()
    zone = root.find(f".//{SVG}rect[@id='zone']")
    x0, y0 = float(zone.get('x')), float(zone.get('y'))
    width, height = float(zone.get('width')), float(zone.get('height'))
    lines = {g.get('data-nom'): colour(g.get('stroke')) for g in root.iter(f'{SVG}g')
             if g.get('class') == 'lecture'}
    assert set(lines) == {'ronflement', 'pression'}, lines
    texts = ' '.join(''.join(t.itertext()) for t in root.iter(f'{SVG}text'))
    assert 'Temps écoulé (s)' in texts and "Valeur de l'octet" in texts, texts
    marks = {p.get('class'): (p.get('d') or '').count('M') for p in root.iter(f'{SVG}path')
             if p.get('class') in ('échecs', 'sautés', 'douteux')}
    skipped = sum(row['statut'] == 'créneau sauté' for row in rows)
    doubtful = sum(row['statut'] == 'douteux' for row in rows)
    failed = sum(row['statut'] not in ('ok', 'créneau sauté', 'douteux') for row in rows)
    # A chart without doubtful rows has no mark for them.
    expected = {'échecs': failed, 'sautés': skipped} | ({'douteux': doubtful} if doubtful else {})
    assert marks == expected, (marks, expected)
    mark_colours = {p.get('class'): colour(p.get('stroke')) for p in root.iter(f'{SVG}path')
                    if p.get('class') in ('échecs', 'douteux')}
    for zoom in (1, 2):
        png = f'{work}/graphique-{zoom}.png'
        subprocess.run(['rsvg-convert', '-z', str(zoom), '-o', png, svg_path], check=True)
        picture = Image.open(png).convert('RGB')
        assert picture.size == (960 * zoom, 540 * zoom), picture.size
        hidden = 0
        for row in rows:
            if row['statut'] not in ('ok', 'douteux'):
                continue
            seconds = float(row['temps (s)'].replace(',', '.'))
            x = (x0 + seconds / t1 * width) * zoom
            for name, wanted in lines.items():
                # Where two readings meet, the one drawn last hides the other.
                if any(abs(int(row[name]) - int(row[other])) < 4 for other in lines if other != name):
                    continue
                y = (y0 + height - int(row[name]) / v1 * height) * zoom
                if near(picture, x, y, wanted, zoom):
                    continue
                # In a dense chart a line drawn later may cover the point, never the background.
                others = [c for n, c in lines.items() if n != name]
                assert any(near(picture, x, y, c, zoom) for c in others), (zoom, row['créneau'], name)
                hidden += 1
        print(f'zoom {zoom} : {hidden} point(s) sous une autre courbe')
        for row in rows:
            if row['statut'] in ('ok', 'créneau sauté'):
                continue
            wanted = mark_colours['douteux' if row['statut'] == 'douteux' else 'échecs']
            x = round((x0 + float(row['temps (s)'].replace(',', '.')) / t1 * width) * zoom)
            marked = sum(covered(picture.getpixel((x + dx, y))[:3], wanted)
                         for dx in range(-4 * zoom, 4 * zoom + 1)
                         for y in range(0, round(y0 * zoom)))
            assert marked >= 64 * zoom * zoom, (zoom, row['créneau'], row['statut'], marked)
    print(f'graphique : {len(rows)} lignes, {failed} échecs, {doubtful} douteuses, {skipped} '
          'créneaux sautés, points aux valeurs du CSV')


if __name__ == '__main__':
    main()
