#!/usr/bin/python3
"""Renders a series' SVG chart with rsvg-convert at two sizes and checks that the points drawn
are the CSV's readings: at each row's time and value, the pixel has its reading's colour; each
failed exchange and skipped slot has its mark. Usage:
    check_chart.py SERIES.csv SERIES.svg WORKDIR"""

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


def near(picture, x, y, wanted, reach):
    """Whether a pixel within `reach` of (x, y) is close to the colour `wanted`."""
    for dx in range(-reach, reach + 1):
        for dy in range(-reach, reach + 1):
            pixel = picture.getpixel((round(x) + dx, round(y) + dy))[:3]
            if all(abs(a - b) <= 60 for a, b in zip(pixel, wanted)):
                return True
    return False


def main():
    csv_path, svg_path, work = sys.argv[1:4]
    rows = rows_of(csv_path)
    root = ElementTree.parse(svg_path).getroot()
    zone = root.find(f".//{SVG}rect[@id='zone']")
    x0, y0 = float(zone.get('x')), float(zone.get('y'))
    width, height = float(zone.get('width')), float(zone.get('height'))
    t1, v1 = float(zone.get('data-t1')), float(zone.get('data-v1'))
    lines = {g.get('data-nom'): colour(g.get('stroke')) for g in root.iter(f'{SVG}g')
             if g.get('class') == 'lecture'}
    assert set(lines) == {'ronflement', 'pression'}, lines
    texts = ' '.join(''.join(t.itertext()) for t in root.iter(f'{SVG}text'))
    assert 'Temps écoulé (s)' in texts and "Valeur de l'octet" in texts, texts
    marks = {p.get('class'): (p.get('d') or '').count('M') for p in root.iter(f'{SVG}path')
             if p.get('class') in ('échecs', 'sautés')}
    skipped = sum(row['statut'] == 'créneau sauté' for row in rows)
    failed = sum(row['statut'] not in ('ok', 'créneau sauté') for row in rows)
    assert marks == {'échecs': failed, 'sautés': skipped}, (marks, failed, skipped)
    for zoom in (1, 2):
        png = f'{work}/graphique-{zoom}.png'
        subprocess.run(['rsvg-convert', '-z', str(zoom), '-o', png, svg_path], check=True)
        picture = Image.open(png).convert('RGB')
        assert picture.size == (960 * zoom, 540 * zoom), picture.size
        for row in rows:
            if row['statut'] != 'ok':
                continue
            seconds = float(row['temps (s)'].replace(',', '.'))
            x = (x0 + seconds / t1 * width) * zoom
            for name, wanted in lines.items():
                # Where two readings meet, the one drawn last hides the other.
                if any(abs(int(row[name]) - int(row[other])) < 4 for other in lines if other != name):
                    continue
                y = (y0 + height - int(row[name]) / v1 * height) * zoom
                assert near(picture, x, y, wanted, zoom), (zoom, row['créneau'], name)
    print(f'graphique : {len(rows)} lignes, {failed} échecs, {skipped} créneaux sautés, '
          'points aux valeurs du CSV')


if __name__ == '__main__':
    main()
