#pragma once

#include <QString>

// The names of a series' CSV columns, as its header gives them, for the file's writer and its
// readers alike; the readings' own columns come from ExchangeText::Columns.
namespace CsvColumns {
inline const QString Slot = QStringLiteral("créneau");
inline const QString Time = QStringLiteral("temps (s)");
inline const QString Clock = QStringLiteral("heure");
inline const QString Zone = QStringLiteral("fuseau");
inline const QString Command = QStringLiteral("commande");
inline const QString Status = QStringLiteral("statut");
inline const QString Sent = QStringLiteral("envoyé");
inline const QString Received = QStringLiteral("reçu");
inline const QString Discarded = QStringLiteral("écartés");
inline const QString Run = QStringLiteral("série"); // when the run started; the newer form only
} // namespace CsvColumns
