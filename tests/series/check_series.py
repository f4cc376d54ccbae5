#!/usr/bin/python3
"""Checks a pressure series written by velanor-cli against the board's own traffic log: every
row whose status is "ok" or "douteux" holds the readings the board sent in answer to that row's
exchange; the slots follow each other; no exchange starts before its slot; the program's exit
status is its gravest row's. Prints the number of rows, of each status, and the largest distance from the
grid. Usage:
    check_series.py SERIES.csv BOARD.log INTERVAL EXIT_STATUS"""

import collections
import csv
import re
import sys

LINE = re.compile(r'^\[\s*(\d+) ms\] (PC -> carte|carte -> PC|carte ignore) : "(.*)"$')


def unquoted(text):
    return re.sub(r'\\(x[0-9A-F]{2}|.)',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1).startswith('x')
                  else {'r': '\r', 'n': '\n'}.get(m.group(1), m.group(1)), text)


def board_answers(path):
    """What the board sent after each two-character command it received, one text per command.
    A command may be split over two lines of the log (a note printed between its characters):
    the PC's characters are counted, not its lines."""
    answers = []
    received = 0
    with open(path, encoding='utf-8', errors='replace') as log:
        for line in log:
            match = LINE.match(line.rstrip('\n'))
            if not match:
                continue
            way, text = match.group(2), unquoted(match.group(3))
            if way == 'PC -> carte':
                received += len(text)
                while len(answers) < received // 2:
                    answers.append('')
            elif way == 'carte -> PC' and answers:
                answers[received // 2 - 1] += text
    return answers


# Rows whose reply failed; any other row that is neither fine nor one of these failed its
# transmission, which is graver.
FINE = {'ok', 'créneau sauté'}
REPLY_FAILED = {'pas de réponse', 'réponse courte', 'réponse illisible', 'douteux'}


def gravest_status(rows):
    statuses = {row['statut'] for row in rows}
    if statuses - FINE - REPLY_FAILED:
        return 1
    return 5 if statuses & REPLY_FAILED else 0


def seconds(text):
    return float(text.replace(',', '.'))


def interval_seconds(text):
    number, unit = re.fullmatch(r'(\d+)(ms|s|min|h)?', text).groups()
    return int(number) * {'ms': 0.001, 's': 1, 'min': 60, 'h': 3600, None: 1}[unit]


def main():
    csv_path, log_path, interval = sys.argv[1], sys.argv[2], interval_seconds(sys.argv[3])
    status = int(sys.argv[4])
    with open(csv_path, encoding='utf-8-sig', newline='') as file:
        text = file.read()
    dialect = ';' if text.split('\r\n', 1)[0].count(';') > 0 else ','
    rows = list(csv.DictReader(text.splitlines(), delimiter=dialect))
    answers = board_answers(log_path)
    exchanges = [row for row in rows if row['statut'] != 'créneau sauté']
    faults = []
    if len(exchanges) != len(answers):
        faults.append(f'{len(exchanges)} échanges dans le CSV, {len(answers)} pour la carte')
    for row, answer in zip(exchanges, answers):
        if row['statut'] not in ('ok', 'douteux'):
            continue
        expected = (answer[2:4], answer[4:6])
        if not answer.startswith('02') or len(answer) < 6:
            faults.append(f"créneau {row['créneau']} : {row['statut']}, mais la carte a envoyé "
                          f"{answer!r}")
        elif (int(row['ronflement']), int(row['pression'])) != tuple(int(b, 16) for b in expected):
            faults.append(f"créneau {row['créneau']} : {row['ronflement']} {row['pression']}, "
                          f"la carte a envoyé {answer!r}")
    distances = []
    for index, row in enumerate(rows):
        if int(row['créneau']) != index:
            faults.append(f"ligne {index + 1} : créneau {row['créneau']}")
        distance = seconds(row['temps (s)']) - index * interval
        if row['statut'] != 'créneau sauté':
            distances.append(distance)
            if distance < -0.0005:
                faults.append(f"créneau {index} : commencé {-distance:.3f} s avant son heure")
    if status != gravest_status(rows):
        faults.append(f'code de sortie {status}, {gravest_status(rows)} attendu')
    counts = collections.Counter(row['statut'] for row in rows)
    print(f'{len(rows)} lignes : ' + ', '.join(f'{n} {s}' for s, n in counts.most_common()))
    if distances:
        print(f'plus grand écart à la grille : {max(distances) * 1000:.0f} ms')
    for fault in faults:
        print('FAUTE :', fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
