#!/usr/bin/python3
"""Reads the two forms of a series' CSV file with the readers their users have: Python's csv,
pandas, and LibreOffice Calc in the French locale (one conversion for both files, as a user
who tells the import to split on "," or ";" and, as the README says, to take the columns of
bytes as text). The readings must be numbers equal to the CSV's, doubtful rows' too, the time a
date-time, the bytes sent text as written, and no cell a formula. Usage:
    check_readers.py WORKDIR RFC.csv SPREADSHEET.csv"""

import csv
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import pandas

TABLE = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
OFFICE = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
TEXT = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
READINGS = ['ronflement', 'pression']
# The rows whose exchange read its values.
READ = ('ok', 'douteux')


def python_rows(path, spreadsheet):
    with open(path, encoding='utf-8-sig' if spreadsheet else 'utf-8', newline='') as file:
        return list(csv.DictReader(file, delimiter=';' if spreadsheet else ','))


def check_pandas(path, spreadsheet, rows):
    frame = pandas.read_csv(path, sep=';' if spreadsheet else ',',
                            decimal=',' if spreadsheet else '.', encoding='utf-8-sig')
    assert list(frame.columns) == list(rows[0].keys()), frame.columns
    assert str(frame['temps (s)'].dtype) == 'float64', frame['temps (s)'].dtype
    for name in READINGS:
        assert frame[name].dtype.kind in 'if', (name, frame[name].dtype)
    times = pandas.to_datetime(frame['heure'], format='%Y-%m-%dT%H:%M:%S.%f' if not spreadsheet
                               else '%Y-%m-%d %H:%M:%S,%f')
    assert times.notna().all()
    for index, row in enumerate(rows):
        for name in READINGS:
            if row['statut'] in READ:
                assert frame[name][index] == int(row[name]), (index, name)
            else:
                assert pandas.isna(frame[name][index]), (index, name)


def cells(row):
    """The cells of a table row, repeated ones spread out."""
    spread = []
    for cell in row.findall(TABLE + 'table-cell'):
        spread += [cell] * int(cell.get(TABLE + 'number-columns-repeated', '1'))
    return spread


def check_calc(fods, rows):
    text = open(fods, encoding='utf-8').read()
    assert 'table:formula' not in text, 'une cellule est une formule'
    table = ElementTree.fromstring(text).find(f'.//{TABLE}table')
    lines = table.findall(TABLE + 'table-row')
    header = [''.join(c.itertext()).strip() for c in cells(lines[0])]
    assert header[:len(rows[0])] == list(rows[0].keys()), header
    column = {name: header.index(name) for name in header if name}
    for index, row in enumerate(rows):
        found = cells(lines[index + 1])
        heure = found[column['heure']]
        assert heure.get(OFFICE + 'value-type') == 'date', (index, heure.attrib)
        for name in READINGS:
            cell = found[column[name]]
            if row['statut'] in READ:
                assert cell.get(OFFICE + 'value-type') == 'float', (index, name, cell.attrib)
                assert float(cell.get(OFFICE + 'value')) == int(row[name]), (index, name)
        sent = found[column['envoyé']]
        if not row['envoyé']:
            continue  # a skipped slot sent nothing
        assert sent.get(OFFICE + 'value-type') == 'string', (index, sent.attrib)
        assert ''.join(sent.itertext()).strip() == row['envoyé'], (index, row['envoyé'])


def main():
    work, rfc, spreadsheet = sys.argv[1:4]
    assert os.path.basename(rfc) != os.path.basename(spreadsheet), 'deux noms de fichier'
    forms = {rfc: False, spreadsheet: True}
    for path, is_spreadsheet in forms.items():
        with open(path, 'rb') as file:
            assert (file.read(3) == b'\xef\xbb\xbf') == is_spreadsheet, path
        rows = python_rows(path, is_spreadsheet)
        assert rows, path
        check_pandas(path, is_spreadsheet, rows)
    environment = dict(os.environ, LANG='fr_FR.UTF-8', LC_ALL='fr_FR.UTF-8')
    # The columns of bytes as text, by their place from 1 (both forms have the same columns).
    header = list(python_rows(rfc, False)[0].keys())
    text = '/'.join(f'{header.index(name) + 1}/2' for name in ('envoyé', 'reçu'))
    subprocess.run(['soffice', f'-env:UserInstallation=file://{work}/profil-libreoffice',
                    '--headless', '--convert-to', 'fods', '--outdir', f'{work}/calc',
                    f'--infilter=CSV:44/59,34,76,1,{text},1036,false,true', rfc, spreadsheet],
                   check=True, env=environment, stdout=subprocess.DEVNULL)
    for path, is_spreadsheet in forms.items():
        name = re.sub(r'\.csv$', '.fods', os.path.basename(path))
        check_calc(f'{work}/calc/{name}', python_rows(path, is_spreadsheet))
    print('csv, pandas et LibreOffice (fr_FR) : nombres, date et heure, octets en texte, '
          'aucune formule')


if __name__ == '__main__':
    main()
