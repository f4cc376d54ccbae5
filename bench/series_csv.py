#!/usr/bin/python3
"""Writes the CSV of a pressure series of one row a second, as velanor-cli writes it, a failed
exchange now and then. Usage: series_csv.py SECONDS FILE"""

import datetime
import sys


def main():
    seconds, path = int(sys.argv[1]), sys.argv[2]
    start = datetime.datetime(2026, 12, 16, 9, 0, 0)
    with open(path, 'w', encoding='utf-8', newline='') as file:
        file.write('créneau,temps (s),heure,fuseau,commande,statut,ronflement,pression,'
                   'envoyé,reçu,écartés\r\n')
        for slot in range(seconds):
            time = (start + datetime.timedelta(seconds=slot)).isoformat(timespec='milliseconds')
            if slot % 97 == 96:
                file.write(f'{slot},{slot}.000,{time},UTC+01:00,pression,pas d\'écho,,,02,,0\r\n')
                continue
            snore, pressure = slot * 7 % 256, slot // 60 % 256
            file.write(f'{slot},{slot}.000,{time},UTC+01:00,pression,ok,{snore},{pressure},'
                       f'02,02 {snore:02X} {pressure:02X},0\r\n')


if __name__ == '__main__':
    main()
