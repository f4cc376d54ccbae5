/*
 * Merges the configuration file with the command line into one set of port settings. Resolve reads
 * the file's section over blank defaults, lays the given options on top, then checks the result. A
 * problem comes back as text in `error`, with the port tested before the frame, so at most one
 * message is set.
 */
#include "LineSettings.h"

#include "ComSettingsIni.h"
#include "ConfigurationFile.h"
#include "IniFile.h"
#include "Legible.h"

namespace {

// The window saves its port's settings under the port's name.
constexpr char Section[] = "ComPort1";

const QString PortHint = QStringLiteral("donnez-le avec --port NOM (velanor-cli ports liste les "
                                        "ports du système)");

void SetBaudRate(TComSettings &settings, int rate) {
    // A rate starts as custom and is replaced by the named one that equals it, if there is one.
    // The loop casts an index to TBaudRate, so BaudRateNames must keep the order of that
    // enumeration.
    settings.BaudRate = TBaudRate::brCustom;
    settings.CustomBaudRate = rate;
    for (int i = 0; i < BaudRateNames().size(); ++i)
        if (BaudRateValue(static_cast<TBaudRate>(i)) == rate)
            settings.BaudRate = static_cast<TBaudRate>(i);
}

void ApplyCommandLine(const CliOptions &options, TComSettings &settings) {
    if (!options.port.isEmpty())
        settings.Port = options.port;
    if (options.baudRate)
        SetBaudRate(settings, *options.baudRate);
    if (options.dataBits)
        settings.DataBits = *options.dataBits;
    if (options.parity)
        settings.Parity = *options.parity;
    if (options.stopBits)
        settings.StopBits = *options.stopBits;
    if (options.flowControl)
        settings.FlowControl.SetKind(*options.flowControl);
}

} // namespace

LineSettings LineSettings::Resolve(const CliOptions &options) {
    const QString path = options.config.isEmpty() ? ConfigurationFile() : options.config;
    const std::optional<IniDocument> file = TIniFile(path).ReadExisting();
    LineSettings line;
    // A missing default file is no error, since --port may suffice; a missing --config file is one
    // even with --port.
    if (!file && !options.config.isEmpty()) {
        line.error = QStringLiteral("le fichier de configuration « %1 » n'existe pas ; "
                                    "donnez un fichier existant, ou le port avec --port NOM "
                                    "sans --config")
                         .arg(Shown(path));
        return line;
    }
    // The port is blanked in the defaults so that a file with no Port key leaves it empty for the
    // test below.
    TComSettings none;
    none.Port.clear();
    line.settings = ReadComSettings(file.value_or(IniDocument()), Section, none);
    ApplyCommandLine(options, line.settings);
    if (!options.port.isEmpty())
        line.origin = PortOrigin::User;
    if (line.settings.Port.isEmpty()) {
        line.error =
            file ? QStringLiteral("aucun port dans « %1 » (clé Port de la section [%2]) ; %3")
                       .arg(Shown(path), QLatin1String(Section), PortHint)
                 : QStringLiteral("aucun port : « %1 » n'existe pas (Fichier > Sauvegarder dans "
                                  "la fenêtre l'écrit) ; %2")
                       .arg(Shown(path), PortHint);
    } else if ((options.dataBits || options.stopBits) &&
               !FrameIsValid(line.settings.DataBits, line.settings.StopBits)) {
        // Reached only when the command line gave one of the two: --arret 1,5 over a file's 8 data
        // bits ends here.
        line.error = QStringLiteral("%1 bit(s) de données et %2 bit(s) d'arrêt : 1,5 bit d'arrêt "
                                    "ne va qu'avec 5 bits de données, 2 bits d'arrêt qu'avec 6 à 8")
                         .arg(NameOf(DataBitsNames(), line.settings.DataBits),
                              NameOf(StopBitsNames(), line.settings.StopBits).replace(u'.', u','));
    }
    return line;
}
