#pragma once

#include "Lockout.h"

#include "ComSettings.h"
#include "Exchange.h"

#include <QList>
#include <QString>
#include <optional>

// Switches left out of --help, for the build: they print the manual page's reference sections,
// the completion's word lists and the README's tables, made from the same table as the parser.
constexpr char ManualSwitch[] = "--aide-man";
constexpr char CompletionSwitch[] = "--aide-completion";
constexpr char ReadmeSwitch[] = "--aide-readme";

// What the command line asks for. Parse() never raises: a bad command line gives `error`.
struct CliOptions {
    enum class Mode {
        Help,
        Version,
        Manual,
        Completion,
        Readme,
        Ports,
        Exchange,
        Conformance,
        Chart
    };

    Mode mode = Mode::Help;
    ExchangeId exchange = ExchangeId::EchoTest;
    QList<int> arguments; // the bytes to write, in order
    QString command;      // the command as typed, for the CSV and the progress line
    QString config;       // empty: the window's configuration file
    QString port;         // empty: the port of the configuration file
    QString journal;
    QString csv; // "-" for the standard output; the chart's source for the command graphique
    bool spreadsheet = false; // --tableur: the CSV in the spreadsheet form of a French locale
    bool append = false;      // --ajouter
    bool replace = false;     // --remplacer
    QString chart;            // --graphique: the SVG file
    int repeat = 0;
    qint64 durationMs = 0;
    qint64 intervalMs = LockoutPeriod.count();
    std::optional<int> storeAddress; // conformance: --ecriture ADRESSE
    std::optional<int> supply;       // conformance: --alimentation OCTET
    // The line's settings given on the command line, over the configuration file's.
    std::optional<int> baudRate;
    std::optional<TDataBits> dataBits;
    std::optional<TParityBits> parity;
    std::optional<TStopBits> stopBits;
    std::optional<TFlowControl> flowControl;
    QString error;

    bool Series() const { return repeat > 0 || durationMs > 0; }
    static CliOptions Parse(const QStringList &arguments);
};

// "500ms", "2s", "10min", "1h" or a bare number of seconds, in milliseconds.
std::optional<qint64> ParseDuration(const QString &text);
